// What the camera lets a world label show: hidden while the scenery stands between the camera
// and it, faded out with distance, and sized alike on every screen shape (by the screen's shorter
// side, so a landscape phone does not blow the labels up).
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "hud_model.h"
#include "scene_draw.h"

namespace web {

struct LabelView {
  engine::Vec3 eye{};
  engine::Vec2 screen{1080, 2340};  // the overlay's size in reference pixels
  float cssPerReference = 1;        // the overlay's scale from reference to CSS pixels
  float shorterSideCss = 390;       // the screen's shorter side in CSS pixels
};

// Labels stay fully opaque up to kLabelFadeStart metres from the camera and are gone at
// kLabelFadeEnd; far rooms' names no longer clutter the view.
constexpr float kLabelFadeStart = 24, kLabelFadeEnd = 38;
// The sight line stops this short of the label, so the sign on a wall is not hidden by it.
constexpr float kLabelSightMargin = 0.35f;
// Labels keep the size they have on a portrait phone, where the overlay's 1080 reference pixels
// span the shorter side, whatever the screen's shape.
constexpr float kLabelShorterSide = 1080;
// A label whose point lies this far (a share of the screen's width) beyond an edge is still
// shown, slid inside: its object is in view though the point above it is not.
constexpr float kLabelEdgeSlack = 0.12f;

inline float labelOpacity(float distance) {
  return std::clamp((kLabelFadeEnd - distance) / (kLabelFadeEnd - kLabelFadeStart), 0.0f, 1.0f);
}

// Applies line of sight, distance fade and screen-shape sizing to labels already projected.
inline void applyLabelSight(std::vector<WorldLabel>& labels, const SceneDrawBuilder& scene, const LabelView& view) {
  float shape = view.cssPerReference > 0 ? (view.shorterSideCss / kLabelShorterSide) / view.cssPerReference : 1;
  for (WorldLabel& l : labels) {
    if (!l.visible) continue;
    float slack = view.screen.x * kLabelEdgeSlack;
    if (l.x < -slack || l.x > view.screen.x + slack || l.y < -slack || l.y > view.screen.y + slack) {
      l.visible = false;
      continue;
    }
    const engine::GameObject* o = l.object.get();
    if (!o) {
      l.visible = false;
      continue;
    }
    engine::Vec3 at = o->position();
    engine::Vec3 toward = at - view.eye;
    float distance = toward.magnitude();
    l.opacity = labelOpacity(distance);
    if (l.opacity <= 0.02f) {
      l.visible = false;
      continue;
    }
    engine::Vec3 stop = distance > kLabelSightMargin ? at - toward * (kLabelSightMargin / distance) : view.eye;
    if (scene.sceneryBlocks(view.eye, stop)) {
      l.visible = false;
      continue;
    }
    l.scale = std::clamp(kLabelReferenceDistance / std::max(l.depth, 0.1f), 0.45f, 1.5f) * shape;
  }
}

// The player's box on screen (reference pixels: left, top, right, bottom), from its sight points
// (knees, chest, head): a little wider than the shoulders, from the hair down to the feet.
inline std::optional<std::array<float, 4>> playerScreenBox(const SceneDrawBuilder& scene, const Mat4& view,
                                                           const Mat4& proj, engine::Vec2 screen) {
  const auto& sight = scene.playerSight();
  if (!sight) return std::nullopt;
  auto knees = projectToScreen(view, proj, sight->points[0], screen);
  auto head = projectToScreen(view, proj, sight->points[2], screen);
  if (!knees || !head) return std::nullopt;
  float span = std::max(std::fabs(knees->y - head->y), 4.0f);
  float cx = (knees->x + head->x) / 2;
  return std::array<float, 4>{cx - span * 0.45f, std::min(knees->y, head->y) - span * 0.2f, cx + span * 0.45f,
                              std::max(knees->y, head->y) + span * 0.35f};
}

}  // namespace web
