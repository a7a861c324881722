#include "engine/services/debug_log.h"

namespace engine {

void DebugLog::log(std::string line) {
  lines_.push_back(std::move(line));
  if (sink_) {
    // A copy, so a sink that logs in turn cannot leave us a dangling reference.
    const std::string kept = lines_.back();
    sink_(kept);
  }
}

}  // namespace engine
