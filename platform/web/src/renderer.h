// The WebGL2 renderer: a sky gradient, a ground plane, the scene's meshes drawn instanced (one
// draw per mesh kind) with a directional light and distance fog, then soft ground shadows, what
// stands between the camera and the player see-through, and the glyph pictures.
#pragma once

#include <array>
#include <string>

#include "meshes.h"
#include "scene_draw.h"
#include "sprite_pass.h"
#include "view_math.h"

namespace web {

struct ViewSetup {
  Mat4 view, proj;
  engine::Vec3 eye;
  engine::Vec3 right, up, forward;  // the camera's axes in the world
  float tanHalfFovY = 0.577f, aspect = 1;
};

class Renderer {
 public:
  Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Creates the WebGL2 context on the canvas and the GPU resources; false and a reason on failure.
  bool init(const char* canvasSelector, std::string& error);
  void setViewport(int pixelWidth, int pixelHeight);
  // Draws the lists from `view`; with no camera, only the backdrop.
  void draw(DrawLists& lists, const ViewSetup* view);

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0, instances = 0;
    int indexCount = 0;
    std::size_t capacity = 0;  // instance buffer size in instances
  };
  void upload(GpuMesh& mesh, const MeshData& data);
  void drawInstanced(GpuMesh& mesh, const std::vector<Instance>& list);

  int context_ = 0;
  int width_ = 1, height_ = 1;
  bool viewportDirty_ = true;  // the size changed since the viewport was last set
  unsigned meshProgram_ = 0, skyProgram_ = 0, skyVao_ = 0;
  std::array<GpuMesh, kPrimCount> meshes_{};
  SpritePass sprites_;
  // Uniform locations.
  int uViewProj_ = -1, uEye_ = -1, uLight_ = -1, uFog_ = -1, uFogDensity_ = -1, uUnlit_ = -1;
  int uSkyTop_ = -1, uSkyHorizon_ = -1, uSkyGround_ = -1, uSkyRight_ = -1, uSkyUp_ = -1, uSkyForward_ = -1,
      uSkyFrustum_ = -1;
};

}  // namespace web
