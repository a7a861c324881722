// The screen boxes of the heads-up display, for whatever must keep off them (world labels,
// hints) and for layout checks: every visible element that draws something (a background, an
// icon or text), in canvas (reference) pixels from the top-left, as the overlay places them.
// The page has the same query in CSS pixels: CaperLayout.hudRects() (site/page_layout.js).
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <string_view>
#include <vector>

#include "hud_model.h"

namespace web {

struct HudBox {
  engine::ObjectRef object;
  float x = 0, y = 0, w = 0, h = 0;  // reference pixels from the top-left
  bool button = false;               // takes taps
  bool panel = false;                // a backdrop other elements lie on (a panel, a pill, a row)

  bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
  bool overlaps(const HudBox& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// True for the sprite classes that backdrops use.
inline bool isPanelSprite(std::string_view cls) {
  for (std::string_view p : {"sp-panel", "sp-pill", "sp-row", "sp-top_bar"})
    if (cls.rfind(p, 0) == 0) return true;
  return false;
}

inline std::vector<HudBox> hudBoxes(const std::vector<HudElement>& elements) {
  std::vector<HudBox> out;
  for (const HudElement& e : elements) {
    bool draws = !e.background.empty() || !e.icon.empty() || (e.hasText && !e.html.empty());
    if (!draws || e.w <= 0 || e.h <= 0) continue;
    out.push_back({e.object, e.x, e.y, e.w, e.h, e.button, isPanelSprite(e.spriteCls)});
  }
  return out;
}

inline std::vector<HudBox> hudBoxes(engine::World& world) { return hudBoxes(collectHud(world)); }

}  // namespace web
