// Where a frame's main-thread time goes: a running average of milliseconds per named part of
// the frame (the game, the recorder, the 3D view's lists and its drawing, the world labels, the
// heads-up overlay, the feedback cues, hints and sounds), for the page's state() and the frame
// measurement. Each part is timed by the host with the page's clock. Beside the averages it keeps
// the last second's frames, so that the worst frame of that second (and the worst of each part)
// can be told: a hitch once a second hardly moves an average but a player feels it.
#pragma once

#include <algorithm>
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
  // Frames kept for the worst of the last second (at 60 frames a second).
  static constexpr std::size_t kWindow = 60;

  // Adds this frame's milliseconds for one part (several calls in a frame add up).
  void add(FramePart part, double ms) { current_[static_cast<std::size_t>(part)] += ms; }
  // Folds the frame (its parts, and `wholeMs` for all of it) into the averages (the first frame
  // sets them) and into the last second's frames, and starts the next.
  void endFrame(double wholeMs) {
    Frame& kept = recent_[frames_ % kWindow];
    for (std::size_t i = 0; i < kFramePartCount; ++i) {
      average_[i] = frames_ == 0 ? current_[i] : average_[i] * 0.95 + current_[i] * 0.05;
      kept.parts[i] = current_[i];
      current_[i] = 0;
    }
    kept.whole = wholeMs;
    ++frames_;
  }
  double average(FramePart part) const { return average_[static_cast<std::size_t>(part)]; }
  // The most milliseconds among the last second's frames: of a part, and of a whole frame.
  double worst(FramePart part) const {
    double most = 0;
    for (std::size_t f = 0; f < kept(); ++f) most = std::max(most, recent_[f].parts[static_cast<std::size_t>(part)]);
    return most;
  }
  double worstWhole() const {
    double most = 0;
    for (std::size_t f = 0; f < kept(); ++f) most = std::max(most, recent_[f].whole);
    return most;
  }

 private:
  struct Frame {
    std::array<double, kFramePartCount> parts{};
    double whole = 0;
  };
  std::size_t kept() const { return frames_ < kWindow ? static_cast<std::size_t>(frames_) : kWindow; }

  std::array<double, kFramePartCount> current_{}, average_{};
  std::array<Frame, kWindow> recent_{};
  unsigned long long frames_ = 0;
};

}  // namespace web
