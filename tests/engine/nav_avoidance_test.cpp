// Local avoidance: the pushes between overlapping bodies, the neighbour grid against a plain
// all-pairs check, and agents in a world keeping apart from each other and from the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nav/local_avoidance.h"
#include "engine/nav_components.h"
#include "support/test_world.h"

namespace {

using engine::Json;
using engine::Vec3;
using engine::nav::AvoidanceBody;
using engine::nav::LocalAvoidance;
using testing_support::TestWorld;

float flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(LocalAvoidance, PushesOutOfOverlaps) {
  struct Case {
    const char* what;
    std::vector<AvoidanceBody> bodies;
    std::vector<Vec3> pushes;
  };
  const std::vector<Case> cases = {
      {"apart: no push", {{{0, 0, 0}, 0.5f, true}, {{1.2f, 0, 0}, 0.5f, true}}, {{}, {}}},
      {"two pushable bodies each give half the overlap",
       {{{0, 0, 0}, 0.5f, true}, {{0.8f, 0, 0}, 0.5f, true}},
       {{-0.1f, 0, 0}, {0.1f, 0, 0}}},
      {"a fixed body is never pushed; the other takes the whole overlap",
       {{{0, 0, 0}, 0.5f, true}, {{0, 5, 0.8f}, 0.5f, false}},
       {{0, 0, -0.2f}, {}}},
      {"a deep overlap is capped at half the radius",
       {{{0, 0, 0}, 0.4f, true}, {{0.1f, 0, 0}, 0.4f, false}},
       {{-0.2f, 0, 0}, {}}},
      {"on the same spot the later body steps to +x",
       {{{1, 0, 1}, 0.5f, true}, {{1, 0, 1}, 0.5f, true}},
       {{-0.25f, 0, 0}, {0.25f, 0, 0}}},
      {"a walker steps round a body in its way, to the side away from it",
       {{{0, 0, 0}, 0.5f, true, {1, 0, 0}}, {{0.8f, 0, 0.1f}, 0.5f, false}},
       {{-0.153485f, 0, -0.197338f}, {}}},
      {"a body behind a walker only pushes it on",
       {{{0, 0, 0}, 0.5f, true, {1, 0, 0}}, {{-0.8f, 0, 0}, 0.5f, false}},
       {{0.2f, 0, 0}, {}}},
      {"a body of radius 0 neither pushes nor is pushed",
       {{{0, 0, 0}, 0.0f, true}, {{0.1f, 0, 0}, 0.0f, true}},
       {{}, {}}},
  };
  LocalAvoidance avoid;
  std::vector<Vec3> pushes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    avoid.solve(c.bodies, pushes);
    ASSERT_EQ(pushes.size(), c.pushes.size());
    for (std::size_t i = 0; i < pushes.size(); ++i) {
      EXPECT_NEAR(pushes[i].x, c.pushes[i].x, 1e-5f) << "body " << i;
      EXPECT_EQ(pushes[i].y, 0.0f) << "body " << i;
      EXPECT_NEAR(pushes[i].z, c.pushes[i].z, 1e-5f) << "body " << i;
    }
  }
}

TEST(LocalAvoidance, NeighbourGridFindsWhatAllPairsFind) {
  // A dense crowd in a plaza and a few bodies far away, which make the grid's cells grow.
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> u(-6, 6), r(0.2f, 0.5f);
  std::vector<AvoidanceBody> bodies;
  for (int i = 0; i < 400; ++i) bodies.push_back({{u(rng), 0, u(rng)}, r(rng), i % 7 != 0});
  bodies.push_back({{900, 0, -900}, 0.4f, true});
  bodies.push_back({{900.3f, 0, -900}, 0.4f, true});
  LocalAvoidance avoid;
  std::vector<Vec3> pushes;
  avoid.solve(bodies, pushes);
  std::size_t overlaps = 0;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    float px = 0, pz = 0;
    for (std::size_t j = 0; j < bodies.size(); ++j) {
      if (i == j) continue;
      float reach = bodies[i].radius + bodies[j].radius, d = flat(bodies[i].position, bodies[j].position);
      if (d >= reach) continue;
      if (j > i || !bodies[j].pushable) overlaps += bodies[i].pushable;
      float share = bodies[j].pushable ? 0.5f : 1.0f;
      px += (bodies[i].position.x - bodies[j].position.x) * (reach - d) * share / d;
      pz += (bodies[i].position.z - bodies[j].position.z) * (reach - d) * share / d;
    }
    float len = std::hypot(px, pz), cap = LocalAvoidance::kMaxPushShare * bodies[i].radius;
    if (len > cap) px *= cap / len, pz *= cap / len;
    if (!bodies[i].pushable) px = pz = 0;
    ASSERT_NEAR(pushes[i].x, px, 1e-4f) << "body " << i;
    ASSERT_NEAR(pushes[i].z, pz, 1e-4f) << "body " << i;
  }
  EXPECT_EQ(avoid.overlapCount(), overlaps);
  EXPECT_GT(overlaps, 100u) << "the plaza is crowded";
}

