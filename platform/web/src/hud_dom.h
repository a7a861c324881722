// Writes the overlay model (hud_model.h) into the page's DOM, touching only what changed
// since the last frame.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hud_model.h"

namespace web {

class HudDom {
 public:
  // The overlay's size in reference pixels and its scale to CSS pixels.
  void layout(float referenceWidth, float referenceHeight, float cssPerReference);
  void sync(const std::vector<HudElement>& elements, const std::vector<WorldLabel>& labels);
  // Drops every element (a new scene).
  void clear();
  // A short shake of an element (a refused tap).
  void shake(engine::ObjectRef element);

 private:
  struct Element {
    int id = 0;
    HudElement last;
    bool shown = false;
    bool seen = false;
    bool fresh = true;
  };
  struct Label {
    int id = 0;
    WorldLabel last;
    bool shown = false;
    bool seen = false;
    bool fresh = true;
  };
  static std::uint64_t keyOf(engine::ObjectRef r) {
    return (static_cast<std::uint64_t>(r.index()) << 32) | r.generation();
  }
  std::unordered_map<std::uint64_t, Element> elements_;
  std::unordered_map<std::uint64_t, Label> labels_;
  int nextId_ = 1;
  float layoutW_ = 0, layoutH_ = 0, layoutScale_ = 0;
};

}  // namespace web
