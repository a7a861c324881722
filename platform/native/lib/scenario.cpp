/*
 * Reads a scenario from JSON text, checks it, and plays its steps in order against one running
 * game session. Parsing turns each step object into a typed step and throws on the first thing it
 * cannot accept, so a misspelt key or component type is reported before a session is built. The
 * runner then carries the steps out, writes JSON lines with values to one stream and messages to
 * another, and stops at the first step that fails. The result is 0 when the steps pass, 1 for an
 * unmet expectation or walk, 2 for an error in the scenario and 3 when the game throws.
 */
#include "native/scenario.h"

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

#include "engine/json_text.h"
#include "engine/ui/ui_system.h"
#include "native/scenario_files.h"
#include "native/scenario_joystick.h"
#include "native/scenario_session.h"

namespace native {

namespace {

using engine::detail::describeJson;

// One row of the verb table: the key that names the step, its enum value, and the other keys that
// may stand beside it in the same step object.
struct VerbEntry {
  const char* name;
  Step::Verb verb;
  std::set<std::string> modifiers;
};

// Parsing, error texts and verbName all read this table. A new verb needs a row here, a case in
// parseStep and a case in Runner::execute.
const std::vector<VerbEntry>& verbs() {
  static const std::vector<VerbEntry> table = {
      {"wait", Step::Verb::Wait, {}},
      {"frames", Step::Verb::Frames, {}},
      {"place", Step::Verb::Place, {"at", "on"}},
      {"tap", Step::Verb::Tap, {}},
      {"call", Step::Verb::Call, {}},
      {"touch", Step::Verb::Touch, {"at", "id"}},
      {"steer", Step::Verb::Steer, {"for"}},
      {"walk_to", Step::Verb::WalkTo, {"timeout"}},
      {"set", Step::Verb::Set, {"value"}},
      {"relaunch", Step::Verb::Relaunch, {}},
      {"print", Step::Verb::Print, {}},
      {"expect", Step::Verb::Expect, {}},
  };
  return table;
}

std::string verbList() {
  std::string s;
  for (auto& v : verbs()) s += (s.empty() ? "" : ", ") + std::string(v.name);
  return s;
}

// The text goes in as it is, without escaping, so the result is for messages and not for building
// JSON.
std::string inQuotes(std::string_view s) {
  std::string out(1, '"');
  out.append(s);
  out.push_back('"');
  return out;
}

// The size is checked along with the kinds, so after a true result the caller may index elements 0
// to n-1 and read them as numbers.
bool isNumberArray(const Json& v, std::size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (auto& x : v)
    if (!x.is_number()) return false;
  return true;
}

// Infinity and NaN are refused too, so the range checks of the callers compare ordinary values.
double finiteNumber(const Json& v, const std::string& what) {
  if (!v.is_number() || !std::isfinite(v.get<double>()))
    throw ScenarioError(what + ": expected a number, found " + describeJson(v));
  return v.get<double>();
}

// Zero is accepted here; walk_to adds its own check because a timeout of 0 makes no sense there.
double seconds(const Json& v, const std::string& what) {
  double s = finiteNumber(v, what);
  // Beyond the bound a frame count would not fit a whole number.
  if (s < 0 || s > kMaxScenarioSeconds)
    throw ScenarioError(what + ": expected a number of seconds from 0 to " + Json(kMaxScenarioSeconds).dump() +
                        ", found " + v.dump());
  return s;
}

// Numbers within -limit..limit, as floats: [x, y, z] or [x, y].
bool isBoundedArray(const Json& v, std::size_t n, double limit) {
  if (!isNumberArray(v, n)) return false;
  // The test is written as "not within the limit" because a NaN fails every comparison and is
  // refused this way.
  for (auto& x : v)
    if (!(std::fabs(x.get<double>()) <= limit)) return false;
  return true;
}

// Seconds as a person writes them: 3, 2.5.
std::string secondsText(double s) {
  std::ostringstream o;
  o << s;
  return o.str();
}

// Rounds up, so a wait is not shorter than asked: 0.51 s at 60 fps is 30.6 and gives 31 frames.
// The small subtraction keeps rounding noise from adding a frame: a product of 30.0000000001 gives
// 30, not 31. Zero seconds gives 0 frames.
long long wholeFrames(double secondsValue, double fps) {
  return static_cast<long long>(std::ceil(secondsValue * fps - 1e-6));
}

// Checks the JSON kind and leaves the syntax to parsePath. Callers still pass the result to
// checkExpr or checkSettablePath.
Path pathArgument(const Json& v, const std::string& what) {
  if (!v.is_string()) throw ScenarioError(what + ": expected a path (a string), found " + describeJson(v));
  return parsePath(v.get<std::string>());
}

// Works in two passes over the keys, first to find the single verb and then to refuse keys that
// verb does not take, before the argument is read. The messages thrown here carry no step number;
// parseScenario adds it.
Step parseStep(const Json& j, std::size_t index) {
  Step s;
  s.index = index;
  if (!j.is_object()) throw ScenarioError("expected an object with one verb, found " + describeJson(j));
  const VerbEntry* entry = nullptr;
  for (auto& [key, value] : j.items()) {
    for (auto& v : verbs())
      if (key == v.name) {
        if (entry)
          throw ScenarioError("has two verbs, " + inQuotes(entry->name) + " and " + inQuotes(key) + "; a step has one");
        entry = &v;
      }
  }
  if (!entry) throw ScenarioError("has no verb; expected one of " + verbList());
  // This needs a pass of its own, since the allowed keys are known only once the verb is. A "tap"
  // with an "at" beside it is refused here, because the row for "tap" lists no modifiers.
  for (auto& [key, value] : j.items())
    if (key != entry->name && !entry->modifiers.count(key))
      throw ScenarioError("unknown key " + inQuotes(key) + " for " + inQuotes(entry->name));
  s.verb = entry->verb;
  const Json& arg = j.at(entry->name);
  const std::string verb = entry->name;
  auto has = [&](const char* k) { return j.contains(k); };

  switch (s.verb) {
    case Step::Verb::Wait:
      s.seconds = seconds(arg, inQuotes(verb));
      break;
    case Step::Verb::Frames:
      // JSON keeps unsigned and signed whole numbers apart, and each is compared in its own type.
      // A huge unsigned value read as long long could turn negative and slip past the upper bound.
      // A value held as floating point is refused even when it is whole.
      if (!arg.is_number_integer() || (!arg.is_number_unsigned() && arg.get<long long>() < 0) ||
          (arg.is_number_unsigned() && arg.get<unsigned long long>() > static_cast<unsigned long long>(kMaxScenarioFrames)))
        throw ScenarioError("\"frames\": expected a whole number of frames from 0 to " + std::to_string(kMaxScenarioFrames) +
                            ", found " + describeJson(arg));
      s.frames = arg.get<long long>();
      break;
    case Step::Verb::Place:
      s.path = pathArgument(arg, "\"place\"");
      // The two flags are equal when both keys are present and also when both are missing, so one
      // comparison refuses both cases.
      if (has("at") == has("on")) throw ScenarioError("\"place\" needs exactly one of \"at\" [x, y, z] and \"on\" PATH");
      if (has("at")) {
        const Json& at = j["at"];
        if (!isBoundedArray(at, 3, kMaxPlaceCoordinate))
          throw ScenarioError("\"at\": expected [x, y, z], each from -1e6 to 1e6, found " + describeJson(at));
        s.at = engine::Vec3{at[0].get<float>(), at[1].get<float>(), at[2].get<float>()};
      } else {
        s.on = pathArgument(j["on"], "\"on\"");
        // The path is wrapped as an expression so that it goes through the same check as those in
        // print and expect. The returned shape is not needed here.
        checkExpr(Expr{Expr::Kind::Path, {}, *s.on, s.on->text});
      }
      checkExpr(Expr{Expr::Kind::Path, {}, s.path, s.path.text});
      break;
    case Step::Verb::Tap:
    case Step::Verb::WalkTo:
      s.path = pathArgument(arg, inQuotes(verb));
      checkExpr(Expr{Expr::Kind::Path, {}, s.path, s.path.text});
      if (s.verb == Step::Verb::WalkTo) {
        // Without a "timeout" the walk gets 30 seconds. A written 0 passes seconds() and is
        // refused on the next line.
        s.seconds = has("timeout") ? seconds(j["timeout"], "\"timeout\"") : 30.0;
        if (s.seconds <= 0) throw ScenarioError("\"timeout\": expected a number of seconds above 0");
      }
      break;
    case Step::Verb::Call: {
      if (!arg.is_string()) throw ScenarioError("\"call\": expected \"Type.Operation\", found " + describeJson(arg));
      std::string text = arg.get<std::string>();
      // The text is split at its first dot, so "Door.Open" gives type "Door" and operation "Open",
      // while "A.B.C" gives "A" and "B.C". A dot at either end would leave one half empty and is
      // refused.
      auto dot = text.find('.');
      if (dot == std::string::npos || dot == 0 || dot + 1 == text.size())
        throw ScenarioError("\"call\": expected \"Type.Operation\", found " + inQuotes(text));
      s.callType = text.substr(0, dot);
      s.callOperation = text.substr(dot + 1);
      // Type and operation are looked up while parsing, so a wrong name fails before the scene
      // loads. Whether the scene holds such a component is found out when the step runs.
      const engine::ClassInfo* info = engine::Registry::instance().find(s.callType);
      if (!info) throw ScenarioError("\"call\": unknown component type " + inQuotes(s.callType));
      if (!info->operation(s.callOperation)) {
        std::string known;
        for (auto& [name, op] : info->operations) known += (known.empty() ? "" : ", ") + name;
        throw ScenarioError("\"call\": " + s.callType + " has no bindable operation " + inQuotes(s.callOperation) +
                            (known.empty() ? " (it has none)" : " (it has " + known + ")"));
      }
      break;
    }
    case Step::Verb::Touch: {
      if (!arg.is_string()) throw ScenarioError("\"touch\": expected \"down\", \"move\" or \"up\", found " + describeJson(arg));
      std::string a = arg.get<std::string>();
      if (a == "down")
        s.touch = Step::TouchAction::Down;
      else if (a == "move")
        s.touch = Step::TouchAction::Move;
      else if (a == "up")
        s.touch = Step::TouchAction::Up;
      else
        throw ScenarioError("\"touch\": expected \"down\", \"move\" or \"up\", found " + inQuotes(a));
      if (!has("at")) throw ScenarioError("\"touch\" needs \"at\": [x, y] in screen pixels");
      const Json& at = j["at"];
      if (!isBoundedArray(at, 2, kMaxScreenPixels))
        throw ScenarioError("\"at\": expected [x, y] in screen pixels, each from -100000 to 100000, found " +
                            describeJson(at));
      s.point = {at[0].get<float>(), at[1].get<float>()};
      // Without "id" the step keeps its default touch id. Negative ids are accepted; unsigned
      // values above the signed 64-bit maximum are refused because they could not be read as long
      // long unchanged.
      if (has("id")) {
        if (!j["id"].is_number_integer() || (j["id"].is_number_unsigned() && j["id"].get<unsigned long long>() > INT64_MAX))
          throw ScenarioError("\"id\": expected a whole number, found " + describeJson(j["id"]));
        s.touchId = j["id"].get<long long>();
      }
      break;
    }
    case Step::Verb::Steer:
      // This is just a coarse bound. How far the joystick really reaches depends on the loaded
      // scene, so Runner::steer checks that later.
      if (!isBoundedArray(arg, 2, kMaxScreenPixels))
        throw ScenarioError("\"steer\": expected [h, v], found " + describeJson(arg));
      s.point = {arg[0].get<float>(), arg[1].get<float>()};
      if (!has("for")) throw ScenarioError("\"steer\" needs \"for\": the seconds to hold the joystick");
      s.seconds = seconds(j["for"], "\"for\"");
      break;
    case Step::Verb::Set: {
      s.path = pathArgument(arg, "\"set\"");
      if (!has("value")) throw ScenarioError("\"set\" needs \"value\"");
      s.value = j["value"];
      // The path comes first because its shape decides which values fit. Null is then refused with
      // its own message before the general shape check.
      Shape shape = checkSettablePath(s.path);
      if (s.value.is_null()) throw ScenarioError("\"value\": null cannot be written to " + inQuotes(s.path.text));
      checkValueShape(s.value, shape, inQuotes(s.path.text));
      break;
    }
    case Step::Verb::Relaunch:
      // The argument carries no setting, so false is refused and not taken as "skip this step".
      if (!arg.is_boolean() || !arg.get<bool>()) throw ScenarioError("\"relaunch\": expected true, found " + describeJson(arg));
      break;
    case Step::Verb::Print:
      // An empty list passes and prints a line with empty values, unlike "expect", which needs at
      // least one entry.
      if (!arg.is_array()) throw ScenarioError("\"print\": expected a list of expressions, found " + describeJson(arg));
      for (auto& e : arg) {
        if (!e.is_string()) throw ScenarioError("\"print\": expected expressions (strings), found " + describeJson(e));
        Expr expr = parseExpr(e.get<std::string>());
        checkExpr(expr);
        s.exprs.push_back(std::move(expr));
      }
      break;
    case Step::Verb::Expect:
      // Each key is the text of an expression and each value is what it should equal when the step
      // runs.
      if (!arg.is_object() || arg.empty())
        throw ScenarioError("\"expect\": expected an object of expressions and values, found " + describeJson(arg));
      for (auto& [text, value] : arg.items()) {
        Expr expr = parseExpr(text);
        // The kind of value an expression yields is known from its check, so an expected value of
        // the wrong kind is reported without running the game. This has to come before the next
        // line moves the expression away.
        checkValueShape(value, checkExpr(expr), inQuotes(text));
        s.expects.emplace_back(std::move(expr), value);
      }
      break;
  }
  return s;
}

// " (verb)" for a step object with exactly one verb, for messages about it.
std::string stepVerbSuffix(const Json& j) {
  const char* found = nullptr;
  for (auto& v : verbs())
    if (j.contains(v.name)) {
      // With two verbs neither can stand for the step, so no suffix is given and parseStep's own
      // message names both.
      if (found) return "";
      found = v.name;
    }
  return found ? std::string(" (") + found + ")" : "";
}

// Carries one message for each mismatch, so a single expect step can report several lines. It does
// not derive from std::exception, so it needs its own handler, as in run(), where it becomes
// result 1. Both expect and walk_to throw it.
struct ExpectationFailed {
  std::vector<std::string> messages;
};

// Plays one parsed scenario. The scenario and both streams are held by reference and must outlive
// the runner; the session belongs to it and lasts through all steps, so state left by one step,
// such as a finger still down, carries over to the next.
class Runner {
 public:
  Runner(const Scenario& scenario, const RunOptions& options, std::ostream& out, std::ostream& err, std::string file)
      : scenario_(scenario), out_(out), err_(err), file_(std::move(file)), session_(sessionOptions(scenario, options, err)) {}

