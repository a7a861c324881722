/*
 * Starts a WebGL2 context, builds the shader programs and unit meshes, and turns each frame's
 * instance lists into a picture. init has to succeed before draw, because draw takes the programs,
 * buffers, light, fog, depth function and winding as already set. setViewport just records a size
 * that the next draw applies. draw runs its passes in a fixed order, and the later ones lean on
 * the depth buffer the opaque meshes filled. The meshes share one upload path, which refills a
 * per-mesh instance buffer before each draw call.
 */
#include "renderer.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include "gl_program.h"
#include "meshes.h"

namespace web {

namespace {

// An instance brings the first three rows of its placement, and the dot products apply them. A row
// (2, 0, 0, 5) takes x = 0.5 to 2 * 0.5 + 5 = 6. Scale changes the normal's length, so the
// fragment shader normalizes it again.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in vec4 a_r0;
layout(location = 3) in vec4 a_r1;
layout(location = 4) in vec4 a_r2;
layout(location = 5) in vec4 a_col;
uniform mat4 u_viewProj;
out vec3 v_nrm;
out vec4 v_col;
out vec3 v_world;
void main() {
  vec4 p = vec4(a_pos, 1.0);
  vec3 w = vec3(dot(a_r0, p), dot(a_r1, p), dot(a_r2, p));
  v_nrm = vec3(dot(a_r0.xyz, a_nrm), dot(a_r1.xyz, a_nrm), dot(a_r2.xyz, a_nrm));
  v_col = a_col;
  v_world = w;
  gl_Position = u_viewProj * vec4(w, 1.0);
}
)";

const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 v_nrm;
in vec4 v_col;
in vec3 v_world;
uniform vec3 u_eye;
uniform vec3 u_light;
uniform vec3 u_fog;
uniform float u_fogDensity;
uniform float u_unlit;
out vec4 o_color;
void main() {
  if (u_unlit > 0.5) { o_color = v_col; return; }
  vec3 n = normalize(v_nrm);
  float diffuse = max(dot(n, u_light), 0.0);
  float sky = 0.5 + 0.5 * n.y;
  vec3 c = v_col.rgb * (0.32 + 0.26 * sky + 0.62 * diffuse);
  // Distance per pixel: large triangles (the ground) would smear a per-vertex distance. Only the
  // distance along the ground counts, so the campus seen from high above (the overview) is not
  // washed out while the horizon still fades.
  float d = length((v_world - u_eye).xz) * u_fogDensity;
  float f = 1.0 - exp(-d * d);
  o_color = vec4(mix(c, u_fog, f), v_col.a);
}
)";

// A full-screen triangle; each pixel's view ray picks the sky colour.
const char* kSkyVertex = R"(#version 300 es
out vec2 v_ndc;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  v_ndc = p;
  gl_Position = vec4(p, 0.999, 1.0);
}
)";

// u_frustum holds the half width and half height of the view at distance 1, so v_ndc (1, 1) gives
// the ray through the top right corner. The test on dir.y also keeps negative bases out of pow,
// where the result is undefined. Below the horizon the ground colour is full from dir.y = -1/6,
// about 10 degrees down.
const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in vec2 v_ndc;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform vec3 u_right;
uniform vec3 u_up;
uniform vec3 u_forward;
uniform vec2 u_frustum;
out vec4 o_color;
void main() {
  vec3 dir = normalize(u_forward + u_right * v_ndc.x * u_frustum.x + u_up * v_ndc.y * u_frustum.y);
  vec3 c = dir.y >= 0.0 ? mix(u_horizon, u_top, pow(dir.y, 0.6)) : mix(u_horizon, u_ground, min(-dir.y * 6.0, 1.0));
  o_color = vec4(c, 1.0);
}
)";

constexpr float kSkyTop[3] = {0.33f, 0.58f, 0.90f};
// Shared by the sky's horizon, the fog and the clear colour, so far meshes fade into the backdrop
// without a visible edge.
constexpr float kHorizon[3] = {0.80f, 0.89f, 0.97f};
constexpr float kFarGround[3] = {0.55f, 0.70f, 0.50f};

}  // namespace

