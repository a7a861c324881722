// The unit meshes the renderer instances: positions and normals, indexed triangles.
// Every triangle winds counter-clockwise seen from outside (its edge cross product points along
// its outward normal) in the engine's axes; the renderer culls by that.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace web {

struct MeshData {
  std::vector<float> vertices;  // x y z nx ny nz per vertex
  std::vector<std::uint16_t> indices;

  std::uint16_t vertex(engine::Vec3 p, engine::Vec3 n) {
    vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    return static_cast<std::uint16_t>(vertices.size() / 6 - 1);
  }
  void tri(std::uint16_t a, std::uint16_t b, std::uint16_t c) { indices.insert(indices.end(), {a, b, c}); }
  // A flat quad a b c d, counter-clockwise seen along -n.
  void quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Vec3 n) {
    std::uint16_t i = vertex(a, n), j = vertex(b, n), k = vertex(c, n), l = vertex(d, n);
    tri(i, j, k);
    tri(i, k, l);
  }
  std::size_t vertexCount() const { return vertices.size() / 6; }
  engine::Vec3 position(std::size_t i) const { return {vertices[i * 6], vertices[i * 6 + 1], vertices[i * 6 + 2]}; }
  engine::Vec3 normal(std::size_t i) const {
    return {vertices[i * 6 + 3], vertices[i * 6 + 4], vertices[i * 6 + 5]};
  }
};

// Unit cube centred on the origin.
inline MeshData boxMesh() {
  MeshData m;
  const float h = 0.5f;
  m.quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  m.quad({-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
  m.quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  m.quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
  m.quad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
  m.quad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
  return m;
}

// Sphere of diameter 1.
inline MeshData sphereMesh(int segments = 16, int rings = 10) {
  MeshData m;
  for (int r = 0; r <= rings; ++r) {
    float phi = engine::kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      float theta = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
      engine::Vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
      m.vertex(n * 0.5f, n);
    }
  }
  auto at = [&](int r, int s) { return static_cast<std::uint16_t>(r * (segments + 1) + s); };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      if (r > 0) m.tri(at(r, s), at(r + 1, s), at(r, s + 1));
      if (r < rings - 1) m.tri(at(r, s + 1), at(r + 1, s), at(r + 1, s + 1));
    }
  return m;
}

// Cylinder of diameter 1 and height 1 about the y axis, centred on the origin.
inline MeshData cylinderMesh(int segments = 18) {
  MeshData m;
  auto ring = [&](int s) {
    float theta = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
    return engine::Vec3{std::sin(theta), 0, std::cos(theta)};
  };
  for (int s = 0; s <= segments; ++s) {
    engine::Vec3 n = ring(s);
    m.vertex(n * 0.5f + engine::Vec3{0, -0.5f, 0}, n);
    m.vertex(n * 0.5f + engine::Vec3{0, 0.5f, 0}, n);
  }
  for (int s = 0; s < segments; ++s) {
    auto b0 = static_cast<std::uint16_t>(s * 2), t0 = static_cast<std::uint16_t>(s * 2 + 1);
    auto b1 = static_cast<std::uint16_t>(s * 2 + 2), t1 = static_cast<std::uint16_t>(s * 2 + 3);
    m.tri(b0, b1, t1);
    m.tri(b0, t1, t0);
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? 0.5f : -0.5f;
    engine::Vec3 n{0, cap ? 1.0f : -1.0f, 0};
    std::uint16_t centre = m.vertex({0, y, 0}, n);
    std::uint16_t first = static_cast<std::uint16_t>(m.vertexCount());
    for (int s = 0; s <= segments; ++s) m.vertex(ring(s) * 0.5f + engine::Vec3{0, y, 0}, n);
    for (int s = 0; s < segments; ++s) {
      auto a = static_cast<std::uint16_t>(first + s), b = static_cast<std::uint16_t>(first + s + 1);
      if (cap) m.tri(centre, a, b);
      else m.tri(centre, b, a);
    }
  }
  return m;
}

