// Scenario files: any text is refused as a bad scenario (exit 2) or runs to an answer (0, 1 or
// 2); the game itself never fails (3) and nothing crashes. Long scenarios are only parsed.
#include <cstdint>
#include <sstream>

#include "fuzz_support.h"
#include "native/scenario.h"

namespace {

// The frames a scenario would run, roughly: enough to keep slow inputs out.
double framesOf(const native::Scenario& s) {
  double frames = 0;
  for (const native::Step& step : s.steps) {
    switch (step.verb) {
      case native::Step::Verb::Frames: frames += static_cast<double>(step.frames); break;
      case native::Step::Verb::Wait:
      case native::Step::Verb::Steer:
      case native::Step::Verb::WalkTo: frames += step.seconds * s.fps + 2; break;
      default: break;
    }
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  native::Scenario scenario;
  try {
    scenario = native::parseScenario(text);
  } catch (const native::ScenarioError&) {
    return 0;
  }
  if (framesOf(scenario) > 600 || scenario.steps.size() > 200) return 0;
  native::RunOptions options;
  options.repoRoot = CAPER_SOURCE_DIR;
  std::ostringstream out, err;
  const int status = native::runScenarioText(text, "fuzz.json", options, out, err);
  if (status == 3) fuzz::fail("the game failed: " + err.str());
  return 0;
}