  // Starting the session and running a step share one scheme: a ScenarioError is blamed on the
  // scenario and gives 2, another std::exception is blamed on the game and gives 3. The
  // ScenarioError handler stands first so that the broader one cannot take its place.
  int run() {
    try {
      session_.start();
    } catch (const ScenarioError& e) {
      err_ << file_ << ": " << e.what() << "\n";
      return 2;
    } catch (const std::exception& e) {
      err_ << file_ << ": the game failed while the scene loaded: " << e.what() << "\n";
      return 3;
    }
    // Steps count from 0, so the first one is reported as "step 0 (wait): ...". The first failure
    // returns at once and later steps do not run.
    for (const Step& step : scenario_.steps) {
      std::string where = file_ + ": step " + std::to_string(step.index) + " (" + verbName(step.verb) + "): ";
      try {
        execute(step);
      } catch (const ExpectationFailed& f) {
        for (auto& m : f.messages) err_ << where << m << "\n";
        return 1;
      } catch (const ScenarioError& e) {
        err_ << where << e.what() << "\n";
        return 2;
      } catch (const std::exception& e) {
        err_ << where << "the game failed: " << e.what() << "\n";
        return 3;
      }
    }
    return 0;
  }

 private:
  // Static because it is called while the members are still being initialized. A seed in the run
  // options wins over the one in the scenario. The warnings pointer refers to the caller's stream,
  // which has to stay alive as long as the session.
  static SessionOptions sessionOptions(const Scenario& s, const RunOptions& o, std::ostream& err) {
    SessionOptions so;
    so.scene = s.scene;
    so.seed = o.seed.value_or(s.seed);
    so.fps = s.fps;
    so.screen = s.screen;
    so.initialStore = s.store;
    so.storeFile = o.storeFile;
    so.repoRoot = o.repoRoot;
    so.warnings = &err;
    return so;
  }

