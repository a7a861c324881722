#include <gtest/gtest.h>

#include <algorithm>

#include "engine/registry.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

std::vector<std::string>* gTrace = nullptr;

class Probe : public Component {
  CAPER_COMPONENT(Probe)
  std::string label = "probe";
  ObjectRef partner;
  void wake() override { trace("wake"); }
  void start() override { trace("start"); }
  void physicsStep() override { trace("physics"); }
  void update() override { trace("update"); }
  void afterUpdate() override { trace("after"); }
  void onDestroy() override { trace("destroy"); }
  void trace(const std::string& what) {
    if (gTrace) gTrace->push_back(label + ":" + what);
  }
};
void Probe::describe(ClassBuilder<Probe>& c) { c.field("label", &Probe::label).field("partner", &Probe::partner); }
CAPER_REGISTER_COMPONENT(Probe)

// Counts its routine's steps; the routine waits `step` seconds between them.
class Ticker : public Component {
  CAPER_COMPONENT(Ticker)
  double step = 0.11;
  int steps = 0;
  std::vector<std::uint64_t> frames;
  Routine Tick() {
    for (;;) {
      ++steps;
      frames.push_back(world().frameCount());
      co_await wait(step);
    }
  }
};
void Ticker::describe(ClassBuilder<Ticker>&) {}
CAPER_REGISTER_COMPONENT(Ticker)

// Sets a position in its physics step; the after-update reads it.
class Mover : public Component {
  CAPER_COMPONENT(Mover)
  int physicsSteps = 0;
  float seenInAfterUpdate = -1;
  bool flag = false;
  std::vector<bool> routineSaw;
  void physicsStep() override {
    ++physicsSteps;
    object().setPosition({static_cast<float>(physicsSteps), 0, 0});
    flag = true;
  }
  void afterUpdate() override { seenInAfterUpdate = object().position().x; }
  Routine Watch() {
    for (;;) {
      routineSaw.push_back(flag);
      flag = false;
      co_await wait(0.0);
    }
  }
};
void Mover::describe(ClassBuilder<Mover>&) {}
CAPER_REGISTER_COMPONENT(Mover)

struct FrameTest : ::testing::Test {
  void SetUp() override { gTrace = &trace; }
  void TearDown() override { gTrace = nullptr; }
  std::vector<std::string> trace;
  TestWorld t;
};

TEST_F(FrameTest, CallbacksRunInFrameOrderAndStartIsDeferredWhileInactive) {
  ObjectRef a = t.world.createObject("a");
  a.get()->addComponent<Probe>().label = "a";
  ObjectRef b = t.world.createObject("b");
  b.setActive(false);
  b.get()->addComponent<Probe>().label = "b";
  t.frames(2);  // at 60 fps the first frame holds one physics step, the second none
  std::vector<std::string> expected = {"a:wake", "a:start", "a:update", "a:after", "a:update", "a:after"};
  // wake ran when the component was attached, before the label was set
  expected[0] = "probe:wake";
  EXPECT_EQ(trace, (std::vector<std::string>{"probe:wake", "a:start", "a:update", "a:after", "a:physics",
                                             "a:update", "a:after"}));
  trace.clear();
  b.setActive(true);
  t.frames(1);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0], "b:wake");
  EXPECT_EQ(trace[1], "b:start");
}

