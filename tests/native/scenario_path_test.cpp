// Scenario paths and expressions: parsing, the checks made before a run, and reading values
// out of a live world.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/physics_components.h"
#include "engine/ui/elements.h"
#include "native/scenario_path.h"
#include "support/test_world.h"

using native::Expr;
using native::Json;
using native::Path;
using native::PathSegment;
using native::ScenarioError;
using native::Shape;

namespace {

// A component with one field for each kind of value a path can meet: number, bool, vector, object
// reference, component references and a list. In the scene Alpha points at Beta through target and
// peer, while Beta has a target but no peer, which gives the tests an unset reference.
class PathProbe : public engine::Component {
  CAPER_COMPONENT(PathProbe)
  int count = 0;
  float speed = 0;
  bool flag = false;
  engine::Vec3 offset{};
  engine::ObjectRef target;
  engine::CompRef<PathProbe> peer;
  engine::CompRef<engine::TextLabel> label;
  std::vector<engine::ObjectRef> list;
};
// The strings given here are the names that the scene's JSON and the paths use, so renaming one
// means changing the scene text and the expressions too.
void PathProbe::describe(engine::ClassBuilder<PathProbe>& c) {
  c.field("count", &PathProbe::count)
      .field("speed", &PathProbe::speed)
      .field("flag", &PathProbe::flag)
      .field("offset", &PathProbe::offset)
      .field("target", &PathProbe::target)
      .field("peer", &PathProbe::peer)
      .field("label", &PathProbe::label)
      .field("list", &PathProbe::list);
}
// Makes the type known by name, which both loading the scene and checking a path such as
// "PathProbe.count" without a world depend on.
CAPER_REGISTER_COMPONENT(PathProbe)

const char* kScene = R"({
  "name": "probe",
  "objects": [
    { "id": "a", "name": "Alpha", "tag": "ai", "position": [1, 2, 3], "euler": [0, 90, 0],
      "components": { "PathProbe": { "count": 7, "speed": 0.3, "flag": true, "offset": [1, 0, 0],
                                     "target": "@b", "peer": "@b.PathProbe", "label": "@lbl",
                                     "list": ["@b", "@gone", null] },
                      "Collider": { "isTrigger": true }, "Rigidbody": { "isKinematic": true },
                      "Animator": { "bools": { "isRun": true }, "ints": { "isPunch": 3 } } } },
    { "id": "b", "name": "Beta", "tag": "ai", "parent": "a", "position": [0, 0, 1], "scale": 2,
      "components": { "PathProbe": { "count": 2, "target": "@a" }, "AudioSource": {} } },
    { "id": "gone", "name": "Gamma", "tag": "instrument" },
    { "id": "hidden", "name": "Hidden", "active": false },
    { "id": "ui", "name": "UI", "components": { "Canvas": {} } },
    { "id": "lbl", "name": "Label", "parent": "ui",
      "components": { "UiRect": {}, "TextLabel": { "text": "100$" }, "Image": { "fillAmount": 0.5 },
                      "Button": { "interactable": false } } },
    { "id": "rich", "name": "Rich", "parent": "ui", "components": { "RichTextLabel": { "text": "<b>9</b>" } } }
  ],
  "templates": [ { "id": "tpl", "name": "Spawned", "tag": "doller", "components": { "Image": {} } } ]
})";

// The scene text is used twice: loaded as a live world, and read into a catalog of what the scene
// holds or could copy in. The catalog is what lets evaluation tell a name that is gone from one
// that was never there.
struct PathWorld : testing_support::TestWorld {
  PathWorld() : catalog(native::SceneCatalog::fromSceneText(kScene)) {
    auto errors = load(kScene);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
  // Built anew for each evaluation, so it reflects what a test has since put into the store, the
  // events or the log.
  native::EvalContext ctx() {
    return {world, services.store, events, log, world.sceneName, catalog};
  }
  // Goes through parsing, the check before a run and the evaluation in that order, so an error can
  // come from any of the three stages.
  Json eval(const std::string& text) {
    Expr e = native::parseExpr(text);
    native::checkExpr(e);
    return native::evaluate(e, ctx());
  }
  std::string evalError(const std::string& text) {
    try {
      eval(text);
    } catch (const ScenarioError& e) {
      return e.what();
    }
    // A placeholder that contains none of the expected messages, so an expression that wrongly
    // succeeds fails the search for its text.
    return "(no error)";
  }
  native::SceneCatalog catalog;
  std::vector<Json> events;
  std::vector<std::string> log;
};

// Catches ScenarioError alone; an exception of another type escapes and fails the test.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ScenarioError& e) {
    return e.what();
  }
  return "(no error)";
}

