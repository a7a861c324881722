/*
 * Moves the player as a person would, by dragging a simulated finger on the game's on-screen
 * joystick. The driver finds the controller and the joystick once, then looks them up again by
 * object and slot on each use, because either may vanish while frames run. Press, aim and release
 * share the finger's last position and the pressed flag, and they run no frames themselves, so the
 * caller does that in between. Walking adds route planning over the navigation grid and a loop
 * that turns the route into joystick axes frame by frame.
 */
#include "native/scenario_joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/nav_components.h"
#include "engine/registry.h"
#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"

namespace native {

namespace {

using engine::Component;
using engine::GameObject;
using engine::ObjectRef;
using engine::Vec2;
using engine::Vec3;

constexpr const char* kJoystickType = "Joystick";
constexpr const char* kControllerType = "JoystickPlayerController";

Component* firstOfType(engine::World& world, std::string_view type) {
  // The loop below reads the first letter of the type, which an empty name does not have.
  if (type.empty()) return nullptr;
  for (ObjectRef ref : world.objects())
    if (GameObject* o = ref.get())
      for (auto& c : o->components()) {
        // The first letter rules out nearly every component before the whole name is measured.
        const char* name = c->typeName();
        if (name[0] == type[0] && type == name) return c.get();
      }
  return nullptr;
}

// `matched` remembers the type name's address from the last match.
Component* atSlot(ObjectRef object, std::uint32_t slot, std::string_view type, const char*& matched) {
  GameObject* o = object.get();
  // The slot is checked against the present list, so a shrunken component list gives null and not
  // a read past its end.
  if (!o || slot >= o->components().size()) return nullptr;
  Component* c = o->components()[slot].get();
  const char* name = c->typeName();
  // An equal address spares comparing the text. A different address proves nothing, so the text is
  // compared next and the new address kept.
  if (name == matched) return c;
  if (type != name) return nullptr;
  matched = name;
  return c;
}

const engine::FieldInfo* fieldOf(const Component& c, std::string_view name) {
  const engine::ClassInfo* info = engine::Registry::instance().of(c);
  return info ? info->field(name) : nullptr;
}

// Height is left out, so a target straight above the player counts as reached.
float groundDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// Throws unless the scene has both a controller and a joystick with a screen rectangle, which
// press() relies on. Objects and slots are kept, not component pointers, as those could dangle
// later.
JoystickDriver::JoystickDriver(Session& session) : session_(session) {
  engine::World& world = session.world();
  Component* ctrl = firstOfType(world, kControllerType);
  if (!ctrl) throw ScenarioError(std::string("the scene has no ") + kControllerType + " to steer");
  player_ = ctrl->objectRef();
  controllerSlot_ = ctrl->slot();
  Component* stick = nullptr;
  // The joystick the controller refers to comes first, since a scene may hold several. The first
  // one in the scene is used just when that reference is missing or empty.
  if (const engine::FieldInfo* f = fieldOf(*ctrl, "joystick"); f && f->isReference) {
    std::vector<engine::RefTarget> t = f->targets(*ctrl);
    if (!t.empty() && t.front().component) stick = t.front().component;
  }
  if (!stick) stick = firstOfType(world, kJoystickType);
  if (!stick) throw ScenarioError(std::string("the scene has no ") + kJoystickType);
  joystickObject_ = stick->objectRef();
  joystickSlot_ = stick->slot();
  if (!stick->object().getComponent<engine::UiRect>())
    throw ScenarioError("the joystick's object \"" + stick->object().name() + "\" is no screen element (no UiRect)");
}

Component* JoystickDriver::joystick() const {
  Component* c = atSlot(joystickObject_, joystickSlot_, kJoystickType, joystickName_);
  if (!c) throw ScenarioError("the joystick is gone");
  return c;
}

// Unlike joystick(), this returns null when the component is gone, and fieldFloat then answers
// with its fallback.
Component* JoystickDriver::controller() const {
  return atSlot(player_, controllerSlot_, kControllerType, controllerName_);
}

bool JoystickDriver::stillThere() const {
  return controller() && atSlot(joystickObject_, joystickSlot_, kJoystickType, joystickName_);
}

// Remembers lookups by class and field name. A field the class lacks is stored as null too, so it
// is not searched for again.
const engine::FieldInfo* JoystickDriver::field(const Component& c, const char* name) const {
  // A class's type name is one literal, so its address tells the class.
  const char* type = c.typeName();
  for (const KnownField& k : fields_)
    if (k.type == type && k.name == name) return k.field;
  const engine::FieldInfo* f = fieldOf(c, name);
  fields_.push_back({type, name, f});
  return f;
}

engine::Json JoystickDriver::read(const Component& c, const char* name) const {
  const engine::FieldInfo* f = field(c, name);
  return f ? f->read(c) : engine::Json(nullptr);
}

float JoystickDriver::fieldFloat(Component* c, const char* name, float fallback) const {
  if (!c) return fallback;
  engine::Json v = read(*c, name);
  return v.is_number() ? v.get<float>() : fallback;
}

ObjectRef JoystickDriver::circle() const {
  Component* stick = joystick();
  if (const engine::FieldInfo* f = field(*stick, "circle"); f && f->isReference) {
    f->follow(*stick, followed_);
    if (!followed_.empty() && followed_.front().object) return followed_.front().object;
  }
  throw ScenarioError("the joystick has no base (its field \"circle\" names nothing)");
}

// The longest axis vector the joystick can give: its radius in screen pixels times its factor.
// With maxRadius 50, scale 2 and speedKoef 0.01 that is 1. A missing field counts as 0 and makes
// the reach 0.
float JoystickDriver::reach() const {
  Component* stick = joystick();
  float scale = std::fabs(circle().get()->lossyScale().x);
  return fieldFloat(stick, "maxRadius", 0) * scale * std::fabs(fieldFloat(stick, "speedKoef", 0));
}

float JoystickDriver::moveSpeed() const { return fieldFloat(controller(), "moveSpeed", 10); }

Vec2 JoystickDriver::axes() const {
  Component* stick = joystick();
  return {fieldFloat(stick, "Horizontal", 0), fieldFloat(stick, "Vertical", 0)};
}

bool JoystickDriver::held() const {
  engine::Json v = read(*joystick(), "IsTouched");
  return v.is_boolean() && v.get<bool>();
}

// Puts the finger down on the joystick at a point no other element covers. A second call while
// pressed does nothing.
void JoystickDriver::press() {
  if (pressed_) return;
  if (session_.touches().fingerCount() > 0)
    throw ScenarioError("a finger is still on the screen (a raw touch that was not lifted); the joystick needs finger 0");
  engine::World& world = session_.world();
  GameObject* element = joystickObject_.get();
  if (!element || !element->activeInHierarchy())
    throw ScenarioError("the joystick's object \"" + (element ? element->name() : std::string("?")) + "\" is hidden");
  if (world.frameCount() == 0) world.ui().layout();  // the first frame would lay out before routing
  engine::Rect rect = element->getComponent<engine::UiRect>()->screenRect();
  // The point nearest the middle of the touch area that a press there would reach.
  std::optional<Vec2> best;
  float bestDistance = 0;
  // The elements that take presses, topmost first, with their rectangles worked out once for
  // all the points tried (the hit test's own order and rule).
  std::vector<std::pair<engine::Rect, ObjectRef>> targets;
  {
    const std::vector<engine::UiRect*> order = world.ui().drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if ((*it)->raycastTarget) targets.emplace_back((*it)->screenRect(), (*it)->objectRef());
  }
  // The list runs from topmost down, so the first rectangle containing the point is the one that
  // gets the press. An empty reference means nothing takes it.
  auto hit = [&targets](Vec2 p) {
    for (const auto& [r, object] : targets)
      if (r.contains(p)) return object;
    return ObjectRef{};
  };
  // Tries 9 by 9 points at the centres of equal cells, from about 0.056 to 0.944 of each side.
  // None lies on the edge, and i = j = 4 is the exact middle.
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j) {
      float fx = (static_cast<float>(i) + 0.5f) / (kSteps + 1), fy = (static_cast<float>(j) + 0.5f) / (kSteps + 1);
      Vec2 p{rect.min.x + fx * (rect.max.x - rect.min.x), rect.min.y + fy * (rect.max.y - rect.min.y)};
      if (hit(p) != joystickObject_) continue;
      float d = (p - rect.center()).sqrMagnitude();
      if (!best || d < bestDistance) {
        best = p;
        bestDistance = d;
      }
    }
  if (!best) throw ScenarioError("the joystick's touch area is covered by other elements or takes no presses");
  finger_ = *best;
  session_.touches().down(kFinger, finger_);
  // `finger_` has to match the last position sent, because aim() skips a move to the same place
  // and release() lifts the finger from there.
  finger_ = finger_ + Vec2{1, 1};
  session_.touches().move(kFinger, finger_);
  pressed_ = true;
}

// Works backwards from the axes to the finger: an axis is the offset from the base times
// speedKoef, so the offset is the axis divided by it. With the base at (200, 200), a factor of
// 0.01 and wanted (0.5, 0), the finger goes to (250, 200). A factor of 0 would divide by zero and
// throws instead.
void JoystickDriver::aim(Vec2 wanted) {
  if (!pressed_) press();
  float k = fieldFloat(joystick(), "speedKoef", 0);
  if (k == 0) throw ScenarioError("the joystick cannot steer: its speedKoef is 0");
  Vec3 base = circle().position();
  Vec2 target{base.x + wanted.x / k, base.y + wanted.y / k};
  if (target == finger_) return;
  finger_ = target;
  session_.touches().move(kFinger, finger_);
}

// Run a frame afterwards so that the game sees the lift, as steer() and walkTo() do.
void JoystickDriver::release() {
  if (!pressed_) return;
  session_.touches().up(kFinger, finger_);
  pressed_ = false;
}

// ---- walking ----

namespace {

// Holds the route of one walk. An empty corner list means there is no plan, and aimPoint() may be
// called only when there is one.
class Walk {
 public:
  Walk(Session& session, JoystickDriver& stick)
      : session_(session),
        stick_(stick),
        onGrid_(session.world().navigation().grid().walkableCellCount() > 0) {}