TEST(LocalAvoidance, SmallCrowdPairByPairGivesTheGridsPushesBitForBit) {
  // Crowds up to the pairwise limit, solved pair by pair and through the grid: the same bits,
  // since the game's behaviour hangs on them. Tight clusters give bodies several partners (the
  // order their pushes add up in matters); a far body coarsens the grid's cells; some bodies
  // share a spot, some are fixed, some walk, some have no personal space; some stand on the
  // grid's edge at 0 or -0 (the bounds may take either).
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> spot(-1.5f, 1.5f), radius(0.2f, 0.6f), speed(-1.5f, 1.5f);
  LocalAvoidance pairwise, grid(0);
  std::vector<Vec3> byPairs, byGrid;
  std::size_t overlaps = 0;
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = 2 + static_cast<std::size_t>(round) % (LocalAvoidance::kPairwiseLimit - 1);
    std::vector<AvoidanceBody> bodies;
    for (std::size_t i = 0; i < n; ++i) {
      AvoidanceBody b{{spot(rng), 0, spot(rng)}, i % 9 == 4 ? 0.0f : radius(rng), i % 5 != 3,
                      {speed(rng), 0, speed(rng)}};
      if (i % 6 == 5) b.position = bodies[i - 1].position;
      if (round % 3 == 0 && i == n - 1) b.position = {40, 0, -25};
      if (round % 4 == 1) {
        b.position.x = std::abs(b.position.x);
        b.position.z = std::abs(b.position.z);
      }
      if (round % 4 == 1 && i < 4) {
        b.position.x = i % 2 ? -0.0f : 0.0f;
        b.position.z = i < 2 ? -0.0f : 0.0f;
        if (i == 3) b.radius = -0.0f;
      }
      bodies.push_back(b);
    }
    SCOPED_TRACE("round " + std::to_string(round));
    pairwise.solve(bodies, byPairs);
    grid.solve(bodies, byGrid);
    ASSERT_EQ(pairwise.overlapCount(), grid.overlapCount());
    overlaps += grid.overlapCount();
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(std::memcmp(&byPairs[i], &byGrid[i], sizeof(Vec3)), 0)
          << "body " << i << ": (" << byPairs[i].x << ", " << byPairs[i].z << ") against (" << byGrid[i].x << ", "
          << byGrid[i].z << ")";
    }
  }
  EXPECT_GT(overlaps, 2000u) << "the crowds overlap a lot";
}

TEST(LocalAvoidance, RefusesBadBodiesNamingThemAndTakesHugeGoodOnes) {
  // Pair by pair and through the grid alike. The bodies are checked by one sum a frame, which
  // huge finite coordinates push past the largest float: those are still good bodies.
  for (std::size_t pairwise : {LocalAvoidance::kPairwiseLimit, std::size_t{0}}) {
    SCOPED_TRACE(pairwise ? "pair by pair" : "through the grid");
    LocalAvoidance avoid(pairwise);
    std::vector<Vec3> pushes;
    struct Bad {
      std::vector<AvoidanceBody> bodies;
      const char* named;
    };
    const std::vector<Bad> bad = {
        {{{{0, 0, 0}, 0.5f, true}, {{NAN, 0, 0}, 0.5f, true}}, "body 1 position"},
        {{{{0, 0, 0}, 0.5f, true}, {{1, INFINITY, 0}, 0.5f, true}, {{0, 0, -INFINITY}, 0.5f, true}}, "body 1 position"},
        {{{{0, 0, 0}, -1.0f, true}, {{1, 0, 0}, 0.5f, true}}, "body 0 radius"},
        {{{{0, 0, 0}, 0.5f, true}, {{1, 0, 0}, INFINITY, true}}, "body 1 radius"},
    };
    for (const Bad& b : bad) {
      try {
        avoid.solve(b.bodies, pushes);
        ADD_FAILURE() << "accepted a bad " << b.named;
      } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find(b.named), std::string::npos) << e.what();
      }
    }
    const float huge = 3e38f;
    avoid.solve({{{huge, huge, huge}, 0.5f, true}, {{huge, huge, huge}, 0.5f, true}}, pushes);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].x, -0.25f);
    EXPECT_EQ(pushes[1].x, 0.25f);
  }
}

