// Records what the game consumes on the page (see host/recording.h): the seed, the starting
// store, the view sizes, the touches in the order the engine saw them, every frame time, and
// the state hash once a second of game time. Always on, in memory: the whole session is kept
// (a replay starts from the seed), so the last minutes before a bug are always there to save.
//
// The state hash is spread over frames: its frame copies the state's bytes (quick), the frames
// after it hash a slice each, and the records that come meanwhile wait until the hash is
// written, so the file is the same as if it had been taken whole, and no frame carries a hitch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/state_hasher.h"
#include "engine/world.h"
#include "host/recording.h"
#include "host/view_fit.h"

namespace web {

class SessionRecorder {
 public:
  // A session far longer than any sitting stops being recorded at this size, not the game.
  static constexpr std::size_t kMaxBytes = 48u << 20;
  // Bytes of the state hashed per frame while a hash is under way.
  static constexpr std::size_t kHashSlice = 64u << 10;

  void begin(host::RecordingHeader header);
  void view(double cssWidth, double cssHeight, const host::ViewInsets& insets);
  void touch(host::TouchAction action, long long hostId, long x, long y);
  // After the frame ran: its time, and the world as it left it.
  void frame(float dt, const engine::World& world);
  // The file: the recording so far, its hash now and the state part by part.
  std::string save(const engine::World* world) const;
  std::size_t size() const { return writer_ ? writer_->size() : 0; }
  // Whether a state hash is under way (its records held back).
  bool hashing() const { return hashing_; }

 private:
  // A record that came while a hash was under way.
  struct Held {
    enum class Kind { View, Touch, Frame } kind = Kind::Frame;
    float dt = 0, width = 0, height = 0;
    host::ViewInsets insets;
    host::TouchAction action = host::TouchAction::Cancel;
    long long hostId = 0;
    int x = 0, y = 0;
  };

  bool recording();
  // Hashes up to `budget` more bytes of the state taken; once all are hashed, writes the hash
  // and the records held meanwhile.
  void advanceHash(std::size_t budget);
  // The hash under way finished on a copy, with the held records, into `w`.
  void finishInto(host::RecordingWriter& w) const;
  static void write(host::RecordingWriter& w, const Held& r);

  std::optional<host::RecordingWriter> writer_;
  double clock_ = 0;
  double nextHash_ = 1;
  bool full_ = false;
  bool hashing_ = false;
  std::string tape_;  // the state's bytes at the hash's frame
  std::size_t hashed_ = 0;
  engine::StateHasher hasher_;
  std::vector<Held> held_;
};

}  // namespace web
