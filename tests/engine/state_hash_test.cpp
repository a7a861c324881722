// The state hash: equal states hash equal, and each kind of state it covers changes it and is
// named by stateParts.
#include "engine/state_hash.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include "engine/audio_source.h"
#include "engine/registry.h"
#include "engine/state_hasher.h"
#include "engine/ui/elements.h"
#include "engine/ui/field_codecs.h"
#include "engine/ui/operation_binding.h"
#include "support/test_world.h"

namespace {

using testing_support::TestWorld;

// The part names expected below depend on this scene: A comes first as object 0 and B, its child,
// as object 1. The volume 0.5 is what the field case changes to 0.25.
const char* kScene = R"({"name": "hash", "index": 5, "objects": [
  {"id": "a", "name": "A", "position": [1, 2, 3], "components": {"AudioSource": {"clip": "slap", "volume": 0.5}}},
  {"id": "b", "name": "B", "parent": "a"}]})";

// A freshly loaded world for each comparison, so one case's change cannot leak into the next. The
// constructor uses EXPECT because gtest's ASSERT macros return from the function and cannot be
// used in a constructor.
struct Built {
  TestWorld t;
  Built() { EXPECT_TRUE(t.load(kScene).empty()); }
  engine::GameObject& a() { return *t.byId("a").get(); }
  std::uint64_t hash() { return engine::stateHash(t.world); }
  // Compares the two part lists pairwise and returns the name of the first part whose name or hash
  // differs, "count" if one list is merely longer, or "" if they match. The name comes from the
  // object it is called on, so the test calls it on the changed world.
  std::string firstDifference(Built& other) {
    auto mine = engine::stateParts(t.world), theirs = engine::stateParts(other.t.world);
    for (std::size_t i = 0; i < std::min(mine.size(), theirs.size()); ++i)
      if (mine[i].where != theirs[i].where || mine[i].hash != theirs[i].hash) return mine[i].where;
    return mine.size() == theirs.size() ? "" : "count";
  }
};

TEST(StateHash, EqualStatesHashEqualAndEachKindOfChangeShows) {
  // Each case makes one change and names the part that must be the first to differ. The pose case
  // moves z by only 0.0001, and the active flag is reported under the object's pose part, not a
  // part of its own.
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
  // Two separate loads of one scene must agree, so nothing that varies between worlds in the same
  // process, such as an object's address, may enter the hash.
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
  // Small values are padded with leading zeros, so the text has the same width for each 64-bit
  // hash.
  EXPECT_EQ(engine::hashText(0x0123456789abcdefull), "0123456789abcdef");
  EXPECT_EQ(engine::hashText(5), "0000000000000005");
}

// A field of every kind the codecs know, for checking that each one's own hash spelling is the
// spelling of the JSON it reads as.
struct EveryKind : engine::Component {
  CAPER_COMPONENT(EveryKind)
  bool flag = true;
  int count = -7;
  float amount = 0.5f;
  std::string label = "Zone";
  engine::Vec2 at{1, -2};
  // 0.1f is not exactly 0.1, so a direct spelling that rounded differently from the JSON would
  // show here.
  engine::Vec3 where{0.1f, 2, -3};
  // Written out of order on purpose: std::map iterates by key, so "a" comes before "b" on both
  // routes.
  std::map<std::string, std::string> texts{{"b", "x"}, {"a", ""}};
  engine::ObjectRef target;
  engine::CompRef<engine::AudioSource> sound;
  std::vector<int> counts{3, 1};
  std::vector<engine::ObjectRef> targets;
  engine::Color color{1, 2, 255};
  engine::UnitFloat fill{0.25f};
  engine::TextAlign align = engine::TextAlign::Right;
  std::map<std::string, bool, std::less<>> bools{{"isRun", true}};
  std::map<std::string, int, std::less<>> ints{{"aiIndex", 4}, {"std_Index", -1}};
  engine::OperationBinding binding;
};

// The names given here become FieldInfo::name, which the test uses to single out "binding" and to
// label failures. A new member takes part in the comparison only once it is listed here.
void EveryKind::describe(engine::ClassBuilder<EveryKind>& c) {
  c.field("flag", &EveryKind::flag)
      .field("count", &EveryKind::count)
      .field("amount", &EveryKind::amount)
      .within(-1e9, 1e9)
      .field("label", &EveryKind::label)
      .field("at", &EveryKind::at)
      .field("where", &EveryKind::where)
      .field("texts", &EveryKind::texts)
      .field("target", &EveryKind::target)
      .field("sound", &EveryKind::sound)
      .field("counts", &EveryKind::counts)
      .field("targets", &EveryKind::targets)
      .field("color", &EveryKind::color)
      .field("fill", &EveryKind::fill)
      .field("align", &EveryKind::align)
      .field("bools", &EveryKind::bools)
      .field("ints", &EveryKind::ints)
      .field("binding", &EveryKind::binding);
}

