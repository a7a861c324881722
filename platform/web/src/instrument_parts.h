// The musical instruments as models of a few unit meshes each, so a player tells a guitar from a
// drum at a glance. Each model is laid out in metres in its own box (`designBox`), centred on the
// origin, its front (the strings, the drum's skin side, the trumpet's valves) towards -z, where
// the follow camera looks from; the renderer stretches that box to the Look's size.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <vector>

#include "draw_types.h"
#include "engine/look.h"

namespace web {

// The size each model is laid out in (width, height, depth in metres).
inline engine::Vec3 designBox(engine::Mesh kind) {
  switch (kind) {
    case engine::Mesh::Guitar: return {0.40f, 1.0f, 0.12f};
    case engine::Mesh::Drum: return {0.60f, 0.45f, 0.60f};
    case engine::Mesh::Trumpet: return {0.62f, 0.27f, 0.22f};
    case engine::Mesh::Violin: return {0.26f, 0.66f, 0.10f};
    default: return {1, 1, 1};
  }
}

inline bool isInstrument(engine::Mesh kind) {
  return kind == engine::Mesh::Guitar || kind == engine::Mesh::Drum || kind == engine::Mesh::Trumpet ||
         kind == engine::Mesh::Violin;
}

// The parts of an instrument; `base` colours its main body (the scene's colour).
inline std::vector<ModelPart> instrumentParts(engine::Mesh kind, engine::Color base) {
  using engine::Vec3;
  std::vector<ModelPart> out;
  const auto body = rgba(base);
  auto part = [&](Prim p, Vec3 at, Vec3 size, const std::array<float, 4>& color, const Mat4& turn = Mat4{}) {
    out.push_back({p, Mat4::translation(at) * turn * Mat4::scale(size), color});
  };
  // Round meshes lie along an axis: a cylinder or cone whose own y axis points along `dir`.
  auto along = [&](Prim p, Vec3 at, Vec3 dir, float diameter, float length, const std::array<float, 4>& color) {
    part(p, at, {diameter, length, diameter}, color, yAxisTo(dir));
  };
  const Vec3 towardViewer{0, 0, -1};
  switch (kind) {
    case engine::Mesh::Guitar: {
      const std::array<float, 4> neck{0.36f, 0.22f, 0.12f, 1}, head{0.23f, 0.14f, 0.07f, 1};
      const std::array<float, 4> hole{0.12f, 0.07f, 0.04f, 1}, strings{0.95f, 0.92f, 0.82f, 1};
      const std::array<float, 4> pegs{0.85f, 0.70f, 0.25f, 1};
      // Two round bouts make the figure of eight; a dark sound hole and bridge on the front.
      along(Prim::Cylinder, {0, -0.25f, 0}, towardViewer, 0.40f, 0.10f, body);
      along(Prim::Cylinder, {0, -0.03f, 0}, towardViewer, 0.30f, 0.10f, body);
      along(Prim::Cylinder, {0, -0.12f, -0.05f}, towardViewer, 0.11f, 0.012f, hole);
      part(Prim::Box, {0, -0.33f, -0.05f}, {0.15f, 0.03f, 0.015f}, hole);
      // The neck, its head with tuning pegs, and the strings running from bridge to head.
      part(Prim::Box, {0, 0.24f, -0.01f}, {0.07f, 0.36f, 0.045f}, neck);
      part(Prim::Box, {0, 0.45f, -0.005f}, {0.10f, 0.10f, 0.05f}, head);
      for (float y : {0.42f, 0.475f})
        for (float x : {-0.06f, 0.06f}) part(Prim::Sphere, {x, y, 0}, {0.03f, 0.03f, 0.03f}, pegs);
      part(Prim::Box, {0, 0.05f, -0.04f}, {0.035f, 0.76f, 0.006f}, strings);
      break;
    }
    case engine::Mesh::Drum: {
      const std::array<float, 4> skin{0.97f, 0.94f, 0.86f, 1}, metal{0.80f, 0.82f, 0.86f, 1};
      const std::array<float, 4> stick{0.91f, 0.78f, 0.52f, 1};
      // The shell between two metal hoops, a pale skin on top and the tuning lugs around.
      part(Prim::Cylinder, {0, -0.03f, 0}, {0.54f, 0.30f, 0.54f}, body);
      part(Prim::Cylinder, {0, 0.135f, 0}, {0.60f, 0.045f, 0.60f}, metal);
      part(Prim::Cylinder, {0, -0.19f, 0}, {0.60f, 0.045f, 0.60f}, metal);
      part(Prim::Cylinder, {0, 0.152f, 0}, {0.55f, 0.02f, 0.55f}, skin);
      for (int k = 0; k < 6; ++k) {
        float a = static_cast<float>(k) * engine::kPi / 3 + 0.3f;
        part(Prim::Box, {0.275f * std::sin(a), -0.03f, 0.275f * std::cos(a)}, {0.035f, 0.26f, 0.035f}, metal);
      }
      // Two sticks crossed over the skin.
      for (float side : {-1.0f, 1.0f}) {
        Vec3 dir = Vec3{side * 0.8f, 0.03f, 0.6f}.normalized();
        along(Prim::Cylinder, {0, 0.18f, 0}, dir, 0.028f, 0.56f, stick);
        part(Prim::Sphere, Vec3{0, 0.18f, 0} + dir * 0.28f, {0.045f, 0.045f, 0.045f}, stick);
      }
      break;
    }
    case engine::Mesh::Trumpet: {
      const std::array<float, 4> pearl{0.96f, 0.95f, 0.90f, 1};
      const auto dark = rgba(base, 0.72f);
      const Vec3 right{1, 0, 0};
      // The lead pipe from the mouthpiece, the flaring bell at the far end.
      along(Prim::Cylinder, {-0.07f, 0, 0}, right, 0.045f, 0.42f, body);
      along(Prim::Cone, {0.215f, 0, 0}, {-1, 0, 0}, 0.21f, 0.17f, body);
      along(Prim::Cylinder, {0.296f, 0, 0}, right, 0.17f, 0.008f, dark);
      along(Prim::Cone, {-0.285f, 0, 0}, right, 0.055f, 0.05f, dark);
      // The loop of tubing under the valves, with its two bends.
      along(Prim::Cylinder, {-0.04f, -0.075f, 0}, right, 0.04f, 0.30f, body);
      for (float x : {-0.19f, 0.11f}) part(Prim::Cylinder, {x, -0.038f, 0}, {0.04f, 0.08f, 0.04f}, body);
      // Three valves standing up, with pearl buttons.
      for (float x : {-0.07f, -0.015f, 0.04f}) {
        part(Prim::Cylinder, {x, 0.045f, -0.01f}, {0.045f, 0.11f, 0.045f}, body);
        part(Prim::Cylinder, {x, 0.105f, -0.01f}, {0.055f, 0.02f, 0.055f}, dark);
        part(Prim::Sphere, {x, 0.122f, -0.01f}, {0.04f, 0.025f, 0.04f}, pearl);
      }
      break;
    }
    case engine::Mesh::Violin: {
      const std::array<float, 4> black{0.08f, 0.07f, 0.07f, 1}, light{0.92f, 0.86f, 0.72f, 1};
      const auto dark = rgba(base, 0.6f);
      // The body: two rounded bouts and a narrow waist, with f-holes and a bridge.
      part(Prim::Sphere, {0, -0.18f, 0}, {0.26f, 0.24f, 0.075f}, body);
      part(Prim::Sphere, {0, 0.02f, 0}, {0.22f, 0.20f, 0.075f}, body);
      part(Prim::Box, {0, -0.08f, 0}, {0.15f, 0.12f, 0.068f}, body);
      for (float x : {-0.05f, 0.05f}) part(Prim::Box, {x, -0.10f, -0.036f}, {0.012f, 0.08f, 0.01f}, black);
      part(Prim::Box, {0, -0.13f, -0.04f}, {0.08f, 0.025f, 0.012f}, light);
      // Fingerboard, neck, scroll and chin rest.
      part(Prim::Box, {0, 0.08f, -0.035f}, {0.045f, 0.34f, 0.02f}, black);
      part(Prim::Box, {0, 0.21f, 0}, {0.035f, 0.14f, 0.035f}, dark);
      part(Prim::Sphere, {0, 0.295f, 0}, {0.055f, 0.06f, 0.05f}, dark);
      part(Prim::Box, {0.06f, -0.29f, -0.03f}, {0.08f, 0.035f, 0.03f}, black);
      part(Prim::Box, {0, 0.02f, -0.047f}, {0.025f, 0.38f, 0.004f}, light);
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace web
