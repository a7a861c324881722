/*
 * Writes and reads a compact binary recording of touches, frames, view sizes and state hashes. The
 * file is a magic string, a length-prefixed JSON header and then a row of records, each opening
 * with a byte that holds its kind and a small number. RecordingWriter gathers equal frames into
 * runs and stores touches as steps from earlier positions. parseRecording keeps the same slot and
 * position state to turn the steps back into absolute positions, so a change to either side's
 * bookkeeping needs the same change in the other. Malformed input ends in a RecordingError.
 */
#include "host/recording.h"

#include <cstring>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace host {
namespace {

constexpr std::string_view kMagic = "CAPERREC\x01";
// The kind fills the low three bits of a record's first byte, so there is no room for a value
// above 7. Down, Move and Up are cast to and from TouchAction and must keep the same numbers
// there.
enum Kind : int { kFrames = 0, kDown = 1, kMove = 2, kUp = 3, kDrag = 4, kStep = 5, kView = 6, kExtra = 7 };
// Carried as the small number of a kExtra record.
enum Extra : int { kHash = 0, kParts = 1, kCancel = 2 };
constexpr std::uint64_t kInline = 31;  // a small number of 31 means a varint follows

// The bits of a float (std::bit_cast is missing from the browser build's library).
std::uint32_t floatBits(float v) {
  std::uint32_t out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}
float bitsFloat(std::uint32_t v) {
  float out;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
void appendVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

}  // namespace

// Writer and reader share this conversion, so a frame time stored as ticks plays back as the
// identical float.
float ticksToSeconds(std::uint32_t ticks) { return static_cast<float>(ticks / kTicksPerSecond); }

RecordingWriter::RecordingWriter(RecordingHeader header) {
  nlohmann::ordered_json j;
  // The seed goes in as text, and parseHeader accepts no other type for it.
  j["seed"] = std::to_string(header.seed);
  j["scene"] = header.scene;
  j["store"] = nlohmann::ordered_json::object();
  for (auto& [k, v] : header.store) j["store"][k] = v;
  const std::string text = j.dump();
  head_ = std::string(kMagic);
  appendVarint(head_, text.size());
  head_ += text;
}

void RecordingWriter::varint(std::uint64_t v) { appendVarint(body_, v); }

// Folds the sign into the lowest bit so that small steps either way stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. Adding 1 before negating keeps the smallest long long from overflowing.
void RecordingWriter::signedVarint(long long v) {
  varint(v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1) | 1 : static_cast<std::uint64_t>(v) << 1);
}

// Lowest byte first through shifts, so the file does not depend on the machine's byte order.
void RecordingWriter::f32(float v) {
  const auto bits = floatBits(v);
  for (int i = 0; i < 4; ++i) body_.push_back(static_cast<char>(bits >> (8 * i)));
}

// Numbers up to 30 fit in the byte's upper five bits. For kFrames with 40, the byte is F8 and a
// varint of 9 follows; 31 itself is followed by 0.
void RecordingWriter::record(int kind, std::uint64_t small) {
  const std::uint64_t inlined = small < kInline ? small : kInline;
  body_.push_back(static_cast<char>(static_cast<unsigned>(kind) | static_cast<unsigned>(inlined << 3)));
  if (inlined == kInline) varint(small - kInline);
}

void RecordingWriter::flushRun() {
  if (run_ > 0) {
    // An empty run is never written, so the count is stored less one and the reader adds it back.
    record(kFrames, run_ - 1);
    run_ = 0;
  }
  if (move_) {
    // A move not followed by a frame of the same time: written out in full.
    const PendingMove m = *move_;
    move_.reset();
    record(kMove, m.slot);
    signedVarint(m.dx);
    signedVarint(m.dy);
  }
}

// Writes nothing while size and insets stay the same. The small number tells the reader whether
// four inset floats follow the size.
void RecordingWriter::view(float width, float height, const ViewInsets& insets) {
  if (width == width_ && height == height_ && insets == insets_) return;
  flushRun();
  width_ = width;
  height_ = height;
  insets_ = insets;
  // Most screens have no insets: then the size alone.
  const bool withInsets = insets != ViewInsets{};
  record(kView, withInsets ? 1 : 0);
  f32(width);
  f32(height);
  if (withInsets)
    for (float v : {insets.left, insets.right, insets.bottom, insets.top}) f32(v);
}

