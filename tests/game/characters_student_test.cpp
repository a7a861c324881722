// Students: idling beside the player, the reactions to the five pranks with their 20 s hold,
// and every student in contact reacting.
#include <gtest/gtest.h>

#include "characters/StudentAI.h"
#include "characters_fixture.h"

namespace {

using namespace characters_fixture;

// Two students side by side; the player, when near, stands between them in both volumes.
class Students : public ::testing::Test {
 protected:
  void SetUp() override {
    load(t, join({{player()}, student("s1", {0, 0, 0}), student("s2", {0.8f, 0, 0})}));
    t.frames(2);
  }
  void approach() { t.byId("player").setPosition({0.4f, 0.9f, 0}); }
  void walkAway() { t.byId("player").setPosition(kPlayerAway); }
  engine::Collider& volume(const std::string& id) const { return component<engine::Collider>(t, id); }

  TestWorld t;
};

TEST_F(Students, IdleOnlyWhileThePlayerIsNear) {
  EXPECT_EQ(engine::readField(component<game::StudentAI>(t, "s1"), "_playerController"), "player");
  approach();
  t.frames(5);
  for (const char* id : {"s1", "s2"}) {
    EXPECT_TRUE(animator(t, id).getBool("isIdle")) << id;
    EXPECT_EQ(animator(t, id).getInteger("std_Index"), 0) << id;
  }
  walkAway();
  t.frames(3);
  for (const char* id : {"s1", "s2"}) EXPECT_FALSE(animator(t, id).getBool("isIdle")) << id;
}

TEST(StudentContact, ContactWithAnythingButThePlayerClearsIdleOnEveryStep) {
  TestWorld t;
  Json ball = object("ball", {0, 0.3f, 0}, {{"Rigidbody", Json::object()}, {"Collider", {{"shape", "sphere"}, {"radius", 0.3}}}});
  load(t, join({{player(), ball}, student("s1", {})}));
  t.world.frame(0.02f);
  t.world.frame(0.02f);
  engine::Animator& a = animator(t, "s1");
  for (int step = 0; step < 10; ++step) {
    a.setBool("isIdle", true);
    t.world.frame(0.02f);
    ASSERT_FALSE(a.getBool("isIdle")) << "step " << step;
  }
}

struct StudentCase {
  int prank;
  int stdIndex;
  bool emoji;
  bool idleAfterHold;  // the urin kick's reaction leaves "isIdle" as the contact set it
};

class StudentReaction : public Students, public ::testing::WithParamInterface<StudentCase> {};

TEST_P(StudentReaction, BothStudentsReactForTwentySeconds) {
  const StudentCase c = GetParam();
  approach();
  t.frames(5);
  playerController(t).setAnimationIndex = c.prank;
  const double reactedAt = runUntil(t, [&] { return animator(t, "s1").getInteger("std_Index") != 0; }, 1);
  for (const char* id : {"s1", "s2"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(animator(t, id).getInteger("std_Index"), c.stdIndex);
    EXPECT_TRUE(animator(t, id).getBool("isIdle"));
    EXPECT_EQ(t.byId(std::string(id) + "_emoji").activeSelf(), c.emoji);
    EXPECT_FALSE(volume(id).enabled());
    // Marked, so a second reaction during the hold would show.
    animator(t, id).setInteger("std_Index", 9);
  }

  // The player stays and the prank value stays up: no student reacts again.
  runTo(t, reactedAt + 19);
  for (const char* id : {"s1", "s2"}) EXPECT_EQ(animator(t, id).getInteger("std_Index"), 9) << id;

  playerController(t).setAnimationIndex = 0;
  walkAway();
  runTo(t, reactedAt + 20);
  EXPECT_EQ(animator(t, "s1").getInteger("std_Index"), 9) << "not before 20 s";
  t.frames(1);
  for (const char* id : {"s1", "s2"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(animator(t, id).getInteger("std_Index"), 0);
    EXPECT_FALSE(t.byId(std::string(id) + "_emoji").activeSelf());
    EXPECT_TRUE(volume(id).enabled());
    EXPECT_EQ(animator(t, id).getBool("isIdle"), c.idleAfterHold);
  }
}

INSTANTIATE_TEST_SUITE_P(FivePranks, StudentReaction,
                         ::testing::Values(StudentCase{1, 1, true, false}, StudentCase{2, 2, true, false},
                                           StudentCase{3, 3, true, false}, StudentCase{4, 4, true, false},
                                           StudentCase{5, 1, false, true}));

}  // namespace