// Agents in a world: a 40 m x 10 m walk; walkers head for each other along it.
class AgentAvoidance : public ::testing::Test {
 protected:
  static Json object(const std::string& id, Vec3 at, Json components) {
    return {{"id", id}, {"name", id}, {"position", Json::array({at.x, at.y, at.z})}, {"components", components}};
  }
  static Json walker(const std::string& id, Vec3 at, bool avoidance) {
    return object(id, at, {{"NavAgent", {{"speed", 1.5}, {"avoidance", avoidance}, {"radius", 0.4}}}});
  }
  void load(std::vector<Json> objects) {
    objects.push_back(object("ground", {}, {{"NavRegion", {{"size", Json::array({40, 10})}}}}));
    Json scene = {{"name", "avoidance"}, {"ground", 0}, {"objects", objects}, {"templates", Json::array()}};
    std::vector<std::string> errors = t->load(scene.dump());
    ASSERT_TRUE(errors.empty()) << errors.front();
    t->frames(1);
  }
  engine::NavAgent& agent(const std::string& id) { return *t->byId(id).get()->getComponent<engine::NavAgent>(); }
  // The closest the two objects come while the frames run.
  float closest(const std::string& a, const std::string& b, int frames) {
    float best = INFINITY;
    for (int f = 0; f < frames; ++f) {
      t->frames(1);
      best = std::min(best, flat(t->byId(a).position(), t->byId(b).position()));
    }
    return best;
  }
  std::unique_ptr<TestWorld> t = std::make_unique<TestWorld>();
};

TEST_F(AgentAvoidance, WalkersHeadingForEachOtherPassAtArmsLengthOnlyWithAvoidanceOn) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on ? "avoidance on" : "avoidance off");
    t = std::make_unique<TestWorld>();
    load({walker("a", {-8, 0, 0}, on), walker("b", {8, 0, 0.05f}, on)});
    agent("a").setDestination({8, 0, 0});
    agent("b").setDestination({-8, 0, 0});
    float nearest = closest("a", "b", 60 * 14);
    if (on)
      EXPECT_GT(nearest, 0.6f) << "they give way to each other";
    else
      EXPECT_LT(nearest, 0.1f) << "they walk through each other";
    EXPECT_LT(flat(t->byId("a").position(), {8, 0, 0}), 0.5f) << "and still arrive";
    EXPECT_LT(flat(t->byId("b").position(), {-8, 0, 0}), 0.5f);
  }
}

TEST_F(AgentAvoidance, KeepsClearOfThePlayerAndIsNotPushedWhileTurnedOff) {
  load({walker("a", {-6, 0, 0}, true), object("player", {0, 0, 0}, {{"NavKeepClear", {{"radius", 0.5}}}})});
  agent("a").setDestination({6, 0, 0});
  EXPECT_GT(closest("a", "player", 60 * 10), 0.75f) << "it steps round the player";
  EXPECT_EQ(t->byId("player").position(), (Vec3{0, 0, 0})) << "the player is never pushed";
  EXPECT_LT(flat(t->byId("a").position(), {6, 0, 0}), 0.5f);

  // Turned off (a held victim), it stays where it is however close the player comes.
  agent("a").setEnabled(false);
  const Vec3 held = t->byId("a").position();
  t->byId("player").setPosition(held + Vec3{0.3f, 0, 0});
  t->frames(30);
  EXPECT_EQ(t->byId("a").position(), held);
}

TEST_F(AgentAvoidance, AnAgentTurnedByTheGameTurnsOnFromItsNewHeading) {
  // Walking east it faces +90 degrees; turned to face north between frames, it turns back from
  // there at its angular speed (120 degrees a second: 2 a frame), not from where it last faced.
  load({walker("a", {-15, 0, 0}, false)});
  agent("a").setDestination({15, 0, 0});
  t->frames(120);
  engine::GameObject& o = *t->byId("a").get();
  ASSERT_NEAR(o.rotation().yawDegrees(), 90.0f, 1e-3f);
  for (float turnedTo : {0.0f, 45.0f}) {
    o.setEulerAngles({0, turnedTo, 0});
    t->frames(1);
    EXPECT_NEAR(o.rotation().yawDegrees(), turnedTo + 2.0f, 1e-3f) << "turned to " << turnedTo;
  }
}

TEST_F(AgentAvoidance, PushesStayOnTheWalkableGround) {
  // Pressed against the edge of the walk by the player, the agent is not pushed off it.
  load({walker("a", {0, 0, 4.9f}, true), object("player", {0, 0, 4.5f}, {{"NavKeepClear", {{"radius", 0.5}}}})});
  for (int f = 0; f < 60; ++f) {
    t->frames(1);
    ASSERT_TRUE(t->world.navigation().grid().isWalkable(t->byId("a").position())) << "frame " << f;
  }
}

}  // namespace
