// What the 3D view draws this frame: every object active in hierarchy with a Look becomes
// instances of a few unit meshes, grouped by mesh so that each mesh is one instanced draw.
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
//   text                   nothing (its label is drawn as a world-space label)
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/look.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "view_math.h"

namespace web {

enum class Prim : int { Box, Sphere, Cylinder, Plane, Arrow, Disc, Count };
constexpr int kPrimCount = static_cast<int>(Prim::Count);

// One instance: the rows of its 3x4 placement matrix, then its colour (alpha below 1 draws it
// unlit and blended, for ground shadows).
struct Instance {
  std::array<float, 12> rows{};
  std::array<float, 4> color{};
};

inline Instance makeInstance(const Mat4& m, const std::array<float, 4>& color) {
  Instance i;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) i.rows[static_cast<std::size_t>(r * 4 + c)] = m.at(r, c);
  i.color = color;
  return i;
}

inline std::array<float, 4> rgba(engine::Color c, float shade = 1) {
  return {c.r / 255.0f * shade, c.g / 255.0f * shade, c.b / 255.0f * shade, 1};
}

// How far each animated part of a character is turned, in degrees about the character's x
// axis (negative swings forward), and how high the whole figure is lifted (in heights).
struct CharacterPose {
  float leftLeg = 0, rightLeg = 0;
  float leftArm = 0, rightArm = 0;
  float leftArmOut = 0, rightArmOut = 0;  // sideways raise, degrees about z
  float lean = 0;                         // torso pitch, negative leans forward
  float lift = 0;
};

// Per-character animation memory: the walk cycle and when the current action began.
struct CharacterMotion {
  float walkPhase = 0;
  float walkBlend = 0;  // 0 standing .. 1 full stride, eased so starts and stops look soft
  int action = 0;       // isPunch value being played
  float actionTime = 0;
  int reaction = 0;     // aiIndex or std_Index being played
  float reactionTime = 0;
  std::uint64_t seenFrame = 0;
};

inline bool animBool(const engine::Animator* a, const char* name) {
  if (!a) return false;
  auto it = a->boolValues().find(name);
  return it != a->boolValues().end() && it->second;
}
inline int animInt(const engine::Animator* a, const char* name) {
  if (!a) return 0;
  auto it = a->intValues().find(name);
  return it == a->intValues().end() ? 0 : it->second;
}

// Advances a character's motion by dt from its animation parameters and gives its pose.
inline CharacterPose animateCharacter(const engine::Animator* a, CharacterMotion& m, float dt) {
  bool moving = animBool(a, "isRun") || animBool(a, "isWalk");
  bool running = animBool(a, "isRun");
  float target = moving ? 1.0f : 0.0f;
  m.walkBlend += (target - m.walkBlend) * std::min(1.0f, dt * 10);
  m.walkPhase = std::fmod(m.walkPhase + dt * (running ? 11.0f : 7.5f) * m.walkBlend, 2 * engine::kPi);

  int action = animInt(a, "isPunch");
  if (action != m.action) {
    m.action = action;
    m.actionTime = 0;
  } else {
    m.actionTime += dt;
  }
  int reaction = animInt(a, "aiIndex");
  if (reaction == 0) reaction = animInt(a, "std_Index");
  if (reaction != m.reaction) {
    m.reaction = reaction;
    m.reactionTime = 0;
  } else {
    m.reactionTime += dt;
  }

  CharacterPose p;
  float swing = std::sin(m.walkPhase) * 38 * m.walkBlend;
  p.leftLeg = swing;
  p.rightLeg = -swing;
  p.leftArm = -swing * 0.8f;
  p.rightArm = swing * 0.8f;
  p.lift = std::fabs(std::cos(m.walkPhase)) * 0.025f * m.walkBlend;
  p.lean = running ? -8 * m.walkBlend : 0;

  // A short wave in [0, 1] for the action's motion.
  float beat = 0.5f - 0.5f * std::cos(std::min(m.actionTime, 10.0f) * 12);
  switch (m.action) {
    case 1:  // slap: the right arm sweeps out and forward
      p.rightArm = -80;
      p.rightArmOut = 20 + 60 * beat;
      break;
    case 2:  // kick: the right leg swings high
      p.rightLeg = -20 - 70 * beat;
      p.leftArm = -30;
      p.rightArm = 20;
      p.lean = 10;
      break;
    case 3:  // wedgie: both arms pull up
      p.leftArm = p.rightArm = -140 + 30 * beat;
      p.lean = -10;
      break;
    case 4:  // pants pull: both arms reach down and tug
      p.leftArm = p.rightArm = -40 - 20 * beat;
      p.lean = -30;
      break;
    case 5:  // the urin kick: a kick with both arms out
      p.rightLeg = -30 - 60 * beat;
      p.leftArmOut = p.rightArmOut = 50;
      break;
    default:
      break;
  }
  if (m.reaction != 0) {
    // A recoil: the figure hops and throws its arms up, leaning back.
    float t = std::min(m.reactionTime, 30.0f);
    p.lift = std::max(p.lift, std::fabs(std::sin(t * 7)) * 0.12f * std::exp(-t * 0.6f) + 0.01f);
    p.leftArmOut = p.rightArmOut = 35 + 25 * std::fabs(std::sin(t * 7));
    p.leftArm = p.rightArm = -150;
    p.lean = 12;
  }
  return p;
}

