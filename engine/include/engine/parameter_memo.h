// What one caller set last on one animation parameter: lets a caller that sets a parameter
// on every frame skip the search by name while its value still stands (see Animator::setBool).
// A caller keeps one per parameter it sets.
#pragma once

#include <cstdint>

namespace engine {

struct ParameterMemo {
  std::uint64_t stamp = 0;  // the table's stamp after the set; 0 before any
  int value = 0;
};

}  // namespace engine
