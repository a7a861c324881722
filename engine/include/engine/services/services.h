// The bundle of outside services the engine is given by its host. The host owns
// the services; the bundle only points at them.
#pragma once

#include <cstdint>

#include "engine/services/debug_log.h"
#include "engine/services/events.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"

namespace engine {

struct Services {
  SettingsStore* store = nullptr;
  Analytics* analytics = nullptr;
  Attribution* attribution = nullptr;
  DebugLog* log = nullptr;
  Random* random = nullptr;
};

// In-memory services for tests and tools. Not copyable or movable: the bundle
// from services() points into this object.
class MemoryServices {
 public:
  explicit MemoryServices(std::uint64_t seed = 1) : random(seed) {}
  MemoryServices(const MemoryServices&) = delete;
  MemoryServices& operator=(const MemoryServices&) = delete;

  Services services() { return {&store, &events, &events, &log, &random}; }

  MemorySettingsStore store;
  EventRecorder events;
  DebugLog log;
  Random random;
};

}  // namespace engine