// The parts of a character one unit tall, standing on the origin, facing +z.
struct CharacterPart {
  Prim prim;
  Mat4 local;
  std::array<float, 4> color;
};

inline std::vector<CharacterPart> characterParts(const CharacterPose& p, engine::Color base) {
  using engine::Quat;
  using engine::Vec3;
  auto tint = [&](float s) { return rgba(base, s); };
  const std::array<float, 4> skin{0.96f, 0.78f, 0.60f, 1};
  const std::array<float, 4> legs{0.18f, 0.22f, 0.34f, 1};
  std::vector<CharacterPart> out;
  out.reserve(11);
  Mat4 root = Mat4::translation({0, p.lift, 0});
  // A limb hangs from its pivot; its box spans downward by its length.
  auto limb = [&](const Mat4& parent, Vec3 pivot, float pitch, float roll, Vec3 box, Prim prim,
                  const std::array<float, 4>& color) {
    Mat4 m = parent * Mat4::translation(pivot) * Mat4::rotation(Quat::euler(pitch, 0, roll)) *
             Mat4::translation({0, -box.y * 0.5f, 0}) * Mat4::scale(box);
    out.push_back({prim, m, color});
  };
  limb(root, {-0.09f, 0.47f, 0}, p.leftLeg, 0, {0.15f, 0.47f, 0.16f}, Prim::Box, legs);
  limb(root, {0.09f, 0.47f, 0}, p.rightLeg, 0, {0.15f, 0.47f, 0.16f}, Prim::Box, legs);
  Mat4 torso = root * Mat4::translation({0, 0.46f, 0}) * Mat4::rotation(Quat::euler(p.lean, 0, 0));
  out.push_back({Prim::Box, torso * Mat4::translation({0, 0.17f, 0}) * Mat4::scale({0.36f, 0.34f, 0.2f}), tint(1)});
  out.push_back({Prim::Box, torso * Mat4::translation({0, 0.03f, 0}) * Mat4::scale({0.37f, 0.08f, 0.21f}), tint(0.7f)});
  out.push_back({Prim::Sphere, torso * Mat4::translation({0, 0.44f, 0}) * Mat4::scale({0.22f, 0.23f, 0.22f}), skin});
  // Hair cap and a nose, so the facing reads from any side.
  out.push_back({Prim::Sphere, torso * Mat4::translation({0, 0.485f, -0.015f}) * Mat4::scale({0.235f, 0.16f, 0.235f}),
                 tint(0.45f)});
  out.push_back({Prim::Box, torso * Mat4::translation({0, 0.43f, 0.11f}) * Mat4::scale({0.04f, 0.05f, 0.04f}), skin});
  limb(torso, {-0.225f, 0.32f, 0}, p.leftArm, -p.leftArmOut, {0.1f, 0.36f, 0.11f}, Prim::Box, tint(0.9f));
  limb(torso, {0.225f, 0.32f, 0}, p.rightArm, p.rightArmOut, {0.1f, 0.36f, 0.11f}, Prim::Box, tint(0.9f));
  return out;
}

// The draw lists of one frame.
struct DrawLists {
  std::array<std::vector<Instance>, kPrimCount> opaque;
  std::vector<Instance> shadows;  // discs, drawn blended after the opaque meshes
  void clear() {
    for (auto& v : opaque) v.clear();
    shadows.clear();
  }
  std::size_t count() const {
    std::size_t n = shadows.size();
    for (auto& v : opaque) n += v.size();
    return n;
  }
};

