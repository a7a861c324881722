// The game's clock on the page. Frame times go to the game in whole ticks of 1/240 s, and a
// frame keeps the previous frame's tick count while the time owed stays within 0.9 ticks of
// it: a steady display then gives the same frame time frame after frame (so a recording of
// the session stays small), and the game's clock never lags real time by more than about
// 4 ms.
#pragma once

#include <cmath>

#include "host/recording.h"

namespace web {

class FrameClock {
 public:
  // The frame time for a frame that took `elapsed` seconds of real time (already limited).
  double next(double elapsed) {
    const double owed = owed_ + elapsed * host::kTicksPerSecond;
    if (ticks_ == 0 || std::fabs(owed - ticks_) > 0.9) ticks_ = std::max(1.0, std::round(owed));
    owed_ = owed - ticks_;
    return ticks_ / host::kTicksPerSecond;
  }

 private:
  double owed_ = 0;   // ticks of real time not yet given to the game (may be negative)
  double ticks_ = 0;  // the last frame's tick count
};

}  // namespace web