// Parsing is purely textual: no world exists here, and the types and objects named need not exist
// either.
TEST(ScenarioPathTest, ParsesRootsAndSegments) {
  Path p = native::parsePath("PlayerController.Zone2Area/Collider.list[2].param.Base Layer.Run");
  EXPECT_EQ(p.root, Path::Root::Type);
  EXPECT_EQ(p.name, "PlayerController");
  EXPECT_FALSE(p.index);
  // The five are the field Zone2Area, the component Collider, the field list, the index 2 and the
  // parameter. The [2] is a segment of its own because it follows a field, not the root.
  ASSERT_EQ(p.segments.size(), 5u);
  EXPECT_EQ(p.segments[0].kind, PathSegment::Kind::Field);
  EXPECT_EQ(p.segments[0].name, "Zone2Area");
  EXPECT_EQ(p.segments[1].kind, PathSegment::Kind::Component);
  EXPECT_EQ(p.segments[1].name, "Collider");
  EXPECT_EQ(p.segments[3].kind, PathSegment::Kind::Index);
  EXPECT_EQ(p.segments[3].index, 2u);
  EXPECT_EQ(p.segments[4].kind, PathSegment::Kind::Param);
  // After ".param." the rest of the text is one name, dots and spaces included, so "Base
  // Layer.Run" is not split.
  EXPECT_EQ(p.segments[4].name, "Base Layer.Run");

  Path name = native::parsePath("#Zone 2 Pad (1).position");
  EXPECT_EQ(name.root, Path::Root::Name);
  // An object name may hold spaces, digits and parentheses; here it ends at the dot before the
  // property.
  EXPECT_EQ(name.name, "Zone 2 Pad (1)");
  Path tag = native::parsePath("@std_ai[12]/StudentAI");
  EXPECT_EQ(tag.root, Path::Root::Tag);
  EXPECT_EQ(tag.name, "std_ai");
  // An index right after the root is kept in the path's own index, not as a segment; it picks
  // among the objects with the tag.
  EXPECT_EQ(tag.index, 12u);
  EXPECT_EQ(native::parsePath("aiController[3]").index, 3u);

  // These leading words select other kinds of expression instead of a component type. "store"
  // alone means the whole store, and with a key it means one entry.
  EXPECT_EQ(native::parseExpr("store").kind, Expr::Kind::Store);
  EXPECT_EQ(native::parseExpr("store.LockedZone2").key, "LockedZone2");
  EXPECT_EQ(native::parseExpr("count.std_ai").kind, Expr::Kind::Count);
  EXPECT_EQ(native::parseExpr("events").kind, Expr::Kind::Events);
  EXPECT_EQ(native::parseExpr("log").kind, Expr::Kind::Log);
  EXPECT_EQ(native::parseExpr("scene").kind, Expr::Kind::Scene);
}

// Each case fails while parsing, before types are looked up. Note that "count" alone is an error
// because it needs a tag, although "store" alone is allowed.
TEST(ScenarioPathTest, MalformedPathsSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "an empty path"},
      {"#", "an object name after '#'"},
      {"@", "a tag after '@'"},
      {"#A.", "a field or property name after '.'"},
      {"#A/", "a component type after '/'"},
      {"@ai[x]", "a whole number from 0 inside '[' ']'"},
      {"@ai[1", "']' after the index"},
      {"@ai[-1]", "a whole number"},
      {"Type-Name", "found '-'"},
      {"#A.param.", "an animation parameter name"},
      {"store.", "a key after \"store.\""},
      {"count", "\"count.TAG\""},
  };
  for (auto& [text, message] : cases) {
    std::string error = errorOf([&] { native::parseExpr(text); });
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}

