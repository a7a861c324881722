// Hostile scene files: whatever `check` accepts must load and run, and whatever it refuses is
// refused with the file and the place, never by a crash or an escaping exception.
#include <gtest/gtest.h>

#include <string>

#include "engine/json_text.h"
#include "engine/scene_loader.h"
#include "support/case_name.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each scale is allowed, but the composed position of the collider is not finite as a float.
std::string overflowingChain() {
  return R"({"objects":[{"id":"p0","scale":1e6},{"id":"p1","parent":"p0","scale":1e6},)"
         R"({"id":"p2","parent":"p1","scale":1e6},{"id":"p3","parent":"p2","scale":1e6},)"
         R"({"id":"p4","parent":"p3","scale":1e6},{"id":"p5","parent":"p4","scale":1e6},)"
         R"({"id":"p6","parent":"p5","position":[1e6,0,0],"components":{"Collider":{}}}]})";
}

// One object with one component holding `fields`.
std::string withComponent(const std::string& type, const std::string& fields) {
  return R"({"objects":[{"id":"a","components":{")" + type + R"(":)" + fields + "}}]}";
}

std::string joined(const std::vector<std::string>& errors) {
  std::string all;
  for (auto& e : errors) all += e + "\n";
  return all;
}

struct HostileCase {
  const char* what;
  std::string json;
  const char* expected;  // a piece of the message
};

class HostileSceneTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSceneTest, CheckRefusesItWithFileAndPlaceAndLoadRefusesItToo) {
  const HostileCase& c = GetParam();
  std::string check = joined(checkScene(c.json, "bad.json"));
  EXPECT_NE(check.find("bad.json"), std::string::npos) << c.what << ": " << check;
  EXPECT_NE(check.find(c.expected), std::string::npos) << c.what << ": " << check;
  TestWorld t;
  std::vector<std::string> load;
  ASSERT_NO_THROW(load = t.load(c.json, "bad.json")) << c.what;
  EXPECT_FALSE(load.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, HostileSceneTest,
    ::testing::Values(
        HostileCase{"deep nesting", R"({"name":)" + nested(100000) + "}", "bad.json:1:72: nested deeper than 64 levels (at name[0][0][0][0][0]\xE2\x80\xA6 (64 levels))"},
        HostileCase{"deep nesting in an object", R"({"objects":[{"id":"a","tag":)" + nested(65) + "}]}",
                    "nested deeper than 64 levels (at objects[0].tag"},
        HostileCase{"number beyond a double", R"({"objects":[{"id":"a","position":[0,1e400,0]}]})",
                    "the number 1e400 is too large for a double (at objects[0].position[1])"},
        HostileCase{"position beyond a float", R"({"objects":[{"id":"a","position":[1e39,0,0]}]})",
                    "object \"a\", \"position\": expected an array of 3 numbers from -1e6 to 1e6"},
        HostileCase{"scale beyond a float", R"({"objects":[{"id":"a","scale":1e39}]})", "\"scale\": expected"},
        HostileCase{"euler beyond a float", R"({"objects":[{"id":"a","euler":[0,1e39,0]}]})", "\"euler\": expected"},
        HostileCase{"ground beyond a float", R"({"ground":1e39,"objects":[]})", "\"ground\": expected a number from"},
        HostileCase{"cell size too large", R"({"navigation":{"cellSize":0.5},"objects":[]})",
                    "\"cellSize\": expected a number above 0 and at most 0.25"},
        HostileCase{"cell size too small for the regions",
                    R"({"navigation":{"cellSize":1e-30},"objects":[{"id":"a","components":{"NavRegion":{}}}]})",
                    "the scene cannot be built"},
        HostileCase{"negative height", withComponent("Collider", R"({"height":-1})"),
                    "field \"height\": expected a number from 0 to 1000000, found the integer -1"},
        HostileCase{"huge height", withComponent("Collider", R"({"height":1e39})"), "field \"height\": expected"},
        HostileCase{"negative speed", withComponent("NavAgent", R"({"speed":-1})"), "field \"speed\": expected"},
        HostileCase{"huge acceleration", withComponent("NavAgent", R"({"acceleration":1e30})"),
                    "field \"acceleration\": expected"},
        HostileCase{"area outside 0-31", withComponent("NavRegion", R"({"area":32})"),
                    "field \"area\": expected an integer (32-bit) from 0 to 31"},
        HostileCase{"integer that wraps to -1", withComponent("NavRegion", R"({"area":18446744073709551615})"),
                    "field \"area\": expected an integer"},
        HostileCase{"region too large for the grid", withComponent("NavRegion", R"({"size":[100000,100000]})"),
                    "the scene cannot be built"},
        HostileCase{"transform that overflows down a chain",
                    overflowingChain(),
                    "the scene cannot be built"}),
    testing_support::NamedByWhat());

// Physics refusing a pose is found while the scene is built, so the world is never woken with
// part of the scene registered.
TEST(SceneLoadPoses, AnOverflowingTransformStopsTheLoadBeforeAnythingWakes) {
  TestWorld t;
  SceneLoad load(t.world, overflowingChain(), "bad.json");
  load.finish();
  ASSERT_EQ(load.errors().size(), 1u) << joined(load.errors());
  EXPECT_NE(load.errors()[0].find("bad.json: the scene cannot be built"), std::string::npos) << load.errors()[0];
  EXPECT_FALSE(load.succeeded());
}

// A chain of objects, each parented to the one before.
std::string chain(std::size_t n) {
  std::string s = R"({"objects":[{"id":"o0"})";
  for (std::size_t i = 1; i < n; ++i)
    s += R"(,{"id":"o)" + std::to_string(i) + R"(","parent":"o)" + std::to_string(i - 1) + R"("})";
  return s + "]}";
}

TEST(SceneChainTest, ParentChainsAreCheckedInOneWalkAndBoundedInDepth) {
  // 100,000 objects deep: refused at once (each link walked once), not after minutes.
  std::string all = joined(checkScene(chain(100000), "chain.json"));
  EXPECT_NE(all.find("object \"o65\", \"parent\": the parent chain is 65 objects deep; at most 64"),
            std::string::npos)
      << all.substr(0, 400);
  // A chain within the limit loads, and its deepest object sits where its chain puts it.
  TestWorld t;
  ASSERT_EQ(t.load(chain(65)), std::vector<std::string>{});
  EXPECT_EQ(t.byId("o64").get()->parent(), t.byId("o63"));
  // A loop is still a loop, for every object on it.
  std::string loop = joined(checkScene(R"({"objects":[{"id":"a","parent":"b"},{"id":"b","parent":"a"}]})", "l.json"));
  EXPECT_NE(loop.find("object \"a\", \"parent\": the parent chain loops back"), std::string::npos) << loop;
  EXPECT_NE(loop.find("object \"b\", \"parent\": the parent chain loops back"), std::string::npos) << loop;
}

TEST(JsonTextTest, ShortValuesInMessagesAndPlainTextPassesTheScan) {
  EXPECT_EQ(scanJsonText(R"({"a":[1,2,{"b":"[[[[\"]]"}],"c":-1.5e300,"d":1e-400})"), std::nullopt);
  std::string big(1000, 'x');
  EXPECT_EQ(shortened(big).size(), 60u + 3u);
  JsonTextProblem problem;
  EXPECT_FALSE(readJsonText("{\n  \"a\": 1e999\n}", problem));
  EXPECT_EQ(problem.text(), "line 2, column 8: the number 1e999 is too large for a double (at a)");
}

}  // namespace
