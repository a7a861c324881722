// What a renderer draws for an object: a named mesh of the given extents and colour, offset
// from the object's origin, then placed by the object's transform. No behaviour.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/ui/field_codecs.h"

namespace engine {

// Besides the plain shapes: a little person, the guide arrow, a spinning coin, a few musical
// instruments, and a glyph (a character of text, such as an emoji, shown as a flat picture that
// always faces the camera).
enum class Mesh { Box, Sphere, Capsule, Cylinder, Plane, Character, Arrow, Coin, Text, Guitar, Drum, Trumpet, Violin, Glyph };
template <>
struct EnumNames<Mesh> {
  static constexpr std::pair<Mesh, const char*> table[] = {
      {Mesh::Box, "box"},         {Mesh::Sphere, "sphere"}, {Mesh::Capsule, "capsule"},
      {Mesh::Cylinder, "cylinder"}, {Mesh::Plane, "plane"},   {Mesh::Character, "character"},
      {Mesh::Arrow, "arrow"},     {Mesh::Coin, "coin"},     {Mesh::Text, "text"},
      {Mesh::Guitar, "guitar"},   {Mesh::Drum, "drum"},     {Mesh::Trumpet, "trumpet"},
      {Mesh::Violin, "violin"},   {Mesh::Glyph, "glyph"}};
};

class Look : public Component {
  CAPER_COMPONENT(Look)
  Mesh mesh = Mesh::Box;
  Color color = Color::white();
  Vec3 size{1, 1, 1};  // extents of the mesh before the object's scale
  Vec3 offset{};       // from the object's origin, in its local frame
  std::string glyph;   // the text a glyph shows (one emoji, say); other meshes ignore it
};

}  // namespace engine
