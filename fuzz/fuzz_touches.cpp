// Raw touch streams from a host, played into the campus: positions of any value (NaN,
// infinities, far off the screen) and ids of any value never stop the game.
//
// Input: records of 13 bytes: an action (down, move, up, cancel, or a frame), a host id
// (int32) and x and y as raw floats, in the order a host would deliver them.
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/ui/touch_tracker.h"
#include "engine/world.h"
#include "fuzz_support.h"
#include "native/scenario_files.h"

namespace {

const std::string& campusText() {
  static const std::string text = [] {
    std::string error;
    auto t = native::readTextFile(native::scenePath("campus", CAPER_SOURCE_DIR), error);
    if (!t) fuzz::fail("cannot read the campus: " + error);
    return *t;
  }();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::MemoryServices services(3);
  engine::World world(services.services());
  if (!engine::loadScene(world, campusText(), "campus.json").empty()) fuzz::fail("the campus does not load");
  world.ui().setScreenSize({1080, 1920});
  engine::TouchTracker touches;
  int frames = 0;
  try {
    for (std::size_t at = 0; at + 13 <= size && frames < 240; at += 13) {
      std::int32_t id;
      float x, y;
      std::memcpy(&id, data + at + 1, 4);
      std::memcpy(&x, data + at + 5, 4);
      std::memcpy(&y, data + at + 9, 4);
      switch (data[at] % 5) {
        case 0: touches.down(id, {x, y}); break;
        case 1: touches.move(id, {x, y}); break;
        case 2: touches.up(id, {x, y}); break;
        case 3: touches.cancel(id, {x, y}); break;
        default:
          touches.flush(world);
          world.frame(1.0f / 60.0f);
          ++frames;
      }
    }
    touches.flush(world);
    world.frame(1.0f / 60.0f);
  } catch (const std::exception& e) {
    fuzz::fail(std::string("a touch stream stopped the game: ") + e.what());
  }
  return 0;
}
