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

void visit(GameObject& o, std::vector<UiRect*>& out, bool visibleOnly) {
  if (visibleOnly && !o.activeInHierarchy()) return;
  if (UiRect* r = o.getComponent<UiRect>(); r && (!visibleOnly || r->enabled())) out.push_back(r);
  for (ObjectRef child : o.children())
    if (GameObject* c = child.get()) visit(*c, out, visibleOnly);
}

void layoutChildren(GameObject& parent, Vec2 parentSize, bool parentIsCanvas) {
  for (ObjectRef child : parent.children()) {
    GameObject* o = child.get();
    if (!o) continue;
    Vec2 size{};
    if (UiRect* r = o->getComponent<UiRect>()) {
      Vec2 origin = parentIsCanvas ? Vec2{r->anchor.x * parentSize.x, r->anchor.y * parentSize.y}
                                   : Vec2{(r->anchor.x - 0.5f) * parentSize.x, (r->anchor.y - 0.5f) * parentSize.y};
      Vec2 p = origin + r->anchoredPosition;
      o->setLocalPosition({p.x, p.y, o->localPosition().z});
      size = r->size;
    }
    // An object without a UiRect counts as a rect of no size at its own origin.
    layoutChildren(*o, size, false);
  }
}

}  // namespace

std::vector<Canvas*> UiSystem::rootCanvases() const {
  std::vector<Canvas*> roots;
  world_.forEachTracked<Canvas>([&](Canvas& c) {
    if (canvasOf(c.object()) == &c && c.object().getComponent<Canvas>() == &c) roots.push_back(&c);
  });
  return roots;
}

float UiSystem::referenceWidth() const {
  std::vector<Canvas*> roots = rootCanvases();
  return roots.empty() ? 1080.0f : roots.front()->referenceWidth;
}

void UiSystem::setScreenSize(Vec2 size) {
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0 || size.y <= 0)
    throw std::invalid_argument("UiSystem::setScreenSize: the size must be finite and positive, got " +
                                std::to_string(size.x) + " x " + std::to_string(size.y));
  if (size == screenSize_) return;
  screenSize_ = size;
  if (laidOut_) layout();
}

void UiSystem::layout() {
  for (Canvas* canvas : rootCanvases()) {
    GameObject& root = canvas->object();
    root.setPosition({0, 0, 0});
    layoutChildren(root, screenSize_, true);
  }
}

std::vector<UiRect*> UiSystem::drawOrder() const {
  std::vector<UiRect*> out;
  for (Canvas* canvas : rootCanvases()) visit(canvas->object(), out, true);
  return out;
}

ObjectRef UiSystem::hitTest(Vec2 position) const {
  std::vector<UiRect*> order = drawOrder();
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
  if (presses_.count(pointerId)) release(pointerId, position, true);
  ObjectRef element = hitTest(position);
  if (!element) return;
  presses_[pointerId] = {element, position};
  PointerEvent e{pointerId, position, {}};
  forEachListening(element, [&](Component& c) { c.pointerDown(e); });
}

bool UiSystem::release(int pointerId, Vec2 position, bool cancelled) {
  auto it = presses_.find(pointerId);
  if (it == presses_.end()) return false;
  Press p = it->second;
  presses_.erase(it);
  PointerEvent e{pointerId, position, position - p.last};
  forEachListening(p.element, [&](Component& c) { c.pointerUp(e); });
  if (cancelled) return false;
  GameObject* o = p.element.get();
  if (!o || !o->activeInHierarchy()) return false;
  UiRect* rect = o->getComponent<UiRect>();
  if (!rect || !rect->screenRect().contains(position)) return false;
  Button* button = o->getComponent<Button>();
  if (button && !button->takesTaps()) return false;
  forEachListening(p.element, [](Component& c) { c.tap(); });
  // The tap handlers may have destroyed the object or turned the button off.
  if (button && p.element.alive() && p.element.activeInHierarchy() && button->takesTaps())
    button->onClick.invoke();
  return true;
}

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
  int pointerId = 0;
  while (presses_.count(pointerId)) ++pointerId;
  press(pointerId, at);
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
