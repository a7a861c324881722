// Finds the collider that is a character's contact volume.
#pragma once

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace game {

// The object's collider of the given shape ("capsule", "box"), else its first collider, else null.
engine::Collider* colliderOf(const engine::GameObject& object, const char* shape);

}  // namespace game