void RecordingWriter::touch(TouchAction action, long long hostId, int x, int y) {
  flushRun();
  std::size_t slot = 0;
  while (slot < slots_.size() && !(slots_[slot].used && slots_[slot].hostId == hostId)) ++slot;
  if (slot == slots_.size()) {
    // A finger not seen yet takes the lowest free slot, starting from the last position.
    slot = 0;
    while (slot < slots_.size() && slots_[slot].used) ++slot;
    // Slots are reused before the list grows, which keeps their numbers small enough for the
    // record byte.
    if (slot == slots_.size()) slots_.emplace_back();
    slots_[slot] = {hostId, true, lastX_, lastY_};
  }
  Slot& s = slots_[slot];
  const long long dx = static_cast<long long>(x) - s.x, dy = static_cast<long long>(y) - s.y;
  if (action == TouchAction::Move) {
    // Held back: a small move followed by a frame is written as one drag record.
    move_ = PendingMove{slot, dx, dy};
  } else if (action == TouchAction::Cancel) {
    record(kExtra, kCancel);
    varint(slot);
    signedVarint(dx);
    signedVarint(dy);
  } else {
    record(static_cast<int>(action), slot);
    signedVarint(dx);
    signedVarint(dy);
  }
  // The new position becomes the base for this slot's next step and for the next new finger, just
  // as touchEvent does when reading.
  s.x = lastX_ = x;
  s.y = lastY_ = y;
  if (action == TouchAction::Up || action == TouchAction::Cancel) s.used = false;
}

void RecordingWriter::frame(float dt) {
  if (move_ && dt == dt_ && move_->dx >= -8 && move_->dx <= 7 && move_->dy >= -8 && move_->dy <= 7) {
    // The usual frame of a drag: the slot, both steps in one byte, and the frame itself.
    record(kDrag, move_->slot);
    // Each step from -8 to 7 becomes 0 to 15 in half a byte: dx 3 and dy -2 give B6.
    body_.push_back(static_cast<char>(((move_->dx + 8) << 4) | (move_->dy + 8)));
    move_.reset();
    ++frames_;
    return;
  }
  if (dt != dt_) {
    flushRun();
    dt_ = dt;
    const double ticks = std::round(static_cast<double>(dt) * kTicksPerSecond);
    // Ticks are used only if they convert back to exactly this dt; otherwise a 0 announces the raw
    // float, which is why ticks must be at least 1.
    if (ticks >= 1 && ticks < 1e6 && ticksToSeconds(static_cast<std::uint32_t>(ticks)) == dt) {
      record(kStep, static_cast<std::uint64_t>(ticks));
    } else {
      record(kStep, 0);
      f32(dt);
    }
  }
  ++run_;
  ++frames_;
}

void RecordingWriter::hash(std::uint64_t value) {
  flushRun();
  record(kExtra, kHash);
  for (int i = 0; i < 8; ++i) body_.push_back(static_cast<char>(value >> (8 * i)));
}

// Works on a copy, so pending frames and moves are written into the result while the recording
// itself can go on unchanged. Only the low 32 bits of each part are kept.
std::string RecordingWriter::bytes(const std::vector<std::uint64_t>& parts) const {
  RecordingWriter tail = *this;
  tail.flushRun();
  if (!parts.empty()) {
    tail.record(kExtra, kParts);
    tail.varint(parts.size());
    for (std::uint64_t p : parts)
      for (int i = 0; i < 4; ++i) tail.body_.push_back(static_cast<char>(p >> (8 * i)));
  }
  return tail.head_ + tail.body_;
}

// ---- reading ----

