/*
 * Steps the object forward by the frame time, then adds the first touch's sideways travel to where
 * that step left it.
 */
#include "input/Movement.h"

#include "engine/world.h"
#include "input/TouchRecord.h"

namespace game {

void Movement::describe(engine::ClassBuilder<Movement>& c) {
  c.field("touchSpeed", &Movement::touchSpeed).field("touch", &Movement::touch);
}
CAPER_REGISTER_COMPONENT(Movement)

void Movement::update() {
  const float dt = world().deltaTime();
  engine::GameObject& self = object();
  engine::Vec3 p = self.position();
  self.setPosition({p.x, p.y, p.z + dt});

  const engine::Input& input = world().input();
  if (input.touchCount() > 0) {
    touch = input.touch(0);
    if (touch.phase == engine::TouchPhase::Moved) {
      // Read again: writing back the z from before the forward step would undo that step.
      p = self.position();
      self.setPosition({p.x + touch.deltaPosition.x * touchSpeed, p.y, p.z});
    }
  }
}

}  // namespace game
