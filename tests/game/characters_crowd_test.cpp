// The crowd: random destinations on the walkable ground, the wander step, a provider that
// goes away, the spawner's timing and draws, and closing the upgrade panel.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "characters/GameManager.h"
#include "characters/GetPoint.h"
#include "characters_fixture.h"
#include "engine/nav_components.h"
#include "engine/services/random.h"

namespace {

using namespace characters_fixture;

// A wanderer: a NavAgent, an Animator with "isWalk" and Ai with the given radius.
Json wanderer(const std::string& id, Vec3 at, float radius) {
  // "isWalk" starts true, so a test that later reads false knows it was cleared while the scene
  // ran. A radius of 0 makes the wanderer use the provider's Range.
  return object(id, at,
                {{"NavAgent", Json::object()},
                 {"Animator", {{"bools", {{"isWalk", true}}}}},
                 {"Ai", {{"radius", radius}}}});
}

// The generator after `samples` points drawn inside the unit sphere from `seed`.
engine::Random afterSamples(std::uint64_t seed, int samples) {
  // Replays the same calls instead of skipping a fixed count of raw numbers, so the result holds
  // however many numbers one point consumes.
  engine::Random r(seed);
  for (int i = 0; i < samples; ++i) r.insideUnitSphere();
  return r;
}

// A radius of 0 stands for the provider's Range, so the reach is 6 in those rows; a positive
// radius is its own reach.
struct PickCase {
  const char* name;
  bool fromPoint;  // pass the "from" object, else no transform
  float radius;    // passed to GetRandomPoint
  Vec3 centre;     // where the picks must lie around
  float reach;     // how far from it they may lie on the ground
};

class RandomPoints : public ::testing::TestWithParam<PickCase> {};

TEST_P(RandomPoints, LieOnTheGroundWithinTheRadiusOfTheirOrigin) {
  const PickCase c = GetParam();
  TestWorld t(7);
  // The ground spans -40 to 40 on both axes, so even a reach of 6 around (12, 0, -8) or (-10, 0,
  // 5) stays clear of its edges and no pick is pulled inwards by them.
  load(t, {ground("ground", {}, 80, 80), provider("points", {-10, 0, 5}, 6), object("from", {12, 0, -8})});
  t.frames(1);
  game::GetPoint& p = component<game::GetPoint>(t, "points");
  float farthest = 0;
  for (int i = 0; i < 300; ++i) {
    const Vec3 pick = c.fromPoint ? p.GetRandomPoint(t.byId("from"), c.radius) : p.GetRandomPoint({}, c.radius);
    ASSERT_NEAR(pick.y, 0, 1e-4f) << "on the ground";
    const float d = flatDistance(pick, c.centre);
    // With no transform, a pick whose samples all missed would come back as the world origin,
    // about 11.2 m from the provider at (-10, 0, 5), and fail here. With a transform it would come
    // back as the centre itself, at distance 0, which only the farthest check below guards
    // against.
    ASSERT_LE(d, c.reach + 0.2f) << "pick " << i;
    farthest = std::max(farthest, d);
  }
  EXPECT_GT(farthest, 0.8f * c.reach) << "the whole radius is searched";
}

INSTANTIATE_TEST_SUITE_P(
    Origins, RandomPoints,
    ::testing::Values(PickCase{"RadiusZeroUsesRange", true, 0, {12, 0, -8}, 6},
                      PickCase{"GivenRadius", true, 2.5f, {12, 0, -8}, 2.5f},
                      PickCase{"NoTransformSearchesAroundTheProvider", false, 3, {-10, 0, 5}, 3},
                      PickCase{"NoTransformRadiusZero", false, 0, {-10, 0, 5}, 6}),
    [](const ::testing::TestParamInfo<PickCase>& p) { return std::string(p.param.name); });

TEST(RandomPointsMiss, ThirtyMissesGiveThePointsPositionOrTheOrigin) {
  // A 1 m square of ground and a search radius of 1000: no sample comes near it.
  TestWorld t(11);
  load(t, {ground("ground", {}, 1, 1), provider("points", {30, 0, 30}, 1000), object("from", {40, 2, -3})});
  t.frames(1);
  game::GetPoint& p = component<game::GetPoint>(t, "points");

  // The fallback is the object's position untouched: y stays 2 and is not brought down to the
  // ground.
  EXPECT_EQ(p.GetRandomPoint(t.byId("from"), 0), (Vec3{40, 2, -3}));
  // Without a transform the fallback is the world origin, not the provider's own position at (30,
  // 0, 30).
  EXPECT_EQ(p.GetRandomPoint(), (Vec3{}));
  // Exactly 30 samples each time.
  engine::Random expected = afterSamples(11, 60);
  // Two failed calls of 30 samples make 60. The next number matches only if both generators have
  // advanced equally, so one sample more or less, or another draw during loading, would show.
  EXPECT_EQ(t.services.random.nextU32(), expected.nextU32());
}

TEST(RandomPointsMiss, ASampleFindsTheGroundOnlyWithinOneMetre) {
  // The ground's edge is at x = 0.5; a radius of 0.01 keeps every sample at its point.
  TestWorld t;
  load(t, {ground("ground", {}, 1, 1), provider("points", {}, 5), object("near", {1.3f, 0, 0}),
           object("far", {1.7f, 0, 0})});
  t.frames(1);
  game::GetPoint& p = component<game::GetPoint>(t, "points");
  // "near" is 1.3 - 0.5 = 0.8 m from the edge, so its sample is moved onto the ground. The lower
  // bound of 0.2 leaves room for a result slightly inside the edge.
  const Vec3 hit = p.GetRandomPoint(t.byId("near"), 0.01f);
  EXPECT_LE(hit.x, 0.5f);
  EXPECT_GE(hit.x, 0.2f);
  EXPECT_EQ(p.GetRandomPoint(t.byId("far"), 0.01f), (Vec3{1.7f, 0, 0})) << "1.2 m off: a miss";
}

TEST(Wanderer, WalksWhileItHasAPathAndPicksANewDestinationWhenItArrives) {
  TestWorld t(3);
  load(t, {ground("ground", {}, 40, 40), provider("points", {}, 4), wanderer("w", {}, 0)});
  engine::NavAgent* agent = nullptr;
  engine::Animator* anim = nullptr;
  int destinations = 0;
  std::optional<Vec3> last;
  for (int frame = 0; frame < 600; ++frame) {
    t.frames(1);
    agent = &component<engine::NavAgent>(t, "w");
    anim = &animator(t, "w");
    const Vec3 d = agent->destination();
    // The empty optional makes the first frame count as a new destination, so the minimum of 3
    // below means at least two changes after it.
    if (!last || !(d == *last)) {
      ++destinations;
      last = d;
      // A new destination is set in a frame where the agent had no path: "isWalk" false.
      ASSERT_FALSE(anim->getBool("isWalk")) << "frame " << frame;
      ASSERT_LE(flatDistance(d, t.byId("w").position()), 4.2f) << "within Range of the wanderer";
    } else if (agent->hasPath()) {
      // Frames with an unchanged destination and no path are left unchecked, since the agent has
      // arrived there and "isWalk" need not be true.
      ASSERT_TRUE(anim->getBool("isWalk")) << "frame " << frame;
    }
  }
  EXPECT_GE(destinations, 3) << "it keeps wandering";
}

TEST(Wanderer, ThirtyFailedSamplesLeaveItWhereItIs) {
  TestWorld t(5);
  load(t, {ground("ground", {}, 1, 1), provider("points", {}, 5), wanderer("w", {}, 1000)});
  // Just one frame is run, because the generator check below expects the 30 samples of a single
  // search.
  t.frames(1);
  EXPECT_EQ(component<engine::NavAgent>(t, "w").destination(), (Vec3{}));
  EXPECT_FALSE(animator(t, "w").getBool("isWalk"));
  engine::Random expected = afterSamples(5, 30);
  EXPECT_EQ(t.services.random.nextU32(), expected.nextU32());
}

TEST(Provider, GoneProviderIsForgottenAndWanderersStayPut) {
  {
    // The inner scope destroys the first world before the second is created, so the static
    // Instance has to be cleared by that teardown.
    TestWorld first;
    load(first, {ground("ground", {}, 40, 40), provider("points", {}, 4)});
    first.frames(1);
    EXPECT_EQ(game::GetPoint::Instance, &component<game::GetPoint>(first, "points"));
  }
  // The first campus is gone with its provider; a second one without a provider must not
  // reach for it.
  EXPECT_EQ(game::GetPoint::Instance, nullptr);
  TestWorld second;
  load(second, {ground("ground", {}, 40, 40), wanderer("w", {3, 0, 3}, 0)});
  second.frames(30);
  EXPECT_FALSE(component<engine::NavAgent>(second, "w").hasPath());
  EXPECT_EQ(second.byId("w").position(), (Vec3{3, 0, 3}));
  EXPECT_FALSE(animator(second, "w").getBool("isWalk"));

  // Destroyed in the running scene: the same.
  TestWorld third;
  load(third, {ground("ground", {}, 40, 40), provider("a", {}, 4), provider("b", {}, 4)});
  third.frames(1);
  EXPECT_EQ(game::GetPoint::Instance, &component<game::GetPoint>(third, "b")) << "the last to wake wins";
  third.world.destroy(third.byId("a"));
  // A provider that goes away clears Instance only if it is the registered one; clearing it
  // regardless would leave the wanderers without "b", which is still there.
  EXPECT_EQ(game::GetPoint::Instance, &component<game::GetPoint>(third, "b")) << "another provider's going";
  third.world.destroy(third.byId("b"));
  EXPECT_EQ(game::GetPoint::Instance, nullptr);
}

// ---- the spawner ----

Json spawner(int count, Json extra = Json::object()) {
  // Entries in `extra` are added to the defaults and win over them when a key appears in both.
  Json fields = {{"AIPlayer", Json::array({"@tA", "@tB"})}, {"AiCount", count}};
  fields.update(extra);
  return object("gm", {}, {{"GameManager", fields}});
}

// The templates differ only by tag, which is how a test tells which one a copy came from. They
// carry no components, so the copies draw no random numbers of their own and the spawner's draws
// can be replayed.
std::vector<Json> wandererTemplates() {
  Json a = object("tA");
  a["tag"] = "kindA";
  Json b = object("tB");
  b["tag"] = "kindB";
  return {a, b};
}

game::GameManager& manager(const TestWorld& t) { return component<game::GameManager>(t, "gm"); }
std::size_t spawned(const TestWorld& t) { return manager(t).AiPlayerList.size(); }

TEST(Spawner, CountMinusThreeGivesThreeWanderersThreeSecondsApart) {
  TestWorld t(21);
  load(t, {spawner(-3)}, wandererTemplates());
  for (int n = 1; n <= 3; ++n) {
    // Stops just before the frame that starts at 3n seconds, so the count is still n - 1; the
    // single frame after it makes the copy. For n = 2 that is one copy before 6 s and two after.
    runTo(t, 3.0 * n);
    EXPECT_EQ(spawned(t), static_cast<std::size_t>(n - 1)) << "before " << 3 * n << " s";
    t.frames(1);
    EXPECT_EQ(spawned(t), static_cast<std::size_t>(n)) << "at " << 3 * n << " s";
  }
  t.seconds(30);
  ASSERT_EQ(spawned(t), 3u);
  // The count works as a deficit: it rises from -3 by one for each copy, and spawning stops at 0.
  EXPECT_EQ(engine::readField(manager(t), "AiCount"), 0);
  EXPECT_EQ(engine::readField(manager(t), "isAiCreating"), false);

  // Draws in the order template, x, z; each copy at (x, 1, z) with z whole.
  engine::Random r(21);
  // A second generator with the world's seed repeats the spawner's draws, so the order of the
  // calls matters. The whole-number ranges exclude their upper end: range(0, 2) gives 0 or 1, and
  // range(-1, 16) gives -1 to 15.
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const int index = r.range(0, 2);
    const float x = r.range(-20.0f, 1.5f);
    const int z = r.range(-1, 16);
    const ObjectRef w = manager(t).AiPlayerList[k];
    EXPECT_EQ(w.tag(), index == 0 ? "kindA" : "kindB");
    EXPECT_EQ(w.position(), (Vec3{x, 1, static_cast<float>(z)}));
    EXPECT_GE(x, -20.0f);
    EXPECT_LE(x, 1.5f);
    EXPECT_GE(z, -1);
    EXPECT_LE(z, 15);
    EXPECT_EQ(w.eulerAngles(), (Vec3{}));
  }
}

