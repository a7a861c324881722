// The scenario runner: each verb on a small yard scene (a joystick, a player, a wall, a button),
// exit statuses 0/1/2 with their messages, the output lines, seeds, stores and relaunches.
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/registry.h"
#include "engine/services/services.h"
#include "native/scenario.h"
#include "native/scenario_files.h"

namespace fs = std::filesystem;
using native::Json;

namespace {

// Counts launches in the store, draws one random number and reports itself on start.
class RunProbe : public engine::Component {
  CAPER_COMPONENT(RunProbe)
  int step = 1;
  // Stays 0 until start() runs. RelaunchKeepsTheStoreAndStartsTheSceneAfresh relies on this:
  // straight after a relaunch, before the next frame, it expects to read 0 here.
  int roll = 0;
  void start() override {
    // Reads the old count and adds to it, so the number grows across launches that share a store.
    // The tests see one start take Launches from nothing to 2, so step is 2 in the scene they
    // load, not the default 1.
    services().store->setInt("Launches", services().store->getInt("Launches") + step);
    // The one random draw of the run, taken from the session's own generator, so the seed alone
    // decides it and two runs can be compared by this number.
    roll = services().random->range(0, 1000000);
    // The order of these two calls shows in the printed "events" list, which
    // SeedStoreEventsAndLogBelongToTheRun compares as exact text: the init record first, then
    // af_level.
    services().analytics->initialize();
    services().attribution->trackEvent("af_level", {{"af_level", "2"}});
    services().log->log("probe started");
  }
};
// The names given here are the ones scenario paths use, as in "RunProbe.roll". Renaming a field
// here means changing the steps in the tests below too.
void RunProbe::describe(engine::ClassBuilder<RunProbe>& c) { c.field("step", &RunProbe::step).field("roll", &RunProbe::roll); }
CAPER_REGISTER_COMPONENT(RunProbe)

const std::string kYard = "tests/native/fixtures/scenario_yard.json";
// Relative to the source folder. The helpers yard() and probe() put CAPER_SOURCE_DIR in front, so
// the tests do not depend on the folder they are started from.
const std::string kProbe = "tests/native/fixtures/scenario_probe.json";

// What one run left behind. The status starts at -1, which is none of the exit statuses the tests
// expect, so a result that was not filled in cannot pass.
struct Outcome {
  int status = -1;
  std::string out, err;
  // Parses each output line as JSON of its own. Json::parse throws on a line that is not JSON, so
  // stray text in the output fails the test, and empty output gives an empty list. Callers that
  // read with at(0) then get an exception instead of reading past the end.
  std::vector<Json> lines() const {
    std::vector<Json> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) result.push_back(Json::parse(line));
    return result;
  }
};

// Takes the options by value, so a test can pass a seed or a store file and reuse its own copy.
// The repoRoot is overwritten here whatever the caller set. The name "test.json" is what error
// messages start with, and several tests compare it.
Outcome run(const std::string& text, native::RunOptions options = {}) {
  options.repoRoot = CAPER_SOURCE_DIR;
  std::ostringstream out, err;
  Outcome r;
  r.status = native::runScenarioText(text, "test.json", options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// A scenario on a fixture scene, given as the text of its steps.
std::string yard(const std::string& steps, const std::string& extra = "") {
  // The extra text lands between the scene and the steps, so it has to begin with a comma, as in
  // `, "fps": 30`, and the steps must be a whole JSON array.
  return R"({"scene": ")" + std::string(CAPER_SOURCE_DIR) + "/" + kYard + "\"" + extra + R"(, "steps": )" + steps + "}";
}
// The same as yard(), but on the scene that holds a RunProbe.
std::string probe(const std::string& steps, const std::string& extra = "") {
  return R"({"scene": ")" + std::string(CAPER_SOURCE_DIR) + "/" + kProbe + "\"" + extra + R"(, "steps": )" + steps + "}";
}

using testing_support::ScratchDir;

