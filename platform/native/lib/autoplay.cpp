/*
 * Plays the game through the on-screen joystick and UI taps, advancing the session's clock a frame
 * at a time until a wanted zone is bought or a deadline passes. Each turn picks one errand from a
 * fixed priority order: buy, sell, collect or prank. An errand reads component fields by name,
 * walks to its target, then waits for the game to react. Targets that fail or are used up are put
 * to rest for a while so that the next turn chooses something else. Every wait and walk is cut to
 * the shared deadline, which must be set before errands run.
 */
#include "native/scenario_autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/nav_components.h"
#include "engine/physics_components.h"
#include "engine/registry.h"
#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"

namespace native {

namespace {

using engine::Component;
using engine::GameObject;
using engine::ObjectRef;

constexpr int kFirstZone = 2, kLastZone = 13;
// The bot stops buying speed-ups above this price: later ones cost more than the walking they
// save on the way to zone 13.
constexpr int kLastSpeedUpPrice = 1600;
// Instruments held before the bot goes to sell them, unless fewer already pay for the zone.
constexpr int kFullLoad = 25;
// A pranked character holds its reaction for 20 s with its collider off.
constexpr double kPrankRest = 21;

Component* firstOfType(engine::World& world, std::string_view type) {
  for (ObjectRef ref : world.objects())
    if (GameObject* o = ref.get())
      for (auto& c : o->components())
        if (type == c->typeName()) return c.get();
  return nullptr;
}

// The alive check comes first, so a destroyed object is never asked whether it is active.
bool shown(ObjectRef o) { return o.alive() && o.activeInHierarchy(); }

bool colliderOn(ObjectRef o) {
  engine::Collider* c = o.getComponent<engine::Collider>();
  return c && c->enabled();
}

std::string zoneName(int zone) { return "zone" + std::to_string(zone); }

}  // namespace

// Checks up front what every errand relies on. A scene without walkable cells is still accepted:
// onGrid_ stays false and distances are then measured in a straight line.
Autoplay::Autoplay(Session& session, Report report) : session_(session), report_(std::move(report)) {
  if (!controller()) throw ScenarioError("autoplay needs the campus: the scene has no PlayerController");
  JoystickDriver& check = stick();  // throws when there is no joystick to steer with
  if (check.reach() <= 0) throw ScenarioError("autoplay cannot steer: the joystick's knob has no room");
  onGrid_ = session_.world().navigation().grid().walkableCellCount() > 0;
}

// Finds the first component of a type and remembers its object and slot, not a pointer, which
// would dangle once the object is destroyed. A remembered place counts only while the object lives
// and that slot still holds the same type; otherwise the world is scanned again. A type that is
// not found is not remembered, so each call for it scans everything.
Component* Autoplay::single(std::string_view type) const {
  auto it = singles_.find(type);
  if (it != singles_.end()) {
    GameObject* o = it->second.object.get();
    if (o && it->second.slot < o->components().size()) {
      Component* c = o->components()[it->second.slot].get();
      if (type == c->typeName()) return c;
    }
  }
  Component* c = firstOfType(session_.world(), type);
  if (c) singles_[std::string(type)] = {c->objectRef(), c->slot()};
  return c;
}

Component* Autoplay::controller() const { return single("PlayerController"); }

// Caches the lookup per class and name. A null result is stored too, so a field the class lacks is
// also looked up only once.
const engine::FieldInfo* Autoplay::fieldOf(const Component& c, std::string_view name) const {
  const engine::ClassInfo* info = engine::Registry::instance().of(c);
  if (!info) return nullptr;
  FieldsByName& byName = fields_[info];
  auto it = byName.find(name);
  if (it == byName.end()) it = byName.emplace(std::string(name), info->field(name)).first;
  return it->second;
}

// Gives the fallback for a null component, an unknown field or a value that is not an integer.
// Callers reading a price pass the largest int, so that a price that cannot be read looks
// unaffordable rather than free.
int Autoplay::intField(const Component* c, std::string_view name, int fallback) const {
  const engine::FieldInfo* f = c ? fieldOf(*c, name) : nullptr;
  if (!f) return fallback;
  engine::Json v = f->read(*c);
  return v.is_number_integer() ? v.get<int>() : fallback;
}

bool Autoplay::boolField(const Component* c, std::string_view name) const {
  const engine::FieldInfo* f = c ? fieldOf(*c, name) : nullptr;
  if (!f) return false;
  engine::Json v = f->read(*c);
  return v.is_boolean() && v.get<bool>();
}

// Only the first target counts when a field refers to several; a null component, a field that is
// no reference or an empty one gives an empty reference.
ObjectRef Autoplay::refField(const Component* c, std::string_view name) const {
  const engine::FieldInfo* f = c ? fieldOf(*c, name) : nullptr;
  if (!f || !f->isReference) return {};
  std::vector<engine::RefTarget> t = f->targets(*c);
  return t.empty() ? ObjectRef{} : t.front().object;
}

int Autoplay::controllerInt(const char* field) const { return intField(controller(), field); }
ObjectRef Autoplay::controllerRef(const char* field) const { return refField(controller(), field); }

bool Autoplay::zoneBought(int zone) const { return bought_.bought(session_.store(), zone); }

// The key pairs index with generation, so a new object that takes over a destroyed one's index
// does not inherit its rest.
bool Autoplay::resting(ObjectRef o) const {
  auto it = resting_.find({o.index(), o.generation()});
  return it != resting_.end() && it->second > session_.time();
}

void Autoplay::restFor(ObjectRef o, double seconds) { resting_[{o.index(), o.generation()}] = session_.time() + seconds; }

// Length on the ground, height ignored, or nullopt when no path exists. For a path from (0, 0) to
// (3, 4) and a thing at (3, 5) it is 5 + 1 = 6.
std::optional<float> Autoplay::pathLength(ObjectRef o) const {
  engine::World& world = session_.world();
  engine::Vec3 from = player().position(), to = o.position();
  if (!onGrid_) return distanceTo(o);
  std::vector<engine::Vec3> path;
  if (!world.navigation().findPath(from, to, path) || path.empty()) return std::nullopt;
  float length = 0;
  for (std::size_t i = 1; i < path.size(); ++i)
    length += std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
  // The path ends on the grid; the thing itself may stand a little beside it.
  return length + std::hypot(path.back().x - to.x, path.back().z - to.z);
}

// Gives the candidate with the shortest path strictly below maxLength, and that length; with none,
// an empty reference and maxLength. Unreachable candidates use up searches too.
ObjectRef Autoplay::nearest(const std::vector<ObjectRef>& candidates, float maxLength, float& length) const {
  // Straight-line distance picks the few worth a path search; the path decides.
  std::vector<std::pair<float, ObjectRef>> byDistance;
  for (ObjectRef o : candidates) byDistance.emplace_back(distanceTo(o), o);
  // Compares distances only, so references need no ordering of their own.
  std::sort(byDistance.begin(), byDistance.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  ObjectRef best;
  length = maxLength;
  constexpr std::size_t kSearched = 6;
  for (std::size_t i = 0; i < byDistance.size() && i < kSearched; ++i) {
    // A path is taken to be no shorter than the straight line, so once the straight distance
    // reaches the best length, no later candidate can win. With straight distances 4, 5 and 9 and
    // paths of 8 and 6 for the first two, the second wins and the third is never searched.
    if (byDistance[i].first >= length) break;
    std::optional<float> l = pathLength(byDistance[i].second);
    if (l && *l < length) {
      length = *l;
      best = byDistance[i].second;
    }
  }
  return best;
}

ObjectRef Autoplay::player() const {
  ObjectRef p = controllerRef("Player");
  return p ? p : controller()->objectRef();
}

// Keeps one driver across walks and builds a new one when the joystick or controller it found is
// gone, as after a scene load. Building throws ScenarioError when there is no joystick to find.
JoystickDriver& Autoplay::stick() const {
  if (!stick_ || !stick_->stillThere()) {
    stick_.reset();
    stick_.emplace(session_);
  }
  return *stick_;
}

// Twice the ideal walking time plus 3 s: a length of 10 at speed 4 gives 3 + 20 / 4 = 8 s. The
// floor of 0.5 keeps a speed of zero from dividing.
double Autoplay::walkTime(float length) const {
  const JoystickDriver& driver = stick();
  float speed = std::max(0.5f, driver.moveSpeed() * driver.reach());
  return 3.0 + 2.0 * length / speed;
}

float Autoplay::distanceTo(ObjectRef o) const {
  engine::Vec3 a = player().position(), b = o.position();
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Runs at least one frame, even with no time left, and tests `done` only after a frame. An empty
// `done` waits out the whole time and returns false.
bool Autoplay::waitFor(double seconds, const std::function<bool()>& done) {
  const double until = std::min(session_.time() + seconds, deadline_);
  do {
    session_.frame();
    if (done && done()) return true;
  } while (session_.time() < until);
  return false;
}

bool Autoplay::tap(ObjectRef element) {
  if (!shown(element)) return false;
  return session_.world().ui().tapElement(element) == engine::UiSystem::TapOutcome::Tapped;
}

WalkResult Autoplay::walkTo(ObjectRef target, double timeout, float radius, const std::function<bool()>& arrived) {
  JoystickDriver& driver = stick();
  // The floor of 0.1 s keeps the timeout positive when the deadline has already passed.
  timeout = std::max(0.1, std::min(timeout, deadline_ - session_.time()));
  auto where = [target]() -> std::optional<engine::Vec3> {
    if (!target.alive()) return std::nullopt;
    return target.position();
  };
  return native::walkTo(session_, driver, where, timeout, radius, arrived);
}

bool Autoplay::playUntil(int zone, double deadline) {
  deadline_ = deadline;
  while (!zoneBought(zone) && session_.time() < deadline_) act(zone);
  // Asked again because the last turn may have bought the zone just as the deadline passed.
  return zoneBought(zone);
}

// Runs one turn. Each errand returns false only if it ran no frame, and true once it has used the
// turn, even if it failed.
void Autoplay::act(int lastZone) {
  const std::uint64_t framesBefore = session_.frameCount();
  const int balance = controllerInt("CurrentdollerValue");
  const int held = controllerInt("InstrumentValue");

  // The lowest zone not yet bought, or 0 when all up to lastZone are; then nothing is missing and
  // any held instrument is worth selling.
  int next = 0;
  for (int z = kFirstZone; z <= lastZone && !next; ++z)
    if (!zoneBought(z)) next = z;
  int owed = next ? controllerInt(("Zone" + std::to_string(next) + "Amount").c_str()) : 0;
  // What the next zone still needs beyond the balance.
  int missing = std::max(0, owed - balance);

  // The null ends the list for collectNearest.
  static const char* const kInstruments[] = {"instrument", nullptr};
  static const char* const kMoney[] = {"doller", "doller2", nullptr};

  // The order is the strategy, since the first errand to return true ends the chain. An instrument
  // counts as 20 dollars here: with 300 missing, 15 held are enough to go and sell. Near
  // instruments and money come before a prank, far money only after it.
  bool acted = (next && missing == 0 && buyZone(next)) || buyExtras(balance) ||
               // Enough instruments to pay for the zone at the lowest price, or a full load.
               (held > 0 && (held * 20 >= missing || held >= kFullLoad) && sell()) ||
               collectNearest(kInstruments, 25) || collectNearest(kMoney, 12) || prank() ||
               collectNearest(kMoney, std::numeric_limits<float>::max()) || (held > 0 && sell());
  // Nothing to do (everyone resting, nothing lying about): let the clock run on.
  if (!acted || session_.frameCount() == framesBefore) waitFor(0.5, {});

  // Expired entries already read as not resting, so dropping them changes no choice; it only
  // bounds the map.
  if (resting_.size() > 256)
    std::erase_if(resting_, [&](const auto& entry) { return entry.second <= session_.time(); });
}

bool Autoplay::buyZone(int zone) {
  std::vector<ObjectRef> pads = session_.world().findWithTag(zoneName(zone));
  ObjectRef pad;
  for (ObjectRef p : pads)
    if (shown(p)) pad = p;
  if (!pad || resting(pad)) return false;
  const std::string flag = "isZone" + std::to_string(zone);
  // The walk ends as soon as the controller reports the pad, or the zone is bought on the way,
  // rather than at the pad's centre.
  WalkResult r = walkTo(pad, 60, 0.6f, [&] { return boolField(controller(), flag.c_str()) || zoneBought(zone); });
  // A pad that vanished is not a failure here: the wait below then ends after its first frame if
  // the zone was bought.
  if (!r.reached && pad.alive()) {
    restFor(pad, 5);
    return true;
  }
  // Standing on the pad, the zone's payment loop takes a step (10 dollars or more) every
  // 0.11 s. Done when the zone is bought, the money runs out, or the payments stop for half a
  // second (pushed off the pad).
  int owed = controllerInt(("Zone" + std::to_string(zone) + "Amount").c_str());
  double lastPaying = session_.time();
  // The limit leaves 3 s to spare: 500 owed gives 50 steps of 0.11 s, so 8.5 s. The flag refreshes
  // lastPaying before the test, so the half second counts only from when it drops.
  waitFor(owed / 10.0 * 0.11 + 3, [&] {
    if (boolField(controller(), flag.c_str())) lastPaying = session_.time();
    return zoneBought(zone) || controllerInt("CurrentdollerValue") < 5 || session_.time() - lastPaying > 0.5;
  });
  return true;
}

// Makes at most one purchase attempt per turn, because `balance` was read at the turn's start and
// is stale after spending. A purchase is reported only if the game's state changed with the tap.
bool Autoplay::buyExtras(int balance) {
  if (Component* guard = single("extraPlayer")) {
    ObjectRef body = refField(guard, "BodyGuard");
    engine::Button* button = guard->object().getComponent<engine::Button>();
    if (body && !body.activeSelf() && button && button->interactable &&
        balance >= intField(guard, "bodyguard_btn_value", std::numeric_limits<int>::max())) {
      if (tap(guard->objectRef()) && body.activeSelf()) report_("bodyguard");
      session_.frame();
      return true;
    }
  }
  if (Component* speed = single("SpeedUpBtn")) {
    int price = intField(speed, "speed_btn_value", std::numeric_limits<int>::max());
    engine::Button* button = speed->object().getComponent<engine::Button>();
    if (price <= kLastSpeedUpPrice && balance >= price && button && button->interactable) {
      // A changed price is the sign that the purchase went through.
      if (tap(speed->objectRef()) && intField(speed, "speed_btn_value") != price) report_("speed-up");
      session_.frame();
      return true;
    }
  }
  if (Component* shop = single("UpgradeManager")) {
    bool wedgie = intField(shop, "Wedgie_ActivceValue") != 1 &&
                  balance >= intField(shop, "Wedgie_btn_value", std::numeric_limits<int>::max());
    bool pants = intField(shop, "PantPullActiceValue") != 1 &&
                 balance >= intField(shop, "PantPull_btn_value", std::numeric_limits<int>::max());
    if (wedgie || pants) return visitShop();
  }
  return false;
}

bool Autoplay::visitShop() {
  std::vector<ObjectRef> areas = session_.world().findWithTag("upgradeArea");
  Component* shop = single("UpgradeManager");
  ObjectRef panel = controllerRef("UpgradePanel");
  if (areas.empty() || !shop || !panel || resting(areas.front())) return false;
  ObjectRef area = areas.front();
  WalkResult r = walkTo(area, 60, 0.6f, [&] { return shown(panel); });
  // The walk can also end by distance alone, so the panel gets up to another second to open.
  if (!r.reached || !waitFor(1, [&] { return shown(panel); })) {
    restFor(area, 30);
    return true;
  }
  struct Row {
    const char* flag;
    const char* button;
    const char* what;
  };
  for (const Row& row : {Row{"Wedgie_ActivceValue", "WedgieLock_BTN", "wedgie upgrade"},
                         Row{"PantPullActiceValue", "Pant_Lock_BTN", "pants-pull upgrade"}}) {
    // A flag of 1 means already owned. Both rows may be tried even if only one is affordable; the
    // flag read after the tap decides what is reported.
    if (intField(shop, row.flag) == 1) continue;
    if (tap(refField(shop, row.button)) && intField(shop, row.flag) == 1) report_(row.what);
    session_.frame();
  }
  return true;
}

// The wait allows 0.06 s an instrument plus 1 s, twice the sale pace: 25 held give 2.5 s.
bool Autoplay::sell() {
  std::vector<ObjectRef> areas = session_.world().findWithTag("sellsArea");
  if (areas.empty() || resting(areas.front())) return false;
  ObjectRef area = areas.front();
  WalkResult r = walkTo(area, 60, 0.6f, [&] { return boolField(controller(), "isSell"); });
  if (!r.reached) {
    restFor(area, 10);
    return true;
  }
  // One sale every 0.03 s until nothing is left.
  waitFor(controllerInt("InstrumentValue") * 0.06 + 1, [&] { return controllerInt("InstrumentValue") <= 0; });
  return true;
}

bool Autoplay::collectNearest(const char* const* tags, float maxDistance) {
  const float feet = player().position().y;
  std::vector<ObjectRef> candidates;
  for (const char* const* tag = tags; *tag; ++tag)
    for (ObjectRef o : session_.world().findWithTag(*tag)) {
      // Things in the air (falling, leaping to the sale spot) or resting up on a roof are out
      // of reach for now.
      if (!shown(o) || !colliderOn(o) || resting(o) || o.position().y - feet > 1.0f) continue;
      candidates.push_back(o);
    }
  float length = 0;
  ObjectRef best = nearest(candidates, maxDistance, length);
  if (!best) return false;
  // Something that disappears during the walk makes it fail, but counts as picked up and gets no
  // rest. One that was reached yet stays rests 10 s, one not reached 60 s.
  WalkResult r = walkTo(best, walkTime(length), 0.3f);
  // Picked up: it leaps away and is destroyed. Anything else is left alone for a while.
  if (best.alive() && !waitFor(0.5, [&] { return !best.alive(); })) restFor(best, r.reached ? 10 : 60);
  return true;
}

bool Autoplay::prank() {
  struct Kind {
    const char* tag;
    const char* panel;
  };
  // The tag decides which option panel the character opens, and later which buttons apply.
  static const Kind kinds[] = {{"ai", "OptionPanel"}, {"std_ai", "OptionPanel"}, {"urinMan", "OptionPanel2"}};
  std::vector<ObjectRef> candidates;
  for (const Kind& kind : kinds)
    for (ObjectRef o : session_.world().findWithTag(kind.tag))
      if (shown(o) && colliderOn(o) && !resting(o)) candidates.push_back(o);
  float length = 0;
  ObjectRef best = nearest(candidates, std::numeric_limits<float>::max(), length);
  const Kind* bestKind = nullptr;
  for (const Kind& kind : kinds)
    if (best && best.tag() == kind.tag) bestKind = &kind;
  // Must come before bestKind is used, which is null when nothing was found.
  if (!best) return false;
  ObjectRef panel = controllerRef(bestKind->panel);
  WalkResult r = walkTo(best, walkTime(length) + 5, 0.3f, [&] { return shown(panel); });
  if (!r.reached || !shown(panel)) {
    restFor(best, 15);
    return true;
  }
  // The pranks this character allows, in turn: the urin kick for its man; slap, kick and the
  // bought upgrades for the others (students show no pants pull).
  std::vector<const char*> buttons;
  if (std::string_view(bestKind->tag) == "urinMan") {
    buttons = {"Urin_Kick_BTN"};
  } else {
    buttons = {"Slap_BTN", "Kick_BTN"};
    if (session_.store().getInt("active") == 1) buttons.push_back("Wedgie_BTN");
    if (session_.store().getInt("pantactive") == 1 && std::string_view(bestKind->tag) == "ai")
      buttons.push_back("Pant_Pull_BTN");
  }
  // The counter runs across characters, so the pranks rotate: with three buttons, a count of 5
  // picks index 2.
  const char* choice = buttons[static_cast<std::size_t>(prankKind_++) % buttons.size()];
  // If the chosen button cannot be tapped, the first in the list is tried before giving up on this
  // character for 5 s.
  if (!tap(controllerRef(choice)) && !tap(controllerRef(buttons.front()))) {
    restFor(best, 5);
    return true;
  }
  ++pranks_;
  restFor(best, kPrankRest);
  // The batch appears over the character one per frame and falls to the ground.
  waitFor(1.0, {});
  return true;
}

}  // namespace native