// A component waiting to start is looked at again whatever lets it start: its object shown,
// moved from a hidden parent to a shown one, or the component turned on. It starts before the
// next update either way, after frames in which nothing changed.
TEST_F(FrameTest, AWaitingComponentStartsOnceAnythingLetsIt) {
  enum class Way { Shown, Reparented, TurnedOn };
  for (Way way : {Way::Shown, Way::Reparented, Way::TurnedOn}) {
    TestWorld w;
    ObjectRef hidden = w.world.createObject("hidden");
    hidden.setActive(false);
    ObjectRef o = w.world.createObject("o", way == Way::Reparented ? hidden : ObjectRef{});
    if (way == Way::Shown) o.setActive(false);
    Probe& p = o.get()->addComponent<Probe>();
    p.label = "p";
    if (way == Way::TurnedOn) p.setEnabled(false);
    trace.clear();
    w.frames(3);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "p:start"), 0) << static_cast<int>(way);
    switch (way) {
      case Way::Shown: o.setActive(true); break;
      case Way::Reparented: o.get()->setParent(w.world.createObject("shown"), false); break;
      case Way::TurnedOn: p.setEnabled(true); break;
    }
    trace.clear();
    w.frames(1);
    auto start = std::find(trace.begin(), trace.end(), "p:start");
    auto update = std::find(trace.begin(), trace.end(), "p:update");
    EXPECT_TRUE(start != trace.end() && update != trace.end() && start < update) << static_cast<int>(way);
  }
}

// Counts the times it is turned on and off.
class Switched : public Component {
  CAPER_COMPONENT(Switched)
  int enables = 0, disables = 0;
  void onEnable() override { ++enables; }
  void onDisable() override { ++disables; }
};
void Switched::describe(ClassBuilder<Switched>&) {}
CAPER_REGISTER_COMPONENT(Switched)

// Moving a shown object under a hidden parent turns its components off, as hiding it would, and
// moving it back turns them on again; a move between two shown parents does neither.
TEST_F(FrameTest, MovingUnderAHiddenParentTurnsComponentsOffAndBackOn) {
  ObjectRef shown = t.world.createObject("shown");
  ObjectRef other = t.world.createObject("other");
  ObjectRef hidden = t.world.createObject("hidden");
  hidden.setActive(false);
  ObjectRef o = t.world.createObject("o", shown);
  Switched& s = o.get()->addComponent<Switched>();
  ASSERT_EQ(s.enables, 1);
  o.get()->setParent(other, true);
  EXPECT_EQ(std::pair(s.enables, s.disables), std::pair(1, 0));
  o.get()->setParent(hidden, true);
  EXPECT_EQ(std::pair(s.enables, s.disables), std::pair(1, 1));
  EXPECT_FALSE(o.activeInHierarchy());
  o.get()->setParent(shown, true);
  EXPECT_EQ(std::pair(s.enables, s.disables), std::pair(2, 1));
}

TEST_F(FrameTest, PhysicsStepsFollowTheFixedClock) {
  ObjectRef o = t.world.createObject("m");
  auto& m = o.get()->addComponent<Mover>();
  t.seconds(1.0);
  EXPECT_EQ(m.physicsSteps, 50);  // 1 s of 1/60 frames holds 50 steps of 0.02 s
  // The after-update sees the position set in this frame's physics step.
  EXPECT_FLOAT_EQ(m.seenInAfterUpdate, 50.0f);
}

TEST_F(FrameTest, ARoutineStepSeesTheFlagSetInThatFramesPhysicsStep) {
  ObjectRef o = t.world.createObject("m");
  auto& m = o.get()->addComponent<Mover>();
  m.startRoutine(m.Watch());
  m.routineSaw.clear();
  t.frames(6);
  // Physics steps fall in frames 1..6 except one (5 steps in 6 frames); each is seen the same frame.
  int seen = 0;
  for (bool b : m.routineSaw) seen += b;
  EXPECT_EQ(m.routineSaw.size(), 6u);
  EXPECT_EQ(seen, m.physicsSteps);
}

TEST_F(FrameTest, RoutineRunsFirstStepAtOnceAndResumesAfterItsWait) {
  ObjectRef o = t.world.createObject("t");
  auto& k = o.get()->addComponent<Ticker>();
  t.frames(1);
  // Between frames the clock reads the next frame's time, so the wait counts from frame 1.
  k.startRoutine(k.Tick());
  EXPECT_EQ(k.steps, 1);  // first step at once
  t.frames(7);            // frames 1..7
  EXPECT_EQ(k.steps, 1);
  t.frames(1);  // a 0.11 s wait begun at a frame resumes 7 frames later at 60 fps
  EXPECT_EQ(k.steps, 2);
  EXPECT_EQ(k.frames[1] - k.frames[0], 7u);
}