// Steps count from 0, so the first print is step 1. With no "fps" given, 3 frames make 0.05 s,
// which is 60 frames a second; the wait of 0.5 s adds 30 more, giving frame 33 at 0.55 s.
TEST(ScenarioRunTest, PrintWritesOneCompactLinePerStep) {
  Outcome r = run(yard(R"([{"frames": 3}, {"print": ["#Goal.position", "scene", "count.coin"]}, {"wait": 0.5},
                       {"print": ["#Player.exists"]}])"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The whole text is compared, which also fixes the key order, the missing spaces and the number
  // format: 0.55 has to print without rounding noise, and a position keeps its ".0".
  EXPECT_EQ(r.out,
            "{\"step\":1,\"t\":0.05,\"frame\":3,\"values\":{\"#Goal.position\":[0.0,0.0,8.0],\"scene\":\"yard\","
            "\"count.coin\":2}}\n"
            "{\"step\":3,\"t\":0.55,\"frame\":33,\"values\":{\"#Player.exists\":true}}\n");
}

// One second at 30 frames a second is 30 frames, where the default rate would give 60. The time
// still reads 1.0.
TEST(ScenarioRunTest, FrameRateSetsTheFrameLength) {
  Outcome r = run(yard(R"([{"wait": 1}, {"print": ["scene"]}])", R"(, "fps": 30)"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.lines().at(0)["frame"], 30);
  EXPECT_EQ(r.lines().at(0)["t"], 1.0);
}

// Pairs a scenario text with a part of the message it must give. Columns count from 1: `{"steps":
// [` has 11 characters, so the missing rest is reported at column 12. In the last case the object
// is level 1 and the first bracket, at column 11, is level 2, so level 65, the first one too deep,
// is at column 74.
TEST(ScenarioRunTest, BadScenariosExitTwoBeforeAnyFrame) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"steps\": [", "test.json: line 1, column 12: malformed JSON"},
      {"[]", "expected a JSON object with \"steps\""},
      {R"({"scene": "x"})", "missing \"steps\""},
      {R"({"steps": [], "speed": 2})", "unknown key \"speed\""},
      {R"({"fps": 0, "steps": []})", "\"fps\": expected frames per second from 1 to 1000"},
      {R"({"seed": -1, "steps": []})", "\"seed\": expected a whole number from 0"},
      {R"({"screen": [1080], "steps": []})", "\"screen\": expected [width, height]"},
      {R"({"store": {"Money": 1.5}, "steps": []})", "\"store\", \"Money\": expected a 32-bit whole number"},
      {R"({"store": {"Money": 4294967296}, "steps": []})", "\"store\", \"Money\": expected a 32-bit whole number"},
      {R"({"steps": [{"print": ["scene"]}, {"jump": 1}]})", "step 1: has no verb; expected one of wait, frames"},
      {R"({"steps": [{"wait": 1, "frames": 2}]})", "step 0: has two verbs, \"wait\" and \"frames\""},
      {R"({"steps": [{"wait": 1, "at": 2}]})", "step 0 (wait): unknown key \"at\" for \"wait\""},
      {R"({"steps": [{"wait": "1"}]})", "step 0 (wait): \"wait\": expected a number, found the string \"1\""},
      {R"({"steps": [{"frames": 1.5}]})", "step 0 (frames): \"frames\": expected a whole number of frames"},
      {R"({"steps": [{"place": "#A"}]})", "step 0 (place): \"place\" needs exactly one of"},
      {R"({"steps": [{"place": "#A", "at": [1, 2]}]})", "step 0 (place): \"at\": expected [x, y, z]"},
      {R"({"steps": [{"tap": "Nope"}]})", "step 0 (tap): path \"Nope\": unknown component type \"Nope\""},
      {R"({"steps": [{"call": "AudioSource"}]})", "step 0 (call): \"call\": expected \"Type.Operation\""},
      {R"({"steps": [{"call": "AudioSource.Jump"}]})", "AudioSource has no bindable operation \"Jump\" (it has Play, Stop)"},
      {R"({"steps": [{"touch": "press", "at": [1, 2]}]})", "step 0 (touch): \"touch\": expected \"down\", \"move\" or \"up\""},
      {R"({"steps": [{"touch": "down"}]})", "\"touch\" needs \"at\""},
      {R"({"steps": [{"steer": [1, 0]}]})", "step 0 (steer): \"steer\" needs \"for\""},
      {R"({"steps": [{"walk_to": "#A", "timeout": 0}]})", "\"timeout\": expected a number of seconds above 0"},
      {R"({"steps": [{"set": "AudioSource.volume", "value": "loud"}]})",
       "step 0 (set): \"AudioSource.volume\": the value is a number, but the scenario gives the string \"loud\""},
      {R"({"steps": [{"set": "Button.onClick", "value": null}]})", "references cannot be set at run time"},
      {R"({"steps": [{"relaunch": false}]})", "\"relaunch\": expected true"},
      {R"({"steps": [{"print": "scene"}]})", "\"print\": expected a list of expressions"},
      {R"({"steps": [{"print": ["#A.", "scene"]}]})", "step 0 (print): path \"#A.\": expected a field or property name"},
      {R"({"steps": [{"expect": {"#A.active": "yes"}}]})",
       "step 0 (expect): \"#A.active\": the value is a boolean, but the scenario gives the string \"yes\""},
      {R"({"steps": [{"expect": {"Collider.nothing": 1}}]})", "Collider\" has no field \"nothing\""},
      {R"({"steps": [{"expect": {}}]})", "\"expect\": expected an object of expressions and values"},
      // Values that would overflow a frame count or a float, or nest without end.
      {R"({"steps": [{"wait": 1e300}]})", "step 0 (wait): \"wait\": expected a number of seconds from 0 to 1000000"},
      {R"({"steps": [{"steer": [0, 1], "for": 1e7}]})", "step 0 (steer): \"for\": expected a number of seconds from 0"},
      {R"({"steps": [{"walk_to": "#A", "timeout": 1e300}]})", "\"timeout\": expected a number of seconds from 0"},
      {R"({"steps": [{"frames": 18446744073709551615}]})", "\"frames\": expected a whole number of frames from 0"},
      {R"({"steps": [{"place": "#A", "at": [1e39, 0, 0]}]})", "step 0 (place): \"at\": expected [x, y, z], each from"},
      {R"({"steps": [{"touch": "down", "at": [1e39, 0]}]})", "step 0 (touch): \"at\": expected [x, y] in screen pixels"},
      {R"({"screen": [1e39, 1920], "steps": []})", "\"screen\": expected [width, height] in pixels, each from 1"},
      {R"({"steps": [{"wait": 1e400}]})", "line 1, column 21: the number 1e400 is too large for a double (at steps[0].wait)"},
      {"{\"steps\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "line 1, column 74: nested deeper than 64 levels"},
  };
  for (auto& [text, message] : cases) {
    Outcome r = run(text);
    // Cuts the trace short, because the last case is more than 200,000 characters long.
    SCOPED_TRACE(text.substr(0, 120));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << " -> " << r.err;
    // Empty output proves more than the status does. The case with the unknown verb "jump" has a
    // valid print before it, and that print must not have run, so the steps are checked as a whole
    // before the first one starts.
    EXPECT_EQ(r.out, "");
  }
}

// Three ways for a file to fail before the first step: a scenario that cannot be read, a scene
// name with no file behind it, and a scene path that leads to a folder. All give status 2, with a
// message that names the trouble.
TEST(ScenarioRunTest, UnreadableFilesAndScenesExitTwo) {
  std::ostringstream out, err;
  native::RunOptions options;
  options.repoRoot = CAPER_SOURCE_DIR;
  EXPECT_EQ(native::runScenarioFile("/nonexistent/scenario.json", options, out, err), 2);
  EXPECT_NE(err.str().find("cannot read /nonexistent/scenario.json"), std::string::npos) << err.str();

  Outcome missing = run(R"({"scene": "no_such_scene", "steps": []})");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("no_such_scene"), std::string::npos) << missing.err;

  // The slash makes this a path and not a scene name, and the path exists, so the failure has to
  // come from noticing that it is a folder.
  Outcome broken = run(R"({"scene": ")" + std::string(CAPER_SOURCE_DIR) + R"(/tests/native/fixtures", "steps": []})");
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("it is a folder"), std::string::npos) << broken.err;
}

// These values have the right kind, so they get past the check of the scenario text and are
// refused when their step runs. 1e39 is too large for a float while 1e30 fits in one, yet both
// give the same message, because the field's own range decides.
TEST(ScenarioRunTest, ValuesBeyondAFieldsRangeExitTwoAtTheirStepAndTheGameRunsOn) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"set": "JoystickPlayerController.moveSpeed", "value": 1e39})",
       "step 1 (set): \"JoystickPlayerController.moveSpeed\" cannot be set: expected a number from -10000 to 10000"},
      {R"({"set": "JoystickPlayerController.moveSpeed", "value": 1e30})", "expected a number from -10000 to 10000"},
      {R"({"set": "#Player/Collider.height", "value": -1})", "expected a number from 0 to 1000000"},
      {R"({"set": "#Ground/NavRegion.area", "value": 18446744073709551615})", "expected an integer (32-bit) from 0 to 31"},
  };
  for (auto& [step, message] : cases) {
    SCOPED_TRACE(step);
    // The frame in front makes the set step 1, which is the number the first message names.
    Outcome r = run(yard("[{\"frames\": 1}, " + step + ", {\"steer\": [0, 2], \"for\": 1}]"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

// Whether a path finds an object depends on the loaded scene, so these mistakes show up when the
// step is reached. Steps before it have already run and written their lines, unlike the mistakes
// in BadScenariosExitTwoBeforeAnyFrame.
TEST(ScenarioRunTest, PathsThatNameNothingAtRunTimeExitTwoAtTheirStep) {
  Outcome r = run(yard(R"([{"print": ["scene"]}, {"wait": 0.1}, {"print": ["#Nobody.position"]}, {"print": ["scene"]}])"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.lines().size(), 1u);  // the first print ran, the last did not
  EXPECT_NE(r.err.find("test.json: step 2 (print): \"#Nobody\" names nothing: the scene has no object named \"Nobody\""),
            std::string::npos)
      << r.err;

  // Two different failures of "call". Here the type is known but the operation is not one that can
  // be called. UpgradeManager.WedgieBTN below gets past that check and fails because the scene has
  // no such component.
  Outcome call = run(yard(R"([{"call": "LoadingManager.start"}])"));
  EXPECT_EQ(call.status, 2);
  EXPECT_NE(call.err.find("LoadingManager has no bindable operation"), std::string::npos) << call.err;
  Outcome absent = run(yard(R"([{"call": "UpgradeManager.WedgieBTN"}])"));
  EXPECT_EQ(absent.status, 2);
  EXPECT_NE(absent.err.find("step 0 (call): names nothing: the scene has no UpgradeManager"), std::string::npos)
      << absent.err;

  // The joystick's type is known only once the reference is followed, so its kind is too.
  Outcome kind = run(yard(R"([{"frames": 1}, {"expect": {"JoystickPlayerController.joystick.maxRadius": "big"}}])"));
  EXPECT_EQ(kind.status, 2);
  EXPECT_NE(kind.err.find("step 1 (expect): \"JoystickPlayerController.joystick.maxRadius\" is a number, but the "
                          "scenario expects the string \"big\""),
            std::string::npos)
      << kind.err;
  // A value of the wrong kind is a mistake in the scenario, so it gives status 2 and no output
  // line. An expectation that merely finds another value gives status 1 and does write its line,
  // as the next test shows.
  EXPECT_EQ(kind.out, "");
}

// In step 0 the goal stands at z 8.0 and 8.0004 is accepted, so positions are compared with a
// small tolerance. In step 1 two of the three expectations fail. Both are reported, not just the
// first, and "scene", which holds, is not mentioned.
TEST(ScenarioRunTest, FailedExpectationsExitOneNamingStepExpressionAndValues) {
  Outcome r = run(yard(R"([{"expect": {"#Goal.position": [0, 0, 8.0004], "count.coin": 2}},
                       {"expect": {"count.coin": 3, "#Secret.active": true, "scene": "yard"}},
                       {"print": ["scene"]}])"));
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.lines().size(), 2u);  // the failing expect writes its line; the steps after it do not run
  // The line carries the values found, not the ones expected, and it includes the expectation that
  // held.
  EXPECT_EQ(r.lines()[1]["values"], Json::parse(R"({"count.coin": 2, "#Secret.active": false, "scene": "yard"})"));
  EXPECT_EQ(r.err,
            "test.json: step 1 (expect): \"count.coin\": expected 3, found 2\n"
            "test.json: step 1 (expect): \"#Secret.active\": expected true, found false\n");
}

// Placing the coin "on" the goal takes over x and z but not y: the goal is at height 1 and the
// coin ends at 0.5. A fillAmount of 1.5 reads back as a fill of 1. Tapping the hidden button is no
// error, but the speaker stays silent, while the tap on the visible button starts it.
TEST(ScenarioRunTest, PlaceSetCallAndTap) {
  Outcome r = run(yard(R"([
      {"place": "#Goal", "at": [2, 1, 3]},
      {"place": "@coin", "on": "#Goal"},
      {"set": "#Bar/Image.fillAmount", "value": 1.5},
      {"set": "Joystick.speedKoef", "value": 0.04},
      {"tap": "#HiddenButton"},
      {"expect": {"#Goal.position": [2, 1, 3], "@coin.position": [2, 0.5, 3], "#Bar.fill": 1,
                  "Joystick.speedKoef": 0.04, "#Speaker.playing": false}},
      {"tap": "#SoundButton"},
      {"expect": {"#Speaker.playing": true}},
      {"call": "AudioSource.Stop"},
      {"expect": {"#Speaker.playing": false}}])"));
  EXPECT_EQ(r.status, 0) << r.err;

  // Targets that do not suit the verb give status 2, not 1, because the scenario itself is wrong:
  // a tap needs a screen element, and "on" needs a tag that some object has.
  Outcome notOnScreen = run(yard(R"([{"tap": "#Goal"}])"));
  EXPECT_EQ(notOnScreen.status, 2);
  EXPECT_NE(notOnScreen.err.find("\"#Goal\" is not a screen element"), std::string::npos) << notOnScreen.err;
  Outcome gone = run(yard(R"([{"place": "#Goal", "on": "@instrument"}])"));
  EXPECT_EQ(gone.status, 2);
  EXPECT_NE(gone.err.find("no object has the tag \"instrument\""), std::string::npos) << gone.err;
}

// The first expect comes before any frame and still finds the joystick untouched with an empty
// log, so a touch waits for the next frame. The circle ends at x 310, where the first move went,
// not at the press at 300. The move to 360 is then 50 pixels to the right and reads as Horizontal
// 1. Each touch repeats id 7, so they all belong to one finger.
TEST(ScenarioRunTest, RawTouchesReachTheJoystickOnTheNextFrame) {
  Outcome r = run(yard(R"([
      {"touch": "down", "at": [300, 600], "id": 7},
      {"expect": {"Joystick.IsTouched": false, "log": []}},
      {"frames": 1},
      {"touch": "move", "at": [310, 600], "id": 7},
      {"frames": 1},
      {"touch": "move", "at": [360, 600], "id": 7},
      {"frames": 1},
      {"expect": {"Joystick.IsTouched": true, "Joystick.Horizontal": 1, "Joystick.Vertical": 0,
                  "Joystick.circle.position": [310, 600, 0], "log": ["pointerDown"]}},
      {"touch": "up", "at": [360, 600], "id": 7},
      {"frames": 1},
      {"expect": {"Joystick.IsTouched": false}}])"));
  EXPECT_EQ(r.status, 0) << r.err << r.out;
}

// After the release Joystick.Vertical still reads 1 although IsTouched is false: the axes keep
// their last value, so IsTouched is what tells whether the stick is held.
TEST(ScenarioRunTest, SteerHoldsTheAxesForTheTimeGivenThenReleases) {
  // Knob straight up at axis length 1: the player walks +z at moveSpeed 10 for the 30 frames
  // held (0.5 s), then stops: 5 units.
  Outcome r = run(yard(R"([
      {"steer": [0, 1], "for": 0.5},
      {"expect": {"Joystick.IsTouched": false, "Joystick.Vertical": 1, "#Player.euler": [0, 0, 0],
                  "#Player.param.isRun": false}},
      {"print": ["#Player.position"]},
      {"steer": [1.2, 0], "for": 0.1},
      {"print": ["#Player.euler", "JoystickPlayerController._speed"]}])"));
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = r.lines();
  EXPECT_EQ(lines[0]["frame"], 32);  // a frame to press, 30 held, a frame to release
  Json p = lines[1]["values"]["#Player.position"];
  EXPECT_NEAR(p[0].get<double>(), 0, 1e-4);
  // The 5 units walked take the player from z -8 to -3. At 10 units per second one frame covers
  // about 0.17, so a tolerance of 0.05 catches a single frame held too long or too short.
  EXPECT_NEAR(p[2].get<double>(), -3, 0.05);
  // Axis length 1.2 blends 0.02 * 10 * 1.44 = 0.288 of the way per step; the five steps of the
  // 0.1 s held turn 90 * (1 - 0.712^5).
  EXPECT_NEAR(lines[2]["values"]["#Player.euler"][1].get<double>(), 73.53, 0.05);

  // The joystick itself limits how far its axes reach, so 3 is refused when the step runs, with
  // status 2 and no output, and is not quietly cut down to 2.
  Outcome far = run(yard(R"([{"steer": [3, 0], "for": 1}])"));
  EXPECT_EQ(far.status, 2);
  EXPECT_NE(far.err.find("step 0 (steer): the joystick cannot read [3.0, 0.0]: its axes reach at most 2"),
            std::string::npos)
      << far.err;
  EXPECT_EQ(far.out, "");
}

TEST(ScenarioRunTest, WalkToGoesAroundTheWallAndFailsWhenItCannotArrive) {
  Outcome r = run(yard(R"([{"walk_to": "#Goal", "timeout": 10}, {"print": ["#Player.position", "Joystick.IsTouched"]}])"));
  ASSERT_EQ(r.status, 0) << r.err;
  Json line = r.lines().at(0);
  Json p = line["values"]["#Player.position"];
  // The goal stands at x 0, z 8. The distance leaves height out and allows 0.6, since the walk
  // ends near the target and not exactly on it.
  EXPECT_LE(std::hypot(p[0].get<double>(), p[2].get<double>() - 8), 0.6) << p;
  // Arriving must also let go of the joystick, or the player would walk on during the steps that
  // follow.
  EXPECT_EQ(line["values"]["Joystick.IsTouched"], false);
  EXPECT_LT(line["t"].get<double>(), 3.0);  // around a 10-wide wall, about 17 units at 20 units per second

  // Inside the wall: the wall's collider keeps the player 0.9 from its middle.
  Outcome off = run(yard(R"([{"place": "#Secret", "at": [0, 0, 0]}, {"walk_to": "#Secret", "timeout": 3}, {"print": ["scene"]}])"));
  // Not arriving counts as a failed expectation, status 1, not as a bad scenario. The print after
  // it must not run, which is why the output is empty.
  EXPECT_EQ(off.status, 1);
  EXPECT_EQ(off.out, "");
  EXPECT_NE(off.err.find("test.json: step 1 (walk_to): the player did not reach \"#Secret\" within 3 s: it did not "
                         "get there in time; still "),
            std::string::npos)
      << off.err;
  EXPECT_NE(off.err.find("target at [0.0,0.0,0.0]"), std::string::npos) << off.err;
}

TEST(ScenarioRunTest, SeedStoreEventsAndLogBelongToTheRun) {
  // The frame comes first because start() runs on it; without it the roll would still be 0 and the
  // store, events and log would be empty.
  const std::string steps = R"([{"frames": 1}, {"print": ["RunProbe.roll", "store", "events", "log"]}])";
  Outcome one = run(probe(steps));
  Outcome again = run(probe(steps));
  Outcome other = run(probe(steps, R"(, "seed": 2)"));
  // A seed given in the options must have the same effect as "seed": 2 in the scenario, which is
  // checked by comparing both rolls.
  native::RunOptions overridden;
  overridden.seed = 2;
  Outcome flag = run(probe(steps), overridden);
  ASSERT_EQ(one.status, 0) << one.err;
  Json v = one.lines().at(0)["values"];
  EXPECT_EQ(v["RunProbe.roll"], again.lines().at(0)["values"]["RunProbe.roll"]);
  // The generator gives the same numbers for the same seed, so this comparison cannot fail by
  // chance on some runs and pass on others.
  EXPECT_NE(v["RunProbe.roll"], other.lines().at(0)["values"]["RunProbe.roll"]);
  EXPECT_EQ(flag.lines().at(0)["values"]["RunProbe.roll"], other.lines().at(0)["values"]["RunProbe.roll"]);
  // With no store file and no "store" key the run starts from nothing, so a single launch leaves
  // exactly 2 and no other key.
  EXPECT_EQ(v["store"], Json::parse(R"({"Launches": 2})"));
  // Events print with "service" first, as the event files write them.
  EXPECT_EQ(v["events"].dump(),
            R"([{"service":"analytics","init":true},{"service":"attribution","name":"af_level","params":{"af_level":"2"}}])");
  EXPECT_EQ(v["log"], Json::parse(R"(["probe started"])"));

  // The scenario's own starting values come before the launch: 40 plus the step of 2 gives 42, and
  // Money, which the probe does not touch, stays at -5.
  Outcome seeded = run(probe(steps, R"(, "store": {"Launches": 40, "Money": -5})"));
  EXPECT_EQ(seeded.lines().at(0)["values"]["store"], Json::parse(R"({"Launches": 42, "Money": -5})"));
}

// The roll is set to -1 first, so that reading 0 after the relaunch proves the component is a new
// one. Launches stays at 2 until the next frame starts the probe again and makes it 4. The log
// then holds one line, not two, because the relaunch emptied it.
TEST(ScenarioRunTest, RelaunchKeepsTheStoreAndStartsTheSceneAfresh) {
  Outcome r = run(probe(R"([{"frames": 1}, {"set": "RunProbe.roll", "value": -1}, {"relaunch": true},
                        {"expect": {"RunProbe.roll": 0, "store.Launches": 2, "events": [], "log": []}},
                        {"frames": 1},
                        {"expect": {"store.Launches": 4, "log": ["probe started"]}}])"));
  EXPECT_EQ(r.status, 0) << r.err;

  ScratchDir dir;
  native::RunOptions withFile;
  withFile.storeFile = dir.path() / "progress.json";
  // Each run launches twice and each launch adds 2, so the first run ends at 4 and the second,
  // going on from the file, at 8.
  const std::string twice = R"([{"frames": 1}, {"relaunch": true}, {"frames": 1}, {"print": ["store.Launches"]}])";
  Outcome first = run(probe(twice), withFile);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.lines().at(0)["values"]["store.Launches"], 4);
  Outcome second = run(probe(twice), withFile);  // the file kept what the first run stored
  EXPECT_EQ(second.lines().at(0)["values"]["store.Launches"], 8);
  std::ifstream in(dir.path() / "progress.json");
  EXPECT_EQ(Json::parse(in), Json::parse(R"({"Launches": 8})"));
}

// A plain name leads to scenes/<name>.json under the root. Text with a slash or ending in .json is
// taken as a path, and a relative one is joined to the root.
TEST(ScenarioRunTest, SceneNamesResolveInTheRepositoryAndPathsAsGiven) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "scenes");
  // The small yard scene is copied under the name campus.json. The later run can then tell the two
  // apart: it prints "yard", the name held in the scene, not the name of the file.
  fs::copy_file(fs::path(CAPER_SOURCE_DIR) / kYard, dir.path() / "scenes" / "campus.json");
  EXPECT_EQ(native::scenePath("campus", dir.path()), dir.path() / "scenes" / "campus.json");
  EXPECT_TRUE(native::isScenePath("a/b"));
  EXPECT_TRUE(native::isScenePath("b.json"));
  EXPECT_FALSE(native::isScenePath("campus"));
  // There is no such file, so working out a path does not check that it exists.
  EXPECT_EQ(native::scenePath("x/none.json", dir.path()), dir.path() / "x" / "none.json");

  native::RunOptions options;
  std::ostringstream out, err;
  options.repoRoot = dir.path();
  EXPECT_EQ(native::runScenarioText(R"({"steps": [{"print": ["scene"]}]})", "t.json", options, out, err), 0) << err.str();
  EXPECT_EQ(Json::parse(out.str())["values"]["scene"], "yard");  // the default scene is the campus

  // A folder named outright comes first. Without one, the search goes up from the program's own
  // place, so build/tool/caper leads to the source folder, and after that it tries the current
  // folder.
  EXPECT_EQ(native::findRepoRoot(dir.path().c_str(), "/bin/caper"), dir.path());
  EXPECT_EQ(native::findRepoRoot(nullptr, fs::path(CAPER_SOURCE_DIR) / "build" / "tool" / "caper"),
            fs::path(CAPER_SOURCE_DIR));
  // A named folder that does not exist is an error; the search does not fall back to the other
  // places.
  EXPECT_THROW(native::findRepoRoot((dir.path() / "missing").c_str(), "/bin/caper"), std::runtime_error);
  // The current folder belongs to the whole process, so it is remembered here and put back at the
  // end for the tests that follow.
  fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  // The scratch folder was accepted above when it was named outright, but standing in it is not
  // enough for it to be found as the repository.
  EXPECT_THROW(native::findRepoRoot(nullptr, "/nonexistent/caper"), std::runtime_error);
  fs::current_path(CAPER_SOURCE_DIR);  // a caper built elsewhere, run from the repository
  EXPECT_EQ(native::findRepoRoot(nullptr, "/nonexistent/caper"), fs::path(CAPER_SOURCE_DIR));
  fs::current_path(cwd);
}

}  // namespace
