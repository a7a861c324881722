// How the physics bridge keeps physics in step with the scene: poses in, and the step's contact
// reports out to the components of both objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics_components.h"
#include "engine/registry.h"
#include "support/test_world.h"

namespace {

using namespace engine;
using testing_support::TestWorld;

std::vector<std::string>* gLog = nullptr;
TestWorld* gWorld = nullptr;

// Logs every report it gets; on its first begin it may do one thing to the contact.
class ContactLog : public Component {
  CAPER_COMPONENT(ContactLog)
  std::string label = "log";
  std::string onBegin;  // "", "offSelf", "hideSelf", "destroySelf", "offOther", "hideOther", "destroyOther"
  void contactBegin(Collider& other) override {
    note("begin", other);
    if (onBegin.empty()) return;
    const std::string action = onBegin;
    onBegin.clear();
    GameObject& target = action.ends_with("Self") ? object() : other.object();
    if (action.starts_with("off")) target.getComponent<Collider>()->setEnabled(false);
    if (action.starts_with("hide")) target.setActive(false);
    if (action.starts_with("destroy")) gWorld->world.destroy(target.ref());
  }
  void contactStay(Collider& other) override { note("stay", other); }
  void contactEnd(Collider& other) override { note("end", other); }
  void note(const char* what, Collider& other) {
    if (gLog) gLog->push_back(label + ":" + what + ":" + other.object().name());
  }
};
void ContactLog::describe(ClassBuilder<ContactLog>& c) {
  c.field("label", &ContactLog::label).field("onBegin", &ContactLog::onBegin);
}
CAPER_REGISTER_COMPONENT(ContactLog)

// Takes begins and ends only, as a pickup does.
class BeginOnly : public Component {
  CAPER_COMPONENT(BeginOnly)
  void contactBegin(Collider& other) override {
    if (gLog) gLog->push_back("beginOnly:begin:" + other.object().name());
  }
};
void BeginOnly::describe(ClassBuilder<BeginOnly>&) {}
CAPER_REGISTER_COMPONENT(BeginOnly)

// A trigger pad (the lower proxy id) and, beside it, a kinematic ball, each with the given
// components after its collider (and body).
struct Delivery {
  Delivery(const std::string& padComponents, const std::string& ballComponents)
      : Delivery(R"({ "id": "pad", "name": "pad", "components": {
            "Collider": { "isTrigger": true, "size": [2, 2, 2] })" +
                 padComponents + R"( } },
          { "id": "ball", "name": "ball", "position": [5, 0, 0], "components": {
            "Collider": { "shape": "sphere", "radius": 0.5 },
            "Rigidbody": { "isKinematic": true })" +
                 ballComponents + " } }") {}
  // Any objects.
  explicit Delivery(const std::string& objects) {
    gLog = &log;
    gWorld = &t;
    EXPECT_EQ(t.load(R"({ "name": "delivery", "index": 1, "objects": [)" + objects + "] }"), std::vector<std::string>{});
    t.frames(2);
  }
  ~Delivery() {
    gLog = nullptr;
    gWorld = nullptr;
  }
  // One frame of one physics step; what it delivered.
  std::vector<std::string> step() {
    log.clear();
    t.world.frame(1.0f / 50);
    return log;
  }
  void moveBall(Vec3 to) { t.byId("ball").setPosition(to); }
  TestWorld t;
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Both objects' components in order, the pad's first (its proxy id is the lower); components
// that take no kind of report in between change nothing.
TEST(PhysicsDelivery, ReportsReachBothObjectsInComponentOrder) {
  Delivery d(R"(, "ContactLog": { "label": "pad" })", R"(, "BeginOnly": {}, "ContactLog": { "label": "ball" })");
  d.moveBall({0, 0, 0});
  EXPECT_EQ(d.step(), (Log{"pad:begin:ball", "beginOnly:begin:pad", "ball:begin:pad"}));
  EXPECT_EQ(d.step(), (Log{"pad:stay:ball", "ball:stay:pad"}));
  EXPECT_EQ(d.step(), (Log{"pad:stay:ball", "ball:stay:pad"}));
  d.moveBall({5, 0, 0});
  EXPECT_EQ(d.step(), (Log{"pad:end:ball", "ball:end:pad"}));
  EXPECT_EQ(d.step(), Log{});
}

// A report that turns either collider off, hides either object or destroys it reaches no
// component after the one that did it, on either side, and the contact ends without reports.
TEST(PhysicsDelivery, AReportThatEndsTheContactStopsItsOwnDelivery) {
  for (const char* action : {"offSelf", "hideSelf", "destroySelf", "offOther", "hideOther", "destroyOther"}) {
    SCOPED_TRACE(action);
    Delivery d(std::string(R"(, "ContactLog": { "label": "first", "onBegin": ")") + action + R"(" }, "BeginOnly": {})",
               R"(, "ContactLog": { "label": "ball" })");
    d.moveBall({0, 0, 0});
    EXPECT_EQ(d.step(), Log{"first:begin:ball"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.step(), Log{});
  }
}

// Stays between objects whose components take none are passed over; a component added later
// that takes them gets them from the next step on, and so does one added to the other side.
TEST(PhysicsDelivery, AComponentAddedLaterGetsTheReportsItTakes) {
  Delivery d(R"(, "BeginOnly": {})", "");
  d.moveBall({0, 0, 0});
  EXPECT_EQ(d.step(), Log{"beginOnly:begin:ball"});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(d.step(), Log{});
  d.t.byId("ball").get()->addComponent<ContactLog>().label = "late";
  EXPECT_EQ(d.step(), Log{"late:stay:pad"});
  d.t.byId("pad").get()->addComponent<ContactLog>().label = "padLate";
  EXPECT_EQ(d.step(), (Log{"padLate:stay:ball", "late:stay:pad"}));
  d.moveBall({5, 0, 0});
  EXPECT_EQ(d.step(), (Log{"padLate:end:ball", "late:end:pad"}));
}

// The pad, and a kinematic ball named `name` at `at` (with a parent, if given).
std::string ball(const std::string& name, Vec3 at, const std::string& parent = "") {
  return R"(, { "id": ")" + name + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
         std::to_string(at.y) + ", " + std::to_string(at.z) + "]" + (parent.empty() ? "" : R"(, "parent": ")" + parent + "\"") +
         R"(, "components": { "Collider": { "shape": "sphere", "radius": 0.5 }, "Rigidbody": { "isKinematic": true } } })";
}
const char* kPad = R"({ "id": "pad", "name": "pad", "components": {
    "Collider": { "isTrigger": true, "size": [2, 2, 2] }, "ContactLog": { "label": "pad" } } })";

