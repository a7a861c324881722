/*
 * Draws glyph pictures as camera-facing squares in one instanced call. For each sprite, draw()
 * asks cellOf() for an atlas cell, which paints and uploads the glyph the first time it is seen,
 * then packs eight floats into the instance buffer that the vertex shader expands into a square.
 * init() has to succeed first, because it makes the program, buffer, texture and pixel scratch
 * that both methods use.
 */
#include "sprite_pass.h"

#include <GLES3/gl3.h>
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>

#include "gl_program.h"

namespace web {

namespace {

// The atlas: kColumns x kRows cells of kCell pixels.
constexpr int kCell = 128, kColumns = 8, kRows = 4;

// Draws one glyph, centred, into a kCell square of the page's 2D canvas with the browser's own
// emoji font, and copies its RGBA pixels to `out`. The text goes in as a string and is only
// drawn, never parsed as markup.
EM_JS(void, js_draw_glyph, (const char* text, int cell, unsigned char* out), {
  var c = Module.glyphCanvas;
  if (!c) {
    // The canvas is kept on Module and sized only here, so later calls must pass the same cell
    // size.
    c = Module.glyphCanvas = document.createElement('canvas');
    c.width = cell;
    c.height = cell;
  }
  var g = c.getContext('2d', { willReadFrequently: true });
  g.clearRect(0, 0, cell, cell);
  g.textAlign = 'center';
  g.textBaseline = 'middle';
  g.font = Math.round(cell * 0.8) + 'px "Noto Color Emoji", "Apple Color Emoji", "Segoe UI Emoji", sans-serif';
  g.fillText(UTF8ToString(text), cell / 2, cell * 0.55);
  HEAPU8.set(g.getImageData(0, 0, cell, cell).data, out);
});

// Each corner of the square comes from the vertex number; the square faces the camera.
const char* kSpriteVertex = R"(#version 300 es
layout(location = 0) in vec4 a_place;  // centre xyz, size
layout(location = 1) in vec4 a_cell;   // atlas column, row, alpha
uniform mat4 u_viewProj;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec2 u_cells;
out vec2 v_uv;
out float v_alpha;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vec3 w = a_place.xyz + (u_right * (corner.x - 0.5) + u_up * (corner.y - 0.5)) * a_place.w;
  v_uv = (a_cell.xy + vec2(corner.x, 1.0 - corner.y)) / u_cells;
  v_alpha = a_cell.z;
  gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

// The atlas holds colours multiplied by their alpha, so its filtered edges stay clean.
const char* kSpriteFragment = R"(#version 300 es
precision mediump float;
in vec2 v_uv;
in float v_alpha;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
  vec4 c = texture(u_atlas, v_uv) * v_alpha;
  if (c.a < 0.01) discard;
  o_color = c;
}
)";

}  // namespace

bool SpritePass::init(std::string& error) {
  program_ = linkProgram(kSpriteVertex, kSpriteFragment, error);
  if (!program_) return false;
  uViewProj_ = glGetUniformLocation(program_, "u_viewProj");
  uRight_ = glGetUniformLocation(program_, "u_right");
  uUp_ = glGetUniformLocation(program_, "u_up");
  uAtlas_ = glGetUniformLocation(program_, "u_atlas");
  uCells_ = glGetUniformLocation(program_, "u_cells");

  // The atlas's shape and texture unit never change.
  glUseProgram(program_);
  glUniform2f(uCells_, static_cast<float>(kColumns), static_cast<float>(kRows));
  glUniform1i(uAtlas_, 0);
  glUseProgram(0);

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &instances_);
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  // A sprite takes 32 bytes: attribute 0 reads the first four floats and attribute 1 the four from
  // byte 16. The divisor of 1 advances them once per sprite, so all four corners share the same
  // values.
  for (unsigned i = 0; i < 2; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<const void*>(static_cast<std::size_t>(i) * 4 * sizeof(float)));
    glVertexAttribDivisor(i, 1);
  }
  glBindVertexArray(0);

  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Storage only, 1024 x 512 pixels; cells are filled later, one glyph at a time.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kCell * kColumns, kCell * kRows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  // js_draw_glyph writes 128 * 128 * 4 = 65536 bytes here without checking the length, so this
  // size must match kCell.
  pixels_.resize(static_cast<std::size_t>(kCell * kCell * 4));
  return true;
}