  // Plans from where the player stands. False when the grid has walkable cells but no path.
  bool plan(Vec3 target) {
    Vec3 from = stick_.player().position();
    engine::NavigationBridge& nav = session_.world().navigation();
    corners_.clear();
    // Corner 0 is where the player stands, so heading starts at corner 1.
    next_ = 1;
    plannedTarget_ = target;
    if (!onGrid_) {
      corners_ = {from, target};  // no walkable grid: straight at it
      return true;
    }
    if (!nav.findPath(from, target, corners_)) {
      corners_.clear();
      return false;
    }
    corners_.back() = target;  // aim at the target itself; the grid end may sit just beside it
    return true;
  }

  // The point to head for now: the furthest corner still in a straight clear line.
  Vec3 aimPoint(Vec3 pos) {
    const engine::nav::NavGrid& grid = session_.world().navigation().grid();
    // The index moves forward until the next plan and stops at the last corner. A corner is passed
    // when the player is within 0.3 of it or can go straight to the one after.
    while (next_ + 1 < corners_.size() &&
           (groundDistance(pos, corners_[next_]) < 0.3f || (onGrid_ && grid.isClear(pos, corners_[next_ + 1]))))
      ++next_;
    // The minimum covers a route with a single corner, where index 1 would be past the end.
    return corners_[std::min(next_, corners_.size() - 1)];
  }

