// The state hash: equal states hash equal, and each kind of state it covers changes it and is
// named by stateParts.
#include "engine/state_hash.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/audio_source.h"
#include "support/test_world.h"

namespace {

using testing_support::TestWorld;

const char* kScene = R"({"name": "hash", "index": 5, "objects": [
  {"id": "a", "name": "A", "position": [1, 2, 3], "components": {"AudioSource": {"clip": "slap", "volume": 0.5}}},
  {"id": "b", "name": "B", "parent": "a"}]})";

struct Built {
  TestWorld t;
  Built() { EXPECT_TRUE(t.load(kScene).empty()); }
  engine::GameObject& a() { return *t.byId("a").get(); }
  std::uint64_t hash() { return engine::stateHash(t.world); }
  std::string firstDifference(Built& other) {
    auto mine = engine::stateParts(t.world), theirs = engine::stateParts(other.t.world);
    for (std::size_t i = 0; i < std::min(mine.size(), theirs.size()); ++i)
      if (mine[i].where != theirs[i].where || mine[i].hash != theirs[i].hash) return mine[i].where;
    return mine.size() == theirs.size() ? "" : "count";
  }
};

TEST(StateHash, EqualStatesHashEqualAndEachKindOfChangeShows) {
  struct Case {
    const char* what;
    std::function<void(Built&)> change;
    const char* part;
  } cases[] = {
      {"pose", [](Built& b) { b.a().setLocalPosition({1, 2, 3.0001f}); }, "object 0 A: pose"},
      {"active flag", [](Built& b) { b.t.byId("b").get()->setActive(false); }, "object 1 B: pose"},
      {"field", [](Built& b) { b.a().getComponent<engine::AudioSource>()->volume = 0.25f; },
       "object 0 A: AudioSource.volume"},
      {"enabled", [](Built& b) { b.a().getComponent<engine::AudioSource>()->setEnabled(false); },
       "object 0 A: AudioSource enabled"},
      {"store", [](Built& b) { b.t.services.store.setInt("Money", 5); }, "store: Money"},
      {"random", [](Built& b) { b.t.services.random.nextU32(); }, "random"},
      {"clock", [](Built& b) { b.t.frames(1); }, "clock"},
  };
  Built plain;
  Built same;
  EXPECT_EQ(plain.hash(), same.hash());
  EXPECT_EQ(plain.firstDifference(same), "");
  for (const Case& c : cases) {
    Built changed;
    c.change(changed);
    EXPECT_NE(changed.hash(), plain.hash()) << c.what;
    EXPECT_EQ(changed.firstDifference(plain), c.part) << c.what;
  }
}

TEST(StateHash, HashTextIsSixteenHexDigits) {
  EXPECT_EQ(engine::hashText(0x0123456789abcdefull), "0123456789abcdef");
  EXPECT_EQ(engine::hashText(5), "0000000000000005");
}

}  // namespace