// Builds the draw lists from a world and keeps the characters' animation memory between frames.
class SceneDrawBuilder {
 public:
  // time: seconds of real time for spinning coins; dt: this frame's duration. Objects that carry
  // a text label, shown or not, are listed in `labelled` on the same walk when it is given.
  void build(engine::World& world, float dt, double time, float groundY, DrawLists& out,
             std::vector<engine::GameObject*>* labelled = nullptr) {
    out.clear();
    if (labelled) labelled->clear();
    ++frame_;
    for (engine::ObjectRef ref : world.objects()) {
      engine::GameObject* o = ref.get();
      if (!o) continue;
      if (labelled && (o->getComponent<engine::TextLabel>() || o->getComponent<engine::RichTextLabel>()))
        labelled->push_back(o);
      if (!o->activeInHierarchy()) continue;
      const engine::Look* look = o->getComponent<engine::Look>();
      if (!look || !look->isActiveAndEnabled()) continue;
      add(*o, *look, dt, time, groundY, out);
    }
    // Forget characters not drawn this frame (destroyed or hidden).
    for (auto it = motions_.begin(); it != motions_.end();)
      it = it->second.seenFrame == frame_ ? std::next(it) : motions_.erase(it);
  }

  std::size_t characterCount() const { return motions_.size(); }

 private:
  static std::uint64_t keyOf(engine::ObjectRef r) {
    return (static_cast<std::uint64_t>(r.index()) << 32) | r.generation();
  }

  void add(engine::GameObject& o, const engine::Look& look, float dt, double time, float groundY, DrawLists& out) {
    using engine::Vec3;
    Mat4 model = Mat4::trs(o.position(), o.rotation(), o.lossyScale()) * Mat4::translation(look.offset);
    Vec3 s = look.size;
    auto color = rgba(look.color);
    auto put = [&](Prim p, const Mat4& m, const std::array<float, 4>& c) {
      out.opaque[static_cast<std::size_t>(p)].push_back(makeInstance(m, c));
    };
    switch (look.mesh) {
      case engine::Mesh::Box:
        put(Prim::Box, model * Mat4::scale(s), color);
        break;
      case engine::Mesh::Sphere:
        put(Prim::Sphere, model * Mat4::scale(s), color);
        break;
      case engine::Mesh::Cylinder:
        put(Prim::Cylinder, model * Mat4::scale(s), color);
        break;
      case engine::Mesh::Capsule: {
        float d = s.x, h = std::max(s.y, s.x);
        float mid = h - d;
        if (mid > 1e-4f) put(Prim::Cylinder, model * Mat4::scale({d, mid, s.z}), color);
        put(Prim::Sphere, model * Mat4::translation({0, mid * 0.5f, 0}) * Mat4::scale({d, d, s.z}), color);
        put(Prim::Sphere, model * Mat4::translation({0, -mid * 0.5f, 0}) * Mat4::scale({d, d, s.z}), color);
        break;
      }
      case engine::Mesh::Plane:
        put(Prim::Plane, model * Mat4::scale({s.x, 1, s.z}), color);
        break;
      case engine::Mesh::Arrow:
        put(Prim::Arrow, model * Mat4::scale(s), color);
        break;
      case engine::Mesh::Coin: {
        float spin = static_cast<float>(std::fmod(time * 200.0, 360.0));
        float bob = static_cast<float>(std::sin(time * 3.0)) * 0.05f * s.x;
        Mat4 m = model * Mat4::translation({0, bob, 0}) * Mat4::rotation(engine::Quat::euler(90, spin, 0)) *
                 Mat4::scale({s.x, s.y, s.x});
        put(Prim::Cylinder, m, look.color == engine::Color::white() ? rgba({255, 200, 40}) : color);
        break;
      }
      case engine::Mesh::Character: {
        CharacterMotion& m = motions_[keyOf(o.ref())];
        m.seenFrame = frame_;
        CharacterPose pose = animateCharacter(o.getComponent<engine::Animator>(), m, dt);
        Mat4 feet = model * Mat4::translation({0, -s.y * 0.5f, 0});
        Mat4 base = feet * Mat4::scale({s.y, s.y, s.y});
        for (const CharacterPart& part : characterParts(pose, look.color))
          put(part.prim, base * part.local, part.color);
        addShadow(feet.transformPoint({0, 0, 0}), s.y * 0.32f * o.lossyScale().x, groundY, out);
        break;
      }
      case engine::Mesh::Text:
        break;
    }
  }

  static void addShadow(engine::Vec3 feet, float radius, float groundY, DrawLists& out) {
    float height = feet.y - groundY;
    if (height < -0.5f || height > 6 || radius <= 0) return;
    float fade = std::clamp(1 - height / 6, 0.0f, 1.0f);
    Mat4 m = Mat4::translation({feet.x, groundY + 0.02f, feet.z}) * Mat4::scale({radius * 2, 1, radius * 2});
    out.shadows.push_back(makeInstance(m, {0, 0, 0, 0.3f * fade}));
  }

  std::unordered_map<std::uint64_t, CharacterMotion> motions_;
  std::uint64_t frame_ = 0;
};

}  // namespace web