TEST_F(FrameTest, ZeroWaitResumesOncePerFrame) {
  ObjectRef o = t.world.createObject("t");
  auto& k = o.get()->addComponent<Ticker>();
  k.step = 0;
  k.startRoutine(k.Tick());
  t.frames(5);
  EXPECT_EQ(k.steps, 6);
}

TEST_F(FrameTest, DestroyEndsRoutinesAndTweensAndTheHandleReadsGone) {
  ObjectRef o = t.world.createObject("t");
  auto& k = o.get()->addComponent<Ticker>();
  k.startRoutine(k.Tick());
  bool completed = false;
  t.world.tweens().move(o, {10, 0, 0}, 1.0f).onComplete([&] { completed = true; });
  t.frames(3);
  std::size_t pending = t.world.routines().pending();
  t.world.destroy(o);
  EXPECT_FALSE(o.alive());
  EXPECT_EQ(t.world.routines().pending(), pending - 1);
  // Operations through the stale handle do nothing.
  o.setPosition({5, 5, 5});
  o.setActive(true);
  EXPECT_EQ(o.position(), Vec3{});
  t.frames(120);
  EXPECT_FALSE(completed);
  EXPECT_EQ(t.world.tweens().active(), 0u);
  // A new object in the reused slot is not reached through the old handle.
  ObjectRef fresh = t.world.createObject("fresh");
  EXPECT_EQ(fresh.index(), o.index());
  EXPECT_FALSE(o.alive());
  EXPECT_TRUE(fresh.alive());
}

TEST_F(FrameTest, DelayedDestroyTakesEffectAtTheEndOfTheDueFrame) {
  ObjectRef o = t.world.createObject("x");
  t.world.destroy(o, 0.4f);
  t.frames(24);  // frames at t = 0 .. 0.383
  EXPECT_TRUE(o.alive());
  t.frames(1);  // the frame at t = 0.4
  EXPECT_FALSE(o.alive());
}

TEST_F(FrameTest, DestroyingAParentDestroysItsChildren) {
  ObjectRef p = t.world.createObject("p");
  ObjectRef c = t.world.createObject("c", p);
  p.get()->addComponent<Probe>().label = "p";
  c.get()->addComponent<Probe>().label = "c";
  trace.clear();
  t.world.destroy(p);
  EXPECT_FALSE(c.alive());
  EXPECT_EQ(trace, (std::vector<std::string>{"c:destroy", "p:destroy"}));
}

TEST_F(FrameTest, CopyOfATemplateRemapsReferencesInsideIt) {
  ObjectRef outside = t.world.createObject("outside");
  ObjectRef tpl = t.world.createObject("tpl", {}, true);
  ObjectRef child = t.world.createObject("child", tpl);
  child.setLocalPosition({0, 2, 0});
  auto& p = tpl.get()->addComponent<Probe>();
  p.label = "tpl";
  p.partner = child;
  auto& q = child.get()->addComponent<Probe>();
  q.label = "child";
  q.partner = outside;
  tpl.setEulerAngles({0, 45, 0});
  trace.clear();
  ObjectRef copy = t.world.instantiate(tpl, {3, 0, 4});
  EXPECT_EQ(trace, (std::vector<std::string>{"tpl:wake", "child:wake"}));  // templates never woke
  GameObject& c = *copy.get();
  EXPECT_EQ(c.position(), (Vec3{3, 0, 4}));
  EXPECT_NEAR(c.eulerAngles().y, 0, 1e-4);  // a copy comes with no rotation
  auto* cp = c.getComponent<Probe>();
  ASSERT_TRUE(cp->partner.alive());
  EXPECT_NE(cp->partner, child);
  EXPECT_EQ(cp->partner.name(), "child");
  EXPECT_EQ(cp->partner.get()->parent(), copy);
  EXPECT_EQ(cp->partner.get()->getComponent<Probe>()->partner, outside);
  EXPECT_NEAR(cp->partner.position().y, 2, 1e-5);
  // The template stays out of the live scene.
  EXPECT_EQ(t.world.findWithTag("Untagged").size(), 3u);  // outside, copy, copy's child
}