// A cone cut short (a frustum) about the y axis: diameter 1 at its foot (y = -0.5), `top` at
// its head (y = 0.5), both ends closed. A trumpet's bell, a drumstick's tip, a hat.
inline MeshData coneMesh(float top = 0.3f, int segments = 18) {
  MeshData m;
  const float r0 = 0.5f, r1 = 0.5f * top;
  auto ring = [&](int s) {
    float theta = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
    return engine::Vec3{std::sin(theta), 0, std::cos(theta)};
  };
  for (int s = 0; s <= segments; ++s) {
    engine::Vec3 d = ring(s);
    // The slanted side leans inward by r0 - r1 over a height of 1.
    engine::Vec3 n = engine::Vec3{d.x, r0 - r1, d.z}.normalized();
    m.vertex(d * r0 + engine::Vec3{0, -0.5f, 0}, n);
    m.vertex(d * r1 + engine::Vec3{0, 0.5f, 0}, n);
  }
  for (int s = 0; s < segments; ++s) {
    auto b0 = static_cast<std::uint16_t>(s * 2), t0 = static_cast<std::uint16_t>(s * 2 + 1);
    auto b1 = static_cast<std::uint16_t>(s * 2 + 2), t1 = static_cast<std::uint16_t>(s * 2 + 3);
    m.tri(b0, b1, t1);
    m.tri(b0, t1, t0);
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? 0.5f : -0.5f, r = cap ? r1 : r0;
    engine::Vec3 n{0, cap ? 1.0f : -1.0f, 0};
    std::uint16_t centre = m.vertex({0, y, 0}, n);
    std::uint16_t first = static_cast<std::uint16_t>(m.vertexCount());
    for (int s = 0; s <= segments; ++s) m.vertex(ring(s) * r + engine::Vec3{0, y, 0}, n);
    for (int s = 0; s < segments; ++s) {
      auto a = static_cast<std::uint16_t>(first + s), b = static_cast<std::uint16_t>(first + s + 1);
      if (cap) m.tri(centre, a, b);
      else m.tri(centre, b, a);
    }
  }
  return m;
}

// Square of side 1 in the x-z plane, facing up.
inline MeshData planeMesh() {
  MeshData m;
  const float h = 0.5f;
  m.quad({-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
  return m;
}

// Disc of diameter 1 in the x-z plane, facing up (ground shadows).
inline MeshData discMesh(int segments = 20) {
  MeshData m;
  std::uint16_t centre = m.vertex({0, 0, 0}, {0, 1, 0});
  for (int s = 0; s <= segments; ++s) {
    float theta = 2 * engine::kPi * static_cast<float>(s) / static_cast<float>(segments);
    m.vertex({std::sin(theta) * 0.5f, 0, std::cos(theta) * 0.5f}, {0, 1, 0});
  }
  for (int s = 0; s < segments; ++s)
    m.tri(centre, static_cast<std::uint16_t>(1 + s), static_cast<std::uint16_t>(2 + s));
  return m;
}

// A flat arrow in the unit box pointing along +z: a shaft and a triangular head, extruded in y.
inline MeshData arrowMesh() {
  MeshData m;
  // Outline in x-z, counter-clockwise seen from above (+y).
  const engine::Vec2 outline[] = {{0.18f, -0.5f}, {0.18f, 0.05f}, {0.5f, 0.05f}, {0, 0.5f},
                                  {-0.5f, 0.05f}, {-0.18f, 0.05f}, {-0.18f, -0.5f}};
  const int n = 7;
  for (int face = 0; face < 2; ++face) {
    float y = face ? 0.5f : -0.5f;
    engine::Vec3 nrm{0, face ? 1.0f : -1.0f, 0};
    auto base = static_cast<std::uint16_t>(m.vertexCount());
    for (const auto& p : outline) m.vertex({p.x, y, p.y}, nrm);
    auto v = [&](int i) { return static_cast<std::uint16_t>(base + i); };
    // Shaft (0 1 5 6) and head (2 3 4).
    if (face) {
      m.tri(v(0), v(6), v(5));
      m.tri(v(0), v(5), v(1));
      m.tri(v(2), v(4), v(3));
    } else {
      m.tri(v(0), v(5), v(6));
      m.tri(v(0), v(1), v(5));
      m.tri(v(2), v(3), v(4));
    }
  }
  for (int i = 0; i < n; ++i) {
    engine::Vec2 a = outline[i], b = outline[(i + 1) % n];
    engine::Vec3 edge{b.x - a.x, 0, b.y - a.y};
    // The outline runs counter-clockwise in (x, z), so its outside is to the right of each edge.
    engine::Vec3 out = engine::Vec3{edge.z, 0, -edge.x}.normalized();
    m.quad({a.x, -0.5f, a.y}, {a.x, 0.5f, a.y}, {b.x, 0.5f, b.y}, {b.x, -0.5f, b.y}, out);
  }
  return m;
}

}  // namespace web
