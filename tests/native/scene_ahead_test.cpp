// Loading a scene ahead, in steps between frames: the game plays exactly as when the scene is
// loaded at once (same state hash, store, events and random generator, frame after frame),
// however the steps fall; a bad scene gives the same errors either way and leaves the running
// scene as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine/scene_loader.h"
#include "engine/state_hash.h"
#include "host/scene_host.h"
#include "support/case_name.h"

namespace {

std::string sceneFile(const std::string& name) {
  std::ifstream in(std::string(CAPER_SOURCE_DIR) + "/scenes/" + name + ".json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr float kFrame = 1.0f / 60;

// A host from the loading screen with the given scene texts; `stepsAhead` steps of loading
// ahead after every frame (0: none, the load happens at once when asked for).
struct HostRun {
  HostRun(std::map<std::string, std::string> scenes, int steps)
      : services(11), stepsAhead(steps), texts(std::move(scenes)) {
    host = std::make_unique<host::SceneHost>(services.services(), [this](const std::string& name, std::string& error) {
      auto it = texts.find(name);
      if (it == texts.end()) {
        error = "no scene " + name;
        return std::optional<std::string>();
      }
      return std::optional<std::string>(it->second);
    });
    std::vector<std::string> errors;
    EXPECT_TRUE(host->load("loading", errors)) << host::joinLines(errors);
    ahead();
  }
  void ahead() {
    if (stepsAhead == 0) return;
    host->prepareFollowingScene();
    for (int i = 0; i < stepsAhead && host->prepareStep(); ++i) {
    }
  }
  void frame() {
    host->frame(kFrame);
    ahead();
  }
  std::uint64_t hash() { return engine::stateHash(host->world()); }

  engine::MemoryServices services;
  int stepsAhead;
  std::map<std::string, std::string> texts;
  std::unique_ptr<host::SceneHost> host;
};

TEST(SceneAhead, TheCampusPlaysTheSameHoweverItsLoadIsSpreadOverTheLoadingFrames) {
  const std::map<std::string, std::string> scenes = {{"loading", sceneFile("loading")}, {"campus", sceneFile("campus")}};
  constexpr int kFrames = 51 + 240;  // the loading screen, then four seconds of campus
  HostRun atOnce(scenes, 0);
  for (int frame = 0; frame < kFrames; ++frame) atOnce.frame();
  // One step a frame does not finish before the campus is asked for (the rest is done then);
  // ten and a thousand finish well ahead.
  for (int steps : {1, 10, 1000}) {
    SCOPED_TRACE("steps ahead per frame: " + std::to_string(steps));
    HostRun spread(scenes, steps);
    HostRun& reference = atOnce;
    for (int frame = 0; frame < kFrames; ++frame) spread.frame();
    ASSERT_EQ(spread.host->sceneName(), "campus");
    ASSERT_TRUE(spread.host->lastErrors().empty()) << host::joinLines(spread.host->lastErrors());
    EXPECT_EQ(engine::hashText(spread.hash()), engine::hashText(reference.hash()));
    EXPECT_EQ(spread.services.store.all(), reference.services.store.all());
    EXPECT_EQ(spread.services.events.records(), reference.services.events.records());
    EXPECT_EQ(spread.services.log.lines(), reference.services.log.lines());
  }
}

// The hash after waking and after two seconds of play, of a campus loaded at once or in steps.
// One world at a time: class-wide references (GetPoint.Instance) belong to the last one woken.
std::pair<std::string, std::string> campusHashes(bool inSteps) {
  const std::string campus = sceneFile("campus");
  engine::MemoryServices services(3);
  engine::World world(services.services());
  if (inSteps) {
    engine::SceneLoad load(world, campus, "campus.json");
    int steps = 0;
    while (load.step()) ++steps;
    EXPECT_TRUE(load.succeeded()) << host::joinLines(load.errors());
    EXPECT_GT(steps, 20) << "the campus is loaded in many small steps";
    world.wakeAll();
  } else {
    EXPECT_TRUE(engine::loadScene(world, campus, "campus.json").empty());
  }
  const std::string woken = engine::hashText(engine::stateHash(world));
  for (int i = 0; i < 120; ++i) world.frame(kFrame);
  return {woken, engine::hashText(engine::stateHash(world))};
}

TEST(SceneAhead, AStepwiseLoadBuildsTheWorldALoadAtOnceBuilds) {
  EXPECT_EQ(campusHashes(true), campusHashes(false));
}

struct BadScene {
  const char* name;
  std::string text;
  std::string expected;  // a part of the first error
};

class SceneAheadBad : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneAheadBad, GivesTheSameErrorsAndLeavesTheLoadingScreenRunning) {
  const BadScene& bad = GetParam();
  const std::vector<std::string> checked = engine::checkScene(bad.text, "campus.json");
  ASSERT_FALSE(checked.empty());
  EXPECT_NE(checked.front().find(bad.expected), std::string::npos) << checked.front();

  engine::MemoryServices services;
  engine::World world(services.services());
  engine::SceneLoad load(world, bad.text, "campus.json");
  while (load.step()) {
  }
  EXPECT_EQ(load.errors(), checked);

  const std::map<std::string, std::string> scenes = {{"loading", sceneFile("loading")}, {"campus", bad.text}};
  HostRun atOnce(scenes, 0), spread(scenes, 1000);
  for (int frame = 0; frame < 60; ++frame) {
    atOnce.frame();
    spread.frame();
  }
  EXPECT_EQ(spread.host->sceneName(), "loading");
  EXPECT_EQ(spread.host->lastErrors(), checked);
  EXPECT_EQ(atOnce.host->lastErrors(), checked);
  EXPECT_EQ(engine::hashText(spread.hash()), engine::hashText(atOnce.hash()));
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneAheadBad,
    ::testing::Values(
        BadScene{"malformed", "{\"objects\": [\n  {\"id\": \"a\",}\n]}", "campus.json:2:14: malformed JSON"},
        BadScene{"unknown component", R"({"objects":[{"id":"a","components":{"Nope":{}}}]})",
                 "campus.json: object \"a\", component Nope: unknown component type"},
        BadScene{"dangling reference", R"({"objects":[{"id":"a","components":{"LoadingManager":{"LoadingBar":"@gone"}}}]})",
                 "object \"a\", component LoadingManager, field \"LoadingBar\""},
        BadScene{"refused by the engine while building",
                 R"({"objects":[{"id":"a","components":{"NavRegion":{"size":[100000,100000]}}}]})",
                 "campus.json: the scene cannot be built"}),
    [](const ::testing::TestParamInfo<BadScene>& param) { return testing_support::caseName(param.param.name); });

}  // namespace
