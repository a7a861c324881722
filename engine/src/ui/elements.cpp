/*
 * Gives the UI components their field names and holds the behaviour that goes beyond data:
 * tracking canvases in the world, swapping one object for another, working out a rect's area on
 * screen and splitting rich text into styled runs. A rect does not place itself: screenRect reads
 * the object's position and scale, so layout has to run before it. parseRichText asks tagAt at
 * each '<' and keeps what that does not recognise as plain text.
 */
#include "engine/ui/elements.h"

#include <cmath>

#include "engine/world.h"

namespace engine {

void Canvas::describe(ClassBuilder<Canvas>& c) {
  c.field("referenceWidth", &Canvas::referenceWidth)
      .field("referenceHeight", &Canvas::referenceHeight)
      .field("scaleRule", &Canvas::scaleRule)
      .field("maxViewPixelsPerUnit", &Canvas::maxViewPixelsPerUnit);
}
CAPER_REGISTER_COMPONENT(Canvas)

void Canvas::wake() { world().track(*this); }
// UiSystem finds the root canvases by walking the tracked ones, so a destroyed canvas has to leave
// that list.
void Canvas::onDestroy() { world().untrack(*this); }

void UiRect::describe(ClassBuilder<UiRect>& c) {
  c.field("size", &UiRect::size)
      .field("anchor", &UiRect::anchor)
      .field("anchoredPosition", &UiRect::anchoredPosition)
      .field("raycastTarget", &UiRect::raycastTarget)
      .field("ignoreSafeArea", &UiRect::ignoreSafeArea);
}
CAPER_REGISTER_COMPONENT(UiRect)

void LandscapeRect::describe(ClassBuilder<LandscapeRect>& c) {
  c.field("size", &LandscapeRect::size)
      .field("anchor", &LandscapeRect::anchor)
      .field("anchoredPosition", &LandscapeRect::anchoredPosition);
}
CAPER_REGISTER_COMPONENT(LandscapeRect)

void TapSwitch::describe(ClassBuilder<TapSwitch>& c) {
  c.field("show", &TapSwitch::show).field("hide", &TapSwitch::hide).field("holdOff", &TapSwitch::holdOff);
}
CAPER_REGISTER_COMPONENT(TapSwitch)

void TapSwitch::update() {
  // A hold set by another TapSwitch ends here, in the held one's own update, at the first update
  // that reaches readyAt_.
  if (holding_ && world().time() >= readyAt_) {
    holding_ = false;
    if (Button* b = object().getComponent<Button>()) b->interactable = true;
  }
  if (!pending_) return;
  pending_ = false;
  // Handles: either side may be gone, and then that half of the swap does nothing.
  if (GameObject* h = hide.get()) h->setActive(false);
  if (GameObject* s = show.get()) {
    s->setActive(true);
    if (TapSwitch* other = s->getComponent<TapSwitch>()) other->holdTaps();
  }
}

// Called on the switch of the object just shown and timed by that switch's own holdOff; zero or
// less means no hold. While the button is off a further call changes nothing, so it does not
// extend a running hold.
void TapSwitch::holdTaps() {
  if (holdOff <= 0) return;
  Button* b = object().getComponent<Button>();
  // Only a button that takes taps now is held, and only such a one is given them back.
  if (!b || !b->interactable) return;
  b->interactable = false;
  holding_ = true;
  readyAt_ = world().time() + holdOff;
}

void TextLabel::describe(ClassBuilder<TextLabel>& c) {
  c.field("text", &TextLabel::text_)
      .field("fontSize", &TextLabel::fontSize)
      .field("color", &TextLabel::color)
      .field("align", &TextLabel::align);
}
CAPER_REGISTER_COMPONENT(TextLabel)

void RichTextLabel::describe(ClassBuilder<RichTextLabel>& c) {
  c.field("text", &RichTextLabel::text_)
      .field("fontSize", &RichTextLabel::fontSize)
      .field("color", &RichTextLabel::color)
      .field("align", &RichTextLabel::align);
}
CAPER_REGISTER_COMPONENT(RichTextLabel)

void Image::describe(ClassBuilder<Image>& c) {
  c.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .field("fillAmount", &Image::fillAmount_)
      .field("fillMethod", &Image::fillMethod);
}
CAPER_REGISTER_COMPONENT(Image)

void Button::describe(ClassBuilder<Button>& c) {
  c.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}
CAPER_REGISTER_COMPONENT(Button)

Canvas* canvasOf(const GameObject& object) {
  // Overwritten on the way up, so the outermost canvas wins; null if neither the object nor an
  // ancestor has one.
  Canvas* root = nullptr;
  for (const GameObject* o = &object; o; o = o->parentObject())
    if (Canvas* c = o->getComponent<Canvas>()) root = c;
  return root;
}

Vec2 UiRect::currentSize() const {
  if (landscape_)
    if (const LandscapeRect* l = object().getComponent<LandscapeRect>()) return l->size;
  return size;
}

Rect UiRect::screenRect() const {
  const GameObject& o = object();
  Vec3 p = o.position();
  Vec3 s = o.lossyScale();
  Vec2 sz = currentSize();
  // The rect is centred on the object's position. The sign of the scale is dropped, so a mirrored
  // object still has min below max. A 200 x 100 rect at scale 0.5 and position (300, 400) covers
  // 250..350 by 375..425.
  Vec2 half{sz.x * std::fabs(s.x) * 0.5f, sz.y * std::fabs(s.y) * 0.5f};
  return {{p.x - half.x, p.y - half.y}, {p.x + half.x, p.y + half.y}};
}

// ---- rich text ----

namespace {

struct Tag {
  enum Kind { BoldOpen, BoldClose, ColorOpen, ColorClose, SizeOpen, SizeClose } kind;
  std::size_t length;
  Color color;
  float size = 0;
};

// The known tag at the start of `s` (which starts with '<'), if there is one.
std::optional<Tag> tagAt(std::string_view s) {
  auto starts = [&](std::string_view p) { return s.substr(0, p.size()) == p; };
  if (starts("<b>")) return Tag{Tag::BoldOpen, 3, {}, 0};
  if (starts("</b>")) return Tag{Tag::BoldClose, 4, {}, 0};
  if (starts("</color>")) return Tag{Tag::ColorClose, 8, {}, 0};
  if (starts("</size>")) return Tag{Tag::SizeClose, 7, {}, 0};
  if (starts("<color=")) {
    // "<color=" + "#rrggbb" + ">"
    if (s.size() >= 15 && s[14] == '>')
      if (auto c = Color::parse(s.substr(7, 7))) return Tag{Tag::ColorOpen, 15, *c, 0};
    return std::nullopt;
  }
  // Takes digits with an optional fraction: a size of 12.5 gives a tag length of 11, brackets
  // included. A sign, a missing whole part (.5) or a bare point (12.) makes it no tag.
  if (starts("<size=")) {
    std::size_t i = 6, digits = 0, fraction = 0;
    float value = 0, scale = 1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      value = value * 10 + static_cast<float>(s[i] - '0');
      ++i;
      ++digits;
    }
    if (digits > 0 && i < s.size() && s[i] == '.') {
      ++i;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        scale *= 0.1f;
        value += static_cast<float>(s[i] - '0') * scale;
        ++i;
        ++fraction;
      }
      if (fraction == 0) return std::nullopt;
    }
    if (digits == 0 || i >= s.size() || s[i] != '>') return std::nullopt;
    return Tag{Tag::SizeOpen, i + 1, {}, value};
  }
  return std::nullopt;
}

}  // namespace

