// Routines: C++20 coroutines that wait a number of seconds between their steps.
//
//   Routine Blink() { for (;;) { flip(); co_await wait(0.5); } }
//   startRoutine(Blink());   // runs the first step at once
//
// A wait of s seconds begun in the frame whose time is t resumes in the first frame whose
// time is at least t + s, after that frame's updates, and at most once per frame.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "engine/coroutine_compat.h"

namespace engine {

class RoutineScheduler;
class Component;

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  Handle release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The awaitable returned by wait(): suspends the routine until its due time.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

inline WaitSeconds wait(double seconds) { return WaitSeconds{seconds}; }

// Identifies a started routine; stopRoutine through a stale one does nothing.
struct RoutineId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
};

class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  // Takes ownership and runs the first step at once.
  RoutineId start(Routine routine, Component* owner);
  void stop(RoutineId id);
  bool running(RoutineId id) const;
  // Resumes every routine whose wait has ended by `now`, each once.
  void resumeDue(double now);
  void setNow(double now) { now_ = now; }
  double now() const { return now_; }
  std::size_t pending() const { return live_; }

  // Called by the awaiter.
  void schedule(std::uint32_t slot, double seconds);

 private:
  struct Record {
    Routine::Handle handle;
    Component* owner = nullptr;
    std::uint32_t generation = 1;
    bool alive = false;
    bool stopRequested = false;
  };
  struct Due {
    double time;
    std::uint64_t sequence;
    std::uint32_t slot;
    std::uint32_t generation;
  };
  struct DueLater {
    bool operator()(const Due& a, const Due& b) const {
      return a.time != b.time ? a.time > b.time : a.sequence > b.sequence;
    }
  };
  void resume(std::uint32_t slot);
  void release(std::uint32_t slot);

  std::vector<Record> records_;
  std::vector<std::uint32_t> free_;
  std::vector<Due> heap_;
  std::vector<Due> batch_;
  std::uint64_t sequence_ = 0;
  double now_ = 0;
  std::size_t live_ = 0;
  std::int64_t runningSlot_ = -1;
};

}  // namespace engine