namespace {

// A cursor over bytes it does not own: the caller's data must outlive it and the views that take()
// returns. Errors report the position reached so far.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return pos_ >= bytes_.size(); }
  std::string_view remaining() const { return bytes_.substr(pos_); }
  std::size_t pos() const { return pos_; }
  [[noreturn]] void fail(const std::string& what) const {
    throw RecordingError("recording, byte " + std::to_string(pos_) + ": " + what);
  }
  std::uint8_t byte() {
    if (done()) fail("the file ends in the middle of a record");
    return static_cast<std::uint8_t>(bytes_[pos_++]);
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      // Ten bytes cover 64 bits; an eleventh would need a shift of 70, which is undefined.
      if (shift > 63) fail("a number longer than 64 bits");
      const std::uint8_t b = byte();
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
  }
  long long signedVarint() {
    const std::uint64_t z = varint();
    return (z & 1) ? -static_cast<long long>(z >> 1) - 1 : static_cast<long long>(z >> 1);
  }
  std::uint64_t fixed(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return v;
  }
  float f32() { return bitsFloat(static_cast<std::uint32_t>(fixed(4))); }
  std::string_view take(std::uint64_t n) {
    // Compares with what is left rather than adding n to pos_, since a huge n could wrap the sum
    // round.
    if (n > bytes_.size() - pos_) fail("the file ends inside a block of " + std::to_string(n) + " bytes");
    std::string_view s = bytes_.substr(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return s;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

int coordinate(const Reader& r, int last, long long step) {
  // Limiting the step first keeps the addition below from overflowing; the second limit, 16777216
  // either way, makes the cast to int lossless.
  if (step < -(1LL << 40) || step > (1LL << 40)) r.fail("a touch that moves by " + std::to_string(step));
  const long long v = static_cast<long long>(last) + step;
  if (v < -(1 << 24) || v > (1 << 24)) r.fail("a touch position far outside any screen (" + std::to_string(v) + ")");
  return static_cast<int>(v);
}

RecordingHeader parseHeader(Reader& r) {
  // On a file shorter than the magic, substr gives a shorter view, so the comparison fails instead
  // of throwing.
  if (r.remaining().substr(0, kMagic.size()) != kMagic) r.fail("not a Campus Caper recording (its first bytes are not CAPERREC 1)");
  r.take(kMagic.size());
  const std::string_view text = r.take(r.varint());
  // With exceptions off, bad JSON comes back as a discarded value and is reported through fail()
  // like the other errors.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) r.fail("the header is not a JSON object");
  RecordingHeader h;
  if (!j.contains("seed") || !j["seed"].is_string()) r.fail("the header has no \"seed\" text");
  const std::string seed = j["seed"].get<std::string>();
  auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), h.seed);
  // The end must be reached as well, so a seed such as "12x" is refused. A missing store, by
  // contrast, is allowed and stays empty.
  if (ec != std::errc() || end != seed.data() + seed.size()) r.fail("the header's seed \"" + seed + "\" is not a whole number");
  if (!j.contains("scene") || !j["scene"].is_string()) r.fail("the header has no \"scene\" name");
  h.scene = j["scene"].get<std::string>();
  if (j.contains("store")) {
    if (!j["store"].is_object()) r.fail("the header's \"store\" is not an object");
    for (auto& [k, v] : j["store"].items()) {
      if (!v.is_number_integer() || v.get<long long>() < INT32_MIN || v.get<long long>() > INT32_MAX)
        r.fail("the header's store value for \"" + k + "\" is not a 32-bit integer");
      h.store[k] = v.get<int>();
    }
  }
  return h;
}

}  // namespace

