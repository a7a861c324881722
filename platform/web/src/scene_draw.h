// What the 3D view draws this frame: every object active in hierarchy with a Look becomes
// instances of a few unit meshes, grouped by mesh so that each mesh is one instanced draw.
// Whatever stands between the camera and the player is drawn see-through, and the builder
// answers whether a sight line (to a world label) is blocked by the scenery.
//
// Mesh conventions (the Look's size is the extents before the object's scale, its offset is
// in the object's local frame):
//   box, sphere, cylinder  centred on the offset, filling the size box (cylinder axis y)
//   capsule                a cylinder with round ends: diameter size.x, total height size.y
//   plane                  a flat square size.x by size.z at the offset, facing up
//   arrow                  a flat arrow pointing along +z, filling the size box
//   coin                   a disc of diameter size.x and thickness size.y, stood upright and
//                          spinning about the vertical
//   character              a little person size.y tall, centred on the offset like the other
//                          meshes (so an offset of half its height stands it on the origin),
//                          animated from the object's Animator
//   guitar, drum,          instruments filling the size box, front towards -z, rocking gently
//   trumpet, violin
//   glyph                  the Look's `glyph` text (an emoji) as a picture size.x tall that
//                          always faces the camera, popping up when it appears
//   text                   nothing (its label is drawn as a world-space label)
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "character_model.h"
#include "component_memo.h"
#include "draw_types.h"
#include "frustum.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/look.h"
#include "engine/physics_components.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "instrument_parts.h"
#include "occlusion.h"
#include "view_math.h"

namespace web {

// A glyph picture: where its centre is, how tall it is, how opaque.
struct Sprite {
  engine::Vec3 centre{};
  float size = 0;
  float alpha = 1;
  std::string glyph;
};

// The draw lists of one frame.
struct DrawLists {
  std::array<std::vector<Instance>, kPrimCount> opaque;
  std::array<std::vector<Instance>, kPrimCount> seeThrough;  // lit, blended after the opaque ones
  std::vector<Instance> shadows;                             // discs, blended over the ground
  std::vector<Sprite> sprites;                               // glyph pictures, drawn last
  void clear() {
    for (auto& v : opaque) v.clear();
    for (auto& v : seeThrough) v.clear();
    shadows.clear();
    sprites.clear();
  }
  std::size_t count() const {
    std::size_t n = shadows.size() + sprites.size();
    for (auto& v : opaque) n += v.size();
    for (auto& v : seeThrough) n += v.size();
    return n;
  }
};

// How opaque something standing between the camera and the player is drawn, and how fast it
// fades out (per second; quick, so the player never disappears) and back in (gentler).
constexpr float kSeeThroughAlpha = 0.28f;
constexpr float kFadeOutRate = 7;
constexpr float kFadeInRate = 2.5f;
// A ground mark (the guide arrow) stays whole up to this height above the ground and fades out
// over the next kMarkFade.
constexpr float kMarkLift = 0.5f;
constexpr float kMarkFade = 1.0f;
// Scenery drawn at least this opaque hides the world labels behind it.
constexpr float kHidesLabelsAlpha = 0.6f;

// The player as the camera should see it: the points on its body the sight lines run to.
struct PlayerSight {
  engine::ObjectRef player;
  std::array<engine::Vec3, 3> points{};  // knees, chest, head
};

// Builds the draw lists from a world and keeps the characters' animation memory between frames.
class SceneDrawBuilder {
 public:
  // time: seconds of real time for spinning coins; dt: this frame's duration. Objects that carry
  // a world label (a text label outside every canvas), shown or not, are listed in `labelled` on
  // the same walk when it is given. With
  // the camera's position `eye`, whatever hides the player from it is drawn see-through; with its
  // `view`, meshes wholly outside it are left out of the lists (sight tests still see them).
  void build(engine::World& world, float dt, double time, float groundY, DrawLists& out,
             std::vector<engine::GameObject*>* labelled = nullptr, const engine::Vec3* eye = nullptr,
             const Frustum* view = nullptr) {
    out.clear();
    view_ = view;
    if (labelled) labelled->clear();
    ++frame_;
    drawn_.clear();
    playerSight_.reset();
    playerRanges_.clear();
    engine::GameObject* player = nullptr;
    objects_ = world.objects();
    firstTaggedPlayer_ = {};
    bool tagSeen = false;
    for (engine::ObjectRef ref : objects_) {
      engine::GameObject* o = ref.get();
      if (!o) continue;
      if (!tagSeen && o->tag() == "Player") {
        firstTaggedPlayer_ = ref;
        tagSeen = true;
      }
      // A copy: looking up the ancestors below may move the memo's entries.
      const auto [look, text, rich, body, animator, canvas] = kinds_.of(*o);
      // Labels in a canvas belong to the heads-up overlay, not the world.
      if (labelled && (text || rich) && !canvas && !inCanvas(o->parentObject())) labelled->push_back(o);
      if (!o->activeInHierarchy()) continue;
      if (!look || !look->isActiveAndEnabled()) continue;
      if (!player && o->tag() == "Player") player = o;
      drawn_.push_back(describe(*o, *look, body, animator));
    }
    for (Drawn& d : drawn_) d.placed = &placed_[d.ref.index()];
    if (player) playerSight_ = sightOf(*player);
    markPlayerParts(player);
    if (eye) fadeWhatHidesThePlayer(*eye, dt);
    else for (Drawn& d : drawn_) d.alpha = 1;
    for (Drawn& d : drawn_) emit(d, dt, time, groundY, out);
    blockers_.clear();
    for (const Drawn& d : drawn_)
      if (d.scenery && !d.player && d.alpha >= kHidesLabelsAlpha) blockers_.push_back(&d.placed->sight);
    // Forget characters, glyphs and fades of objects not drawn this frame (destroyed or hidden).
    forgetUnseen(motions_);
    forgetUnseen(glyphs_);
    forgetUnseen(fades_);
    view_ = nullptr;
  }

