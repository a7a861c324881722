#include <gtest/gtest.h>

#include "engine/animator.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

TEST(PresentationAnimatorTest, DeclaredDefaultsAndUnknownNamesLoggedOnce) {
  TestWorld t;
  ASSERT_EQ(t.load(R"({ "objects": [ { "id": "p", "name": "Player", "components": {
      "Animator": { "bools": { "isRun": false, "isWalk": true }, "ints": { "isPunch": 2 } } } } ] })"),
            std::vector<std::string>{});
  Animator* a = t.byId("p").getComponent<Animator>();
  EXPECT_FALSE(a->getBool("isRun"));
  EXPECT_TRUE(a->getBool("isWalk"));
  EXPECT_EQ(a->getInteger("isPunch"), 2);
  a->setBool("isRun", true);
  a->setInteger("isPunch", 0);
  EXPECT_TRUE(a->getBool("isRun"));
  EXPECT_EQ(a->getInteger("isPunch"), 0);
  EXPECT_TRUE(t.services.log.lines().empty());

  a->setBool("isJump", true);
  a->setBool("isJump", false);
  EXPECT_FALSE(a->getBool("isJump"));
  EXPECT_EQ(a->getInteger("isRun"), 0);  // a bool, not an int
  a->setInteger("isRun", 5);
  EXPECT_TRUE(a->getBool("isRun"));
  EXPECT_EQ(t.services.log.lines(),
            (std::vector<std::string>{"Animator on \"Player\": no bool parameter \"isJump\"",
                                      "Animator on \"Player\": no int parameter \"isRun\" (it is a bool)"}));
  EXPECT_EQ(a->boolValues(), (std::map<std::string, bool, std::less<>>{{"isRun", true}, {"isWalk", true}}));
  EXPECT_EQ(a->intValues(), (std::map<std::string, int, std::less<>>{{"isPunch", 0}}));
  EXPECT_EQ(readField(*a, "ints"), Json::parse(R"({"isPunch": 0})"));
}

// A caller that sets a parameter every frame through its memo skips only while its value
// still stands: any other write to the animator's bools (another caller, a field write at
// run time) makes the next set go through.
TEST(PresentationAnimatorTest, MemoSetGoesThroughAfterAnyOtherWrite) {
  TestWorld t;
  ASSERT_EQ(t.load(R"({ "objects": [ { "id": "p", "name": "Player", "components": {
      "Animator": { "bools": { "isRun": false, "isWalk": false } } } } ] })"),
            std::vector<std::string>{});
  Animator* a = t.byId("p").getComponent<Animator>();
  ParameterMemo run;
  a->setBool("isRun", true, run);
  EXPECT_TRUE(a->getBool("isRun"));

  a->setBool("isRun", false);  // another caller
  a->setBool("isRun", true, run);
  EXPECT_TRUE(a->getBool("isRun")) << "after another caller's set";

  ASSERT_EQ(writeField(*a, "bools", Json::parse(R"({"isRun": false})")), "");
  a->setBool("isRun", true, run);
  EXPECT_TRUE(a->getBool("isRun")) << "after a field write";

  // An unknown name is still reported once.
  ParameterMemo jump;
  a->setBool("isJump", true, jump);
  a->setBool("isJump", true, jump);
  EXPECT_EQ(t.services.log.lines(), (std::vector<std::string>{"Animator on \"Player\": no bool parameter \"isJump\""}));
}

}  // namespace
