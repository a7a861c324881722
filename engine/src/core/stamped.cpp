/*
 * Hands out increasing numbers, starting at 1, from one shared counter.
 */
#include "engine/stamped.h"

namespace engine {

std::uint64_t newStamp() {
  static std::uint64_t last = 0;
  return ++last;
}

}  // namespace engine
