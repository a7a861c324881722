/*
 * Compares each frame's elements and labels with the values last sent to the page, so that sync
 * calls into JavaScript only for differences. It finds or creates a record per object key, writes
 * the changed properties, then sweeps the records this frame did not mention. Elements and labels
 * draw ids from one counter, which clear leaves running, so new records do not reuse old ids. An
 * object sync has not met has no id, so shake ignores it.
 */
#include "hud_dom.h"

#include <emscripten/emscripten.h>
#include <emscripten/em_js.h>

#include <cmath>

namespace web {

namespace {

// The page side lives in site/caper.js (CaperHud); these forward to it.
EM_JS(void, js_hud_layout, (double w, double h, double scale), { CaperHud.layout(w, h, scale); });
EM_JS(void, js_hud_rect, (int id, double x, double y, double w, double h), { CaperHud.rect(id, x, y, w, h); });
EM_JS(void, js_hud_order, (int id, int z), { CaperHud.order(id, z); });
EM_JS(void, js_hud_show, (int id, int on), { CaperHud.show(id, on); });
// The pointers lead into WebAssembly memory; UTF8ToString makes JavaScript strings of them during
// the call, while the C++ strings still exist.
EM_JS(void, js_hud_background, (int id, const char* css), { CaperHud.background(id, UTF8ToString(css)); });
EM_JS(void, js_hud_sprite, (int id, const char* cls, const char* icon), {
  CaperHud.sprite(id, UTF8ToString(cls), UTF8ToString(icon));
});
EM_JS(void, js_hud_text, (int id, const char* html, double size, const char* color, int align), {
  CaperHud.text(id, UTF8ToString(html), size, UTF8ToString(color), align);
});
EM_JS(void, js_hud_button, (int id, int button, int disabled), { CaperHud.button(id, button, disabled); });
EM_JS(void, js_hud_remove, (int id), { CaperHud.remove(id); });
EM_JS(void, js_hud_poor, (int id, int on), { CaperFeedback.poor(id, on); });
EM_JS(void, js_hud_shake, (int id), { CaperFeedback.shake(id); });
EM_JS(void, js_hud_clear, (), { CaperHud.clear(); });
EM_JS(void, js_label_place, (int id, double x, double y, double s), { CaperHud.labelPlace(id, x, y, s); });
EM_JS(void, js_label_show, (int id, int on), { CaperHud.labelShow(id, on); });
EM_JS(void, js_label_text, (int id, const char* html, double size, const char* color), {
  CaperHud.labelText(id, UTF8ToString(html), size, UTF8ToString(color));
});
EM_JS(void, js_label_remove, (int id), { CaperHud.labelRemove(id); });

// A NaN on either side compares false, so it counts as a change and is written again.
bool near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

}  // namespace

void HudDom::layout(float referenceWidth, float referenceHeight, float cssPerReference) {
  if (referenceWidth == layoutW_ && referenceHeight == layoutH_ && cssPerReference == layoutScale_) return;
  layoutW_ = referenceWidth;
  layoutH_ = referenceHeight;
  layoutScale_ = cssPerReference;
  js_hud_layout(referenceWidth, referenceHeight, cssPerReference);
}

void HudDom::clear() {
  elements_.clear();
  labels_.clear();
  js_hud_clear();
}

void HudDom::shake(engine::ObjectRef element) {
  auto it = elements_.find(keyOf(element));
  if (it != elements_.end()) js_hud_shake(it->second.id);
}

void HudDom::sync(const std::vector<HudElement>& elements, const std::vector<WorldLabel>& labels) {
  for (auto& [key, e] : elements_) e.seen = false;
  for (const HudElement& want : elements) {
    Element& e = elements_[keyOf(want.object)];
    e.seen = true;
    // Zero marks a record the map has just created; nextId_ starts at 1, so an assigned id never
    // looks unset.
    if (e.id == 0) e.id = nextId_++;
    HudElement& had = e.last;
    bool fresh = e.fresh;
    e.fresh = false;
    // A fresh record writes each property, because a wanted value equal to the default would
    // otherwise not reach the page.
    if (fresh || !near(had.x, want.x, 0.25f) || !near(had.y, want.y, 0.25f) || !near(had.w, want.w, 0.25f) ||
        !near(had.h, want.h, 0.25f)) {
      js_hud_rect(e.id, want.x, want.y, want.w, want.h);
      had.x = want.x;
      had.y = want.y;
      had.w = want.w;
      had.h = want.h;
    }
    if (fresh || had.order != want.order) js_hud_order(e.id, want.order);
    if (fresh || had.background != want.background) js_hud_background(e.id, want.background.c_str());
    if (fresh || had.spriteCls != want.spriteCls || had.icon != want.icon)
      js_hud_sprite(e.id, want.spriteCls.c_str(), want.icon.c_str());
    if (fresh || had.hasText != want.hasText || had.html != want.html || had.fontSize != want.fontSize ||
        had.textColor != want.textColor || had.align != want.align)
      js_hud_text(e.id, want.hasText ? want.html.c_str() : "", want.fontSize, want.textColor.c_str(), want.align);
    if (fresh || had.button != want.button || had.disabled != want.disabled)
      js_hud_button(e.id, want.button, want.disabled);
    if (fresh || had.poor != want.poor) js_hud_poor(e.id, want.poor);
    // Keep the box as last written, not as wanted, so slow drift adds up: with x written as 10, a
    // wanted 10.2 is skipped, but a following 10.4 is 0.4 away and is written. Had 10.2 been
    // stored, 10.4 would pass as near and the page would lag behind.
    float x = had.x, y = had.y, w = had.w, h = had.h;
    had = want;
    had.x = x;
    had.y = y;
    had.w = w;
    had.h = h;
    // Showing comes last, so the element appears with its properties already set.
    if (!e.shown) {
      js_hud_show(e.id, 1);
      e.shown = true;
    }
  }
  for (auto it = elements_.begin(); it != elements_.end();) {
    Element& e = it->second;
    // An unlisted element goes only when its object is dead; otherwise it is hidden and keeps its
    // id and last values, so its return sends just the differences.
    if (!e.seen && !e.last.object.alive()) {
      js_hud_remove(e.id);
      it = elements_.erase(it);
      continue;
    }
    if (!e.seen && e.shown) {
      js_hud_show(e.id, 0);
      e.shown = false;
    }
    ++it;
  }

  for (auto& [key, l] : labels_) l.seen = false;
  for (const WorldLabel& want : labels) {
    Label& l = labels_[keyOf(want.object)];
    l.seen = true;
    if (l.id == 0) l.id = nextId_++;
    bool fresh = l.fresh;
    l.fresh = false;
    WorldLabel& had = l.last;
    if (fresh || had.html != want.html || had.fontSize != want.fontSize || had.textColor != want.textColor) {
      js_label_text(l.id, want.html.c_str(), want.fontSize, want.textColor.c_str());
      had.html = want.html;
      had.fontSize = want.fontSize;
      had.textColor = want.textColor;
    }
    // A hidden label is not moved; its last sent position stays in had for comparison when it
    // shows again.
    if (want.visible && (fresh || !near(had.x, want.x, 0.3f) || !near(had.y, want.y, 0.3f) ||
                         !near(had.scale, want.scale, 0.005f))) {
      js_label_place(l.id, want.x, want.y, want.scale);
      had.x = want.x;
      had.y = want.y;
      had.scale = want.scale;
    }
    had.object = want.object;
    if (want.visible != l.shown) {
      js_label_show(l.id, want.visible);
      l.shown = want.visible;
    }
  }
  for (auto it = labels_.begin(); it != labels_.end();) {
    Label& l = it->second;
    // Unlike an element, a label missing from the list is removed even if its object lives; to
    // stay hidden it must be listed with visible false.
    if (!l.seen) {
      js_label_remove(l.id);
      it = labels_.erase(it);
      continue;
    }
    ++it;
  }
}

}  // namespace web
