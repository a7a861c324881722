// A hash of the game state that matters: every live object's active flag and pose (in scene
// order), every component's enabled flag and scene-visible fields (in the registry's order),
// the settings store (by key) and the random generator's state. Equal states give equal hashes
// on every build, so a recorded session can be checked as it is replayed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class World;

std::uint64_t stateHash(const World& world);

// The same state cut into named parts, each with its own hash, for telling what differs:
// "object 12 Player: pose", "object 12 Player: PlayerController.CurrentdollerValue",
// "store: Money", "random". Objects are named by their place among the live objects and
// their name, since copies share names.
struct StatePart {
  std::string where;
  std::uint64_t hash = 0;
};
std::vector<StatePart> stateParts(const World& world);

// Sixteen hexadecimal digits.
std::string hashText(std::uint64_t hash);

}  // namespace engine
