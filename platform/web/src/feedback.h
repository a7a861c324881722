// What the player hears, feels and is told on top of the game: cues for pickups, sales,
// purchases and refused taps, which price buttons the balance cannot pay, and the first
// minute's hints. It reads the world after each frame (fields through their tables, the UI
// tree) and changes nothing in it.
//
// Header-only and free of browser calls, so the native tests check it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace web {

// Coin: loose change (the 20 coin); Money: a pickup of 100 or more at once (the 100 coin, a pad's gift).
enum class Cue { Coin, Money, Instrument, Sale, Zone, Purchase, Refused, Prank };
inline const char* cueName(Cue c) {
  switch (c) {
    case Cue::Coin: return "coin";
    case Cue::Money: return "money";
    case Cue::Instrument: return "instrument";
    case Cue::Sale: return "sale";
    case Cue::Zone: return "zone";
    case Cue::Purchase: return "purchase";
    case Cue::Refused: return "refused";
    case Cue::Prank: return "prank";
  }
  return "";
}

// The price a screen element asks: "$N" on the element or under it, or for an element in a
// row (a buy button), on the row's other elements. Nothing when it shows no price.
constexpr int kNoDeeper = 99;
inline std::optional<long long> priceShown(const engine::GameObject& o, int depth = 0) {
  if (const engine::TextLabel* l = o.getComponent<engine::TextLabel>()) {
    const std::string& t = l->text();
    if (t.size() >= 2 && t.size() <= 11 && t[0] == '$' && t.find_first_not_of("0123456789", 1) == std::string::npos)
      return std::stoll(t.substr(1));
  }
  if (depth > 3) return std::nullopt;
  for (engine::ObjectRef c : o.children())
    if (const engine::GameObject* child = c.get())
      if (auto p = priceShown(*child, depth + 1)) return p;
  return std::nullopt;
}

// A backdrop that holds buttons (the shop's panel, the prank panel) asks no price of its own:
// the prices on it belong to its buttons, so it is neither dimmed nor shaken for them.
inline bool holdsButtons(const engine::GameObject& o, int depth = 0) {
  for (engine::ObjectRef c : o.children())
    if (const engine::GameObject* child = c.get())
      if (child->getComponent<engine::Button>() || (depth < 3 && holdsButtons(*child, depth + 1))) return true;
  return false;
}

inline std::optional<long long> priceOf(const engine::GameObject& o) {
  if (holdsButtons(o)) return std::nullopt;
  if (auto p = priceShown(o)) return p;
  const engine::GameObject* row = o.parentObject();
  if (!row || row->getComponent<engine::Canvas>() || !row->getComponent<engine::UiRect>()) return std::nullopt;
  // Only the row's own labels: a neighbour's price (a lock on the next button) is not this one's.
  for (engine::ObjectRef c : row->children())
    if (const engine::GameObject* sibling = c.get(); sibling && sibling != &o && !sibling->getComponent<engine::Button>())
      if (auto p = priceShown(*sibling, kNoDeeper)) return p;
  return std::nullopt;
}

class FeedbackWatch {
 public:
  static constexpr long long kMoneyPickup = 100;
  struct Hints {
    bool walk = false;         // the player has not walked yet and the camera follows the player
    bool prank = false;        // the prank panel is open and no prank was played yet
    engine::Rect prankPanel{}; // canvas pixels, origin bottom-left
    bool walked = false;       // done for good
    bool pranked = false;
  };

  // A finger lifted at a canvas point, before the frame that routes it: a tap on a price
  // element is judged after that frame by whether the balance went down.
  void tapAt(engine::World& world, engine::Vec2 point) {
    engine::ObjectRef hit = world.ui().hitTest(point);
    engine::GameObject* o = hit.get();
    if (!o || !priceOf(*o)) return;
    taps_.push_back({hit, balance(world)});
  }

