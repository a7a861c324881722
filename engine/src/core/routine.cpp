/*
 * Runs coroutines on behalf of components and wakes them when their waits end. A routine that
 * awaits WaitSeconds puts an entry with its due time on the heap; resumeDue takes out the entries
 * that are due and resumes their slots, and resume releases a slot once its routine is done or
 * asked to stop. Slots are reused, so ids and heap entries carry a generation that release raises,
 * which makes older ones stale.
 */
#include "engine/routine.h"

#include <algorithm>

#include "engine/component.h"

namespace engine {

namespace {
// Frame times are sums of floating-point steps; a wait that ends exactly on a frame counts as
// ended even when the sum lands a hair below it.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void WaitSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.scheduler->schedule(p.slot, seconds);
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& r : records_)
    if (r.handle) r.handle.destroy();
}

RoutineId RoutineScheduler::start(Routine routine, Component* owner) {
  if (!routine.valid()) return {};
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[slot];
  r.handle = routine.release();
  r.owner = owner;
  r.alive = true;
  r.stopRequested = false;
  r.handle.promise().scheduler = this;
  r.handle.promise().slot = slot;
  ++live_;
  // Taken before the first step: a routine that ends at once has its slot released, and this id
  // then reads as not running.
  RoutineId id{slot, r.generation};
  resume(slot);
  return id;
}

void RoutineScheduler::schedule(std::uint32_t slot, double seconds) {
  Record& r = records_[slot];
  heap_.push_back({now_ + seconds, sequence_++, slot, r.generation});
  std::push_heap(heap_.begin(), heap_.end(), DueLater{});
}

void RoutineScheduler::resume(std::uint32_t slot) {
  // Saved because a running routine may start another, which nests this call.
  auto previous = runningSlot_;
  runningSlot_ = slot;
  records_[slot].handle.resume();
  runningSlot_ = previous;
  // Looked up again, since the step may have started routines and grown records_.
  Record& r = records_[slot];
  if (r.handle.done() || r.stopRequested) release(slot);
}

void RoutineScheduler::release(std::uint32_t slot) {
  Record& r = records_[slot];
  if (!r.alive) return;
  r.handle.destroy();
  r.handle = {};
  r.alive = false;
  r.owner = nullptr;
  ++r.generation;
  free_.push_back(slot);
  --live_;
}

void RoutineScheduler::stop(RoutineId id) {
  if (id.slot >= records_.size()) return;
  Record& r = records_[id.slot];
  if (!r.alive || r.generation != id.generation) return;
  // A routine cannot destroy its own frame while it runs: finish the step, then release.
  if (runningSlot_ == static_cast<std::int64_t>(id.slot)) {
    r.stopRequested = true;
    return;
  }
  release(id.slot);
}

bool RoutineScheduler::running(RoutineId id) const {
  return id.slot < records_.size() && records_[id.slot].alive && records_[id.slot].generation == id.generation &&
         !records_[id.slot].stopRequested;
}

void RoutineScheduler::resumeDue(double now) {
  now_ = now;
  // Due entries leave the heap before anything runs, so a zero wait made during a step is left for
  // the next call.
  batch_.clear();
  while (!heap_.empty() && heap_.front().time <= now + kTimeEpsilon) {
    std::pop_heap(heap_.begin(), heap_.end(), DueLater{});
    batch_.push_back(heap_.back());
    heap_.pop_back();
  }
  for (const Due& d : batch_) {
    Record& r = records_[d.slot];
    // An earlier routine of the batch may have stopped this one.
    if (!r.alive || r.generation != d.generation || r.stopRequested) continue;
    resume(d.slot);
  }
}

}  // namespace engine
