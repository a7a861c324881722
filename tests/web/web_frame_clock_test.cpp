// The page's frame clock: whole 1/240 s ticks that hold steady on a steady display, follow a
// change of rate, and keep the game's time within a few milliseconds of real time.
#include <gtest/gtest.h>

#include <cmath>

#include "../../platform/web/src/frame_clock.h"

namespace {

TEST(WebFrameClock, SteadyDisplaysGiveOneFrameTimeAndTimeKeepsUp) {
  struct Case {
    const char* display;
    double period;  // seconds between frames
    double jitter;  // +- seconds, alternating
    double ticks;   // the frame time, in ticks, that most frames get
  } cases[] = {
      {"60 Hz", 1.0 / 60, 0, 4},       {"60 Hz with 1 ms jitter", 1.0 / 60, 0.001, 4},
      {"59.94 Hz", 1.0 / 59.94, 0, 4}, {"120 Hz", 1.0 / 120, 0.0005, 2},
      {"30 Hz", 1.0 / 30, 0.002, 8},
  };
  for (const Case& c : cases) {
    web::FrameClock clock;
    double real = 0, game = 0;
    int usual = 0;
    const int frames = 3000;
    for (int i = 0; i < frames; ++i) {
      const double elapsed = c.period + (i % 2 ? c.jitter : -c.jitter);
      real += elapsed;
      const double dt = clock.next(elapsed);
      game += dt;
      if (dt == c.ticks / 240) ++usual;
      EXPECT_EQ(dt * 240, std::round(dt * 240)) << c.display;  // whole ticks
      ASSERT_LT(std::fabs(game - real), 0.9 / 240 + 1e-9) << c.display << " frame " << i;
    }
    EXPECT_GT(usual, frames * 99 / 100) << c.display;
  }
}

TEST(WebFrameClock, FollowsAChangeOfRateAndALongFrame) {
  web::FrameClock clock;
  for (int i = 0; i < 10; ++i) clock.next(1.0 / 60);
  EXPECT_EQ(clock.next(0.05) * 240, 12);  // a long frame is given in full
  EXPECT_EQ(clock.next(1.0 / 60) * 240, 4);
  for (int i = 0; i < 10; ++i) clock.next(1.0 / 120);
  EXPECT_EQ(clock.next(1.0 / 120) * 240, 2);
  EXPECT_EQ(clock.next(1.0 / 480) * 240 >= 1, true);  // never less than a tick
}

}  // namespace