  // The cues of the frame just run, and the shaken elements (refused taps).
  std::vector<Cue> afterFrame(engine::World& world, std::vector<engine::ObjectRef>& shaken) {
    std::vector<Cue> cues;
    State now = read(world);
    if (primed_) {
      if (now.instruments > last_.instruments) cues.push_back(Cue::Instrument);
      if (now.instruments < last_.instruments) cues.push_back(Cue::Sale);
      else if (now.money >= last_.money + kMoneyPickup) cues.push_back(Cue::Money);
      else if (now.money > last_.money) cues.push_back(Cue::Coin);
      if (now.zones > last_.zones) cues.push_back(Cue::Zone);
      if (now.prank != 0 && last_.prank == 0) cues.push_back(Cue::Prank);
      for (const Tap& t : taps_) {
        if (now.money < t.balance) {
          cues.push_back(Cue::Purchase);
        } else {
          cues.push_back(Cue::Refused);
          shaken.push_back(t.element);
        }
      }
    }
    taps_.clear();
    walked_ = walked_ || now.steering;
    pranked_ = pranked_ || now.prank != 0;
    last_ = now;
    primed_ = true;
    return cues;
  }

  // Whether the balance (as of the last frame) pays the price an element shows (true for
  // elements with none).
  bool affordable(const engine::GameObject& o) const {
    auto p = priceOf(o);
    return !p || last_.money >= *p;
  }

  Hints hints(engine::World& world) {
    Hints h;
    // The walk hint shows only where there is a joystick to drag (not on the loading screen),
    // and waits while the camera is away from the player (the overview): a drag there would
    // move the player out of sight.
    engine::Component* camera = first(world, "CameraControllers", &camera_);
    h.walk = !walked_ && first(world, "Joystick", &joystick_) && (!camera || number(camera, "isActive") != 0);
    h.walked = walked_;
    h.pranked = pranked_;
    if (!panel_.alive()) panel_ = world.findByName("OptionPanel");
    engine::ObjectRef panel = panel_;
    if (panel.activeInHierarchy() && !pranked_)
      if (engine::UiRect* r = panel.getComponent<engine::UiRect>()) {
        h.prank = true;
        h.prankPanel = r->screenRect();
      }
    return h;
  }
  bool walked() const { return walked_; }
  bool pranked() const { return pranked_; }
  // A new scene: the first frame gives the baseline, with no cues.
  void reset() { *this = FeedbackWatch{}; }

 private:
  struct State {
    long long money = 0, instruments = 0;
    int zones = 0, prank = 0;
    bool steering = false;
  };
  struct Tap {
    engine::ObjectRef element;
    long long balance = 0;
  };

  static engine::Component* on(engine::GameObject* o, std::string_view type) {
    if (o)
      for (auto& c : o->components())
        if (type == c->typeName()) return c.get();
    return nullptr;
  }
  // The first component of a type, its object remembered so later frames skip the search.
  static engine::Component* first(engine::World& world, std::string_view type, engine::ObjectRef* cache = nullptr) {
    if (cache)
      if (engine::Component* c = on(cache->get(), type)) return c;
    for (engine::ObjectRef ref : world.objects())
      if (engine::Component* c = on(ref.get(), type)) {
        if (cache) *cache = ref;
        return c;
      }
    return nullptr;
  }
  static long long number(const engine::Component* c, const char* field) {
    if (!c) return 0;
    engine::Json v = engine::readField(*c, field);
    return v.is_number_integer() ? v.get<long long>() : v.is_boolean() ? v.get<bool>() : 0;
  }
  long long balance(engine::World& world) { return number(first(world, "PlayerController", &player_), "CurrentdollerValue"); }

  State read(engine::World& world) {
    State s;
    engine::Component* pc = first(world, "PlayerController", &player_);
    s.money = number(pc, "CurrentdollerValue");
    s.instruments = number(pc, "InstrumentValue");
    s.prank = static_cast<int>(number(pc, "setAnimationIndex"));
    for (int z = 2; z <= 13; ++z) s.zones += number(pc, ("LockedZ" + std::to_string(z)).c_str()) == 1 ? 1 : 0;
    s.steering = number(first(world, "Joystick", &joystick_), "IsTouched") != 0;
    return s;
  }

  State last_;
  engine::ObjectRef player_, joystick_, panel_, camera_;
  bool primed_ = false;
  bool walked_ = false;
  bool pranked_ = false;
  std::vector<Tap> taps_;
};

}  // namespace web
