// The debug log: lines of text kept in order and passed to an optional sink
// (stderr natively, the browser console on the web).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class DebugLog {
 public:
  using Sink = std::function<void(const std::string& line)>;

  // Keeps `line` and hands it to the sink, if one is set.
  void log(std::string line);
  // Every line since construction or the last clear().
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // Forgets all but the latest `n` lines (long sessions keep memory flat).
  void keepLast(std::size_t n) {
    if (lines_.size() > n) lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(n));
  }
  // Each later line is passed to `sink` after it is kept. An empty sink detaches.
  void setSink(Sink sink) { sink_ = std::move(sink); }

 private:
  std::vector<std::string> lines_;
  Sink sink_;
};

}  // namespace engine
