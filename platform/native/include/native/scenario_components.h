// The component types the caper tool can meet in a scene.
#pragma once

#include <string>
#include <vector>

namespace native {

// The type names of every engine and game component. The engine and the game reach the tool
// and the tests through static archives, where an object file nothing refers to is left out,
// and with it the registration of its components; calling this (once, at start) refers to
// each of them, so every type a scene can name is registered.
const std::vector<std::string>& linkedComponentTypes();

}  // namespace native
