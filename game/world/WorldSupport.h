// Small pieces shared by the world objects and shop components: clamped money arithmetic and
// the one-line report of what a component's scene left out.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine {
class Component;
}

namespace game {

// a - b on 32-bit money, stopping at the largest or smallest value instead of wrapping round.
constexpr int subtractClamped(int a, int b) {
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  const std::int64_t d = static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b);
  if (d > kMax) return static_cast<int>(kMax);
  if (d < kMin) return static_cast<int>(kMin);
  return static_cast<int>(d);
}

// Collects the things a component needs from its scene and, if any is missing, writes one
// debug log line naming the component, its object and each missing thing.
class SceneNeeds {
 public:
  explicit SceneNeeds(const engine::Component& component) : component_(component) {}
  // Notes `what` as missing unless `present`.
  SceneNeeds& need(bool present, std::string what) {
    if (!present) missing_.push_back(std::move(what));
    return *this;
  }
  // Logs the missing things, if any: `Type on "Object": missing a, b`.
  void report() const;

 private:
  const engine::Component& component_;
  std::vector<std::string> missing_;
};

}  // namespace game