// Works out the shape of a value from the text and the registered types alone, so mistakes show
// before a run starts. Where the type depends on the world the answer is Unknown, and the check is
// left to the evaluation.
TEST(ScenarioPathTest, ChecksTypesFieldsAndShapesBeforeRunning) {
  auto shape = [](const char* text) { return native::checkExpr(native::parseExpr(text)); };
  EXPECT_EQ(shape("PathProbe.count"), Shape::Number);
  EXPECT_EQ(shape("PathProbe.flag"), Shape::Bool);
  EXPECT_EQ(shape("PathProbe.offset"), Shape::Vec3);
  // A reference has the shape Name because it evaluates to the name of the object it points at.
  EXPECT_EQ(shape("PathProbe.target"), Shape::Name);
  EXPECT_EQ(shape("PathProbe.list"), Shape::Array);
  EXPECT_EQ(shape("PathProbe.target.position"), Shape::Vec3);
  EXPECT_EQ(shape("PathProbe.peer.count"), Shape::Unknown);  // the peer's type is known only at run time
  // Passes although no such object exists: whether a name is present can only be seen in a scene.
  EXPECT_EQ(shape("#Anything.active"), Shape::Bool);
  // A parameter may be a bool or a number, as isRun and isPunch are in the scene above, so its
  // shape is open.
  EXPECT_EQ(shape("@ai.param.isRun"), Shape::Unknown);
  EXPECT_EQ(shape("count.ai"), Shape::Number);

  // In "PathProbe[0][1]" the first index picks the component and the second is applied to that
  // component, which is not a list.
  const std::pair<const char*, const char*> bad[] = {
      {"Nope.count", "unknown component type \"Nope\""},
      {"#A/Nope", "unknown component type \"Nope\""},
      {"PathProbe.nothing", "has no field \"nothing\""},
      {"PathProbe.count.more", "is a value, not a reference"},
      {"PathProbe.list.count", "is a list: pick an element with [N] first"},
      {"#A.count", "is an object: name one of its components with /Type"},
      {"PathProbe[0][1]", "is not a list"},
  };
  for (auto& [text, message] : bad) {
    std::string error = errorOf([&] { native::checkExpr(native::parseExpr(text)); });
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }

  EXPECT_NO_THROW(native::checkValueShape(Json(3), Shape::Number, "x"));
  // Null is accepted for a vector too, so a scenario can expect a value to be gone.
  EXPECT_NO_THROW(native::checkValueShape(Json(nullptr), Shape::Vec3, "x"));
  // The label goes into the message as it stands, so the caller supplies the quotes.
  // checkFoundKind, tested further down, adds them itself.
  EXPECT_NE(errorOf([] { native::checkValueShape(Json("yes"), Shape::Bool, "\"#A.active\""); })
                .find("\"#A.active\": the value is a boolean, but the scenario gives the string \"yes\""),
            std::string::npos);
  EXPECT_THROW(native::checkValueShape(Json::array({1, 2}), Shape::Vec3, "x"), ScenarioError);

  EXPECT_EQ(native::checkSettablePath(native::parsePath("PathProbe.speed")), Shape::Number);
  EXPECT_NE(errorOf([] { native::checkSettablePath(native::parsePath("PathProbe.target")); })
                .find("references cannot be set"),
            std::string::npos);
  // A position can be read through a path but not set through one.
  EXPECT_THROW(native::checkSettablePath(native::parsePath("#A.position")), ScenarioError);
}

