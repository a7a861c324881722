// The little people of the campus: a pose from the character's animation parameters (walking,
// the player's pranks, a victim's or a student's reaction to one) and the boxes and spheres that
// draw it.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "draw_types.h"
#include "engine/animator.h"

namespace web {

// How far each animated part of a character is turned, in degrees about the character's x
// axis (negative swings forward), and how high the whole figure is lifted (in heights).
struct CharacterPose {
  float leftLeg = 0, rightLeg = 0;
  float leftArm = 0, rightArm = 0;
  float leftArmOut = 0, rightArmOut = 0;  // sideways raise, degrees about z
  float lean = 0;                         // torso pitch, negative leans forward
  float roll = 0;                         // torso tilt to the side, degrees about z
  float headPitch = 0, headTilt = 0;      // the head on the torso: nod (positive looks down), tilt
  float lift = 0;
  float flash = 0;  // 0..1: how far the figure is whitened (the moment a prank lands)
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

// The pose of a character hit by a prank (1 slap, 2 kick, 3 wedgie, 4 pants pull), t seconds
// after it landed: a white flash and a jolt at once, then a held pose that says which prank it
// was, with a little sway so the figure stays alive for the whole reaction.
inline void applyReaction(CharacterPose& p, int reaction, float t) {
  t = std::min(t, 30.0f);
  float jolt = std::exp(-t * 6);                  // 1 at the hit, gone in half a second
  p.flash = std::clamp(1 - t / 0.22f, 0.0f, 1.0f);
  float sway = std::sin(t * 2.4f);
  p.leftLeg = p.rightLeg = 0;
  p.lift = 0.01f;
  switch (reaction) {
    case 1:  // slap: the head snaps aside, a hand flies to the cheek, the body reels
      p.headTilt = 16 + 30 * jolt;
      p.roll = 8 + 14 * jolt + 3 * sway;
      p.lean = 6;
      p.leftArm = -155;
      p.leftArmOut = -12;
      p.rightArm = -20;
      p.rightArmOut = 55;
      p.leftLeg = -8;
      p.rightLeg = 10;
      break;
    case 2:  // kick from behind: bent forward, both hands clutching the backside, hopping
      p.lean = -32 - 10 * jolt;
      p.leftArm = p.rightArm = 55;
      p.leftArmOut = p.rightArmOut = 18;
      p.leftLeg = 28;
      p.rightLeg = -6;
      p.headPitch = -20;
      p.lift = 0.02f + std::fabs(std::sin(t * 6.5f)) * 0.09f * std::exp(-t * 0.7f) + 0.1f * jolt;
      break;
    case 3:  // wedgie: hoisted onto tiptoe, arms flailing overhead, looking up
      p.lift = 0.07f + std::fabs(std::sin(t * 9)) * 0.05f * std::exp(-t * 0.4f);
      p.leftArm = -150 + 25 * std::sin(t * 11);
      p.rightArm = -150 - 25 * std::sin(t * 11);
      p.leftArmOut = p.rightArmOut = 45;
      p.leftLeg = 6;
      p.rightLeg = -6;
      p.lean = 10;
      p.headPitch = -25;
      break;
    case 4:  // pants pulled down: hunched forward, both hands covering the front, head down
      p.lean = -20;
      p.leftArm = p.rightArm = -30;
      p.leftArmOut = p.rightArmOut = -22;
      p.headPitch = 28;
      p.roll = std::sin(t * 15) * 5 * std::exp(-t * 0.6f);
      break;
    default:  // any other reaction value: a plain recoil, arms up
      p.leftArm = p.rightArm = -150;
      p.leftArmOut = p.rightArmOut = 35 + 25 * std::fabs(std::sin(t * 7));
      p.lean = 12;
      p.lift = std::max(p.lift, std::fabs(std::sin(t * 7)) * 0.12f * std::exp(-t * 0.6f) + 0.01f);
      break;
  }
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
  if (m.reaction != 0) applyReaction(p, m.reaction, m.reactionTime);
  return p;
}

// The parts of a character one unit tall, standing on the origin, facing +z.
inline std::vector<ModelPart> characterParts(const CharacterPose& p, engine::Color base) {
  using engine::Quat;
  using engine::Vec3;
  // The hit flash whitens every part a little.
  auto lit = [&](std::array<float, 4> c) {
    for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(k)] += (1 - c[static_cast<std::size_t>(k)]) * p.flash * 0.7f;
    return c;
  };
  auto tint = [&](float s) { return lit(rgba(base, s)); };
  const auto skin = lit({0.96f, 0.78f, 0.60f, 1});
  const auto legs = lit({0.18f, 0.22f, 0.34f, 1});
  const auto eyes = lit({0.10f, 0.08f, 0.08f, 1});
  std::vector<ModelPart> out;
  out.reserve(13);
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
  Mat4 torso = root * Mat4::translation({0, 0.46f, 0}) * Mat4::rotation(Quat::euler(p.lean, 0, p.roll));
  out.push_back({Prim::Box, torso * Mat4::translation({0, 0.17f, 0}) * Mat4::scale({0.36f, 0.34f, 0.2f}), tint(1)});
  out.push_back({Prim::Box, torso * Mat4::translation({0, 0.03f, 0}) * Mat4::scale({0.37f, 0.08f, 0.21f}), tint(0.7f)});
  Mat4 head = torso * Mat4::translation({0, 0.44f, 0}) * Mat4::rotation(Quat::euler(p.headPitch, 0, p.headTilt));
  out.push_back({Prim::Sphere, head * Mat4::scale({0.22f, 0.23f, 0.22f}), skin});
  // Hair cap, eyes and a nose, so the facing reads from any side.
  out.push_back({Prim::Sphere, head * Mat4::translation({0, 0.045f, -0.015f}) * Mat4::scale({0.235f, 0.16f, 0.235f}),
                 tint(0.45f)});
  for (float x : {-0.045f, 0.045f})
    out.push_back({Prim::Sphere, head * Mat4::translation({x, 0.005f, 0.098f}) * Mat4::scale({0.035f, 0.04f, 0.03f}),
                   eyes});
  out.push_back({Prim::Box, head * Mat4::translation({0, -0.01f, 0.11f}) * Mat4::scale({0.04f, 0.05f, 0.04f}), skin});
  limb(torso, {-0.225f, 0.32f, 0}, p.leftArm, -p.leftArmOut, {0.1f, 0.36f, 0.11f}, Prim::Box, tint(0.9f));
  limb(torso, {0.225f, 0.32f, 0}, p.rightArm, p.rightArmOut, {0.1f, 0.36f, 0.11f}, Prim::Box, tint(0.9f));
  return out;
}

}  // namespace web
