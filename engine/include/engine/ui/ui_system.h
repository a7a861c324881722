// Pointer routing and layout for screen-space elements (elements.h).
//
// The host queues raw pointer presses, moves and releases; World::frame dispatches them at
// the start of each frame, after starting components.
//
// Draw order: root canvases in scene order, and within each canvas its tree depth first
// (an object before its children, children in their order). Later is drawn on top, so the
// topmost element under a point is the last one in that order whose rect holds it.
//
// Routing:
//  - a press goes to the topmost visible element under it whose UiRect takes pointers
//    (raycastTarget); every component of that object gets pointerDown (delta zero);
//  - that pointer's moves give pointerDrag and its release pointerUp, to the same element even
//    when the finger has left it; delta is the movement since the pointer's previous event;
//  - a release over the pressed element's rect is a tap: tap() on every component of the
//    object, then the Button's onClick, only while the object is active in hierarchy and its
//    Button, if any, takes taps;
//  - a release, move or cancel of a pointer with no press does nothing; a cancel ends the
//    press with pointerUp and no tap; a second press of a pointer still held ends the first
//    press the same way before starting the new one.
// Pointer events reach a component only while it is enabled and its object is active in
// hierarchy; a press whose element is hidden stays held and continues when it shows again.
#pragma once

#include <map>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui/canvas_scale.h"

namespace engine {

struct Rect;
class World;
class UiRect;
class Canvas;

class UiSystem {
 public:
  explicit UiSystem(World& world) : world_(world) {}
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  enum class PointerAction { Down, Move, Up, Cancel };
  struct PointerInput {
    PointerAction action;
    int pointerId;
    Vec2 position;  // screen pixels, origin bottom-left
  };
  void queue(PointerInput input) { pending_.push_back(input); }
  // Lays out once at a world's first call, then routes the queued inputs in order. Inputs
  // queued by the handlers themselves wait for the next frame.
  void dispatchPending();

  // The canvas size in pixels (width normally the canvas's referenceWidth). Default
  // 1080 x 1920. A change lays the canvases out again (at once, once the world has had its
  // first layout). Sizes must be finite and positive: anything else throws
  // std::invalid_argument.
  void setScreenSize(Vec2 size);
  Vec2 screenSize() const { return screenSize_; }
  // The first root canvas's referenceWidth, or 1080 without a canvas.
  float referenceWidth() const;
  // The first root canvas's scale rule and reference size, or matching a width of 1080.
  CanvasScale scale() const;
  // The edges kept clear for the elements that respect them (see UiRect), in canvas pixels. A
  // change lays out again like a size change. Insets must be finite, non-negative and leave
  // some of the screen on each axis: anything else throws std::invalid_argument.
  void setSafeInsets(SafeInsets insets);
  SafeInsets safeInsets() const { return safe_; }
  // The screen less its safe-area insets.
  Rect safeRect() const;
  // True while the screen is wider than tall: elements with a LandscapeRect use it.
  bool landscape() const { return screenSize_.x > screenSize_.y; }
  // Places every element of every canvas from its anchor (see UiRect), the hidden ones too.
  void layout();

  // Visible elements (UiRects on objects active in hierarchy) in draw order.
  std::vector<UiRect*> drawOrder() const;
  // The topmost visible element at a point that takes pointers, or a null ref.
  ObjectRef hitTest(Vec2 position) const;
  // The same against a draw order taken once, for callers that try many points in one frame.
  static ObjectRef hitTest(Vec2 position, const std::vector<UiRect*>& order);
  // The element a pointer is holding, or a null ref.
  ObjectRef pressedElement(int pointerId) const;

  enum class TapOutcome {
    Tapped,         // the press landed on the element and the tap was delivered
    Gone,           // no such object
    NotOnScreen,    // no UiRect, or not under a Canvas
    Hidden,         // not active in hierarchy: nothing was delivered
    Covered,        // the press landed elsewhere (another element on top, or not a target)
    NotInteractable // pressed and released, but its Button takes no taps
  };
  // A press and release at the element's centre, routed now through the same path as host
  // input, with the lowest pointer id not held. A hidden element gets nothing.
  TapOutcome tapElement(ObjectRef element);
  static const char* describe(TapOutcome outcome);

 private:
  struct Press {
    ObjectRef element;
    Vec2 last;
  };
  void route(const PointerInput& input);
  void press(int pointerId, Vec2 position);
  // Ends a press: pointerUp, then the tap check unless cancelled. True when a tap was delivered.
  bool release(int pointerId, Vec2 position, bool cancelled);
  std::vector<Canvas*> rootCanvases() const;

  World& world_;
  std::vector<PointerInput> pending_;
  std::map<int, Press> presses_;
  Vec2 screenSize_{1080, 1920};
  SafeInsets safe_;
  bool laidOut_ = false;
};

}  // namespace engine
