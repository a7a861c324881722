// Hands the feedback watch's findings (feedback.h) to the page: cue sounds and vibration, and
// the first minute's hints (site/feedback.js, CaperFeedback).
#pragma once

#include <vector>

#include "feedback.h"

namespace web {

class FeedbackDom {
 public:
  // cssPerUnit: CSS pixels per canvas pixel; screenHeight: the canvas height in its pixels.
  void present(const std::vector<Cue>& cues, const FeedbackWatch::Hints& hints, float cssPerUnit, float screenHeight);

 private:
  bool walk_ = false, prank_ = false, walked_ = false, pranked_ = false;
  engine::Rect panel_{};
  bool fresh_ = true;
};

}  // namespace web
