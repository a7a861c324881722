// Fields reach their own members wherever the component base lies in the class, and a field
// limited to a range says so in its run-time writes as in scene files.
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

// Data of another base first, so that the component base does not start the object.
struct Padding {
  double pad[3] = {1, 2, 3};
  virtual ~Padding() = default;
};

class Offset : public Padding, public Component {
  CAPER_COMPONENT(Offset)
  int area = 0;
  float speed = 1;
  ObjectRef target;
  std::vector<ObjectRef> list;
};
void Offset::describe(ClassBuilder<Offset>& c) {
  c.field("area", &Offset::area)
      .within(0, 31)
      .field("speed", &Offset::speed)
      .field("target", &Offset::target)
      .field("list", &Offset::list);
}
CAPER_REGISTER_COMPONENT(Offset)

const char* kScene = R"({"objects": [
  {"id": "a", "name": "Alpha", "components": {"Offset": {"area": 3, "speed": 2.5, "target": "@b", "list": ["@b", null]}}},
  {"id": "b", "name": "Beta"}],
  "templates": [{"id": "t", "components": {"Offset": {"target": "@t", "list": ["@t"]}}}]})";

TEST(Registry, FieldsReachTheirMembersBehindAnotherBase) {
  TestWorld t;
  ASSERT_EQ(t.load(kScene), std::vector<std::string>{});
  ObjectRef a = t.byId("a"), b = t.byId("b");
  auto* o = a.getComponent<Offset>();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->area, 3);
  EXPECT_FLOAT_EQ(o->speed, 2.5f);
  EXPECT_EQ(o->target, b);
  EXPECT_EQ(o->pad[0], 1);
  EXPECT_EQ(o->pad[2], 3);
  EXPECT_EQ(readField(*o, "speed"), 2.5f);
  EXPECT_EQ(readField(*o, "list"), Json::parse(R"(["Beta", null])"));
  const FieldInfo* list = Registry::instance().of(*o)->field("list");
  ASSERT_NE(list, nullptr);
  std::vector<RefTarget> targets = list->targets(*o);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].object, b);
  // A plain field follows nothing, and empties the caller's vector all the same.
  Registry::instance().of(*o)->field("speed")->follow(*o, targets);
  EXPECT_TRUE(targets.empty());
  // A copy's references to its own template point at the copy.
  ObjectRef copy = t.world.instantiate(t.byId("t"), {});
  auto* c = copy.getComponent<Offset>();
  EXPECT_EQ(c->target, copy);
  ASSERT_EQ(c->list.size(), 1u);
  EXPECT_EQ(c->list[0], copy);
}

TEST(Registry, RunTimeWritesKeepTheFieldsRangeAndType) {
  TestWorld t;
  ASSERT_EQ(t.load(kScene), std::vector<std::string>{});
  auto* o = t.byId("a").getComponent<Offset>();
  struct Case {
    const char* field;
    Json value;
    const char* error;
  } cases[] = {
      {"area", 31, ""},
      {"area", 40, "expected an integer (32-bit) from 0 to 31, found the integer 40"},
      {"area", -1, "expected an integer (32-bit) from 0 to 31, found the integer -1"},
      {"area", "x", "expected an integer (32-bit), found the string \"x\""},
      {"speed", "fast", "expected a number, found the string \"fast\""},
      {"target", "@b", "references cannot be set at run time"},
      {"nothing", 1, "Offset has no field \"nothing\""},
  };
  for (const Case& c : cases) EXPECT_EQ(writeField(*o, c.field, c.value), c.error) << c.field << " " << c.value.dump();
  // Only the write that fitted changed the value.
  EXPECT_EQ(o->area, 31);
  EXPECT_FLOAT_EQ(o->speed, 2.5f);
}

}  // namespace