int SpritePass::cellOf(const std::string& glyph) {
  if (auto it = cells_.find(glyph); it != cells_.end()) return it->second;
  // Cells are handed out in order and never reused, so after 32 different glyphs a new one gets -1
  // while those already drawn keep working.
  if (nextCell_ >= kColumns * kRows) return -1;
  int cell = nextCell_++;
  js_draw_glyph(glyph.c_str(), kCell, pixels_.data());
  // getImageData returns colours not multiplied by alpha, while the shader and blend mode expect
  // them multiplied. Adding 127 rounds to nearest: colour 100 at alpha 130 gives 13127 / 255 = 51.
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    unsigned a = pixels_[i + 3];
    for (std::size_t k = 0; k < 3; ++k) pixels_[i + k] = static_cast<unsigned char>((pixels_[i + k] * a + 127) / 255);
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Cells run left to right, then down: cell 10 is column 2, row 1, at pixel offset (256, 128).
  glTexSubImage2D(GL_TEXTURE_2D, 0, (cell % kColumns) * kCell, (cell / kColumns) * kCell, kCell, kCell, GL_RGBA,
                  GL_UNSIGNED_BYTE, pixels_.data());
  // The smaller levels must be rebuilt after each upload, or sprites shown small would sample
  // levels that lack the new glyph.
  glGenerateMipmap(GL_TEXTURE_2D);
  cells_.emplace(glyph, cell);
  return cell;
}

void SpritePass::draw(std::vector<Sprite>& sprites, const Mat4& viewProj, engine::Vec3 eye, engine::Vec3 right,
                      engine::Vec3 up) {
  if (sprites.empty()) return;
  // Farthest first, so nearer pictures blend over farther ones.
  std::sort(sprites.begin(), sprites.end(), [&](const Sprite& a, const Sprite& b) {
    // Squared distances give the same order without a square root. The caller's vector is itself
    // reordered.
    return (a.centre - eye).sqrMagnitude() > (b.centre - eye).sqrMagnitude();
  });
  data_.clear();
  for (const Sprite& s : sprites) {
    int cell = cellOf(s.glyph);
    // Written as !(size > 0) so that a NaN size is skipped too. The glyph has already taken its
    // cell by this point, even if the sprite is dropped.
    if (cell < 0 || !(s.size > 0)) continue;
    // The last 0 is padding that keeps the eight-float stride set in init().
    data_.insert(data_.end(), {s.centre.x, s.centre.y, s.centre.z, s.size, static_cast<float>(cell % kColumns),
                               static_cast<float>(cell / kColumns), s.alpha, 0});
  }
  std::size_t count = data_.size() / 8;
  if (count == 0) return;
  glBindVertexArray(vao_);
  // The vertex array does not remember this binding, and the buffer calls below act on whatever is
  // bound.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  // Grows with 16 spare places and never shrinks: 20 sprites reserve 36, so up to 36 fit before
  // the next reallocation.
  if (count > capacity_) {
    capacity_ = count + 16;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * 8 * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data_.size() * sizeof(float)), data_.data());

  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m.data());
  glUniform3f(uRight_, right.x, right.y, right.z);
  glUniform3f(uUp_, up.x, up.y, up.z);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glEnable(GL_BLEND);
  // The source factor is ONE because the colours already carry their alpha; GL_SRC_ALPHA would
  // apply it twice and darken soft edges.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Sprites write no depth, so a square's faint parts cannot hide what is drawn after it.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // No corner data is stored: the shader derives the four corners from gl_VertexID 0 to 3.
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
  // These are set to fixed values, not to what they were before the call, so code drawing
  // afterwards finds culling and depth writes on and blending off.
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
}

}  // namespace web