// Separates three outcomes: a value, null for something that is gone or not there yet, and an
// error for a name the scene could not produce.
TEST(ScenarioPathTest, RootsFindComponentsObjectsAndTags) {
  PathWorld t;
  // Without an index the first match is taken, and matches follow the order in the scene: Alpha,
  // then Beta.
  EXPECT_EQ(t.eval("PathProbe"), "Alpha");
  EXPECT_EQ(t.eval("PathProbe[1]"), "Beta");
  EXPECT_EQ(t.eval("#Beta"), "Beta");
  EXPECT_EQ(t.eval("@ai"), "Alpha");
  EXPECT_EQ(t.eval("@ai[1]"), "Beta");
  EXPECT_EQ(t.eval("#Hidden.exists"), true);  // inactive objects are still found

  // Names the scene never had name nothing; names it has, or could copy in, read as gone.
  EXPECT_NE(t.evalError("#Nobody").find("names nothing: the scene has no object named \"Nobody\""), std::string::npos);
  EXPECT_NE(t.evalError("@nobody[1]").find("names nothing: no object has the tag \"nobody\""), std::string::npos);
  // Camera passes as a type, unlike "Nope" above, and the fault is that this scene has none.
  EXPECT_NE(t.evalError("Camera").find("names nothing: the scene has no Camera"), std::string::npos);
  // Spawned appears only as a template, so the name is known but no object bears it yet.
  EXPECT_EQ(t.eval("#Spawned"), nullptr);
  // There are two such objects, so index 2 is past the end. That reads as null, whereas an index
  // past the end of a list field is an error.
  EXPECT_EQ(t.eval("@ai[2]"), nullptr);
  EXPECT_EQ(t.eval("PathProbe[5]"), nullptr);
  EXPECT_EQ(t.eval("@doller.exists"), false);
  // The copy makes the tag resolve at its given position. The count of 1 shows that the template
  // itself is not counted.
  t.world.instantiate(t.byId("tpl"), {4, 0, 4});
  EXPECT_EQ(t.eval("@doller.position"), Json::parse("[4.0, 0.0, 4.0]"));
  EXPECT_EQ(t.eval("count.doller"), 1);

  // The effect is immediate: no frame is run between destroying the object and reading it.
  t.world.destroy(t.byId("gone"));
  EXPECT_EQ(t.eval("#Gamma"), nullptr);
  EXPECT_EQ(t.eval("#Gamma.exists"), false);
  // For an object that is gone, exists and active answer false, while the other properties answer
  // null.
  EXPECT_EQ(t.eval("#Gamma.active"), false);
  EXPECT_EQ(t.eval("#Gamma.position"), nullptr);
  // Gamma had no PathProbe even while it lived, but null passes through the rest of the path, so
  // no error about the component arises.
  EXPECT_EQ(t.eval("#Gamma/PathProbe.count"), nullptr);
}

TEST(ScenarioPathTest, FieldsFollowReferencesListsAndComponents) {
  PathWorld t;
  EXPECT_EQ(t.eval("PathProbe.count"), 7);
  EXPECT_EQ(t.eval("PathProbe.speed"), 0.3);  // the float's shortest decimal, not 0.30000001192092896
  EXPECT_EQ(t.eval("PathProbe.offset"), Json::parse("[1.0, 0.0, 0.0]"));
  EXPECT_EQ(t.eval("PathProbe.target"), "Beta");
  // target is an object, so a component must be named with a slash before its field. peer, below,
  // is already a component and its field follows directly.
  EXPECT_EQ(t.eval("PathProbe.target/PathProbe.count"), 2);
  EXPECT_EQ(t.eval("PathProbe.peer.count"), 2);
  // Two references in a row: Alpha's peer is Beta's PathProbe, whose target is Alpha, which stands
  // at [1, 2, 3].
  EXPECT_EQ(t.eval("PathProbe.peer.target.position"), Json::parse("[1.0, 2.0, 3.0]"));
  EXPECT_EQ(t.eval("PathProbe.label.text"), "100$");
  EXPECT_EQ(t.eval("PathProbe.list"), Json::parse(R"(["Beta", "Gamma", null])"));
  EXPECT_EQ(t.eval("PathProbe.list[0]/PathProbe.count"), 2);
  EXPECT_EQ(t.eval("PathProbe.list[2]"), nullptr);
  EXPECT_EQ(t.eval("PathProbe.list[2].exists"), false);
  // A vector can be indexed like a list, with 0 for x.
  EXPECT_EQ(t.eval("PathProbe.offset[0]"), 1.0);
  EXPECT_EQ(t.eval("PathProbe[1].peer"), nullptr);  // never set
  // Reading through an unset reference gives null; writing through one is an error, as the write
  // test shows.
  EXPECT_EQ(t.eval("PathProbe[1].peer.count"), nullptr);

  t.world.destroy(t.byId("gone"));
  // A destroyed entry keeps its place as null, so later indices do not shift and the list still
  // has 3 elements.
  EXPECT_EQ(t.eval("PathProbe.list"), Json::parse(R"(["Beta", null, null])"));

  EXPECT_NE(t.evalError("PathProbe.list[3]").find("names nothing: PathProbe.list has 3 elements"), std::string::npos);
  EXPECT_NE(t.evalError("#Beta/Collider").find("names nothing: \"Beta\" has no Collider"), std::string::npos);
  // The check before a run cannot catch this, since the type behind peer is not known then; the
  // evaluation reports it.
  EXPECT_NE(t.evalError("PathProbe.peer.nothing").find("is a PathProbe, which has no field \"nothing\""),
            std::string::npos);
  EXPECT_NE(t.evalError("PathProbe.target.count").find("is an object"), std::string::npos);
}