TEST(Spawner, ManyWanderersFillTheSpawnRectangle) {
  TestWorld t(4);
  load(t, {spawner(-60)}, wandererTemplates());
  // Sixty copies at 3 s each take 180 s; the other 5 s are slack and would also reveal a 61st
  // copy.
  t.seconds(185);
  ASSERT_EQ(spawned(t), 60u);
  int kinds[2] = {0, 0};
  engine::Random r(4);
  for (ObjectRef w : manager(t).AiPlayerList) {
    const int index = r.range(0, 2);
    const float x = r.range(-20.0f, 1.5f);
    const float z = static_cast<float>(r.range(-1, 16));
    const Vec3 p = w.position();
    EXPECT_EQ(p, (Vec3{x, 1, z}));
    EXPECT_EQ(w.tag(), index == 0 ? "kindA" : "kindB");
    EXPECT_EQ(p.y, 1.0f);
    EXPECT_GE(p.x, -20.0f);
    EXPECT_LE(p.x, 1.5f);
    EXPECT_GE(p.z, -1.0f);
    EXPECT_LE(p.z, 15.0f);
    EXPECT_EQ(p.z, std::floor(p.z));
    ++kinds[w.tag() == "kindA" ? 0 : 1];
  }
  EXPECT_GT(kinds[0], 0);
  EXPECT_GT(kinds[1], 0);
}