// What a field feeds the hash, by its own spelling and by hashing the JSON it reads as.
std::pair<std::uint64_t, std::uint64_t> spellings(const engine::FieldInfo& f, const engine::Component& c) {
  // Each hasher starts fresh and takes in one field, so a mismatch points at that field alone.
  engine::StateHasher direct, viaJson;
  hashField(f, c, direct);
  viaJson.json(f.read(c));
  return {direct.value(), viaJson.value()};
}

TEST(StateHash, EachFieldKindFeedsTheHashAsItsJsonWould) {
  // The class description is filled in by hand by calling describe, so the test goes through
  // EveryKind's fields without looking the type up in the registry.
  engine::ClassInfo info;
  info.prototype = std::make_unique<EveryKind>();
  engine::ClassBuilder<EveryKind> builder(info);
  EveryKind::describe(builder);

  // This world supplies real objects for the reference fields and has to stay alive while the
  // cases run.
  TestWorld t;
  ASSERT_TRUE(t.load(kScene).empty());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(EveryKind&)> set;
  } cases[] = {
      {"defaults", [](EveryKind&) {}},
      {"extremes",
       [&](EveryKind& k) {
         // These are assigned straight to the members, not through writeField, so the bounds set
         // on amount do not stand in the way of nan.
         k.flag = false;
         // The lowest int has no positive counterpart in int, so a spelling that negates before
         // printing digits would overflow.
         k.count = std::numeric_limits<int>::min();
         k.amount = nan;
         // JSON has no number for infinity or nan, and -0 can lose its sign in conversion, so the
         // two routes could easily part here.
         k.where = {-0.0f, std::numeric_limits<float>::infinity(), nan};
         k.label.clear();
         k.texts.clear();
         k.counts.clear();
         k.bools.clear();
       }},
      {"live references",
       [&](EveryKind& k) {
         k.target = t.byId("b");
         k.sound = engine::CompRef<engine::AudioSource>::of(t.byId("a").get()->getComponent<engine::AudioSource>());
         // A null reference between two live ones checks how an empty entry is spelled inside a
         // list.
         k.targets = {t.byId("a"), engine::ObjectRef{}, t.byId("b")};
       }},
  };
  for (const Case& c : cases) {
    EveryKind k;
    c.set(k);
    // A field whose ops->hash is null has no direct spelling. The check below fails if another
    // kind loses its own, or if the binding gains one.
    for (const engine::FieldInfo& f : info.fields) {
      // Only the operation binding goes by its JSON.
      EXPECT_EQ(f.ops->hash == nullptr, f.name == "binding") << f.name;
      auto [direct, viaJson] = spellings(f, k);
      EXPECT_EQ(direct, viaJson) << c.what << ": " << f.name;
    }
  }
}

// Every field of every component on the campus, after a while of play, feeds the hash as its
// JSON would: the recorded hashes stay the ones a replay computes.
TEST(StateHash, CampusFieldsFeedTheHashAsTheirJsonWould) {
  std::ifstream in(std::string(CAPER_SOURCE_DIR) + "/scenes/campus.json");
  std::stringstream text;
  text << in.rdbuf();
  TestWorld t(3);
  ASSERT_TRUE(t.load(text.str(), "campus.json").empty());
  // Five seconds of play move fields away from their loaded values, so the comparison also covers
  // state that scripts and physics produce.
  t.seconds(5);
  // Counts comparisons, so that the test cannot pass by looping over nothing.
  std::size_t fields = 0;
  for (engine::ObjectRef r : t.world.objects())
    for (const auto& c : r.get()->components()) {
      const engine::ClassInfo* info = engine::Registry::instance().of(*c);
      // A component type the registry does not know has no field list to compare.
      if (!info) continue;
      for (const engine::FieldInfo& f : info->fields) {
        auto [direct, viaJson] = spellings(f, *c);
        EXPECT_EQ(direct, viaJson) << r.get()->name() << " " << c->typeName() << "." << f.name;
        ++fields;
      }
    }
  // The bound is far below an exact count on purpose: it catches a scene that loads nearly empty
  // or types that drop out of the registry, without tying the test to the scene's size.
  EXPECT_GT(fields, 1000u);
}

}  // namespace