bool Renderer::init(const char* canvasSelector, std::string& error) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  // An opaque canvas: alpha left in the framebuffer by the blended passes cannot let the page show
  // through.
  attrs.alpha = false;
  attrs.antialias = true;
  attrs.depth = true;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvasSelector, &attrs);
  if (ctx <= 0) {
    error = "this browser could not start WebGL2 (error " + std::to_string(ctx) + ")";
    return false;
  }
  context_ = static_cast<int>(ctx);
  // GL calls act on the current context, so this comes before the first program is linked.
  emscripten_webgl_make_context_current(ctx);

  meshProgram_ = linkProgram(kMeshVertex, kMeshFragment, error);
  if (!meshProgram_) return false;
  skyProgram_ = linkProgram(kSkyVertex, kSkyFragment, error);
  if (!skyProgram_) return false;
  uViewProj_ = glGetUniformLocation(meshProgram_, "u_viewProj");
  uEye_ = glGetUniformLocation(meshProgram_, "u_eye");
  uLight_ = glGetUniformLocation(meshProgram_, "u_light");
  uFog_ = glGetUniformLocation(meshProgram_, "u_fog");
  uFogDensity_ = glGetUniformLocation(meshProgram_, "u_fogDensity");
  uUnlit_ = glGetUniformLocation(meshProgram_, "u_unlit");
  uSkyTop_ = glGetUniformLocation(skyProgram_, "u_top");
  uSkyHorizon_ = glGetUniformLocation(skyProgram_, "u_horizon");
  uSkyGround_ = glGetUniformLocation(skyProgram_, "u_ground");
  uSkyRight_ = glGetUniformLocation(skyProgram_, "u_right");
  uSkyUp_ = glGetUniformLocation(skyProgram_, "u_up");
  uSkyForward_ = glGetUniformLocation(skyProgram_, "u_forward");
  uSkyFrustum_ = glGetUniformLocation(skyProgram_, "u_frustum");
  // Stays without attributes, since the sky's corners come from gl_VertexID.
  glGenVertexArrays(1, &skyVao_);
  // What stays the same from frame to frame is set once: the sky's colours, the light and the
  // fog, the depth test and the winding of front faces (only this renderer changes them).
  glUseProgram(skyProgram_);
  glUniform3fv(uSkyTop_, 1, kSkyTop);
  glUniform3fv(uSkyHorizon_, 1, kHorizon);
  glUniform3fv(uSkyGround_, 1, kFarGround);
  // glUniform calls write to the program in use, so the mesh values can be set only after this
  // switch. They stay with the program when another is bound.
  glUseProgram(meshProgram_);
  // Points towards the light, and has unit length because the shader uses its dot product with the
  // normal directly as the diffuse term.
  engine::Vec3 light = engine::Vec3{-0.35f, 1.0f, -0.55f}.normalized();
  glUniform3f(uLight_, light.x, light.y, light.z);
  glUniform3fv(uFog_, 1, kHorizon);
  // At 50 units along the ground, 0.55 squared is about 0.30 and the fog covers 26%; at 100 units
  // it covers about 70%.
  glUniform1f(uFogDensity_, 0.011f);
  // Lit, except while the shadows are drawn (set back after them).
  glUniform1f(uUnlit_, 0);
  glUseProgram(0);
  glClearColor(kHorizon[0], kHorizon[1], kHorizon[2], 1);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  // The view flips z (see view_math.h), so faces wound counter-clockwise in the engine's axes
  // appear clockwise on screen.
  glFrontFace(GL_CW);

  // Slots are indexed by Prim, as the draw lists are. A new Prim needs its own upload here, or its
  // index count stays 0 and nothing is drawn.
  upload(meshes_[static_cast<std::size_t>(Prim::Box)], boxMesh());
  upload(meshes_[static_cast<std::size_t>(Prim::Sphere)], sphereMesh());
  upload(meshes_[static_cast<std::size_t>(Prim::Cylinder)], cylinderMesh());
  upload(meshes_[static_cast<std::size_t>(Prim::Plane)], planeMesh());
  upload(meshes_[static_cast<std::size_t>(Prim::Arrow)], arrowMesh());
  upload(meshes_[static_cast<std::size_t>(Prim::Disc)], discMesh());
  upload(meshes_[static_cast<std::size_t>(Prim::Cone)], coneMesh());
  if (!sprites_.init(error)) return false;
  GLenum e = glGetError();
  if (e != GL_NO_ERROR) {
    error = "WebGL2 set-up failed (GL error " + std::to_string(e) + ")";
    return false;
  }
  return true;
}

