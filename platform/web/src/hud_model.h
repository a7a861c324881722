// What the HTML overlay shows: one element per visible UiRect of the Canvas trees, in draw
// order, and the world-space labels projected from the 3D view. Plain values, compared frame
// to frame so the page's DOM is written only where something changed.
//
// Coordinates are canvas (reference) pixels from the top-left of the overlay; the overlay is
// scaled as a whole to the page's CSS pixels.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component_memo.h"
#include "engine/game_object.h"
#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "view_math.h"

namespace web {

// Text as HTML text content: the five characters that mean something in markup are escaped.
inline std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A number for CSS: finite, non-negative, at most two decimals.
inline std::string cssNumber(float v) {
  if (!std::isfinite(v) || v < 0) v = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Rich text runs as HTML spans. Only the parsed styles become markup; every character of the
// text itself is escaped, so a label can never inject markup into the page.
inline std::string richTextHtml(const std::vector<engine::TextRun>& runs) {
  std::string html;
  for (const engine::TextRun& run : runs) {
    if (run.text.empty()) continue;
    std::string style;
    if (run.bold) style += "font-weight:bold;";
    if (run.color) style += "color:" + run.color->hex() + ";";
    if (run.size) style += "font-size:" + cssNumber(*run.size) + "px;";
    if (style.empty()) {
      html += escapeHtml(run.text);
    } else {
      html += "<span style=\"" + style + "\">" + escapeHtml(run.text) + "</span>";
    }
  }
  return html;
}

// The icon a sprite name stands for, or "" for sprites drawn by style alone. Names may carry a
// "btn_" or "icon_" prefix ("btn_slap", "icon_wallet"); case does not matter.
inline const char* spriteIcon(std::string_view sprite) {
  struct Entry {
    const char* name;
    const char* icon;
  };
  static const Entry table[] = {
      {"lock", "\xF0\x9F\x94\x92"},        {"lock_overlay", "\xF0\x9F\x94\x92"}, {"coin", "\xF0\x9F\xAA\x99"},
      {"money", "\xF0\x9F\x92\xB5"},       {"wallet", "\xF0\x9F\x91\x9B"},       {"watch", "\xE2\x8C\x9A"},
      {"mobile", "\xF0\x9F\x93\xB1"},      {"slap", "\xE2\x9C\x8B"},               {"kick", "\xF0\x9F\xA6\xB6"},
      {"wedgie", "\xF0\x9F\xA9\xB2"},      {"pants", "\xF0\x9F\x91\x96"},         {"urin", "\xF0\x9F\x9A\xBD"},
      {"urin_kick", "\xF0\x9F\x9A\xBD"},   {"close", "\xE2\x9C\x96"},               {"crossed", "\xE2\x9C\x96"},
      {"speed", "\xE2\x9A\xA1"},            {"bodyguard", "\xF0\x9F\x95\xB6"},     {"buy", "\xF0\x9F\x9B\x92"},
      {"check", "\xE2\x9C\x94"},            {"done", "\xE2\x9C\x94"},               {"instrument", "\xF0\x9F\x8E\xB8"},
      {"guitar", "\xF0\x9F\x8E\xB8"},      {"drum", "\xF0\x9F\xA5\x81"},         {"trumpet", "\xF0\x9F\x8E\xBA"},
      {"star", "\xE2\xAD\x90"},             {"upgrade", "\xE2\xAC\x86"},            {"task", "\xF0\x9F\x93\x8B"},
      {"logo_school", "\xF0\x9F\x8F\xAB"}, {"school", "\xF0\x9F\x8F\xAB"},  {"overview", "\xF0\x9F\x97\xBA"},
      {"back", "\xE2\x86\xA9"}};
  std::string name;
  for (char c : sprite) name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::string_view prefix : {"btn_", "icon_"})
    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
  for (const Entry& e : table)
    if (name == e.name) return e.icon;
  return "";
}

// The components the overlay asks every element about each frame, looked up once.
using HudKinds = ComponentMemo<engine::Image, engine::RichTextLabel, engine::TextLabel, engine::Button>;

// True when the object or one of its children shows text: an icon then gives way to it.
inline bool hasTextNear(const engine::GameObject& o, HudKinds& kinds) {
  auto shows = [&](const engine::GameObject& g) {
    const auto& found = kinds.of(g);
    return std::get<engine::TextLabel*>(found) || std::get<engine::RichTextLabel*>(found);
  };
  if (shows(o)) return true;
  for (engine::ObjectRef child : o.children())
    if (const engine::GameObject* c = child.get(); c && shows(*c)) return true;
  return false;
}

// A sprite name as a CSS class: lower-case letters, digits, '-' and '_' only, else nothing.
inline std::string spriteClass(std::string_view sprite) {
  if (sprite.empty() || sprite.size() > 40) return "";
  for (char c : sprite)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return "";
  std::string s = "sp-";
  for (char c : sprite) s += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// One overlay element as drawn this frame.
struct HudElement {
  engine::ObjectRef object;
  float x = 0, y = 0, w = 0, h = 0;  // reference pixels, from the top-left
  int order = 0;
  // Image
  bool image = false;
  std::string background;  // CSS background value ("" for none)
  std::string spriteCls;
  std::string icon;
  // Text
  bool hasText = false;
  std::string html;  // escaped text or rich-text spans
  float fontSize = 0;
  std::string textColor;
  int align = 0;  // 0 centre, 1 left, 2 right
  bool takesTaps = false;  // the rect catches taps (raycastTarget)
  // Button
  bool button = false;
  bool disabled = false;
  // A price the balance cannot pay (set by the host from the feedback watch)
  bool poor = false;
};

inline int alignCode(engine::TextAlign a) {
  return a == engine::TextAlign::Left ? 1 : a == engine::TextAlign::Right ? 2 : 0;
}

// The CSS background of an image: its colour, cut to its fill. An icon sprite in white is drawn
// as the icon alone (untinted); in another colour it sits on a tile of that colour.
inline std::string imageBackground(const engine::Image& img, bool icon) {
  if (icon && img.color == engine::Color::white()) return "";
  std::string c = img.color.hex();
  float fill = img.fillAmount();
  switch (img.fillMethod) {
    case engine::FillMethod::Horizontal: {
      std::string pct = cssNumber(fill * 100) + "%";
      return "linear-gradient(90deg," + c + " " + pct + ",transparent " + pct + ")";
    }
    case engine::FillMethod::Radial: {
      std::string deg = cssNumber(fill * 360) + "deg";
      return "conic-gradient(" + c + " " + deg + ",transparent " + deg + ")";
    }
    case engine::FillMethod::None:
      break;
  }
  return c;
}

// The overlay elements of a world, in draw order; screenHeight is the canvas height in
// reference pixels (UiSystem::screenSize().y).
inline std::vector<HudElement> collectHud(engine::World& world, HudKinds& kinds) {
  std::vector<HudElement> out;
  float screenH = world.ui().screenSize().y;
  int order = 0;
  for (engine::UiRect* rect : world.ui().drawOrder()) {
    engine::GameObject& o = rect->object();
    HudElement e;
    e.object = o.ref();
    engine::Rect r = rect->screenRect();
    e.x = r.min.x;
    e.y = screenH - r.max.y;
    e.w = r.max.x - r.min.x;
    e.h = r.max.y - r.min.y;
    e.order = ++order;
    e.takesTaps = rect->raycastTarget;
    // A copy: the lookups of hasTextNear may move the memo's entries.
    const auto [image, richLabel, textLabel, button] = kinds.of(o);
    if (const engine::Image* img = image; img && img->isActiveAndEnabled()) {
      e.image = true;
      e.icon = hasTextNear(o, kinds) ? "" : spriteIcon(img->sprite);
      e.spriteCls = spriteClass(img->sprite);
      e.background = imageBackground(*img, !e.icon.empty());
    }
    if (const engine::RichTextLabel* rich = richLabel; rich && rich->isActiveAndEnabled()) {
      e.hasText = true;
      e.html = richTextHtml(rich->runs());
      e.fontSize = rich->fontSize;
      e.textColor = rich->color.hex();
      e.align = alignCode(rich->align);
    } else if (const engine::TextLabel* label = textLabel; label && label->isActiveAndEnabled()) {
      e.hasText = true;
      e.html = escapeHtml(label->text());
      e.fontSize = label->fontSize;
      e.textColor = label->color.hex();
      e.align = alignCode(label->align);
    }
    if (const engine::Button* b = button) {
      e.button = true;
      e.disabled = !b->takesTaps();
    }
    out.push_back(std::move(e));
  }
  return out;
}

inline std::vector<HudElement> collectHud(engine::World& world) {
  HudKinds kinds;
  return collectHud(world, kinds);
}

// A world-space label: a text label on an object outside every Canvas, placed where its object
// appears in the 3D view.
struct WorldLabel {
  engine::ObjectRef object;
  bool visible = false;
  float x = 0, y = 0;  // reference pixels from the top-left
  float scale = 1;     // smaller with distance
  float opacity = 1;   // fades out far away
  float depth = 0;     // distance along the camera's view axis
  std::string html;
  float fontSize = 0;
  std::string textColor;
};

// Labels appear at their font size (reference pixels) when this far from the camera.
constexpr float kLabelReferenceDistance = 12;

// The world labels' markup and colour text, by object slot, worked out again only when a label's
// text or colour changes (most keep theirs for minutes, and the labels are read every frame).
// What is kept is a function of the text and colour alone, so an entry can never go stale.
class LabelTextMemo {
 public:
  // The markup of a label's text (rich or plain) and its colour as CSS.
  void fill(engine::ObjectRef ref, bool rich, const std::string& text, engine::Color color, WorldLabel& l) {
    if (ref.index() >= entries_.size()) entries_.resize(ref.index() + 1);
    Entry& e = entries_[ref.index()];
    if (!e.known || e.rich != rich || e.text != text) {
      e.html = rich ? richTextHtml(engine::parseRichText(text)) : escapeHtml(text);
      e.rich = rich;
      e.text = text;
    }
    if (!e.known || !(e.color == color)) {
      e.color = color;
      e.textColor = color.hex();
    }
    e.known = true;
    l.html = e.html;
    l.textColor = e.textColor;
  }

 private:
  struct Entry {
    bool known = false, rich = false;
    std::string text, html;
    engine::Color color;
    std::string textColor;
  };
  std::vector<Entry> entries_;
};

// memo: keeps the markup between frames (the page's host keeps one).
inline std::optional<WorldLabel> worldLabelOf(engine::GameObject& o, const Mat4* view, const Mat4* proj,
                                              engine::Vec2 screen, LabelTextMemo* memo = nullptr) {
  if (engine::canvasOf(o)) return std::nullopt;
  WorldLabel l;
  l.object = o.ref();
  // A hidden object keeps its label element, hidden, so showing it again costs no rebuild.
  bool enabled = false;
  if (const engine::RichTextLabel* rich = o.getComponent<engine::RichTextLabel>()) {
    enabled = rich->enabled();
    if (memo) {
      memo->fill(l.object, true, rich->text(), rich->color, l);
    } else {
      l.html = richTextHtml(rich->runs());
      l.textColor = rich->color.hex();
    }
    l.fontSize = rich->fontSize;
  } else if (const engine::TextLabel* label = o.getComponent<engine::TextLabel>()) {
    enabled = label->enabled();
    if (memo) {
      memo->fill(l.object, false, label->text(), label->color, l);
    } else {
      l.html = escapeHtml(label->text());
      l.textColor = label->color.hex();
    }
    l.fontSize = label->fontSize;
  } else {
    return std::nullopt;
  }
  if (view && proj && enabled && o.activeInHierarchy()) {
    if (auto p = projectToScreen(*view, *proj, o.position(), screen)) {
      l.visible = true;
      l.x = p->x;
      l.y = p->y;
      l.scale = std::clamp(kLabelReferenceDistance / p->depth, 0.3f, 1.6f);
      l.depth = p->depth;
    }
  }
  return l;
}

}  // namespace web