// A collider goes where its object is however the object got there: moved itself, moved
// with a parent (also right after a move of its own, and again on the next step), or put
// under another parent.
TEST(PhysicsPoses, MovesOfAParentReachTheCollidersBelowIt) {
  Delivery d(std::string(kPad) + R"(, { "id": "carrier", "position": [5, 0, 0] }, { "id": "far", "position": [20, 0, 0] })" +
             ball("ball", {0, 0, 0}, "carrier"));
  ObjectRef carrier = d.t.byId("carrier");
  carrier.setPosition({0, 0, 0});
  EXPECT_EQ(d.step(), Log{"pad:begin:ball"});
  d.t.byId("ball").setLocalPosition({0, 0, 0});
  carrier.setPosition({5, 0, 0});
  EXPECT_EQ(d.step(), Log{"pad:end:ball"});
  carrier.setPosition({0, 0, 0});
  EXPECT_EQ(d.step(), Log{"pad:begin:ball"});
  d.t.byId("ball").get()->setParent(d.t.byId("far"), false);
  EXPECT_EQ(d.step(), Log{"pad:end:ball"});
  d.t.byId("far").setPosition({0, 0, 0});
  EXPECT_EQ(d.step(), Log{"pad:begin:ball"});
}

// Colliders turned off and on and added while others move: each move still reaches physics,
// an object's second collider too.
TEST(PhysicsPoses, EveryMoveReachesPhysicsAsCollidersComeAndGo) {
  Delivery d(std::string(kPad) + ball("a", {30, 0, 0}) + ball("b", {5, 0, 20}) + ball("c", {10, 0, 20}));
  GameObject& a = *d.t.byId("a").get();
  // A component attached from code after the load wakes at once.
  Collider& second = a.addComponent<Collider>();
  second.center = {0, 0, 30};
  second.refresh();
  d.t.byId("b").get()->getComponent<Collider>()->setEnabled(false);
  EXPECT_EQ(d.step(), Log{});
  a.setPosition({0, 0, -30});  // its second collider into the pad
  d.t.byId("c").setPosition({0, 0, 0});
  EXPECT_EQ(d.step(), (Log{"pad:begin:c", "pad:begin:a"}));
  d.t.byId("b").get()->getComponent<Collider>()->setEnabled(true);
  d.t.byId("b").setPosition({0, 0, 0});
  a.setPosition({30, 0, 0});
  EXPECT_EQ(d.step(), (Log{"pad:begin:b", "pad:stay:c", "pad:end:a"}));
  a.getComponent<Collider>()->setEnabled(false);
  a.setPosition({0, 0, -30});
  d.t.byId("c").setPosition({10, 0, 20});
  EXPECT_EQ(d.step(), (Log{"pad:stay:b", "pad:end:c", "pad:begin:a"}));
}

