// The one debug log line a character component writes at start when its scene left out
// something it needs. Such a component still runs; the parts that need the missing thing
// do nothing.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Component;
class Collider;
class GameObject;
}  // namespace engine

namespace game {

class MissingLinks {
 public:
  explicit MissingLinks(const engine::Component& component) : component_(component) {}
  // Notes `what` as missing unless `present`.
  MissingLinks& need(bool present, std::string what) {
    if (!present) missing_.push_back(std::move(what));
    return *this;
  }
  // Logs `Type on "Object": missing a, b` if anything was noted; nothing otherwise.
  void report() const;

 private:
  const engine::Component& component_;
  std::vector<std::string> missing_;
};

// The object's collider of the given shape ("capsule", "box"), else its first collider, else null.
engine::Collider* colliderOf(const engine::GameObject& object, const char* shape);

}  // namespace game