TEST(ScenarioPathTest, PropertiesOfTheObjectReached) {
  PathWorld t;
  // Without this call the source would have nothing playing for "#Beta.playing" to report.
  t.world.findByName("Beta").getComponent<engine::AudioSource>()->play();
  const std::pair<const char*, Json> cases[] = {
      {"#Alpha.active", true},
      {"#Hidden.active", false},
      {"#Alpha.exists", true},
      {"#Beta.position", Json::parse("[2.0, 2.0, 3.0]")},  // world: the parent faces +x, so local +z is +x
      {"#Beta.localPosition", Json::parse("[0.0, 0.0, 1.0]")},
      {"#Beta.scale", Json::parse("[2.0, 2.0, 2.0]")},
      {"#Alpha.euler", Json::parse("[0.0, 90.0, 0.0]")},
      {"#Label.text", "100$"},
      {"#Rich.text", "<b>9</b>"},
      {"#Label.fill", 0.5},
      {"#Label.interactable", false},
      {"#Alpha.collider", true},
      {"#Alpha.kinematic", true},
      {"#Beta.playing", true},
      {"#Alpha.param.isRun", true},
      {"#Alpha.param.isPunch", 3},
      {"PathProbe.active", true},  // a property after a component is its object's
  };
  // Compared with a tolerance, since turning Beta's offset by Alpha's 90 degrees leaves small
  // rounding errors in its world position.
  for (auto& [text, expected] : cases) EXPECT_TRUE(native::valuesMatch(t.eval(text), expected)) << text << " -> " << t.eval(text);

  // The property follows the enabled state of the collider: Alpha still has one, but the answer
  // becomes false.
  t.world.findByName("Alpha").getComponent<engine::Collider>()->setEnabled(false);
  EXPECT_EQ(t.eval("#Alpha.collider"), false);

  // These objects are alive but lack what is asked for, which is an error and not null. For a path
  // from an object's name this shows only at evaluation.
  const std::pair<const char*, const char*> missing[] = {
      {"#Beta.text", "has no text label"},
      {"#Beta.fill", "has no image (Image)"},
      {"#Beta.interactable", "has no button (Button)"},
      {"#Beta.collider", "has no collider (Collider)"},
      {"#Beta.kinematic", "has no body (Rigidbody)"},
      {"#Alpha.playing", "has no audio source (AudioSource)"},
      {"#Beta.param.isRun", "has no animation controller (Animator)"},
      {"#Alpha.param.isJump", "has no animation parameter \"isJump\""},
      {"PathProbe.list.position", "is a list: pick an element with [N] first"},
  };
  for (auto& [text, message] : missing) {
    std::string error = t.evalError(text);
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}

TEST(ScenarioPathTest, StoreCountEventsLogAndScene) {
  PathWorld t;
  t.services.store.setInt("Money", 250);
  t.services.store.setInt("LockedZone2", 1);
  t.events = {Json::parse(R"({"service": "analytics", "init": true})")};
  t.log = {"pointerDown"};
  EXPECT_EQ(t.eval("store"), Json::parse(R"({"LockedZone2": 1, "Money": 250})"));
  EXPECT_EQ(t.eval("store.Money"), 250);
  // A key that was not set reads as 0, not as an error.
  EXPECT_EQ(t.eval("store.Never"), 0);
  EXPECT_EQ(t.eval("count.ai"), 2);
  // Counting an unknown tag gives 0, although the path "@nobody" is an error.
  EXPECT_EQ(t.eval("count.nobody"), 0);
  EXPECT_EQ(t.eval("events"), Json::parse(R"([{"service": "analytics", "init": true}])"));
  EXPECT_EQ(t.eval("log"), Json::parse(R"(["pointerDown"])"));
  EXPECT_EQ(t.eval("scene"), "probe");
}

TEST(ScenarioPathTest, WritesPlainFieldsOnly) {
  PathWorld t;
  // Calls writePath without checkSettablePath, so the refusals below come from the write itself.
  auto write = [&](const char* path, Json value) { native::writePath(native::parsePath(path), value, t.ctx()); };
  write("PathProbe[1].count", 42);
  EXPECT_EQ(t.eval("#Beta/PathProbe.count"), 42);
  // Alpha's peer is Beta's component, so the new speed is read back through the second PathProbe.
  // 1.5 is exact in a float.
  write("PathProbe.peer.speed", 1.5);
  EXPECT_EQ(t.eval("PathProbe[1].speed"), 1.5);
  // Written as a field of the component and read back as a property of the object: both reach the
  // same text.
  write("#Label/TextLabel.text", "0$");
  EXPECT_EQ(t.eval("#Label.text"), "0$");

  EXPECT_NE(errorOf([&] { write("PathProbe.count", "many"); }).find("expected an integer (32-bit), found the string"),
            std::string::npos);
  EXPECT_NE(errorOf([&] { write("PathProbe.target", "@b"); }).find("references cannot be set at run time"),
            std::string::npos);
  // Beta's peer was not set, so there is nowhere to store the value and the write must say so.
  EXPECT_NE(errorOf([&] { write("PathProbe[1].peer.count", 1); }).find("is gone"), std::string::npos);
  EXPECT_NE(errorOf([&] { write("#Alpha.count", 1); }).find("is an object"), std::string::npos);
}

// A difference of 0.0005 passes and one of 0.002 fails, and the tolerance also applies inside
// arrays. Kinds are strict: true does not equal 1, nor null 0. The order of keys is ignored, but
// an extra key or element fails the match.
TEST(ScenarioPathTest, MatchingToleratesFloatsAndChecksKinds) {
  const std::tuple<Json, Json, bool> cases[] = {
      {3, 3, true},
      {3, 4, false},
      {0.3, 0.3005, true},
      {0.3, 0.302, false},
      {3, 3.0005, true},
      {Json::parse("[1.0, 2.0, 3.0]"), Json::parse("[1.0004, 2, 2.9996]"), true},
      {Json::parse("[1.0, 2.0, 3.0]"), Json::parse("[1, 2, 3.01]"), false},
      {"a", "a", true},
      {"a", "b", false},
      {true, true, true},
      {true, 1, false},
      {nullptr, nullptr, true},
      {nullptr, 0, false},
      {Json::parse(R"({"a": 1, "b": [2]})"), Json::parse(R"({"b": [2], "a": 1})"), true},
      {Json::parse(R"({"a": 1})"), Json::parse(R"({"a": 1, "b": 2})"), false},
      {Json::parse(R"(["x"])"), Json::parse(R"(["x", "y"])"), false},
  };
  for (auto& [found, expected, match] : cases)
    EXPECT_EQ(native::valuesMatch(found, expected), match) << found << " vs " << expected;

  EXPECT_NO_THROW(native::checkFoundKind(nullptr, 3, "e"));  // gone matches every kind, and fails the match
  EXPECT_NO_THROW(native::checkFoundKind(3, nullptr, "e"));
  // Lists of strings with different lengths are still the same kind, so this is left to the match
  // to fail.
  EXPECT_NO_THROW(native::checkFoundKind(Json::parse(R"(["x"])"), Json::parse(R"(["x", "y"])"), "e"));
  EXPECT_NE(errorOf([] { native::checkFoundKind(3, "3", "store.Money"); })
                .find("\"store.Money\" is a number, but the scenario expects the string \"3\""),
            std::string::npos);
  // Arrays of numbers are stricter: a different length is already a different kind, so three
  // numbers against two are refused here.
  EXPECT_NE(errorOf([] { native::checkFoundKind(Json::parse("[1, 2, 3]"), Json::parse("[1, 2]"), "p"); })
                .find("is an array of 3 numbers"),
            std::string::npos);
}

}  // namespace
