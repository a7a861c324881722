/*
 * Exposes a component's mesh, color, size, offset and glyph as named fields and registers it.
 */
#include "engine/look.h"

namespace engine {

void Look::describe(ClassBuilder<Look>& c) {
  c.field("mesh", &Look::mesh).field("color", &Look::color).field("size", &Look::size).field("offset", &Look::offset);
  c.field("glyph", &Look::glyph);
}
CAPER_REGISTER_COMPONENT(Look)

}  // namespace engine
