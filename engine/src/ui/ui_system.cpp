/*
 * Lays out the rects under the root canvases and carries pointer input to them. dispatchPending
 * routes the queued inputs in order: a press finds its element by hit test and is remembered in
 * presses_, so that later moves and the release go to that element wherever the pointer is. A
 * release inside the rect can then become a tap. Handlers may change the scene or call back in
 * here, so press state is copied or removed before they run. The first dispatch or tapElement call
 * triggers the first layout; later changes of screen size or insets repeat it.
 */
#include "engine/ui/ui_system.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/ui/elements.h"
#include "engine/world.h"

namespace engine {

namespace {

// Calls f on every enabled component of the object while it stays alive and active. The
// handlers may add components, hide or destroy the object: each step looks it up again.
template <class F>
void forEachListening(ObjectRef element, F&& f) {
  for (std::size_t i = 0;; ++i) {
    GameObject* o = element.get();
    if (!o || !o->activeInHierarchy() || i >= o->components().size()) return;
    Component& c = *o->components()[i];
    if (c.enabled()) f(c);
  }
}

// Adds a parent before its children, so later entries lie on top. With visibleOnly, an inactive
// object leaves out its whole branch, while a disabled rect is left out alone and its children
// still count.
void visit(GameObject& o, std::vector<UiRect*>& out, bool visibleOnly) {
  if (visibleOnly && !o.activeInHierarchy()) return;
  if (UiRect* r = o.getComponent<UiRect>(); r && (!visibleOnly || r->enabled())) out.push_back(r);
  for (ObjectRef child : o.children())
    if (GameObject* c = child.get()) visit(*c, out, visibleOnly);
}

struct Placement {
  Vec2 size, anchor, offset;
};

Placement placementOf(const UiRect& r, bool landscape) {
  if (landscape)
    if (const LandscapeRect* l = r.object().getComponent<LandscapeRect>()) return {l->size, l->anchor, l->anchoredPosition};
  return {r.size, r.anchor, r.anchoredPosition};
}

// `screen` and `safe` are the Canvas's whole and safe rects; children of other rects use
// neither.
void layoutChildren(GameObject& parent, Vec2 parentSize, const Rect* screen, const Rect* safe, bool landscape) {
  for (ObjectRef child : parent.children()) {
    GameObject* o = child.get();
    if (!o) continue;
    Vec2 size{};
    if (UiRect* r = o->getComponent<UiRect>()) {
      // Keeps the size that screenRect uses in step with the placement chosen on the next line.
      r->useLandscape(landscape);
      Placement at = placementOf(*r, landscape);
      Vec2 origin;
      if (screen) {
        const Rect& area = r->ignoreSafeArea ? *screen : *safe;
        Vec2 s = area.size();
        origin = {area.min.x + at.anchor.x * s.x, area.min.y + at.anchor.y * s.y};
      } else {
        // A nested rect is placed from its parent's centre, hence the 0.5: anchor (1, 0.5) in a
        // 400 x 200 parent gives (200, 0). Directly under a canvas the anchor counts from the
        // area's lower left corner instead.
        origin = {(at.anchor.x - 0.5f) * parentSize.x, (at.anchor.y - 0.5f) * parentSize.y};
      }
      Vec2 p = origin + at.offset;
      o->setLocalPosition({p.x, p.y, o->localPosition().z});
      size = at.size;
    }
    // An object without a UiRect counts as a rect of no size at its own origin.
    layoutChildren(*o, size, nullptr, nullptr, landscape);
  }
}

}  // namespace

std::vector<Canvas*> UiSystem::rootCanvases() const {
  std::vector<Canvas*> roots;
  world_.forEachTracked<Canvas>([&](Canvas& c) {
    // A canvas inside another is laid out and drawn as part of the outer one; listing it too would
    // handle its children twice.
    if (canvasOf(c.object()) == &c && c.object().getComponent<Canvas>() == &c) roots.push_back(&c);
  });
  return roots;
}

float UiSystem::referenceWidth() const {
  std::vector<Canvas*> roots = rootCanvases();
  return roots.empty() ? 1080.0f : roots.front()->referenceWidth;
}

CanvasScale UiSystem::scale() const {
  std::vector<Canvas*> roots = rootCanvases();
  return roots.empty() ? CanvasScale{} : roots.front()->scale();
}

void UiSystem::setSafeInsets(SafeInsets insets) {
  for (float v : {insets.left, insets.right, insets.bottom, insets.top})
    if (!std::isfinite(v) || v < 0)
      throw std::invalid_argument("UiSystem::setSafeInsets: insets must be finite and non-negative, got " +
                                  std::to_string(v));
  // Measured against the current screen size, so a larger size has to be set before insets that
  // need it.
  if (insets.left + insets.right >= screenSize_.x || insets.bottom + insets.top >= screenSize_.y)
    throw std::invalid_argument("UiSystem::setSafeInsets: the insets leave nothing of a " +
                                std::to_string(screenSize_.x) + " x " + std::to_string(screenSize_.y) + " screen");
  if (insets == safe_) return;
  safe_ = insets;
  if (laidOut_) layout();
}

Rect UiSystem::safeRect() const {
  return {{safe_.left, safe_.bottom}, {screenSize_.x - safe_.right, screenSize_.y - safe_.top}};
}

void UiSystem::setScreenSize(Vec2 size) {
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0 || size.y <= 0)
    throw std::invalid_argument("UiSystem::setScreenSize: the size must be finite and positive, got " +
                                std::to_string(size.x) + " x " + std::to_string(size.y));
  if (size == screenSize_) return;
  screenSize_ = size;
  // Insets that a smaller screen cannot hold are dropped rather than left to overlap.
  if (safe_.left + safe_.right >= size.x || safe_.bottom + safe_.top >= size.y) safe_ = {};
  if (laidOut_) layout();
}

