/*
 * Feeds a play session's inputs into an in-memory writer, with recording() as the gate each view,
 * touch and frame passes first. Before begin() there is no writer, so those calls do nothing.
 */
#include "session_recorder.h"

#include "engine/state_hash.h"
#include "web_services.h"

namespace web {

void SessionRecorder::begin(host::RecordingHeader header) { writer_.emplace(std::move(header)); }

bool SessionRecorder::recording() {
  if (!writer_ || full_) return false;
  if (writer_->size() < kMaxBytes) return true;
  // Latches, so the warning appears once and later input is dropped.
  full_ = true;
  consoleWarn("recording: the session has filled its " + std::to_string(kMaxBytes >> 20) +
              " MiB; what follows is no longer recorded");
  return false;
}

void SessionRecorder::view(double cssWidth, double cssHeight, const host::ViewInsets& insets) {
  if (recording()) writer_->view(static_cast<float>(cssWidth), static_cast<float>(cssHeight), insets);
}

void SessionRecorder::touch(host::TouchAction action, long long hostId, long x, long y) {
  if (recording()) writer_->touch(action, hostId, static_cast<int>(x), static_cast<int>(y));
}

void SessionRecorder::frame(float dt, const engine::World& world) {
  if (!recording()) return;
  writer_->frame(dt);
  clock_ += dt;
  if (clock_ >= nextHash_) {
    writer_->hash(engine::stateHash(world));
    while (nextHash_ <= clock_) nextHash_ += 1;
  }
}

std::string SessionRecorder::save(const engine::World* world) const {
  if (!writer_) return {};
  if (!world || full_) return writer_->bytes();
  host::RecordingWriter copy = *writer_;
  // The closing hash goes into a copy, so saving leaves the live recording unchanged.
  copy.hash(engine::stateHash(*world));
  std::vector<std::uint64_t> parts;
  for (const engine::StatePart& p : engine::stateParts(*world)) parts.push_back(p.hash);
  return copy.bytes(parts);
}

}  // namespace web
