// The one debug log line a component writes when its scene left out something it needs.
// Such a component still runs; the parts that need the missing thing do nothing.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Component;
}

namespace game {

// Logs `Type on "Object": missing a, b` when `missing` is not empty; does nothing otherwise.
void reportMissingLinks(const engine::Component& component, const std::vector<std::string>& missing);

// Collects what a component needs from its scene, then reports whatever is missing.
class SceneNeeds {
 public:
  explicit SceneNeeds(const engine::Component& component) : component_(component) {}
  // Notes `what` as missing unless `present`.
  SceneNeeds& need(bool present, std::string what) {
    if (!present) missing_.push_back(std::move(what));
    return *this;
  }
  void report() const { reportMissingLinks(component_, missing_); }

 private:
  const engine::Component& component_;
  std::vector<std::string> missing_;
};

}  // namespace game
