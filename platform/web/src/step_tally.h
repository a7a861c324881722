// How a piece of work spread over steps went: how many steps, the time in all, and the longest
// step with what it did. For the debug console (?debug).
#pragma once

#include <cmath>
#include <string>

namespace web {

struct StepTally {
  int steps = 0;
  double totalMs = 0, longestMs = 0;
  std::string longestWork;

  void step(const char* work, double ms) {
    ++steps;
    totalMs += ms;
    if (ms > longestMs) {
      longestMs = ms;
      longestWork = work;
    }
  }
  // "114 steps, 180.2 ms in all, the longest 21.5 ms (read)"
  std::string summary() const {
    return std::to_string(steps) + " steps, " + tenths(totalMs) + " ms in all, the longest " + tenths(longestMs) +
           " ms (" + longestWork + ")";
  }
  // One decimal, without the printf family (it would grow the download).
  static std::string tenths(double ms) {
    const long long t = std::llround(ms * 10);
    return std::to_string(t / 10) + "." + std::to_string(t % 10);
  }
};

}  // namespace web
