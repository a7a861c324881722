// The browser renderer's view: where world points land on screen for a camera pose, so the
// picture is neither mirrored nor upside down, and world labels behind the camera stay hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>

#include "../../platform/web/src/frustum.h"
#include "../../platform/web/src/view_math.h"

namespace {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;

constexpr Vec2 kScreen{1080, 2340};

std::optional<web::ScreenPoint> project(Vec3 cameraPos, Vec3 cameraEuler, Vec3 point) {
  web::Mat4 view = web::viewMatrix(cameraPos, Quat::euler(cameraEuler));
  web::Mat4 proj = web::perspective(60, kScreen.x / kScreen.y, 0.1f, 500);
  return web::projectToScreen(view, proj, point, kScreen);
}

enum class Where { Centre, Right, Left, Above, Below, Hidden };

TEST(WebViewTest, PointsLandWhereTheCameraSeesThem) {
  struct Case {
    const char* name;
    Vec3 cameraPos, cameraEuler, point;
    Where where;
  };
  const Case cases[] = {
      {"ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, Where::Centre},
      {"to the camera's +x", {0, 0, 0}, {0, 0, 0}, {3, 0, 10}, Where::Right},
      {"to the camera's -x", {0, 0, 0}, {0, 0, 0}, {-3, 0, 10}, Where::Left},
      {"up is up", {0, 0, 0}, {0, 0, 0}, {0, 3, 10}, Where::Above},
      {"behind the camera", {0, 0, 0}, {0, 0, 0}, {0, 0, -10}, Where::Hidden},
      {"beyond the far clip", {0, 0, 0}, {0, 0, 0}, {0, 0, 900}, Where::Hidden},
      // Heading 90 faces +x: its right hand is -z.
      {"heading 90, ahead", {0, 0, 0}, {0, 90, 0}, {10, 0, 0}, Where::Centre},
      {"heading 90, right", {0, 0, 0}, {0, 90, 0}, {10, 0, -3}, Where::Right},
      // The follow camera: above and behind, pitched down.
      {"pitched down at the ground ahead", {0, 5, 0}, {45, 0, 0}, {0, 0, 5}, Where::Centre},
      {"pitched down, the feet below the head", {0, 7.7f, -5.6f}, {46.4f, 0, 0}, {0, 0, 0}, Where::Below},
      {"moved camera, point to its right", {20, 0, 20}, {0, 0, 0}, {22, 0, 30}, Where::Right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = project(c.cameraPos, c.cameraEuler, c.point);
    if (c.where == Where::Hidden) {
      EXPECT_FALSE(p.has_value());
      continue;
    }
    ASSERT_TRUE(p.has_value());
    const float cx = kScreen.x / 2, cy = kScreen.y / 2;
    switch (c.where) {
      case Where::Centre:
        EXPECT_NEAR(p->x, cx, 1);
        EXPECT_NEAR(p->y, cy, 1);
        break;
      case Where::Right: EXPECT_GT(p->x, cx + 50); break;
      case Where::Left: EXPECT_LT(p->x, cx - 50); break;
      case Where::Above: EXPECT_LT(p->y, cy - 50); break;  // screen y grows downward
      case Where::Below: EXPECT_GT(p->y, cy + 50); break;
      case Where::Hidden: break;
    }
  }
}

TEST(WebViewTest, PlacementMatchesTheObjectTransform) {
  // T * R * S applied to a local point gives what the engine's own transform gives.
  Quat q = Quat::euler(10, 35, -20);
  Vec3 t{1, 2, 3}, s{2, 0.5f, 3};
  web::Mat4 m = web::Mat4::trs(t, q, s);
  Vec3 local{0.3f, -0.7f, 0.25f};
  Vec3 expected = t + q.rotate({local.x * s.x, local.y * s.y, local.z * s.z});
  Vec3 got = m.transformPoint(local);
  EXPECT_NEAR(got.x, expected.x, 1e-5f);
  EXPECT_NEAR(got.y, expected.y, 1e-5f);
  EXPECT_NEAR(got.z, expected.z, 1e-5f);
  // The view undoes the camera's pose: the camera's own position lands on the eye.
  web::Mat4 v = web::viewMatrix(t, q);
  Vec3 eye = v.transformPoint(t);
  EXPECT_NEAR(eye.x, 0, 1e-5f);
  EXPECT_NEAR(eye.y, 0, 1e-5f);
  EXPECT_NEAR(eye.z, 0, 1e-5f);
}

TEST(WebViewTest, UnusableCameraSettingsFallBackToDrawableOnes) {
  web::Lens bad = web::saneLens(0, -1, 0.05f);
  EXPECT_FLOAT_EQ(bad.fovY, 60);
  EXPECT_FLOAT_EQ(bad.nearClip, 0.1f);
  EXPECT_GT(bad.farClip, bad.nearClip);
  web::Lens good = web::saneLens(82.3f, 0.3f, 900);
  EXPECT_FLOAT_EQ(good.fovY, 82.3f);
  EXPECT_FLOAT_EQ(good.nearClip, 0.3f);
  EXPECT_FLOAT_EQ(good.farClip, 900);
}

// The view's planes keep every sphere that reaches into the picture and drop those wholly outside
// it, turned cameras and a sheared placement's bounds included.
TEST(WebViewTest, TheFrustumKeepsWhatReachesIntoThePicture) {
  struct Case {
    const char* name;
    Vec3 cameraEuler, centre;
    float radius;
    bool shows;
  };
  // Portrait 60 degrees high: the half-width at 10 m is about 2.66 m.
  const Case cases[] = {
      {"ahead", {0, 0, 0}, {0, 0, 10}, 0.5f, true},
      {"behind", {0, 0, 0}, {0, 0, -10}, 0.5f, false},
      {"behind but reaching past the camera", {0, 0, 0}, {0, 0, -1}, 2, true},
      {"beside the picture", {0, 0, 0}, {6, 0, 10}, 1, false},
      {"beside, its edge inside", {0, 0, 0}, {3, 0, 10}, 1, true},
      {"past the far clip", {0, 0, 0}, {0, 0, 520}, 5, false},
      {"heading 90 sees +x", {0, 90, 0}, {10, 0, 0}, 0.5f, true},
      {"heading 90 turns from +z", {0, 90, 0}, {0, 0, 10}, 0.5f, false},
      {"pitched down sees the ground below", {60, 0, 0}, {0, -10, 4}, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    web::Mat4 view = web::viewMatrix({0, 0, 0}, Quat::euler(c.cameraEuler));
    web::Mat4 proj = web::perspective(60, kScreen.x / kScreen.y, 0.1f, 500);
    EXPECT_EQ(web::Frustum(proj * view).mayShow(c.centre, c.radius), c.shows);
  }
  // A sheared unit cube's corner (0.5, 0.5, 0.5) lands at (1, 1, 0.5), 1.5 from its middle:
  // further than the axes' lengths alone tell (1.32), within the bound.
  web::Mat4 shear;
  shear.at(0, 1) = 1;
  shear.at(1, 1) = 2;
  EXPECT_GE(web::unitCubeRadius(shear), 1.5f);
}

// Placements multiply by a shorter path; every product must equal the full sixteen-term product
// to the bit, or the picture would shift: a sweep over placements of every kind (turned, scaled,
// moved, with zeros, negative zeros and tiny values among their entries) and projections.
TEST(WebViewTest, PlacementProductsEqualTheFullProductToTheBit) {
  auto full = [](const web::Mat4& a, const web::Mat4& b) {
    web::Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  };
  std::mt19937 random(11);
  std::uniform_real_distribution<float> any(-50, 50), angle(-360, 360);
  const float special[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-30f, -3e7f};
  auto entry = [&]() { return random() % 4 == 0 ? special[random() % 6] : any(random); };
  auto placement = [&]() {
    switch (random() % 4) {
      case 0: return web::Mat4::translation({entry(), entry(), entry()});
      case 1: return web::Mat4::scale({entry(), entry(), entry()});
      case 2: return web::Mat4::trs({entry(), entry(), entry()}, Quat::euler(angle(random), angle(random), angle(random)),
                                    {entry(), entry(), entry()});
      default: {
        web::Mat4 m;
        for (int row = 0; row < 3; ++row)
          for (int c = 0; c < 4; ++c) m.at(row, c) = entry();
        return m;
      }
    }
  };
  int placements = 0;
  for (int i = 0; i < 20000; ++i) {
    web::Mat4 a = i % 10 == 0 ? web::perspective(60, 0.46f, 0.1f, 500) : placement();
    web::Mat4 b = i % 7 == 0 ? web::viewMatrix({entry(), entry(), entry()}, Quat::euler(0, angle(random), 0)) : placement();
    placements += a.isPlacement() && b.isPlacement() ? 1 : 0;
    const web::Mat4 fast = a * b, slow = full(a, b);
    ASSERT_EQ(std::memcmp(fast.m.data(), slow.m.data(), sizeof fast.m), 0) << "product " << i;
  }
  EXPECT_GT(placements, 10000);
}

}  // namespace
