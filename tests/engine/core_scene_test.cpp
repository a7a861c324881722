/*
 * Loads scenes written as JSON into a test world and checks both outcomes: a good scene gives no
 * errors and fully linked objects, a broken one gives messages and leaves the world empty. Holder
 * is the component those scenes fill in, with fields of differing kinds that its describe function
 * makes reachable by name, both from JSON and through readField and writeField. The parameterized
 * test loads one broken scene per case and searches the joined messages for the expected piece.
 * Each test builds its own TestWorld, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "support/case_name.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

class Holder : public Component {
  CAPER_COMPONENT(Holder)
  int count = 0;
  float speed = 1;
  bool flag = false;
  std::string label;
  Vec3 offset{};
  ObjectRef target;
  CompRef<Holder> peer;
  std::vector<ObjectRef> list;
  // Not registered in describe, so it is no scene field; Poke is what raises it, which lets the
  // test see that a call by name arrived.
  int calls = 0;
  void Poke() { ++calls; }
};
void Holder::describe(ClassBuilder<Holder>& c) {
  // These strings are the keys a scene must use. A key without an entry here is an error, as the
  // "cnt" case below shows.
  c.field("count", &Holder::count)
      .field("speed", &Holder::speed)
      .field("flag", &Holder::flag)
      .field("label", &Holder::label)
      .field("offset", &Holder::offset)
      .field("target", &Holder::target)
      .field("peer", &Holder::peer)
      .field("list", &Holder::list)
      .operation("Poke", &Holder::Poke);
}
CAPER_REGISTER_COMPONENT(Holder)

const char* kGood = R"({
  "name": "fixture", "index": 3,
  "objects": [
    { "id": "a", "name": "Alpha", "tag": "ai", "position": [1, 2, 3], "euler": [0, 90, 0], "scale": 2,
      "components": { "Holder": { "count": 7, "speed": 2.5, "flag": true, "label": "hi", "offset": [1, 0, 0],
                                  "target": "@b", "peer": "@b.Holder", "list": ["@b", "@a", null] } } },
    { "id": "b", "parent": "a", "active": false, "position": [0, 0, 1],
      "components": { "Holder": { "peer": "@a" } } }
  ],
  "templates": [ { "id": "t", "tag": "instrument", "components": { "Holder": { "target": "@t" } } } ]
})";

TEST(SceneTest, LoadsObjectsFieldsReferencesAndTemplates) {
  TestWorld t;
  ASSERT_EQ(t.load(kGood), std::vector<std::string>{});
  EXPECT_EQ(t.world.sceneName, "fixture");
  EXPECT_EQ(t.world.sceneIndex, 3);
  ObjectRef a = t.byId("a"), b = t.byId("b"), tpl = t.byId("t");
  // Stops the test here if a lookup failed, since the lines below dereference all three.
  ASSERT_TRUE(a && b && tpl);
  EXPECT_EQ(a.name(), "Alpha");
  EXPECT_EQ(a.tag(), "ai");
  // A single number for scale applies to all three axes.
  EXPECT_EQ(a.localScale(), (Vec3{2, 2, 2}));
  EXPECT_FALSE(b.activeSelf());
  EXPECT_EQ(b.get()->parent(), a);
  // The parent's own x of 1 is added to the resulting 2, giving 3.
  EXPECT_NEAR(b.position().x, 3, 1e-5);  // (0,0,1) turned by 90 and scaled by 2
  auto* h = a.getComponent<Holder>();
  EXPECT_EQ(h->count, 7);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->label, "hi");
  // The scene lists a before b, so a reference may name an object that comes later.
  EXPECT_EQ(h->target, b);
  EXPECT_EQ(h->peer.get(), b.getComponent<Holder>());
  // Here peer was written as "@a" without a component name, and it still finds the Holder on a.
  EXPECT_EQ(b.getComponent<Holder>()->peer.get(), h);
  ASSERT_EQ(h->list.size(), 3u);
  EXPECT_TRUE(h->list[2].isNull());
  EXPECT_TRUE(tpl.get()->isTemplate());
  // The template carries this tag, but a tag search must not return templates.
  EXPECT_EQ(t.world.findWithTag("instrument").size(), 0u);
  ObjectRef copy = t.world.instantiate(tpl, {});
  // The template's reference to itself has to follow the copy, not stay on the template.
  EXPECT_EQ(copy.getComponent<Holder>()->target, copy);
  // References read back as object names; b was given no name in the scene and shows its id.
  EXPECT_EQ(readField(*h, "list"), Json::parse(R"(["b", "Alpha", null])"));
  // An empty result means the value was written; a refused value gives a non-empty one.
  EXPECT_EQ(writeField(*h, "count", 9), "");
  EXPECT_EQ(h->count, 9);
  EXPECT_NE(writeField(*h, "count", "nine"), "");
  EXPECT_TRUE(callOperation(*h, "Poke"));
  EXPECT_EQ(h->calls, 1);
}

struct BadCase {
  const char* what;
  const char* json;
  const char* expected;  // a piece of the error message
};

class SceneErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(SceneErrorTest, ReportsWhereAndWhatAndBuildsNothing) {
  TestWorld t;
  auto errors = t.load(GetParam().json, "bad.json");
  ASSERT_FALSE(errors.empty()) << GetParam().what;
  std::string all;
  for (auto& e : errors) all += e + "\n";
  EXPECT_NE(all.find("bad.json"), std::string::npos) << all;
  EXPECT_NE(all.find(GetParam().expected), std::string::npos) << all;
  // Good objects must not survive a bad neighbour: in the "wrong component" case b has no error of
  // its own.
  EXPECT_TRUE(t.world.objects().empty());
}

// The malformed scene has its double comma on the third line, hence "bad.json:3:". The out of
// range count is 2^32, which would turn into 0 if it were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneErrorTest,
    ::testing::Values(
        BadCase{"malformed", "{\n  \"objects\": [\n    { \"id\": \"a\" ,, }\n  ]\n}", "bad.json:3:"},
        BadCase{"unknown type", R"({"objects":[{"id":"a","components":{"Nope":{}}}]})",
                "object \"a\", component Nope: unknown component type"},
        BadCase{"unknown field", R"({"objects":[{"id":"a","components":{"Holder":{"cnt":1}}}]})",
                "component Holder, field \"cnt\": unknown field"},
        BadCase{"wrong type", R"({"objects":[{"id":"a","components":{"Holder":{"count":"7"}}}]})",
                "field \"count\": expected an integer (32-bit), found the string \"7\""},
        BadCase{"out of range", R"({"objects":[{"id":"a","components":{"Holder":{"count":4294967296}}}]})",
                "field \"count\": expected an integer"},
        BadCase{"dangling", R"({"objects":[{"id":"a","components":{"Holder":{"target":"@ghost"}}}]})",
                "no object has the id \"ghost\""},
        BadCase{"wrong component", R"({"objects":[{"id":"a","components":{"Holder":{"peer":"@b.Holder"}}},{"id":"b"}]})",
                "object \"b\" has no Holder"},
        BadCase{"duplicate", R"({"objects":[{"id":"a"},{"id":"a"}]})", "object \"a\": duplicate id"},
        BadCase{"bad parent", R"({"objects":[{"id":"a","parent":"a"}]})", "loops back"},
        BadCase{"template parent", R"({"objects":[{"id":"a","parent":"t"}],"templates":[{"id":"t"}]})",
                "parent must be a scene object"},
        BadCase{"unknown key", R"({"objects":[{"id":"a","colour":"red"}]})", "unknown key \"colour\""},
        BadCase{"missing id", R"({"objects":[{"name":"x"}]})", "objects[0]: expected a non-empty string \"id\""},
        BadCase{"bad vector", R"({"objects":[{"id":"a","position":[1,2]}]})", "expected an array of 3 numbers"}),
    testing_support::NamedByWhat());

}  // namespace
