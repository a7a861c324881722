#include "session_recorder.h"

#include <limits>

#include "engine/state_hash.h"
#include "web_services.h"

namespace web {

void SessionRecorder::begin(host::RecordingHeader header) { writer_.emplace(std::move(header)); }

bool SessionRecorder::recording() {
  if (!writer_ || full_) return false;
  if (writer_->size() < kMaxBytes) return true;
  full_ = true;
  consoleWarn("recording: the session has filled its " + std::to_string(kMaxBytes >> 20) +
              " MiB; what follows is no longer recorded");
  return false;
}

void SessionRecorder::write(host::RecordingWriter& w, const Held& r) {
  switch (r.kind) {
    case Held::Kind::View: w.view(r.width, r.height, r.insets); break;
    case Held::Kind::Touch: w.touch(r.action, r.hostId, r.x, r.y); break;
    case Held::Kind::Frame: w.frame(r.dt); break;
  }
}

void SessionRecorder::view(double cssWidth, double cssHeight, const host::ViewInsets& insets) {
  if (!recording()) return;
  Held r;
  r.kind = Held::Kind::View;
  r.width = static_cast<float>(cssWidth);
  r.height = static_cast<float>(cssHeight);
  r.insets = insets;
  if (hashing_) held_.push_back(r);
  else write(*writer_, r);
}

void SessionRecorder::touch(host::TouchAction action, long long hostId, long x, long y) {
  if (!recording()) return;
  Held r;
  r.kind = Held::Kind::Touch;
  r.action = action;
  r.hostId = hostId;
  r.x = static_cast<int>(x);
  r.y = static_cast<int>(y);
  if (hashing_) held_.push_back(r);
  else write(*writer_, r);
}

void SessionRecorder::advanceHash(std::size_t budget) {
  const std::size_t n = std::min(budget, tape_.size() - hashed_);
  hasher_.bytes(tape_.data() + hashed_, n);
  hashed_ += n;
  if (hashed_ < tape_.size()) return;
  hashing_ = false;
  writer_->hash(hasher_.value());
  for (const Held& r : held_) write(*writer_, r);
  held_.clear();
}

void SessionRecorder::frame(float dt, const engine::World& world) {
  if (!recording()) return;
  if (hashing_) advanceHash(kHashSlice);
  Held r;
  r.dt = dt;
  if (hashing_) held_.push_back(r);
  else writer_->frame(dt);
  clock_ += dt;
  if (clock_ >= nextHash_) {
    // The last hash, should it still be under way, is written first.
    if (hashing_) advanceHash(std::numeric_limits<std::size_t>::max());
    engine::stateBytes(world, tape_);
    hasher_ = {};
    hashed_ = 0;
    hashing_ = true;
    while (nextHash_ <= clock_) nextHash_ += 1;
  }
}

void SessionRecorder::finishInto(host::RecordingWriter& w) const {
  if (!hashing_) return;
  engine::StateHasher rest = hasher_;
  rest.bytes(tape_.data() + hashed_, tape_.size() - hashed_);
  w.hash(rest.value());
  for (const Held& r : held_) write(w, r);
}

std::string SessionRecorder::save(const engine::World* world) const {
  if (!writer_) return {};
  host::RecordingWriter copy = *writer_;
  finishInto(copy);
  if (!world || full_) return copy.bytes();
  copy.hash(engine::stateHash(*world));
  std::vector<std::uint64_t> parts;
  for (const engine::StatePart& p : engine::stateParts(*world)) parts.push_back(p.hash);
  return copy.bytes(parts);
}

}  // namespace web
