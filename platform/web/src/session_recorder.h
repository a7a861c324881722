// Records what the game consumes on the page (see host/recording.h): the seed, the starting
// store, the view sizes, the touches in the order the engine saw them, every frame time, and
// the state hash once a second of game time. Always on, in memory: the whole session is kept
// (a replay starts from the seed), so the last minutes before a bug are always there to save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/world.h"
#include "host/recording.h"
#include "host/view_fit.h"

namespace web {

class SessionRecorder {
 public:
  // A session far longer than any sitting stops being recorded at this size, not the game.
  static constexpr std::size_t kMaxBytes = 48u << 20;

  void begin(host::RecordingHeader header);
  void view(double cssWidth, double cssHeight, const host::ViewInsets& insets);
  void touch(host::TouchAction action, long long hostId, long x, long y);
  // After the frame ran: its time, and the world as it left it.
  void frame(float dt, const engine::World& world);
  // The file: the recording so far, its hash now and the state part by part.
  std::string save(const engine::World* world) const;
  std::size_t size() const { return writer_ ? writer_->size() : 0; }

 private:
  bool recording();
  std::optional<host::RecordingWriter> writer_;
  double clock_ = 0;
  double nextHash_ = 1;
  bool full_ = false;
};

}  // namespace web