  // Makes a missing object an error. Tap does not use it, since there a missing element is
  // allowed.
  PathTarget liveObject(const Path& path, EvalContext& ctx) {
    PathTarget t = resolveObject(path, ctx);
    if (t.gone || !t.object) throw ScenarioError(inQuotes(path.text) + " is gone");
    return t;
  }

  // Writes one JSON object per line and flushes it, so a reader of the stream sees the values at
  // once, even if a later step fails.
  void printLine(const Step& step, Json values) {
    Json line = Json::object();
    line["step"] = step.index;
    line["t"] = session_.time();
    line["frame"] = session_.frameCount();
    line["values"] = std::move(values);
    out_ << line.dump() << "\n";
    out_.flush();
  }

  // Wait, frames, steer and walk_to ask the session to run frames. Place, tap, call, touch and set
  // run none here, so several of them in a row act at the same frame, and per-frame game code
  // reacts once a later step runs frames.
  void execute(const Step& step) {
    switch (step.verb) {
      case Step::Verb::Wait:
        session_.frames(wholeFrames(step.seconds, scenario_.fps));
        break;
      case Step::Verb::Frames:
        session_.frames(step.frames);
        break;
      case Step::Verb::Place: {
        EvalContext ctx = session_.context(false);
        PathTarget t = liveObject(step.path, ctx);
        engine::Vec3 p;
        if (step.at) {
          p = *step.at;
        } else {
          // Takes x and z from the other object and keeps the placed object's own height:
          // something at (0, 1, 0) placed on an object at (5, 3, 7) ends up at (5, 1, 7).
          engine::Vec3 over = liveObject(*step.on, ctx).object.position();
          p = t.object.position();
          p.x = over.x;
          p.z = over.z;
        }
        t.object.setPosition(p);
        break;
      }
      case Step::Verb::Tap: {
        EvalContext ctx = session_.context(false);
        PathTarget t = resolveObject(step.path, ctx);
        if (t.gone || !t.object) break;  // a finger on a gone element touches nothing
        // Before the first frame nothing has laid out the screen elements, so it is done here for
        // the tap to find them in place.
        if (session_.world().frameCount() == 0) session_.world().ui().layout();
        auto outcome = session_.world().ui().tapElement(t.object);
        if (outcome == engine::UiSystem::TapOutcome::NotOnScreen)
          throw ScenarioError(inQuotes(step.path.text) + " is not a screen element (a UiRect under a Canvas)");
        break;
      }
      case Step::Verb::Call: {
        engine::Component* target = nullptr;
        // The call goes to the first component, in the world's object order, whose type name
        // equals the given one; further components of that type are left alone. The inner break
        // leaves just one object's components, hence the second check after it.
        for (engine::ObjectRef ref : session_.world().objects()) {
          for (auto& c : ref.get()->components())
            if (step.callType == c->typeName()) {
              target = c.get();
              break;
            }
          if (target) break;
        }
        if (!target) throw ScenarioError("names nothing: the scene has no " + step.callType);
        engine::callOperation(*target, step.callOperation);
        break;
      }
      case Step::Verb::Touch:
        switch (step.touch) {
          case Step::TouchAction::Down:
            session_.touches().down(step.touchId, step.point);
            break;
          case Step::TouchAction::Move:
            session_.touches().move(step.touchId, step.point);
            break;
          case Step::TouchAction::Up:
            session_.touches().up(step.touchId, step.point);
            break;
        }
        break;
      case Step::Verb::Steer:
        steer(step);
        break;
      case Step::Verb::WalkTo:
        walk(step);
        break;
      case Step::Verb::Set: {
        EvalContext ctx = session_.context(false);
        writePath(step.path, step.value, ctx);
        break;
      }
      case Step::Verb::Relaunch:
        session_.relaunch();
        break;
      case Step::Verb::Print: {
        EvalContext ctx = session_.context(true);
        Json values = Json::object();
        // Values are keyed by the expression's text, so an expression listed twice appears once in
        // the line.
        for (const Expr& e : step.exprs) values[e.text] = evaluate(e, ctx);
        printLine(step, std::move(values));
        break;
      }
      case Step::Verb::Expect: {
        EvalContext ctx = session_.context(true);
        Json values = Json::object();
        // All expressions are evaluated before the first comparison, so the printed line holds
        // every value even when the step fails.
        for (auto& [expr, expected] : step.expects) {
          Json found = evaluate(expr, ctx);
          checkFoundKind(found, expected, expr.text);
          values[expr.text] = std::move(found);
        }
        // The values are copied here, not moved as in print, because the loop below still reads
        // them.
        printLine(step, values);
        ExpectationFailed failed;
        for (auto& [expr, expected] : step.expects) {
          const Json& found = values[expr.text];
          if (!valuesMatch(found, expected))
            failed.messages.push_back(inQuotes(expr.text) + ": expected " + expected.dump() + ", found " + found.dump());
        }
        if (!failed.messages.empty()) throw failed;
        break;
      }
    }
  }