void Renderer::upload(GpuMesh& mesh, const MeshData& data) {
  glGenVertexArrays(1, &mesh.vao);
  glBindVertexArray(mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(float)), data.vertices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glGenBuffers(1, &mesh.ibo);
  // The vertex array records this binding, so it must be made while mesh.vao is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  mesh.indexCount = static_cast<int>(data.indices.size());

  glGenBuffers(1, &mesh.instances);
  // No storage yet: capacity 0 makes the first non-empty draw allocate it. The pointers below
  // refer to the buffer object, so they survive later reallocations.
  glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
  // Attributes 2 to 5 read the three placement rows and the colour at bytes 0, 16, 32 and 48, so
  // Instance must keep that layout.
  for (unsigned i = 0; i < 4; ++i) {
    glEnableVertexAttribArray(2 + i);
    glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(static_cast<std::size_t>(i) * 4 * sizeof(float)));
    glVertexAttribDivisor(2 + i, 1);
  }
  glBindVertexArray(0);
}

void Renderer::setViewport(int pixelWidth, int pixelHeight) {
  width_ = std::max(1, pixelWidth);
  height_ = std::max(1, pixelHeight);
  viewportDirty_ = true;
}

void Renderer::drawInstanced(GpuMesh& mesh, const std::vector<Instance>& list) {
  if (list.empty()) return;
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.instances);
  auto bytes = static_cast<GLsizeiptr>(list.size() * sizeof(Instance));
  if (list.size() > mesh.capacity) {
    // Grow with headroom so a growing crowd does not reallocate every frame.
    mesh.capacity = list.size() + list.size() / 2 + 16;
    // For 100 instances this reserves 100 + 50 + 16 = 166. The old contents are dropped, which is
    // fine as the whole list is written next.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.capacity * sizeof(Instance)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, list.data());
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(list.size()));
}

void Renderer::draw(DrawLists& lists, const ViewSetup* view) {
  if (viewportDirty_) {
    glViewport(0, 0, width_, height_);
    viewportDirty_ = false;
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!view) return;

  // Sky first, behind everything and without depth writes.
  glDisable(GL_DEPTH_TEST);
  // The sky triangle runs (-1, -1), (3, -1), (-1, 3), counter-clockwise on screen, so culling
  // would remove it as a back face.
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_);
  glUniform3f(uSkyRight_, view->right.x, view->right.y, view->right.z);
  glUniform3f(uSkyUp_, view->up.x, view->up.y, view->up.z);
  glUniform3f(uSkyForward_, view->forward.x, view->forward.y, view->forward.z);
  glUniform2f(uSkyFrustum_, view->tanHalfFovY * view->aspect, view->tanHalfFovY);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);

  // The meshes (front faces are clockwise on screen: see init).
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glUseProgram(meshProgram_);
  Mat4 viewProj = view->proj * view->view;
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m.data());
  glUniform3f(uEye_, view->eye.x, view->eye.y, view->eye.z);
  for (int p = 0; p < kPrimCount; ++p)
    drawInstanced(meshes_[static_cast<std::size_t>(p)], lists.opaque[static_cast<std::size_t>(p)]);

  // Shadows: unlit, blended over the ground, not writing depth.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  if (!lists.shadows.empty()) {
    // Unlit also skips the fog, which would tint distant black shadows with the horizon colour.
    glUniform1f(uUnlit_, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the discs slightly nearer in depth, so they do not flicker against the ground just
    // beneath them.
    glPolygonOffset(-1, -1);
    drawInstanced(meshes_[static_cast<std::size_t>(Prim::Disc)], lists.shadows);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glUniform1f(uUnlit_, 0);
  }
  // What stands between the camera and the player: lit, blended over what is behind it, and
  // not writing depth so the player drawn before it shows through.
  for (int p = 0; p < kPrimCount; ++p)
    drawInstanced(meshes_[static_cast<std::size_t>(p)], lists.seeThrough[static_cast<std::size_t>(p)]);
  // glClear obeys the depth mask, so leaving it off would stop the next frame from clearing its
  // depth.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);

  // Glyph pictures last, over everything they stand in front of.
  sprites_.draw(lists.sprites, viewProj, view->eye, view->right, view->up);
  glBindVertexArray(0);
}

}  // namespace web