  Vec2 axesToward(Vec3 pos, Vec3 aim, float distanceLeft) const {
    Vec2 d{aim.x - pos.x, aim.z - pos.z};
    float len = d.magnitude();
    if (len < 1e-6f) return {};
    float reach = stick_.reach() * 0.999f;  // the knob at the edge of its circle, as a player pushes it
    float length = reach;
    // Close to the end, slow down so one physics step cannot carry the player past it.
    float perStep = stick_.moveSpeed() * reach * session_.world().fixedDeltaTime();
    // With reach near 1, speed 10 and a physics step of 0.02 s, one step covers about 0.2. Slowing
    // starts at 0.4 from the target, the push is about half at 0.2, and it stays at a quarter
    // below 0.1 so the player does not creep to a halt.
    if (perStep > 0 && distanceLeft < 2 * perStep) length = std::max(reach * 0.25f, reach * distanceLeft / (2 * perStep));
    return d * (length / len);
  }

  bool hasPlan() const { return !corners_.empty(); }
  Vec3 plannedTarget() const { return plannedTarget_; }

 private:
  Session& session_;
  JoystickDriver& stick_;
  std::vector<Vec3> corners_;
  bool onGrid_;  // the scene has a walkable grid (else walks go straight)
  std::size_t next_ = 1;
  Vec3 plannedTarget_{};
};

}  // namespace

// Each pass reads the positions, tests for an end, plans if needed, then presses or aims and runs
// one frame. `arrived` may be empty; when given, it can end the walk as reached outside the
// radius.
WalkResult walkTo(Session& session, JoystickDriver& stick, const std::function<std::optional<Vec3>()>& target,
                  double timeout, float radius, const std::function<bool()>& arrived) {
  WalkResult result;
  if (stick.reach() <= 0) throw ScenarioError("the joystick cannot steer: its knob has no room (maxRadius is 0)");
  const double start = session.time();
  const double deadline = start + timeout;
  Walk walk(session, stick);
  // Shared by the endings that return a result. The finger is lifted and a frame run first, so the
  // reported position and distance are those after the lift.
  auto finish = [&](bool reached, std::string problem) {
    if (stick.pressed()) {
      stick.release();
      session.frame();
    }
    result.reached = reached;
    result.problem = std::move(problem);
    if (ObjectRef p = stick.player()) result.player = p.position();
    result.distance = groundDistance(result.player, result.target);
    return result;
  };

  std::optional<Vec3> goal = target();
  if (!goal) return finish(false, "the target is gone");
  result.target = *goal;
  Vec3 lastCheckPos = stick.player().position();
  double lastCheck = start, lastPlan = -1e9;
  int stuckCount = 0;
  double sidestepUntil = -1;
  Vec2 sidestep{};

  while (true) {
    ObjectRef player = stick.player();
    if (!player) return finish(false, "the player is gone");
    goal = target();
    if (!goal) return finish(false, "the target is gone");
    result.target = *goal;
    Vec3 pos = player.position();
    float left = groundDistance(pos, *goal);
    // Arrival is tested before the deadline, so getting there on the last frame still counts.
    if (left <= radius || (arrived && arrived())) return finish(true, "");
    if (session.time() >= deadline) {
      return finish(false, walk.hasPlan() ? "it did not get there in time"
                                          : "there is no walkable path to it from where the player stands");
    }
    double now = session.time();
    // Plans again once the target has moved more than 0.5 from where the route leads, at most
    // twice a second. Without any route it tries on each pass, because the way may open up.
    if (!walk.hasPlan() || groundDistance(walk.plannedTarget(), *goal) > 0.5f) {
      if (now - lastPlan >= 0.5 || !walk.hasPlan()) {
        lastPlan = now;
        walk.plan(*goal);
      }
    }
    if (!stick.pressed()) {
      stick.press();
      session.frame();
      // A frame has passed since the positions were read, so the pass starts over with new ones.
      continue;
    }
    // Without a route the axes stay zero, which holds the finger at the joystick's base while
    // planning is retried.
    Vec2 axes{};
    if (now < sidestepUntil) {
      axes = sidestep;
    } else if (walk.hasPlan()) {
      axes = walk.axesToward(pos, walk.aimPoint(pos), left);
    }
    stick.aim(axes);
    session.frame();

    // Stuck: hardly moved over half a second while steering. Plan again; if that does not
    // help, step aside for a moment.
    if (session.time() - lastCheck >= 0.5) {
      Vec3 now3 = stick.player().position();
      // Time spent stepping aside is not judged, and neither is waiting without a route, since
      // little progress is expected then.
      if (walk.hasPlan() && session.time() >= sidestepUntil && groundDistance(now3, lastCheckPos) < 0.15f) {
        ++stuckCount;
        lastPlan = -1e9;
        walk.plan(*goal);
        // The first stall just plans again. From the second on the player is pushed at right
        // angles to the goal for 0.3 s, changing sides each time: with the goal along +z, count 2
        // pushes toward -x and count 3 toward +x.
        if (stuckCount >= 2) {
          Vec2 d{goal->x - now3.x, goal->z - now3.z};
          float len = std::max(d.magnitude(), 1e-6f);
          float side = (stuckCount % 2 == 0) ? 1.0f : -1.0f;
          sidestep = Vec2{-d.y * side, d.x * side} * (stick.reach() * 0.999f / len);
          sidestepUntil = session.time() + 0.3;
        }
      } else if (groundDistance(now3, lastCheckPos) >= 0.15f) {
        stuckCount = 0;
      }
      // Starts the next half-second window, whatever this one showed.
      lastCheck = session.time();
      lastCheckPos = now3;
    }
  }
}

}  // namespace native
