// The one debug log line a component writes when its scene left out something it needs.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Component;
}

namespace game {

// Logs `Type on "Object": missing a, b` when `missing` is not empty; does nothing otherwise.
void reportMissingLinks(const engine::Component& component, const std::vector<std::string>& missing);

}  // namespace game
