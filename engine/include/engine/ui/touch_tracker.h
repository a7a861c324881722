// Turns a host's raw finger events into what the engine reads each frame: the queued pointer
// inputs of UiSystem and the touch list of Input.
//
// Fingers get small ids as a phone does: the lowest id not in use, from 0. An id stays taken
// until the frame that reports its finger's end. Phases per frame: Began on the first frame
// that reports a finger, then Moved (it moved since the previous frame) or Stationary, and
// Ended (Canceled for a cancel) on the frame after its release. A finger that goes down and
// up between two frames shows Began in one frame and Ended in the next. The touch list holds
// the fingers still down, oldest first, then the ones ending this frame, oldest first; so
// touch 0 is the oldest finger still down. deltaPosition is the movement since the previous
// frame's report (zero on Began).
//
// Events for a host id that is not down (a stray move or release) are ignored; a second press
// of a host id already down counts as a move. Positions that are not finite are ignored (a
// release then ends where the finger was last seen); far-off ones are clamped to 1e5 pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/ui/ui_system.h"

namespace engine {

class World;

class TouchTracker {
 public:
  // Positions in canvas pixels, origin bottom-left (see canvasPoint).
  void down(long long hostId, Vec2 position);
  void move(long long hostId, Vec2 position);
  void up(long long hostId, Vec2 position);
  void cancel(long long hostId, Vec2 position);

  // Once per frame, before World::frame: queues the pointer inputs since the last call on
  // `ui` in the order they came, and writes this frame's touches into `input`.
  void flush(UiSystem& ui, Input& input);
  void flush(World& world);

  // Fingers whose end has not been reported yet.
  int fingerCount() const { return static_cast<int>(fingers_.size()); }

 private:
  struct Finger {
    long long hostId;
    int id;
    Vec2 position;
    Vec2 reported;          // position at the previous frame's report
    bool began = false;     // reported at least once
    bool lifted = false;
    bool cancelled = false;
  };
  Finger* held(long long hostId);
  void end(long long hostId, Vec2 position, bool cancelled);

  std::vector<Finger> fingers_;  // in the order they went down
  std::vector<UiSystem::PointerInput> pending_;
};

// A point given in view pixels from the top-left corner (as browsers report touches), in
// canvas pixels from the bottom-left for a canvas `referenceWidth` wide that fills the view.
Vec2 canvasPoint(Vec2 viewPoint, Vec2 viewSize, float referenceWidth);
// The canvas size for a view: referenceWidth wide, as tall as the view's aspect gives.
// Both throw std::invalid_argument unless the view size and width are finite and positive.
Vec2 canvasSize(Vec2 viewSize, float referenceWidth);

}  // namespace engine
