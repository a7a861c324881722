// Screen-space UI elements and labels. They hold state for the host to draw and route
// pointer events (see ui_system.h); they draw nothing themselves.
//
// Screen space is in canvas pixels, origin bottom-left, y up: the frame touches use. A Canvas
// marks the root of a screen-space tree; every element under it carries a UiRect, whose rect
// is centred on its object's world position. Labels on objects without a Canvas ancestor are
// world-space labels (a price over a pad), drawn by the host in the 3D view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/stamped.h"
#include "engine/ui/canvas_scale.h"
#include "engine/ui/field_codecs.h"
#include "engine/ui/operation_binding.h"

namespace engine {

// An axis-aligned rect in screen pixels.
struct Rect {
  Vec2 min, max;
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  Vec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
  Vec2 size() const { return max - min; }
};

// The root of a screen-space tree. Layout puts its object at the origin; the host sizes the
// canvas from the view by `scaleRule` (canvas_scale.h) and scales touches and drawing to it.
class Canvas : public Component {
  CAPER_COMPONENT(Canvas)
  float referenceWidth = 1080;
  float referenceHeight = 1920;
  ScaleRule scaleRule = ScaleRule::MatchWidth;
  float maxViewPixelsPerUnit = 0;  // see CanvasScale; 0 for no cap

  CanvasScale scale() const { return {scaleRule, {referenceWidth, referenceHeight}, maxViewPixelsPerUnit}; }
  void wake() override;
  void onDestroy() override;
};

// The root Canvas above (or on) an object, or nullptr for objects in world space.
Canvas* canvasOf(const GameObject& object);

// Size and placement of a screen element. Layout (UiSystem::layout) sets the object's local
// position from the anchor: for a child of the Canvas, safe.min + anchor * safe size +
// anchoredPosition, where safe is the screen less its safe-area insets (the whole screen for
// an element that ignores them); for a child of another UiRect, (anchor - 0.5) * parent size +
// anchoredPosition (the parent's local frame has its origin at the parent rect's centre).
// While the screen is wider than tall, a LandscapeRect on the same object stands in for
// size, anchor and anchoredPosition. Between layouts code may move elements freely.
class UiRect : public Component {
  CAPER_COMPONENT(UiRect)
  Vec2 size{100, 100};         // pixels before the object's scale
  Vec2 anchor{0.5f, 0.5f};     // 0..1 of the parent rect (of the screen for a child of the Canvas)
  Vec2 anchoredPosition{};     // offset from the anchor point
  bool raycastTarget = true;   // takes pointer presses
  bool ignoreSafeArea = false; // a child of the Canvas placed on the whole screen (backdrops)

  // The size in use: the LandscapeRect's while the last layout was a landscape one.
  Vec2 currentSize() const;
  // The rect on screen: the current size times the object's world scale, centred on its world
  // position. Rotation is not applied.
  Rect screenRect() const;
  // Layout says which placement it used.
  void useLandscape(bool on) { landscape_ = on; }

 private:
  bool landscape_ = false;
};

// The placement of a screen element while the screen is wider than tall (see UiRect).
class LandscapeRect : public Component {
  CAPER_COMPONENT(LandscapeRect)
  Vec2 size{100, 100};
  Vec2 anchor{0.5f, 0.5f};
  Vec2 anchoredPosition{};
};

// Swaps two elements when its object is tapped: hides `hide` and shows `show` in the frame of
// the tap, after the object's Button has run its onClick (a button that shows its own
// replacement, such as a view button and its back button). The element shown takes no taps for
// its TapSwitch's `holdOff` seconds, so a quick second tap cannot interrupt what the first
// started.
class TapSwitch : public Component {
  CAPER_COMPONENT(TapSwitch)
  ObjectRef show;
  ObjectRef hide;
  float holdOff = 0;

  void tap() override { pending_ = true; }
  void update() override;
  // Ignores taps on this object's Button for holdOff seconds from now.
  void holdTaps();

 private:
  bool pending_ = false;
  bool holding_ = false;
  double readyAt_ = 0;
};

enum class TextAlign { Center, Left, Right };
template <>
struct EnumNames<TextAlign> {
  static constexpr std::pair<TextAlign, const char*> table[] = {
      {TextAlign::Center, "center"}, {TextAlign::Left, "left"}, {TextAlign::Right, "right"}};
};

class TextLabel : public Component {
  CAPER_COMPONENT(TextLabel)
  float fontSize = 48;
  Color color = Color::white();
  TextAlign align = TextAlign::Center;

  const std::string& text() const { return text_.value; }
  // Reuses the label's own storage: labels rewritten every frame allocate nothing.
  void setText(std::string_view text) {
    text_.value.assign(text);
    text_.renew();
  }
  // Renewed whenever the text may have changed: a caller that set the text and finds the
  // stamp unchanged knows the label still shows what it set.
  std::uint64_t textStamp() const { return text_.stamp; }

 private:
  Stamped<std::string> text_;
};

// A piece of rich text with one style.
struct TextRun {
  std::string text;
  bool bold = false;
  std::optional<Color> color;  // from <color=#rrggbb>, else the label's colour
  std::optional<float> size;   // from <size=N>, else the label's font size
  bool operator==(const TextRun&) const = default;
};

// Splits rich text into styled runs. Known tags: <b> </b> <color=#rrggbb> </color>
// <size=N> </size> (N a non-negative number such as 40 or 12.5). Tags nest; a closing tag
// with nothing open is dropped. Anything else between < and > is kept as text.
std::vector<TextRun> parseRichText(std::string_view text);

// A label whose text keeps the tags above for the host to style.
class RichTextLabel : public Component {
  CAPER_COMPONENT(RichTextLabel)
  float fontSize = 48;
  Color color = Color::white();
  TextAlign align = TextAlign::Center;

  const std::string& text() const { return text_.value; }
  void setText(std::string_view text) {
    text_.value.assign(text);
    text_.renew();
  }
  // As TextLabel's: renewed whenever the text may have changed.
  std::uint64_t textStamp() const { return text_.stamp; }
  // The text without the known tags.
  std::string plainText() const;
  std::vector<TextRun> runs() const { return parseRichText(text_.value); }

 private:
  Stamped<std::string> text_;
};

enum class FillMethod { None, Horizontal, Radial };
template <>
struct EnumNames<FillMethod> {
  static constexpr std::pair<FillMethod, const char*> table[] = {
      {FillMethod::None, "none"}, {FillMethod::Horizontal, "horizontal"}, {FillMethod::Radial, "radial"}};
};

class Image : public Component {
  CAPER_COMPONENT(Image)
  Color color = Color::white();
  std::string sprite;  // a name the host resolves
  FillMethod fillMethod = FillMethod::None;

  // Single precision, limited to 0..1 on every write; NaN throws std::invalid_argument.
  float fillAmount() const { return fillAmount_.get(); }
  void setFillAmount(float amount) { fillAmount_.set(amount); }

 private:
  UnitFloat fillAmount_{1.0f};
};

// A tappable element. A tap (see UiSystem) reaches the object's components and then calls
// onClick, only while the object is active in hierarchy and this button is enabled and
// interactable.
class Button : public Component {
  CAPER_COMPONENT(Button)
  bool interactable = true;
  OperationBinding onClick;

  bool takesTaps() const { return enabled() && interactable; }
};

}  // namespace engine
