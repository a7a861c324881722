// A headless session over many frames: what it keeps for expressions stays bounded.
#include <gtest/gtest.h>

#include "native/scenario_session.h"

namespace {

TEST(ScenarioSessionTest, LogLinesAreBoundedOverALongRunAndLetGoAtEachLoad) {
  native::SessionOptions options;
  options.scene = std::string(CAPER_SOURCE_DIR) + "/tests/native/fixtures/scenario_yard.json";
  options.repoRoot = CAPER_SOURCE_DIR;
  native::Session session(options);
  session.start();
  // Each press of the joystick logs a line: more presses than the session keeps.
  const std::size_t presses = 2 * native::Session::kKeptRecords + 100;
  for (std::size_t i = 0; i < presses; ++i) {
    session.touches().down(1, {540, 600});
    session.frame();
    session.touches().up(1, {540, 600});
    session.frame();
  }
  const std::size_t kept = session.log().lines().size();
  EXPECT_GE(kept, native::Session::kKeptRecords);
  EXPECT_LE(kept, 2 * native::Session::kKeptRecords);
  EXPECT_EQ(session.context().log.size(), kept);
  session.relaunch();
  EXPECT_TRUE(session.log().lines().empty());
}

}  // namespace