  std::size_t characterCount() const { return motions_.size(); }

  // The live objects of the last build, in scene order (World::objects()), for other walks over
  // the same frame's objects.
  const std::vector<engine::ObjectRef>& objects() const { return objects_; }
  // The first of them tagged "Player" (drawn or not), as World::findWithTag would give it.
  engine::ObjectRef firstTaggedPlayer() const { return firstTaggedPlayer_; }

  // A new scene: what was known of the last one's objects (by slot) no longer holds.
  void forgetScene() {
    kinds_.forget();
    objects_.clear();
    firstTaggedPlayer_ = {};
    drawn_.clear();
    blockers_.clear();
    placed_.clear();
  }

  // Whether the scenery drawn this frame (not characters, not moving bodies, not what is drawn
  // see-through, not what the player carries) stands on the straight line from `from` to `to`.
  bool sceneryBlocks(engine::Vec3 from, engine::Vec3 to) const {
    // The segment's own bounds first: most of the campus lies nowhere near it.
    const engine::Vec3 lo{std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)};
    const engine::Vec3 hi{std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)};
    for (const SightBox* box : blockers_) {
      const Aabb& b = box->bounds();
      if (b.max.x < lo.x || b.min.x > hi.x || b.max.z < lo.z || b.min.z > hi.z || b.max.y < lo.y || b.min.y > hi.y)
        continue;
      if (box->blocks(from, to)) return true;
    }
    return false;
  }

  // The player's sight points this frame, when the scene has a drawn object tagged "Player".
  const std::optional<PlayerSight>& playerSight() const { return playerSight_; }

  // How many objects are drawn see-through this frame.
  std::size_t seeThroughCount() const {
    std::size_t n = 0;
    for (const Drawn& d : drawn_) n += d.alpha < 1 ? 1 : 0;
    return n;
  }

  // Whether an instance in the opaque list of `prim` was drawn for the player (or something it
  // carries).
  bool isPlayerInstance(int prim, std::size_t index) const {
    for (const InstanceRange& r : playerRanges_)
      if (r.prim == prim && index >= r.begin && index < r.end) return true;
    return false;
  }

 private:
  // An object's placement as last worked out, with what it was worked out from (its pose and
  // the Look's mesh, offset and size), by slot: the campus mostly stands still.
  struct Placed {
    engine::Mesh mesh = engine::Mesh::Box;
    engine::Vec3 position{}, scale{}, offset{}, size{};
    engine::Quat rotation{};
    bool known = false;
    Mat4 model;
    SightBox sight;
    bool hasSight = false;  // flat or tiny things (planes, coins, arrows, glyphs) never hide anything
    // The meshes of a shape that does not move by itself (box, sphere, cylinder, capsule, plane),
    // placed; their colour is filled in as they are drawn.
    std::array<Instance, 3> fixed{};
    std::array<Prim, 3> fixedPrims{};
    std::array<engine::Vec3, 3> fixedCentres{};
    std::array<float, 3> fixedRadii{};
    int fixedCount = 0;
    // The Look's colour as the shaders take it.
    engine::Color colour{};
    std::array<float, 4> rgba{};
    bool colourKnown = false;
  };
  // One object drawn this frame, with its placement and the box that stands for it in sight tests.
  struct Drawn {
    engine::GameObject* object = nullptr;      // valid during build() only
    const engine::Look* look = nullptr;        // valid during build() only
    const engine::Animator* animator = nullptr;  // valid during build() only
    engine::ObjectRef ref;
    const Placed* placed = nullptr;  // valid from the end of the object walk to the end of build()
    bool scenery = false;   // stands still: no animator, no body
    bool player = false;    // the player or something hanging under it
    float alpha = 1;
  };
  struct InstanceRange {
    int prim = 0;
    std::size_t begin = 0, end = 0;
  };
  struct GlyphMemory {
    double shownAt = 0;
    bool started = false;
    std::uint64_t seenFrame = 0;
  };
  struct Fade {
    float alpha = 1;
    std::uint64_t seenFrame = 0;
  };

  static std::uint64_t keyOf(engine::ObjectRef r) {
    return (static_cast<std::uint64_t>(r.index()) << 32) | r.generation();
  }
  template <class Map>
  void forgetUnseen(Map& map) {
    for (auto it = map.begin(); it != map.end();) it = it->second.seenFrame == frame_ ? std::next(it) : map.erase(it);
  }

  Drawn describe(engine::GameObject& o, const engine::Look& look, const engine::Rigidbody* body,
                 const engine::Animator* animator) {
    using engine::Mesh;
    Drawn d;
    d.object = &o;
    d.look = &look;
    d.ref = o.ref();
    d.animator = animator;
    if (d.ref.index() >= placed_.size()) placed_.resize(d.ref.index() + 1);
    Placed& was = placed_[d.ref.index()];
    const engine::Vec3 position = o.position(), scale = o.lossyScale();
    const engine::Quat rotation = o.rotation();
    if (!was.known || was.mesh != look.mesh || !same(was.position, position) || !same(was.scale, scale) ||
        !same(was.offset, look.offset) || !same(was.size, look.size) || was.rotation.w != rotation.w ||
        was.rotation.x != rotation.x || was.rotation.y != rotation.y || was.rotation.z != rotation.z) {
      was.known = true;
      was.mesh = look.mesh;
      was.position = position;
      was.rotation = rotation;
      was.scale = scale;
      was.offset = look.offset;
      was.size = look.size;
      place(was);
    }
    if (!was.colourKnown || !(was.colour == look.color)) {
      was.colourKnown = true;
      was.colour = look.color;
      was.rgba = rgba(look.color);
    }
    d.scenery = was.hasSight && look.mesh != Mesh::Character && !isInstrument(look.mesh) && !body && !animator;
    return d;
  }

  // Whether `o` or one of its ancestors carries a Canvas.
  bool inCanvas(const engine::GameObject* o) {
    for (; o; o = o->parentObject())
      if (std::get<engine::Canvas*>(kinds_.of(*o))) return true;
    return false;
  }

  // Whether a sphere may show in this frame's view (always, when built without one).
  bool inView(engine::Vec3 centre, float radius) const { return !view_ || view_->mayShow(centre, radius); }
  static float largestAxis(const Mat4& m) {
    return std::max({m.transformDirection({1, 0, 0}).magnitude(), m.transformDirection({0, 1, 0}).magnitude(),
                     m.transformDirection({0, 0, 1}).magnitude()});
  }

  static bool same(engine::Vec3 a, engine::Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

  // The placement, sight box and fixed meshes for the pose and look held in `p`.
  static void place(Placed& p) {
    using engine::Mesh;
    p.model = Mat4::trs(p.position, p.rotation, p.scale) * Mat4::translation(p.offset);
    p.sight = SightBox();
    p.hasSight = false;
    p.fixedCount = 0;
    const Mat4& model = p.model;
    engine::Vec3 s = p.size;
    auto fix = [&](Prim prim, const Mat4& m) {
      auto k = static_cast<std::size_t>(p.fixedCount++);
      p.fixed[k] = makeInstance(m, {});
      p.fixedPrims[k] = prim;
      p.fixedCentres[k] = m.transformPoint({0, 0, 0});
      p.fixedRadii[k] = unitCubeRadius(m);
    };
    switch (p.mesh) {
      case Mesh::Box: fix(Prim::Box, model * Mat4::scale(s)); break;
      case Mesh::Sphere: fix(Prim::Sphere, model * Mat4::scale(s)); break;
      case Mesh::Cylinder: fix(Prim::Cylinder, model * Mat4::scale(s)); break;
      case Mesh::Capsule: {
        float dia = s.x, h = std::max(s.y, s.x);
        float mid = h - dia;
        if (mid > 1e-4f) fix(Prim::Cylinder, model * Mat4::scale({dia, mid, s.z}));
        fix(Prim::Sphere, model * Mat4::translation({0, mid * 0.5f, 0}) * Mat4::scale({dia, dia, s.z}));
        fix(Prim::Sphere, model * Mat4::translation({0, -mid * 0.5f, 0}) * Mat4::scale({dia, dia, s.z}));
        break;
      }
      case Mesh::Plane: fix(Prim::Plane, model * Mat4::scale({s.x, 1, s.z})); break;
      default: break;
    }
    switch (p.mesh) {
      case Mesh::Box:
      case Mesh::Sphere:
      case Mesh::Cylinder:
      case Mesh::Guitar:
      case Mesh::Drum:
      case Mesh::Trumpet:
      case Mesh::Violin:
        p.sight = SightBox(model * Mat4::scale(s));
        p.hasSight = true;
        break;
      case Mesh::Capsule:
        p.sight = SightBox(model * Mat4::scale({s.x, std::max(s.x, s.y), s.z}));
        p.hasSight = true;
        break;
      case Mesh::Character:
        // The body without the swing of its arms: as wide as the shoulders, a little deep.
        p.sight = SightBox(model * Mat4::scale({s.y * 0.5f, s.y, s.y * 0.25f}));
        p.hasSight = true;
        break;
      case Mesh::Plane:
      case Mesh::Arrow:
      case Mesh::Coin:
      case Mesh::Glyph:
      case Mesh::Text:
        break;
    }
  }

  static PlayerSight sightOf(engine::GameObject& player) {
    PlayerSight s;
    s.player = player.ref();
    const engine::Look* look = player.getComponent<engine::Look>();
    float height = look && look->mesh == engine::Mesh::Character ? look->size.y * player.lossyScale().y : 1.8f;
    engine::Vec3 feet = player.position();
    if (look && look->mesh == engine::Mesh::Character) {
      Mat4 model = Mat4::trs(player.position(), player.rotation(), player.lossyScale()) *
                   Mat4::translation(look->offset);
      feet = model.transformPoint({0, -look->size.y * 0.5f, 0});
    }
    s.points = {feet + engine::Vec3{0, height * 0.22f, 0}, feet + engine::Vec3{0, height * 0.58f, 0},
                feet + engine::Vec3{0, height * 0.9f, 0}};
    return s;
  }

  void markPlayerParts(const engine::GameObject* player) {
    if (!player) return;
    for (Drawn& d : drawn_)
      for (const engine::GameObject* o = d.object; o; o = o->parentObject())
        if (o == player) {
          d.player = true;
          break;
        }
  }

  // Anything (but the player and what it carries) on a sight line from the eye to the player
  // fades out quickly; once clear it fades back in.
  void fadeWhatHidesThePlayer(engine::Vec3 eye, float dt) {
    for (Drawn& d : drawn_) {
      bool hides = false;
      if (playerSight_ && d.placed->hasSight && !d.player)
        for (engine::Vec3 p : playerSight_->points)
          if (d.placed->sight.blocks(eye, p)) {
            hides = true;
            break;
          }
      // Only what is fading (or faded) is remembered; everything else is simply opaque.
      auto it = fades_.empty() ? fades_.end() : fades_.find(keyOf(d.ref));
      if (!hides && it == fades_.end()) {
        d.alpha = 1;
        continue;
      }
      Fade& f = it == fades_.end() ? fades_[keyOf(d.ref)] : it->second;
      if (hides) f.alpha = std::max(kSeeThroughAlpha, std::min(f.alpha, 0.9f) - dt * kFadeOutRate);
      else f.alpha = std::min(1.0f, f.alpha + dt * kFadeInRate);
      // Back to opaque: forgotten next frame.
      f.seenFrame = f.alpha >= 1 ? 0 : frame_;
      d.alpha = f.alpha >= 1 ? 1.0f : f.alpha;
    }
  }

  void emit(const Drawn& d, float dt, double time, float groundY, DrawLists& out) {
    using engine::Vec3;
    const engine::Look& look = *d.look;
    engine::GameObject& o = *d.object;
    const Mat4& model = d.placed->model;
    Vec3 s = look.size;
    auto color = d.placed->rgba;
    auto& lists = d.alpha < 1 ? out.seeThrough : out.opaque;
    std::array<std::size_t, kPrimCount> before{};
    if (d.player)
      for (int p = 0; p < kPrimCount; ++p) before[static_cast<std::size_t>(p)] = lists[static_cast<std::size_t>(p)].size();
    auto put = [&](Prim p, const Mat4& m, std::array<float, 4> c) {
      c[3] = d.alpha;
      lists[static_cast<std::size_t>(p)].push_back(makeInstance(m, c));
    };
    switch (look.mesh) {
      case engine::Mesh::Box:
      case engine::Mesh::Sphere:
      case engine::Mesh::Cylinder:
      case engine::Mesh::Capsule:
      case engine::Mesh::Plane:
        for (int i = 0; i < d.placed->fixedCount; ++i) {
          auto k = static_cast<std::size_t>(i);
          if (!inView(d.placed->fixedCentres[k], d.placed->fixedRadii[k])) continue;
          Instance in = d.placed->fixed[k];
          in.color = color;
          in.color[3] = d.alpha;
          lists[static_cast<std::size_t>(d.placed->fixedPrims[k])].push_back(in);
        }
        break;
      case engine::Mesh::Arrow: {
        // A guide arrow marks a spot on the ground. Carried off it (riding on a camera that
        // flies up to the overview) it fades out, and once well clear it is not drawn, so it
        // never hangs huge in the sky over the campus.
        float fade = groundMarkFade(model.transformPoint({0, 0, 0}).y - groundY);
        if (fade <= 0) break;
        color[3] = d.alpha * fade;
        auto& into = color[3] < 1 ? out.seeThrough : out.opaque;
        into[static_cast<std::size_t>(Prim::Arrow)].push_back(makeInstance(model * Mat4::scale(s), color));
        break;
      }
      case engine::Mesh::Coin: {
        float spin = static_cast<float>(std::fmod(time * 200.0, 360.0));
        float bob = static_cast<float>(std::sin(time * 3.0)) * 0.05f * s.x;
        Mat4 m = model * Mat4::translation({0, bob, 0}) * Mat4::rotation(engine::Quat::euler(90, spin, 0)) *
                 Mat4::scale({s.x, s.y, s.x});
        if (!inView(m.transformPoint({0, 0, 0}), unitCubeRadius(m))) break;
        put(Prim::Cylinder, m, look.color == engine::Color::white() ? rgba({255, 200, 40}) : color);
        break;
      }
      case engine::Mesh::Character: {
        CharacterMotion& m = motions_[keyOf(d.ref)];
        m.seenFrame = frame_;
        CharacterPose pose = animateCharacter(d.animator, m, dt);
        // Animated whether in view or not, so one walking back into view is mid-stride. Its whole
        // height about its middle holds its swinging limbs and its shadow.
        if (!inView(model.transformPoint({0, 0, 0}), s.y * largestAxis(model))) break;
        Mat4 feet = model * Mat4::translation({0, -s.y * 0.5f, 0});
        Mat4 base = feet * Mat4::scale({s.y, s.y, s.y});
        for (const ModelPart& part : characterParts(pose, look.color)) put(part.prim, base * part.local, part.color);
        addShadow(feet.transformPoint({0, 0, 0}), s.y * 0.32f * o.lossyScale().x, groundY, out);
        break;
      }
      case engine::Mesh::Guitar:
      case engine::Mesh::Drum:
      case engine::Mesh::Trumpet:
      case engine::Mesh::Violin: {
        // A gentle rock about the vertical, each instrument at its own beat, so a pile of them
        // glints like something to pick up while its front stays towards the camera.
        float phase = static_cast<float>(d.ref.index() % 17) * 0.37f;
        float rock = 22 * static_cast<float>(std::sin(time * 2.2 + phase));
        if (!inView(model.transformPoint({0, 0, 0}), 1.25f * unitCubeRadius(model * Mat4::scale(s)))) break;
        Vec3 box = designBox(look.mesh);
        Mat4 fit = model * Mat4::rotation(engine::Quat::euler(0, rock, 0)) *
                   Mat4::scale({s.x / box.x, s.y / box.y, s.z / box.z});
        for (const ModelPart& part : instrumentParts(look.mesh, look.color)) put(part.prim, fit * part.local, part.color);
        Vec3 centre = model.transformPoint({0, 0, 0});
        addShadow({centre.x, centre.y - s.y * 0.5f, centre.z}, std::max(s.x, s.z) * 0.45f, groundY, out);
        break;
      }
      case engine::Mesh::Glyph: {
        GlyphMemory& g = glyphs_[keyOf(d.ref)];
        g.seenFrame = frame_;
        if (!g.started) {
          g.started = true;
          g.shownAt = time;
        }
        if (look.glyph.empty()) break;
        // Pops up with a little overshoot, then bobs.
        float age = static_cast<float>(time - g.shownAt);
        float pop = popScale(age / 0.25f);
        float bob = static_cast<float>(std::sin(time * 3.4 + d.ref.index() * 0.9)) * 0.05f;
        Vec3 centre = model.transformPoint({0, bob, 0});
        float height = s.x * model.transformDirection({1, 0, 0}).magnitude();
        out.sprites.push_back({centre, height * pop, 1, look.glyph});
        break;
      }
      case engine::Mesh::Text:
        break;
    }
    if (d.player)
      for (int p = 0; p < kPrimCount; ++p) {
        auto k = static_cast<std::size_t>(p);
        if (lists[k].size() > before[k] && &lists == &out.opaque) playerRanges_.push_back({p, before[k], lists[k].size()});
      }
  }

  // How opaque a ground mark is drawn at `lift` above the ground: whole up to kMarkLift, gone
  // kMarkFade higher.
  static float groundMarkFade(float lift) { return std::clamp(1 - (lift - kMarkLift) / kMarkFade, 0.0f, 1.0f); }

  // 0 at t = 0, overshooting a little above 1, then settling on 1 from t = 1.
  static float popScale(float t) {
    if (t >= 1) return 1;
    if (t <= 0) return 0;
    const float c = 1.7f;
    float u = t - 1;
    return 1 + (c + 1) * u * u * u + c * u * u;
  }

  static void addShadow(engine::Vec3 feet, float radius, float groundY, DrawLists& out) {
    float height = feet.y - groundY;
    if (height < -0.5f || height > 6 || radius <= 0) return;
    float fade = std::clamp(1 - height / 6, 0.0f, 1.0f);
    Mat4 m = Mat4::translation({feet.x, groundY + 0.02f, feet.z}) * Mat4::scale({radius * 2, 1, radius * 2});
    out.shadows.push_back(makeInstance(m, {0, 0, 0, 0.3f * fade}));
  }

  ComponentMemo<engine::Look, engine::TextLabel, engine::RichTextLabel, engine::Rigidbody, engine::Animator,
                engine::Canvas>
      kinds_;
  std::vector<Placed> placed_;  // by slot index
  std::unordered_map<std::uint64_t, CharacterMotion> motions_;
  std::unordered_map<std::uint64_t, GlyphMemory> glyphs_;
  std::unordered_map<std::uint64_t, Fade> fades_;
  std::vector<engine::ObjectRef> objects_;
  engine::ObjectRef firstTaggedPlayer_;
  std::vector<Drawn> drawn_;
  std::vector<const SightBox*> blockers_;  // this frame's scenery that hides labels behind it
  std::optional<PlayerSight> playerSight_;
  std::vector<InstanceRange> playerRanges_;
  std::uint64_t frame_ = 0;
  const Frustum* view_ = nullptr;  // during build() only
};

// Whether anything drawn opaque this frame covers a point on the sight line from the eye (the
// player's own meshes, and flat ground meshes, aside). A check on the final draw lists, for the
// page's tests: the player must never be hidden.
inline bool opaqueCovers(const DrawLists& lists, const SceneDrawBuilder& builder, engine::Vec3 eye,
                         engine::Vec3 point) {
  for (int p = 0; p < kPrimCount; ++p) {
    if (p == static_cast<int>(Prim::Plane) || p == static_cast<int>(Prim::Disc)) continue;
    const auto& list = lists.opaque[static_cast<std::size_t>(p)];
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (builder.isPlayerInstance(p, i)) continue;
      if (SightBox(placementOf(list[i])).blocks(eye, point)) return true;
    }
  }
  return false;
}

}  // namespace web
