// Scenario files for `caper run`: a scene, a seed, a frame rate, a screen size, starting values
// for the settings store, and steps that drive the game and check it.
//
// {"scene": "campus", "seed": 1, "fps": 60, "screen": [1080, 1920], "store": {"Money": 500},
//  "steps": [{"walk_to": "#Zone2Pad"}, {"wait": 3}, {"expect": {"store.LockedZone2": 1}}]}
//
// Steps: wait, frames, place (at / on), tap, call, touch (at, id), steer (for), walk_to
// (timeout), set (value), relaunch, print, expect. Only wait, frames, steer and walk_to run
// frames (steer: one frame to press, the held time, one frame to release; walk_to: one frame
// to release at the end); the others act at once, and raw touches take effect on the next frame.
//
// Exit status of a run: 0 when every step ran and every expectation held, 1 when an
// expectation (or a walk) failed, 2 for a bad scenario, 3 when the game itself failed (threw).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "native/scenario_path.h"

namespace native {

// Bounds on what a scenario may ask for: durations up to a million seconds of game time (11.5
// days), frame counts up to a billion, positions and touches within the reach of the scene.
constexpr double kMaxScenarioSeconds = 1e6;
constexpr long long kMaxScenarioFrames = 1000000000;
constexpr double kMaxPlaceCoordinate = 1e6;
constexpr double kMaxScreenPixels = 100000;

struct Step {
  enum class Verb { Wait, Frames, Place, Tap, Call, Touch, Steer, WalkTo, Set, Relaunch, Print, Expect };
  enum class TouchAction { Down, Move, Up };

  Verb verb = Verb::Wait;
  std::size_t index = 0;
  double seconds = 0;       // wait; steer's "for"; walk_to's "timeout"
  long long frames = 0;     // frames
  Path path;                // place, tap, walk_to, set
  std::optional<engine::Vec3> at;  // place ... at
  std::optional<Path> on;          // place ... on
  std::string callType, callOperation;
  TouchAction touch = TouchAction::Down;
  engine::Vec2 point{};     // touch at; steer axes
  long long touchId = 0;
  Json value;               // set
  std::vector<Expr> exprs;  // print
  std::vector<std::pair<Expr, Json>> expects;
};

const char* verbName(Step::Verb verb);

struct Scenario {
  std::string scene = "campus";
  std::uint64_t seed = 1;
  double fps = 60;
  engine::Vec2 screen{1080, 1920};
  std::map<std::string, int, std::less<>> store;
  std::vector<Step> steps;
};

// Parses and checks a whole scenario before anything runs. Throws ScenarioError with a message
// that names the key or the step ("step 3 (expect): ...").
Scenario parseScenario(std::string_view text);

struct RunOptions {
  std::optional<std::uint64_t> seed;                  // --seed
  std::optional<std::filesystem::path> storeFile;     // --store
  std::filesystem::path repoRoot;
};

// Runs a scenario file: print and expect lines go to `out` (one line of JSON each, nothing
// else), messages to `err`, each starting with the file name. Returns the exit status.
int runScenarioFile(const std::filesystem::path& file, const RunOptions& options, std::ostream& out,
                    std::ostream& err);
// The same for scenario text; `fileName` starts the messages.
int runScenarioText(std::string_view text, const std::string& fileName, const RunOptions& options, std::ostream& out,
                    std::ostream& err);

}  // namespace native