// A pad at (x, 0, z) that logs under its name.
std::string padAt(const std::string& name, float x, float z) {
  return R"(, { "id": ")" + name + R"(", "name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) + R"(], "components": { "Collider": { "isTrigger": true, "size": [1, 1, 1] },
         "ContactLog": { "label": ")" + name + R"(" } } })";
}

// A turn about the vertical axis moves a capsule whose centre lies off that axis, and a shape
// changed after turns lies as its object is turned, whatever physics was told while the turns
// left the old shape where it was.
TEST(PhysicsPoses, TurnsReachTheShapesTheyMove) {
  Delivery d(R"({ "id": "bar", "name": "bar", "components": {
                  "Collider": { "shape": "capsule", "radius": 0.5, "height": 2, "center": [0, 0, 2.5] },
                  "Rigidbody": { "isKinematic": true } } })" +
             padAt("xpad", 2.5f, 0) + padAt("zpad", 0, 2.5f));
  GameObject& bar = *d.t.byId("bar").get();
  EXPECT_EQ(d.step(), Log{"zpad:stay:bar"});
  bar.setEulerAngles({0, 90, 0});
  EXPECT_EQ(d.step(), (Log{"xpad:begin:bar", "zpad:end:bar"}));
  // Centred on the axis, turns leave it in place; then a box long along the object's x axis,
  // which now runs along the world's z axis.
  Collider& c = *bar.getComponent<Collider>();
  c.center = {};
  c.refresh();
  EXPECT_EQ(d.step(), Log{"xpad:end:bar"});
  bar.setEulerAngles({0, 0, 0});
  EXPECT_EQ(d.step(), Log{});
  bar.setEulerAngles({0, 90, 0});
  EXPECT_EQ(d.step(), Log{});
  c.shape = "box";
  c.size = {6, 1, 0.2f};
  c.refresh();
  EXPECT_EQ(d.step(), Log{"zpad:begin:bar"});
  bar.setEulerAngles({0, 0, 0});
  EXPECT_EQ(d.step(), (Log{"xpad:begin:bar", "zpad:end:bar"}));
}

// A falling body carries the colliders below it along: a trigger under it reaches the pad
// beneath it when the body lands.
TEST(PhysicsPoses, ABodyMovedByPhysicsCarriesItsChildren) {
  Delivery d(R"({ "id": "pad", "name": "pad", "position": [5, 0, 0], "components": {
                  "Collider": { "isTrigger": true, "size": [2, 2, 2] } } },
                { "id": "body", "position": [0, 10, 0], "components": {
                  "Collider": { "shape": "sphere", "radius": 0.5 }, "Rigidbody": {} } },
                { "id": "rider", "name": "rider", "parent": "body", "position": [5, 0, 0], "components": {
                  "Collider": { "shape": "sphere", "radius": 0.5, "isTrigger": true },
                  "Rigidbody": { "isKinematic": true }, "ContactLog": { "label": "rider" } } })");
  Log seen;
  for (int i = 0; i < 150 && seen.empty(); ++i) seen = d.step();
  EXPECT_EQ(seen, Log{"rider:begin:pad"});
  EXPECT_LT(d.t.byId("body").position().y, 1.5f);  // once the rider, 0.5 m round, is within 1 m of the ground
}

// A body that physics has moved and laid to sleep wakes when its object turns on the spot:
// physics is told of a new pose, though the turn leaves a sphere where it was.
TEST(PhysicsPoses, ATurnOnTheSpotAfterAFallIsANewPose) {
  Delivery d(R"({ "id": "body", "position": [0, 3, 0], "components": {
                  "Collider": { "shape": "sphere", "radius": 0.5 }, "Rigidbody": {} } })");
  const physics::PhysicsWorld& physics = d.t.world.physics().raw();
  constexpr physics::ProxyId kBody = 1;
  for (int i = 0; i < 300 && !physics.asleep(kBody); ++i) d.step();
  ASSERT_TRUE(physics.asleep(kBody));
  GameObject& body = *d.t.byId("body").get();
  ASSERT_LT(body.position().y, 1.0f);
  // A turn alone, then a move alone, then a turn back with a move: each wakes it.
  for (int change = 0; change < 3; ++change) {
    if (change != 0) body.setPosition(body.position() + Vec3{0.25f, 0, 0});
    if (change != 1) body.setEulerAngles({0, change == 0 ? 90.0f : 0.0f, 0});
    d.step();
    EXPECT_FALSE(physics.asleep(kBody)) << "change " << change;
    for (int i = 0; i < 300 && !physics.asleep(kBody); ++i) d.step();
    ASSERT_TRUE(physics.asleep(kBody));
  }
}

}  // namespace
