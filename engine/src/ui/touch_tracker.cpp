/*
 * Turns a host's finger events into two streams. Accepted presses, moves and lifts are queued in
 * order as pointer inputs for the UI, while Input gets one Touch per finger at each flush, with
 * the movement since the last one summed up. flush hands over both and then forgets the fingers
 * whose end it has reported. Host ids are replaced by small ids that both streams share.
 */
#include "engine/ui/touch_tracker.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/world.h"

namespace engine {

namespace {
// Far beyond any screen, yet small enough that distances and squares of positions stay finite.
constexpr float kFarOff = 1e5f;

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
Vec2 clamped(Vec2 p) { return {std::clamp(p.x, -kFarOff, kFarOff), std::clamp(p.y, -kFarOff, kFarOff)}; }
}  // namespace

// Passes over lifted fingers, so a host may reuse an id before the next flush and the new press
// becomes a finger of its own.
TouchTracker::Finger* TouchTracker::held(long long hostId) {
  for (Finger& f : fingers_)
    if (f.hostId == hostId && !f.lifted) return &f;
  return nullptr;
}

void TouchTracker::down(long long hostId, Vec2 position) {
  // A press with no real place (NaN or infinite from a host) presses nothing.
  if (!finite(position)) return;
  position = clamped(position);
  // A second press of a finger that is already down counts as a move.
  if (held(hostId)) {
    move(hostId, position);
    return;
  }
  // Takes the smallest id not in the list, where a lifted finger still counts until its end is
  // reported. With 0 and 2 in use, the next is 1.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; })) ++id;
  fingers_.push_back({hostId, id, position, position});
  pending_.push_back({UiSystem::PointerAction::Down, id, position});
}

void TouchTracker::move(long long hostId, Vec2 position) {
  Finger* f = held(hostId);
  if (!f || !finite(position)) return;
  position = clamped(position);
  f->position = position;
  pending_.push_back({UiSystem::PointerAction::Move, f->id, position});
}

void TouchTracker::end(long long hostId, Vec2 position, bool cancelled) {
  Finger* f = held(hostId);
  if (!f) return;
  // A finger still lifts when its last place is unknown: it ends where it was last seen.
  position = finite(position) ? clamped(position) : f->position;
  f->position = position;
  f->lifted = true;
  f->cancelled = cancelled;
  pending_.push_back({cancelled ? UiSystem::PointerAction::Cancel : UiSystem::PointerAction::Up, f->id, position});
}

void TouchTracker::up(long long hostId, Vec2 position) { end(hostId, position, false); }
void TouchTracker::cancel(long long hostId, Vec2 position) { end(hostId, position, true); }

void TouchTracker::flush(UiSystem& ui, Input& input) {
  for (const UiSystem::PointerInput& p : pending_) ui.queue(p);
  pending_.clear();
  std::vector<Touch> down, ending;
  std::vector<Finger> kept;
  for (Finger& f : fingers_) {
    Touch t{f.id, f.position, f.position - f.reported, TouchPhase::Began};
    // The first report is Began even if the finger has lifted already. Such a finger stays in the
    // list and the next flush reports its end, so a tap that fits between two flushes still shows
    // both phases.
    if (!f.began) {
      f.began = true;
      t.deltaPosition = {};
    } else if (f.lifted) {
      t.phase = f.cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
    } else {
      t.phase = t.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    f.reported = f.position;
    bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    (ends ? ending : down).push_back(t);
    // A finger's id is free again once its end has been reported.
    if (!ends) kept.push_back(f);
  }
  fingers_.swap(kept);
  // Touches that end come after those still down.
  down.insert(down.end(), ending.begin(), ending.end());
  input.setTouches(std::move(down));
}

void TouchTracker::flush(World& world) { flush(world.ui(), world.input()); }

namespace {
void checkView(Vec2 viewSize, float referenceWidth, const char* what) {
  if (!std::isfinite(viewSize.x) || !std::isfinite(viewSize.y) || viewSize.x <= 0 || viewSize.y <= 0 ||
      !std::isfinite(referenceWidth) || referenceWidth <= 0)
    throw std::invalid_argument(std::string(what) + ": the view size and reference width must be finite and "
                                "positive, got " + std::to_string(viewSize.x) + " x " + std::to_string(viewSize.y) +
                                " and " + std::to_string(referenceWidth));
}
}  // namespace

Vec2 canvasPoint(Vec2 viewPoint, Vec2 viewSize, float referenceWidth) {
  checkView(viewSize, referenceWidth, "canvasPoint");
  // One factor serves both axes, and y is turned to run up from the bottom. With a reference width
  // of 1080 and a 540 x 960 view it is 2, so (270, 0) becomes (540, 1920).
  float scale = referenceWidth / viewSize.x;
  return {viewPoint.x * scale, (viewSize.y - viewPoint.y) * scale};
}

Vec2 canvasSize(Vec2 viewSize, float referenceWidth) {
  checkView(viewSize, referenceWidth, "canvasSize");
  return {referenceWidth, viewSize.y * referenceWidth / viewSize.x};
}

}  // namespace engine
