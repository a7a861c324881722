// The browser renderer's unit meshes: culling keeps only the faces seen from outside, so every
// triangle must wind counter-clockwise about its outward normal.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../platform/web/src/meshes.h"

namespace {

struct MeshCase {
  const char* name;
  std::function<web::MeshData()> make;
  bool convex;    // the centre sees every face from inside
  double volume;  // enclosed volume of a closed mesh, 0 for flat ones
};

// The volume enclosed by the triangles as wound: positive only when they face outward.
double signedVolume(const web::MeshData& m) {
  double v = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3)
    v += engine::dot(m.position(m.indices[t]), engine::cross(m.position(m.indices[t + 1]), m.position(m.indices[t + 2])));
  return v / 6;
}

TEST(WebMeshesTest, EveryTriangleWindsAboutItsOutwardNormal) {
  // Arrow: a 0.36 x 0.55 shaft and a head 1 wide and 0.45 long, 1 thick.
  const MeshCase cases[] = {{"box", [] { return web::boxMesh(); }, true, 1.0},
                            {"sphere", [] { return web::sphereMesh(); }, true, 0.5236},
                            {"cylinder", [] { return web::cylinderMesh(); }, true, 0.7854},
                            {"cone", [] { return web::coneMesh(0.3f); }, true, 0.3639},
                            {"plane", [] { return web::planeMesh(); }, false, 0},
                            {"disc", [] { return web::discMesh(); }, false, 0},
                            {"arrow", [] { return web::arrowMesh(); }, false, 0.36 * 0.55 + 0.5 * 0.45}};
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    web::MeshData m = c.make();
    ASSERT_GT(m.indices.size(), 0u);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    if (c.volume > 0) {
      EXPECT_NEAR(signedVolume(m), c.volume, c.volume * 0.05);
    }
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[t + static_cast<std::size_t>(k)], m.vertexCount());
      engine::Vec3 a = m.position(m.indices[t]), b = m.position(m.indices[t + 1]), cc = m.position(m.indices[t + 2]);
      engine::Vec3 n = m.normal(m.indices[t]) + m.normal(m.indices[t + 1]) + m.normal(m.indices[t + 2]);
      engine::Vec3 face = engine::cross(b - a, cc - a);
      EXPECT_GT(engine::dot(face, n), 0) << "triangle " << t / 3;
      if (c.convex) {
        EXPECT_GT(engine::dot(n, (a + b + cc) * (1.0f / 3)), 0) << "triangle " << t / 3;
      }
      for (engine::Vec3 p : {a, b, cc}) {
        EXPECT_LE(std::fabs(p.x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(p.y), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(p.z), 0.5f + 1e-5f);
      }
    }
  }
}

}  // namespace