TEST(TransformTest, HeadingsEulerAnglesAndParents) {
  TestWorld t;
  ObjectRef o = t.world.createObject("o");
  o.setEulerAngles({0, 90, 0});
  EXPECT_NEAR(o.forward().x, 1, 1e-5);
  EXPECT_NEAR(o.forward().z, 0, 1e-5);
  o.setEulerAngles({46.4f, 270, 0});
  Vec3 e = o.eulerAngles();
  EXPECT_NEAR(e.x, 46.4f, 1e-3);
  EXPECT_NEAR(e.y, 270, 1e-3);
  EXPECT_LT(o.forward().y, 0);  // positive pitch looks down
  ObjectRef parent = t.world.createObject("parent");
  parent.setPosition({10, 0, 0});
  parent.setEulerAngles({0, 90, 0});
  parent.setLocalScale({2, 2, 2});
  ObjectRef child = t.world.createObject("child", parent);
  child.setLocalPosition({0, 0, 1});
  EXPECT_NEAR(child.position().x, 12, 1e-5);
  child.setPosition({10, 0, -4});
  EXPECT_NEAR(child.localPosition().x, 2, 1e-5);
  o.setPosition({0, 0, 0});
  o.get()->lookAt({-5, 0, 0});
  EXPECT_NEAR(o.eulerAngles().y, 270, 1e-3);
}

// A move anywhere above an object changes its pose version and its world pose, however deep it
// sits, whether or not its pose was read since the last move, and through a re-parenting.
TEST(TransformTest, PoseVersionFollowsEveryMoveAbove) {
  TestWorld t;
  ObjectRef root = t.world.createObject("root");
  ObjectRef mid = t.world.createObject("mid", root);
  ObjectRef leaf = t.world.createObject("leaf", mid);   // read after every move
  ObjectRef quiet = t.world.createObject("quiet", mid);  // read only at the end
  leaf.setLocalPosition({0, 0, 1});
  quiet.setLocalPosition({1, 0, 0});
  std::uint64_t seen = leaf.get()->poseVersion();
  auto moved = [&] {
    std::uint64_t now = leaf.get()->poseVersion();
    bool changed = now != seen;
    seen = now;
    return changed;
  };
  EXPECT_FALSE(moved());
  root.setPosition({10, 0, 0});
  EXPECT_TRUE(moved());
  EXPECT_NEAR(leaf.position().x, 10, 1e-5);
  mid.setEulerAngles({0, 90, 0});
  EXPECT_TRUE(moved());
  EXPECT_NEAR(leaf.position().x, 11, 1e-5);
  const std::uint64_t quietBefore = quiet.get()->poseVersion();
  EXPECT_NEAR(quiet.position().z, -1, 1e-5);
  root.setLocalScale({2, 2, 2});
  root.setPosition({0, 0, 0});
  EXPECT_TRUE(moved());
  EXPECT_NE(quiet.get()->poseVersion(), quietBefore);
  EXPECT_NEAR(quiet.position().z, -2, 1e-5);
  EXPECT_NEAR(leaf.position().x, 2, 1e-5);
  ObjectRef other = t.world.createObject("other");
  other.setPosition({0, 5, 0});
  mid.get()->setParent(other, false);
  EXPECT_TRUE(moved());
  EXPECT_NEAR(leaf.position().y, 5, 1e-5);
  other.setPosition({0, 7, 0});
  EXPECT_TRUE(moved());
  EXPECT_NEAR(leaf.position().y, 7, 1e-5);
  EXPECT_NEAR(quiet.position().y, 7, 1e-5);
  root.setPosition({3, 3, 3});  // no longer above them
  EXPECT_FALSE(moved());
}

}  // namespace
