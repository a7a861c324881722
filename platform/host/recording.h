// A recorded session: what the game consumed, compactly, so that it can be replayed to the
// same state bit for bit.
//
// The header holds the seed, the starting scene and the settings store as the session found
// them. The body is a stream of records in the order the host met them:
//   view    the view's size and safe-area insets in CSS pixels (at the start and whenever
//           they change)
//   touch   a finger going down, moving, up or cancelled, at whole view pixels from the
//           top-left; fingers are numbered by slot (the lowest free one) instead of the
//           browser's identifiers, which may be large
//   step    the frame time from now on, while it stays the same
//   frames  n frames run, each with the current frame time
//   hash    the state hash after the frames so far
//   parts   the hash of every part of the state (stateParts order), at the end of a saved file
//
// Bytes: "CAPERREC" 0x01, the header as JSON (length-prefixed), then the records. A record
// starts with one byte: its kind in the low 3 bits and a small number in the high 5 bits (a
// frame count, a slot, a frame time in 1/240 s ticks); 31 there means a varint follows.
// Positions are varint differences from the slot's last position. The usual frame of a drag
// (one small move, then a frame) is one drag record of two bytes; a frame without input costs
// less than a byte.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/view_fit.h"

namespace host {

struct RecordingHeader {
  std::uint64_t seed = 1;
  std::string scene = "loading";
  std::map<std::string, int, std::less<>> store;
};

enum class TouchAction : std::uint8_t { Down = 1, Move = 2, Up = 3, Cancel = 4 };

struct RecordingEvent {
  enum class Kind { View, Touch, Step, Frames, Hash, Parts };
  Kind kind = Kind::Frames;
  TouchAction action = TouchAction::Down;
  std::uint32_t slot = 0;
  int x = 0, y = 0;              // touch
  float width = 0, height = 0;   // view
  ViewInsets insets;             // view
  float dt = 0;                  // step
  std::uint64_t count = 0;       // frames
  std::uint64_t hash = 0;        // hash
  std::vector<std::uint32_t> parts;  // parts: the low 32 bits of each part's hash
};

// A recording that cannot be read: the message says where (byte offset) and what.
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds a recording as the session runs. Every call appends; nothing is ever rewritten but
// the pending frame run.
class RecordingWriter {
 public:
  explicit RecordingWriter(RecordingHeader header);

  void view(float width, float height, const ViewInsets& insets = {});
  // hostId is the browser's identifier for the finger (or the mouse).
  void touch(TouchAction action, long long hostId, int x, int y);
  // One frame run with this frame time.
  void frame(float dt);
  void hash(std::uint64_t value);

  // The file so far; `parts` (when not empty) is added at its end as the detail of the state
  // after the last frame.
  std::string bytes(const std::vector<std::uint64_t>& parts = {}) const;
  std::size_t size() const { return head_.size() + body_.size() + 8; }
  std::uint64_t frameCount() const { return frames_; }

 private:
  void flushRun();
  void record(int kind, std::uint64_t small);
  void varint(std::uint64_t v);
  void signedVarint(long long v);
  void f32(float v);

  std::string head_;
  std::string body_;
  std::uint64_t run_ = 0;  // frames not written yet
  float dt_ = -1;
  float width_ = -1, height_ = -1;
  ViewInsets insets_;
  std::uint64_t frames_ = 0;
  struct Slot {
    long long hostId = 0;
    bool used = false;
    int x = 0, y = 0;
  };
  std::vector<Slot> slots_;
  int lastX_ = 0, lastY_ = 0;
  struct PendingMove {
    std::size_t slot;
    long long dx, dy;
  };
  std::optional<PendingMove> move_;
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordingEvent> events;
};

// Throws RecordingError.
Recording parseRecording(std::string_view bytes);

// The frame time a count of 1/240 s ticks stands for; the browser's clock runs in these ticks.
float ticksToSeconds(std::uint32_t ticks);
inline constexpr double kTicksPerSecond = 240;

}  // namespace host
