// Scene files: whatever the check accepts must load and run a second of frames without the
// game stopping; whatever it refuses, load refuses as well.
#include <cstdint>

#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/world.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  const std::vector<std::string> checked = engine::checkScene(text, "fuzz.json");
  engine::MemoryServices services(7);
  engine::World world(services.services());
  const std::vector<std::string> loaded = engine::loadScene(world, text, "fuzz.json");
  if (checked.empty() != loaded.empty())
    fuzz::fail("check and load disagree: check says \"" + (checked.empty() ? std::string() : checked[0]) +
               "\", load says \"" + (loaded.empty() ? std::string() : loaded[0]) + "\"");
  if (!loaded.empty()) return 0;
  try {
    for (int i = 0; i < 60; ++i) world.frame(1.0f / 60.0f);
  } catch (const std::exception& e) {
    fuzz::fail(std::string("a checked scene stopped the game: ") + e.what());
  }
  return 0;
}