Recording parseRecording(std::string_view bytes) {
  Reader r(bytes);
  Recording rec;
  rec.header = parseHeader(r);
  struct Pos {
    int x = 0, y = 0;
  };
  std::vector<Pos> slots;
  Pos last;
  std::vector<bool> used;
  // A touch of a slot, `dx` and `dy` from the slot's last position (or the last position of
  // any slot, for a finger that is not down).
  auto touchEvent = [&](TouchAction action, std::uint64_t slot, long long dx, long long dy) {
    // Keeps a damaged number from growing the slot lists without limit.
    if (slot > 1000) r.fail("a finger slot of " + std::to_string(slot));
    RecordingEvent t;
    t.kind = RecordingEvent::Kind::Touch;
    t.action = action;
    t.slot = static_cast<std::uint32_t>(slot);
    if (t.slot >= slots.size()) {
      slots.resize(t.slot + 1);
      used.resize(t.slot + 1, false);
    }
    if (!used[t.slot]) slots[t.slot] = last;
    t.x = coordinate(r, slots[t.slot].x, dx);
    t.y = coordinate(r, slots[t.slot].y, dy);
    slots[t.slot] = last = {t.x, t.y};
    // Up and Cancel free the slot, so its next touch counts from the last position of any finger,
    // as in the writer.
    used[t.slot] = action == TouchAction::Down || action == TouchAction::Move;
    return t;
  };
  while (!r.done()) {
    const std::uint8_t b = r.byte();
    const int kind = b & 7;
    std::uint64_t small = b >> 3;
    if (small == kInline) small = kInline + r.varint();
    RecordingEvent e;
    switch (kind) {
      case kFrames:
        e.kind = RecordingEvent::Kind::Frames;
        e.count = small + 1;
        break;
      case kDown:
      case kMove:
      case kUp: {
        // Two declarations in order fix which number is read first; as function arguments their
        // order would be unspecified.
        const long long dx = r.signedVarint(), dy = r.signedVarint();
        e = touchEvent(static_cast<TouchAction>(kind), small, dx, dy);
        break;
      }
      case kDrag: {
        const std::uint8_t steps = r.byte();
        // One drag record yields two events: the move is added here, and the single frame follows
        // after the switch.
        rec.events.push_back(touchEvent(TouchAction::Move, small, (steps >> 4) - 8, (steps & 15) - 8));
        e.kind = RecordingEvent::Kind::Frames;
        e.count = 1;
        break;
      }
      case kStep:
        e.kind = RecordingEvent::Kind::Step;
        if (small > 1000000) r.fail("a frame time of " + std::to_string(small) + " ticks");
        e.dt = small == 0 ? r.f32() : ticksToSeconds(static_cast<std::uint32_t>(small));
        if (!std::isfinite(e.dt) || e.dt <= 0 || e.dt > 10) r.fail("a frame time of " + std::to_string(e.dt) + " s");
        break;
      case kView:
        e.kind = RecordingEvent::Kind::View;
        if (small > 1) r.fail("an unknown kind of view record (" + std::to_string(small) + ")");
        e.width = r.f32();
        e.height = r.f32();
        if (small == 1) e.insets = {r.f32(), r.f32(), r.f32(), r.f32()};
        // Written as a negated test so that NaN, which fails every comparison, is refused too.
        if (!(e.width > 0 && e.height > 0 && e.width < 1e6f && e.height < 1e6f))
          r.fail("a view size of " + std::to_string(e.width) + " x " + std::to_string(e.height));
        break;
      default:
        if (small == kHash) {
          e.kind = RecordingEvent::Kind::Hash;
          e.hash = r.fixed(8);
        } else if (small == kCancel) {
          const std::uint64_t slot = r.varint();
          const long long dx = r.signedVarint(), dy = r.signedVarint();
          e = touchEvent(TouchAction::Cancel, slot, dx, dy);
        } else if (small == kParts) {
          e.kind = RecordingEvent::Kind::Parts;
          const std::uint64_t n = r.varint();
          // Checked against the bytes left before reserving, so a false count cannot ask for huge
          // memory; dividing avoids the overflow that n * 4 could have.
          if (n > (bytes.size() - r.pos()) / 4) r.fail("the state detail is cut short");
          e.parts.reserve(static_cast<std::size_t>(n));
          for (std::uint64_t i = 0; i < n; ++i) e.parts.push_back(static_cast<std::uint32_t>(r.fixed(4)));
        } else {
          r.fail("an unknown record (kind 7, " + std::to_string(small) + ")");
        }
        break;
    }
    rec.events.push_back(std::move(e));
  }
  return rec;
}

}  // namespace host
