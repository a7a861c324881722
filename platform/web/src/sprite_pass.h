// Glyph pictures (emoji) in the 3D view: each glyph is drawn once with the browser's own emoji
// font into a cell of a texture atlas, then shown as a camera-facing square, blended, after
// everything else and behind whatever stands in front of it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "scene_draw.h"
#include "view_math.h"

namespace web {

class SpritePass {
 public:
  // Compiles the program and makes the (empty) atlas; false and a reason on failure.
  bool init(std::string& error);
  // Draws the sprites, farthest first, seen from `eye` with the camera's `right` and `up`.
  void draw(std::vector<Sprite>& sprites, const Mat4& viewProj, engine::Vec3 eye, engine::Vec3 right, engine::Vec3 up);

 private:
  // The atlas cell of a glyph, drawing it on first use; -1 when the atlas is full.
  int cellOf(const std::string& glyph);

  unsigned program_ = 0, vao_ = 0, instances_ = 0, texture_ = 0;
  std::size_t capacity_ = 0;
  int uViewProj_ = -1, uRight_ = -1, uUp_ = -1, uAtlas_ = -1, uCells_ = -1;
  std::unordered_map<std::string, int> cells_;
  int nextCell_ = 0;
  std::vector<float> data_;
  std::vector<unsigned char> pixels_;
};

}  // namespace web