  // Presses, aims, holds and lifts the finger, with one extra frame after the press and one after
  // the lift. One second at 60 fps therefore takes 62 frames. With 0 seconds the finger is pressed
  // and lifted without a held frame, and the reading is not checked.
  void steer(const Step& step) {
    JoystickDriver stick(session_);
    engine::Vec2 wanted = step.point;
    float reach = stick.reach();
    // The length of the vector counts, not each axis: with a reach of 1, [1, 1] has length 1.41
    // and is refused. The small slack, up to 1.000011 for that reach, lets a full push through
    // despite float rounding.
    if (wanted.magnitude() > reach * 1.00001f + 1e-6f)
      throw ScenarioError("the joystick cannot read [" + Json(wanted.x).dump() + ", " + Json(wanted.y).dump() +
                          "]: its axes reach at most " + tidyFloats(Json(reach)).dump() +
                          " (maxRadius times speedKoef)");
    long long held = wholeFrames(step.seconds, scenario_.fps);
    stick.press();
    session_.frame();
    stick.aim(wanted);
    for (long long i = 0; i < held; ++i) {
      session_.frame();
      // The first held frame is the earliest at which the joystick can have read the aimed finger.
      // It is compared once, to 0.001 per axis, so a joystick that does not follow the finger
      // fails the step right away.
      if (i == 0) {
        engine::Vec2 got = stick.axes();
        if (std::fabs(got.x - wanted.x) > 1e-3f || std::fabs(got.y - wanted.y) > 1e-3f || !stick.held())
          throw ScenarioError("the joystick reads " + tidyFloats(Json::array({got.x, got.y})).dump() +
                              (stick.held() ? "" : " and is not held") + " after the finger moved, not " +
                              tidyFloats(Json::array({wanted.x, wanted.y})).dump());
      }
    }
    stick.release();
    session_.frame();
  }

