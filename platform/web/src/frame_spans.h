// Where a frame's main-thread time goes: a running average of milliseconds per named part of
// the frame (the game, the recorder, the 3D view's lists and its drawing, the world labels, the
// heads-up overlay, the feedback cues, hints and sounds), for the page's state() and the frame
// measurement. Each part is timed by the host with the page's clock.
#pragma once

#include <array>
#include <cstddef>

namespace web {

enum class FramePart : int { Game, Recorder, Scene, Draw, Labels, Overlay, Feedback, Count };
constexpr std::size_t kFramePartCount = static_cast<std::size_t>(FramePart::Count);

inline const char* framePartName(FramePart p) {
  switch (p) {
    case FramePart::Game: return "game";
    case FramePart::Recorder: return "recorder";
    case FramePart::Scene: return "scene";
    case FramePart::Draw: return "draw";
    case FramePart::Labels: return "labels";
    case FramePart::Overlay: return "overlay";
    case FramePart::Feedback: return "feedback";
    case FramePart::Count: break;
  }
  return "";
}

class FrameSpans {
 public:
  // Adds this frame's milliseconds for one part (several calls in a frame add up).
  void add(FramePart part, double ms) { current_[static_cast<std::size_t>(part)] += ms; }
  // Folds the frame into the averages (the first frame sets them) and starts the next.
  void endFrame() {
    for (std::size_t i = 0; i < kFramePartCount; ++i) {
      average_[i] = frames_ == 0 ? current_[i] : average_[i] * 0.95 + current_[i] * 0.05;
      current_[i] = 0;
    }
    ++frames_;
  }
  double average(FramePart part) const { return average_[static_cast<std::size_t>(part)]; }

 private:
  std::array<double, kFramePartCount> current_{}, average_{};
  unsigned long long frames_ = 0;
};

}  // namespace web
