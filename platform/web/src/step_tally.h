// How a piece of work spread over steps went: how many steps, the time in all, and the longest
// step with what it did. For the debug console (?debug).
#pragma once

#include <cstdio>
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
    char line[160];
    std::snprintf(line, sizeof line, "%d steps, %.1f ms in all, the longest %.1f ms (%s)", steps, totalMs, longestMs,
                  longestWork.c_str());
    return line;
  }
};

}  // namespace web