// Bold is a counter, colours and sizes are stacks, so tags nest and the innermost open colour or
// size applies. The three are independent, so a colour may close after a bold that was opened
// before it. Text inside two bold tags stays bold until both are closed.
std::vector<TextRun> parseRichText(std::string_view text) {
  std::vector<TextRun> runs;
  int bold = 0;
  std::vector<Color> colors;
  std::vector<float> sizes;
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    TextRun run;
    run.text = std::move(current);
    run.bold = bold > 0;
    if (!colors.empty()) run.color = colors.back();
    if (!sizes.empty()) run.size = sizes.back();
    runs.push_back(std::move(run));
    // A moved-from string has unspecified content, so it is cleared before it is used again.
    current.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    std::optional<Tag> tag = text[i] == '<' ? tagAt(text.substr(i)) : std::nullopt;
    if (!tag) {
      // Only the '<' of an unknown tag is taken here; its other characters follow one by one.
      current += text[i++];
      continue;
    }
    // The text so far belongs to the old style, so it has to become a run before the tag changes
    // anything.
    flush();
    switch (tag->kind) {
      case Tag::BoldOpen: ++bold; break;
      // A close with nothing open has no effect, but is still removed from the text.
      case Tag::BoldClose: if (bold > 0) --bold; break;
      case Tag::ColorOpen: colors.push_back(tag->color); break;
      case Tag::ColorClose: if (!colors.empty()) colors.pop_back(); break;
      case Tag::SizeOpen: sizes.push_back(tag->size); break;
      case Tag::SizeClose: if (!sizes.empty()) sizes.pop_back(); break;
    }
    i += tag->length;
  }
  flush();
  return runs;
}

std::string RichTextLabel::plainText() const {
  std::string out;
  for (const TextRun& run : parseRichText(text_.value)) out += run.text;
  return out;
}

}  // namespace engine