void UiSystem::layout() {
  Rect screen{{0, 0}, screenSize_};
  Rect safe = safeRect();
  for (Canvas* canvas : rootCanvases()) {
    GameObject& root = canvas->object();
    // With the root at the origin, positions worked out from the screen area can serve as its
    // children's local positions.
    root.setPosition({0, 0, 0});
    layoutChildren(root, screenSize_, &screen, &safe, landscape());
  }
}

std::vector<UiRect*> UiSystem::drawOrder() const {
  std::vector<UiRect*> out;
  for (Canvas* canvas : rootCanvases()) visit(canvas->object(), out, true);
  return out;
}

ObjectRef UiSystem::hitTest(Vec2 position) const { return hitTest(position, drawOrder()); }

ObjectRef UiSystem::hitTest(Vec2 position, const std::vector<UiRect*>& order) {
  // Goes backwards through the draw order, so the topmost rect wins. One that is not a raycast
  // target lets the press through to what lies beneath.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->raycastTarget && (*it)->screenRect().contains(position)) return (*it)->objectRef();
  return {};
}

ObjectRef UiSystem::pressedElement(int pointerId) const {
  auto it = presses_.find(pointerId);
  return it == presses_.end() ? ObjectRef{} : it->second.element;
}

void UiSystem::dispatchPending() {
  if (!laidOut_) {
    laidOut_ = true;
    layout();
  }
  if (pending_.empty()) return;
  std::vector<PointerInput> inputs;
  // Inputs queued by a handler land in the emptied list and wait for the next call, so the list
  // being walked does not change.
  inputs.swap(pending_);
  for (const PointerInput& input : inputs) route(input);
}

void UiSystem::route(const PointerInput& input) {
  switch (input.action) {
    case PointerAction::Down:
      press(input.pointerId, input.position);
      break;
    case PointerAction::Move: {
      auto it = presses_.find(input.pointerId);
      if (it == presses_.end()) break;
      PointerEvent e{input.pointerId, input.position, input.position - it->second.last};
      it->second.last = input.position;
      // Copied because a handler may end this press, which would leave the iterator invalid.
      ObjectRef element = it->second.element;
      if (!element.alive()) {
        presses_.erase(it);
        break;
      }
      forEachListening(element, [&](Component& c) { c.pointerDrag(e); });
      break;
    }
    case PointerAction::Up:
    case PointerAction::Cancel:
      release(input.pointerId, input.position, input.action == PointerAction::Cancel);
      break;
  }
}