class SpawnerIdle : public ::testing::TestWithParam<int> {};

TEST_P(SpawnerIdle, CountZeroOrMoreCreatesNoWanderer) {
  TestWorld t;
  load(t, {spawner(GetParam())}, wandererTemplates());
  t.seconds(20);
  EXPECT_EQ(spawned(t), 0u);
  EXPECT_EQ(engine::readField(manager(t), "AiCount"), GetParam());
  // Only "gm" itself is in the world: the loaded templates do not count as objects.
  EXPECT_EQ(t.world.objects().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Counts, SpawnerIdle, ::testing::Values(0, 2));

TEST(Spawner, TemplatesThatAreMissingAreReportedAndSkipped) {
  TestWorld t;
  load(t, {object("gm", {}, {{"GameManager", {{"AIPlayer", Json::array()}, {"AiCount", -2}}}})});
  // Ten seconds pass several 3 s spawn times, so the single report expected below also shows that
  // the message is not repeated at each one.
  t.seconds(10);
  EXPECT_EQ(spawned(t), 0u);
  int reports = 0;
  for (const std::string& l : t.services.log.lines())
    if (l.find("GameManager on \"gm\": AIPlayer holds no templates") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 1);
}

// ---- the upgrade panel's close button ----

TEST(CloseUpgradePanel, KeepsThePanelShutForOneAndAHalfSeconds) {
  TestWorld t;
  Json pc = player({-20, 0.9f, 10});
  pc["components"]["PlayerController"]["UpgradePanel"] = "@panel";
  // The box is 1 m high around y = 0.5, so it spans 0 to 1 and overlaps the 1.8 m capsule, which
  // stands on the ground with its centre at 0.9.
  Json area = object("area", {-20, 0.5f, 10},
                     {{"Collider", {{"shape", "box"}, {"size", vec({3, 1, 3})}, {"isTrigger", true}}}});
  area["tag"] = "upgradeArea";
  load(t, {pc, object("panel"), area, spawner(0, {{"UpgradeArea", "@area"}})}, wandererTemplates());
  t.frames(10);
  const ObjectRef panel = t.byId("panel");
  ASSERT_TRUE(panel.activeSelf()) << "the player stands in the upgrade area";

  ASSERT_TRUE(engine::callOperation(manager(t), "ColseUpdardePanel"));
  const double closedAt = t.world.time();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_FALSE(component<engine::Collider>(t, "area").enabled());
  // The loop stops before the frame that starts 1.5 s after closing; the next single frame must
  // enable the collider again. The 1e-6 absorbs rounding in the summed clock, which could
  // otherwise let one frame too many run here.
  while (t.world.time() < closedAt + 1.5 - 1e-6) {
    t.frames(1);
    ASSERT_FALSE(panel.activeSelf()) << "at " << t.world.time() - closedAt << " s";
  }
  t.frames(1);
  EXPECT_TRUE(component<engine::Collider>(t, "area").enabled());
  // The player is still there: the area's contact begins again and the panel opens.
  EXPECT_GE(runUntil(t, [&] { return panel.activeSelf(); }, 0.1), 0);
}

}  // namespace