  void walk(const Step& step) {
    JoystickDriver stick(session_);
    // Looked up anew on each call, because the object may move or vanish during the walk. An empty
    // result tells walkTo that the target is gone.
    auto target = [&]() -> std::optional<engine::Vec3> {
      EvalContext ctx = session_.context(false);
      PathTarget t = resolveObject(step.path, ctx);
      if (t.gone || !t.object) return std::nullopt;
      return t.object.position();
    };
    WalkResult r = walkTo(session_, stick, target, step.seconds);
    // Not arriving counts as an unmet expectation and gives result 1, while a scene without a
    // usable joystick throws ScenarioError and gives 2.
    if (!r.reached) {
      auto v = [](engine::Vec3 p) { return tidyFloats(Json::array({p.x, p.y, p.z})).dump(); };
      throw ExpectationFailed{{"the player did not reach " + inQuotes(step.path.text) + " within " +
                               secondsText(step.seconds) + " s: " + r.problem + "; still " +
                               tidyFloats(Json(r.distance)).dump() + " away (player at " + v(r.player) +
                               ", target at " + v(r.target) + ")"}};
    }
  }

  const Scenario& scenario_;
  std::ostream& out_;
  std::ostream& err_;
  std::string file_;
  Session session_;
};

}  // namespace

// The returned text is a literal from the table, so it stays valid and must not be freed. A verb
// without a row yields "?".
const char* verbName(Step::Verb verb) {
  for (auto& v : verbs())
    if (v.verb == verb) return v.name;
  return "?";
}

// Throws ScenarioError at the first problem. Each section but "steps" may be left out, and then
// the defaults of Scenario stand.
Scenario parseScenario(std::string_view text) {
  engine::JsonTextProblem problem;
  std::optional<Json> parsed = engine::readJsonText(text, problem);
  if (!parsed) throw ScenarioError(problem.text());
  const Json& root = *parsed;
  if (!root.is_object()) throw ScenarioError("expected a JSON object with \"steps\", found " + describeJson(root));
  static const std::set<std::string> known = {"scene", "seed", "fps", "screen", "store", "steps"};
  // Keys are checked before any section is read, so a slip such as "step" is named as an unknown
  // key and not as missing "steps".
  for (auto& [key, value] : root.items())
    if (!known.count(key))
      throw ScenarioError("unknown key " + inQuotes(key) + "; a scenario has scene, seed, fps, screen, store and steps");

  Scenario s;
  if (auto it = root.find("scene"); it != root.end()) {
    if (!it->is_string() || it->get<std::string>().empty())
      throw ScenarioError("\"scene\": expected a scene name or path, found " + describeJson(*it));
    s.scene = it->get<std::string>();
  }
  if (auto it = root.find("seed"); it != root.end()) {
    // A negative seed is refused because reading it as an unsigned 64-bit number would turn it
    // into a huge one.
    if (!it->is_number_integer() || (!it->is_number_unsigned() && it->get<long long>() < 0))
      throw ScenarioError("\"seed\": expected a whole number from 0, found " + describeJson(*it));
    s.seed = it->get<std::uint64_t>();
  }
  if (auto it = root.find("fps"); it != root.end()) {
    double fps = finiteNumber(*it, "\"fps\"");
    if (fps < 1 || fps > 1000) throw ScenarioError("\"fps\": expected frames per second from 1 to 1000, found " + it->dump());
    s.fps = fps;
  }
  if (auto it = root.find("screen"); it != root.end()) {
    // The array check runs first and makes the two element reads valid; it also sets the upper
    // bound, so just the lower one is left to test.
    if (!isBoundedArray(*it, 2, kMaxScreenPixels) || !((*it)[0].get<double>() >= 1) || !((*it)[1].get<double>() >= 1))
      throw ScenarioError("\"screen\": expected [width, height] in pixels, each from 1 to 100000, found " +
                          engine::shortened(it->dump()));
    s.screen = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  }
  if (auto it = root.find("store"); it != root.end()) {
    if (!it->is_object()) throw ScenarioError("\"store\": expected an object of whole numbers, found " + describeJson(*it));
    for (auto& [key, value] : it->items()) {
      // Unsigned values need their own comparison: 18446744073709551615 read as long long becomes
      // -1 and would pass as a 32-bit number. The accepted range is -2147483648 to 2147483647, so
      // 2147483648 is refused.
      if (!value.is_number_integer() || value.get<long long>() < std::numeric_limits<int>::min() ||
          (value.is_number_unsigned() ? value.get<unsigned long long>() > static_cast<unsigned long long>(
                                                                               std::numeric_limits<int>::max())
                                      : value.get<long long>() > std::numeric_limits<int>::max()))
        throw ScenarioError("\"store\", " + inQuotes(key) + ": expected a 32-bit whole number, found " + describeJson(value));
      s.store[key] = static_cast<int>(value.get<long long>());
    }
  }
  // The list must be present but may be empty; such a scenario just loads its scene and gives 0.
  auto steps = root.find("steps");
  if (steps == root.end()) throw ScenarioError("missing \"steps\": the list of steps to run");
  if (!steps->is_array()) throw ScenarioError("\"steps\": expected a list, found " + describeJson(*steps));
  // Adds the place to the message thrown by parseStep, as in: step 2 (tap): "tap": expected a
  // path. The verb is looked for only when the step is an object.
  for (std::size_t i = 0; i < steps->size(); ++i) {
    try {
      s.steps.push_back(parseStep((*steps)[i], i));
    } catch (const ScenarioError& e) {
      throw ScenarioError("step " + std::to_string(i) + ((*steps)[i].is_object() ? stepVerbSuffix((*steps)[i]) : "") +
                          ": " + e.what());
    }
  }
  return s;
}

// Parsing finishes before the session is built, so a scenario with a bad last step plays none of
// its steps. The second handler is for errors from building the runner, as run() deals with its
// own. Exceptions of other types from parsing or building go on to the caller.
int runScenarioText(std::string_view text, const std::string& fileName, const RunOptions& options, std::ostream& out,
                    std::ostream& err) {
  // Declared before the runner and outside the try blocks, since the runner keeps a reference to
  // it.
  Scenario scenario;
  try {
    scenario = parseScenario(text);
  } catch (const ScenarioError& e) {
    err << fileName << ": " << e.what() << "\n";
    return 2;
  }
  try {
    Runner runner(scenario, options, out, err, fileName);
    return runner.run();
  } catch (const ScenarioError& e) {
    err << fileName << ": " << e.what() << "\n";
    return 2;
  }
}

// An unreadable file gives 2, the same result as a faulty scenario.
int runScenarioFile(const std::filesystem::path& file, const RunOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<std::string> text = readTextFile(file, error);
  if (!text) {
    err << "caper run: " << error << "\n";
    return 2;
  }
  return runScenarioText(*text, file.string(), options, out, err);
}

}  // namespace native