void UiSystem::press(int pointerId, Vec2 position) {
  // A second press with the same id cancels the first. That comes before the hit test, since the
  // handlers it calls may change what is on screen.
  if (presses_.count(pointerId)) release(pointerId, position, true);
  ObjectRef element = hitTest(position);
  if (!element) return;
  // Stored before pointerDown goes out, so a handler can already see or end the press. A press
  // that hits nothing is not stored, and its moves and release are ignored.
  presses_[pointerId] = {element, position};
  PointerEvent e{pointerId, position, {}};
  forEachListening(element, [&](Component& c) { c.pointerDown(e); });
}

// Returns true only if a tap was delivered. pointerUp is also sent for a cancelled press and for a
// release outside the rect.
bool UiSystem::release(int pointerId, Vec2 position, bool cancelled) {
  auto it = presses_.find(pointerId);
  if (it == presses_.end()) return false;
  Press p = it->second;
  // Erased before the handlers run, so one that uses the same id again does not meet the old
  // press.
  presses_.erase(it);
  PointerEvent e{pointerId, position, position - p.last};
  forEachListening(p.element, [&](Component& c) { c.pointerUp(e); });
  if (cancelled) return false;
  GameObject* o = p.element.get();
  if (!o || !o->activeInHierarchy()) return false;
  UiRect* rect = o->getComponent<UiRect>();
  if (!rect || !rect->screenRect().contains(position)) return false;
  Button* button = o->getComponent<Button>();
  // A button that is off keeps the tap from the object's other components too; without a button
  // they still get it.
  if (button && !button->takesTaps()) return false;
  forEachListening(p.element, [](Component& c) { c.tap(); });
  // The tap handlers may have destroyed the object or turned the button off.
  if (button && p.element.alive() && p.element.activeInHierarchy() && button->takesTaps())
    button->onClick.invoke();
  return true;
}

// Sends a press and a release through the centre of the element, so it meets the same covering
// elements, handlers and button state as a finger would. If another element lies on top, that one
// gets the press and may be tapped.
UiSystem::TapOutcome UiSystem::tapElement(ObjectRef element) {
  GameObject* o = element.get();
  if (!o) return TapOutcome::Gone;
  UiRect* rect = o->getComponent<UiRect>();
  if (!rect || !canvasOf(*o)) return TapOutcome::NotOnScreen;
  if (!o->activeInHierarchy()) return TapOutcome::Hidden;
  if (!laidOut_) {
    laidOut_ = true;
    layout();
  }
  Vec2 at = rect->screenRect().center();
  // Looks for a free id, since press would cancel a press already held under the same one.
  int pointerId = 0;
  while (presses_.count(pointerId)) ++pointerId;
  press(pointerId, at);
  // Read between press and release: the release erases the press, and its handlers may switch the
  // button off.
  bool landed = pressedElement(pointerId) == element;
  Button* button = element.getComponent<Button>();
  bool refused = landed && button && !button->takesTaps();
  bool tapped = release(pointerId, at, false);
  if (!landed) return TapOutcome::Covered;
  if (refused) return TapOutcome::NotInteractable;
  return tapped ? TapOutcome::Tapped : TapOutcome::Hidden;
}

const char* UiSystem::describe(TapOutcome outcome) {
  switch (outcome) {
    case TapOutcome::Tapped: return "tapped";
    case TapOutcome::Gone: return "the element no longer exists";
    case TapOutcome::NotOnScreen: return "the object is not a screen element (no UiRect under a Canvas)";
    case TapOutcome::Hidden: return "the element is hidden";
    case TapOutcome::Covered: return "another element takes the press at the element's centre";
    case TapOutcome::NotInteractable: return "the element's button is switched off";
  }
  return "unknown outcome";
}

}  // namespace engine
