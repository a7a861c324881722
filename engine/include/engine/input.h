// The touch state the host writes before each frame.
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels, origin bottom-left, y up
  Vec2 deltaPosition;  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // The i-th touch of this frame; a neutral touch when there is none.
  const Touch& touch(int i) const {
    static const Touch none{};
    return i >= 0 && i < touchCount() ? touches_[static_cast<std::size_t>(i)] : none;
  }
  void setTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
  const std::vector<Touch>& touches() const { return touches_; }

 private:
  std::vector<Touch> touches_;
};

}  // namespace engine
