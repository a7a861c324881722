/*
 * Follows pointer input from the UI system's queue, or from a direct tap, to the components on the
 * element hit and on to a button's binding. Queued input is handled when a frame runs, so the
 * tests queue actions, step a frame and then compare one shared list of event strings, which fixes
 * the order across elements as well as the content. The later tests cover elements that are
 * switched off, bindings inside copied templates and the messages for bindings that are wrong in
 * the scene.
 */
#include <gtest/gtest.h>

#include "engine/ui/elements.h"
#include "engine/ui/ui_system.h"
#include "support/test_world.h"

using namespace engine;
using testing_support::TestWorld;
using Action = UiSystem::PointerAction;

namespace {

// Shared by each probe in a test so that the order of calls between elements can be checked.
// UiWorld's constructor empties it; a test that builds a plain TestWorld starts with whatever is
// there.
std::vector<std::string> gEvents;

// Records every pointer event it gets, and counts calls of its bindable operation.
class UiProbe : public Component {
  CAPER_COMPONENT(UiProbe)
  std::string label = "probe";
  // Counted per instance and not described as a field, so a scene cannot set it; this is how the
  // template test tells the copies apart.
  int hits = 0;
  void Hit() {
    ++hits;
    gEvents.push_back(label + ":Hit");
  }
  void pointerDown(const PointerEvent& e) override { record("down", e); }
  void pointerDrag(const PointerEvent& e) override { record("drag", e); }
  void pointerUp(const PointerEvent& e) override { record("up", e); }
  void tap() override { gEvents.push_back(label + ":tap"); }
  // Builds "label:what:pointer:dx,dy", with ":moved" added when the event says so; a drag of front
  // by 160 px reads "front:drag:0:160,0:moved".
  void record(const char* what, const PointerEvent& e) {
    // The cast drops fractions, so the tests use whole pixel positions to keep the strings exact.
    auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
    gEvents.push_back(label + ":" + what + ":" + std::to_string(e.pointerId) + ":" + n(e.delta.x) + "," +
                      n(e.delta.y) + (e.moved() ? ":moved" : ""));
  }
};
// Listing Hit as an operation is what lets a scene's onClick name it; the binding error for an
// unknown operation quotes this list.
void UiProbe::describe(ClassBuilder<UiProbe>& c) { c.field("label", &UiProbe::label).operation("Hit", &UiProbe::Hit); }
// Registration lets scene JSON create the component by name and lets "@target.UiProbe" resolve.
CAPER_REGISTER_COMPONENT(UiProbe)

// Screen 1080 x 1920. "back" (400 x 400) and its child "front" (100 x 100) are centred at
// (540, 960); "ghost" covers the whole screen on top but takes no pointers; "button" sits at
// (100, 100) and calls target's Hit.
const char* kScene = R"({
  "objects": [
    { "id": "canvas", "components": { "Canvas": {} } },
    { "id": "back", "parent": "canvas", "components": {
        "UiRect": { "size": [400, 400], "anchor": [0.5, 0.5] }, "UiProbe": { "label": "back" } } },
    { "id": "front", "parent": "back", "components": {
        "UiRect": { "size": [100, 100] }, "UiProbe": { "label": "front" } } },
    { "id": "ghost", "parent": "canvas", "components": {
        "UiRect": { "size": [1080, 1920], "raycastTarget": false }, "UiProbe": { "label": "ghost" } } },
    { "id": "panel", "parent": "canvas", "components": { "UiRect": { "size": [300, 300], "anchor": [0, 0],
        "anchoredPosition": [150, 150], "raycastTarget": false } } },
    { "id": "button", "parent": "panel", "components": {
        "UiRect": { "size": [100, 100], "anchoredPosition": [-50, -50] },
        "UiProbe": { "label": "button" },
        "Button": { "onClick": { "target": "@target.UiProbe", "operation": "Hit" } } } },
    { "id": "target", "components": { "UiProbe": { "label": "target" } } }
  ]
})";

struct UiWorld : TestWorld {
  UiWorld() {
    gEvents.clear();
    auto errors = load(kScene);
    EXPECT_EQ(errors, std::vector<std::string>{});
    // Anchored positions are worked out on the first frame, so hit tests before it would not see
    // the elements where the scene comment puts them.
    frames(1);  // first layout
  }
  // Only queues the action; nothing is delivered until the next frames call, which handles queued
  // actions in the order they were sent.
  void send(Action a, int id, Vec2 p) { world.ui().queue({a, id, p}); }
  int hits() { return byId("target").getComponent<UiProbe>()->hits; }
};

TEST(UiPointerTest, PressGoesToTopmostTargetAndItsDragsAndReleaseFollowIt) {
  UiWorld t;
  UiSystem& ui = t.world.ui();
  EXPECT_EQ(ui.hitTest({540, 960}), t.byId("front"));  // child drawn after parent; ghost passes through
  // "back" spans x 340 to 740 and "front" only 490 to 590, so x 700 is on the parent alone.
  EXPECT_EQ(ui.hitTest({700, 960}), t.byId("back"));
  // The panel is centred at (150, 150) and the button sits 50 px left and down from there, so both
  // cover this point and only the button takes pointers.
  EXPECT_EQ(ui.hitTest({100, 100}), t.byId("button"));  // panel takes no pointers
  // Only the ghost covers this point, and it does not take pointers.
  EXPECT_TRUE(ui.hitTest({1000, 1800}).isNull());

  // Each delta is measured from the pointer's previous event, not from the press: 540 to 700 gives
  // 160, the repeated move gives 0 without ":moved", and 700 to 900 gives 200.
  t.send(Action::Down, 0, {540, 960});
  t.send(Action::Move, 0, {700, 960});  // leaves front, over back
  t.send(Action::Move, 0, {700, 960});
  t.send(Action::Up, 0, {900, 980});
  t.frames(1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"front:down:0:0,0", "front:drag:0:160,0:moved", "front:drag:0:0,0",
                                               "front:up:0:200,20:moved"}));  // released outside: no tap
  EXPECT_TRUE(ui.pressedElement(0).isNull());

  gEvents.clear();
  t.send(Action::Down, 0, {530, 950});
  t.send(Action::Move, 0, {700, 960});
  // What decides the tap is where the release lands, not how far the pointer went: it travelled
  // 170 px away and came back.
  t.send(Action::Up, 0, {560, 970});  // back over front: a tap
  t.frames(1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"front:down:0:0,0", "front:drag:0:170,10:moved",
                                               "front:up:0:-140,10:moved", "front:tap"}));
}

TEST(UiPointerTest, PointersAreRoutedSeparatelyAndAStrayReleaseDoesNothing) {
  UiWorld t;
  t.send(Action::Down, 0, {540, 960});
  t.send(Action::Up, 1, {540, 960});    // never pressed
  t.send(Action::Move, 2, {540, 960});  // never pressed
  // (700, 900) is on back but outside front, so pointer 1 presses a different element while
  // pointer 0 stays on front. Their deltas are kept apart too: pointer 1 moves by -10 and pointer
  // 0 by 5.
  t.send(Action::Down, 1, {700, 900});
  t.send(Action::Move, 0, {545, 960});
  t.send(Action::Up, 1, {690, 900});
  t.send(Action::Move, 0, {545, 965});
  t.frames(1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"front:down:0:0,0", "back:down:1:0,0", "front:drag:0:5,0:moved",
                                               "back:up:1:-10,0:moved", "back:tap", "front:drag:0:0,5:moved"}));
  // Pointer 0 has had no release yet, and the cancel below relies on that press still being held.
  EXPECT_EQ(t.world.ui().pressedElement(0), t.byId("front"));
  EXPECT_TRUE(t.world.ui().pressedElement(1).isNull());

  // A cancel ends the press without a tap; a second press of a held pointer ends the first.
  gEvents.clear();
  // The pressed element still gets its pointerUp on a cancel, so a component can end a drag there,
  // but no tap follows.
  t.send(Action::Cancel, 0, {545, 965});
  t.send(Action::Down, 3, {540, 960});
  // The first press is closed with an up at the new position, 160 right and 60 down from the old
  // one, before back gets its own down.
  t.send(Action::Down, 3, {700, 900});
  t.frames(1);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"front:up:0:0,0", "front:down:3:0,0", "front:up:3:160,-60:moved",
                                               "back:down:3:0,0"}));
}

TEST(UiPointerTest, TapCallsComponentsThenTheBinding) {
  UiWorld t;
  // tapElement works at once, with no frame needed, and runs a full press and release at one
  // point, hence the zero deltas. The button's own components hear the tap before the binding
  // calls target.
  EXPECT_EQ(t.world.ui().tapElement(t.byId("button")), UiSystem::TapOutcome::Tapped);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"button:down:0:0,0", "button:up:0:0,0", "button:tap", "target:Hit"}));
  EXPECT_EQ(t.hits(), 1);

  // Host input takes the same path.
  t.send(Action::Down, 0, {90, 110});
  // Press and release differ by 20 px each way but both lie within the button's 50 to 150 square,
  // so this is a tap.
  t.send(Action::Up, 0, {110, 90});
  t.frames(1);
  EXPECT_EQ(t.hits(), 2);
  // A covered element: the press lands on what is on top.
  gEvents.clear();
  // The centre of back lies under front, so front receives the press and the caller is told that
  // the element it asked for was covered.
  EXPECT_EQ(t.world.ui().tapElement(t.byId("back")), UiSystem::TapOutcome::Covered);
  EXPECT_EQ(gEvents.front(), "front:down:0:0,0");
}

TEST(UiPointerTest, HiddenOrSwitchedOffButtonGetsNoTapAndNoBindingCall) {
  // The switch-offs are captureless lambdas, which convert to the plain function pointer held
  // here.
  struct Case {
    const char* name;
    void (*switchOff)(UiWorld&);
    UiSystem::TapOutcome outcome;
  };
  const Case cases[] = {
      {"button hidden", [](UiWorld& t) { t.byId("button").setActive(false); }, UiSystem::TapOutcome::Hidden},
      {"parent hidden", [](UiWorld& t) { t.byId("panel").setActive(false); }, UiSystem::TapOutcome::Hidden},
      {"not interactable", [](UiWorld& t) { t.byId("button").getComponent<Button>()->interactable = false; },
       UiSystem::TapOutcome::NotInteractable},
      {"button disabled", [](UiWorld& t) { t.byId("button").getComponent<Button>()->setEnabled(false); },
       UiSystem::TapOutcome::NotInteractable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, since the switched-off state would otherwise carry over.
    UiWorld t;
    c.switchOff(t);
    EXPECT_EQ(t.world.ui().tapElement(t.byId("button")), c.outcome);
    // The same press is repeated as queued input, to show that the block is not just a check made
    // by tapElement.
    t.send(Action::Down, 0, {100, 100});
    t.send(Action::Up, 0, {100, 100});
    t.frames(1);
    EXPECT_EQ(t.hits(), 0);
    // Down and up events are allowed here, because a button that is not interactable may still be
    // pressed; what must not appear is a tap.
    for (const std::string& e : gEvents) EXPECT_EQ(e.find(":tap"), std::string::npos) << e;
  }

  // Hidden between press and release: the release is not a tap.
  UiWorld t;
  t.send(Action::Down, 0, {100, 100});
  t.frames(1);
  // The panel is the button's parent, so hiding it hides the button while the press is held. The
  // expected list ends at the down: the hidden button does not even get an up.
  t.byId("panel").setActive(false);
  t.send(Action::Up, 0, {100, 100});
  t.frames(1);
  t.byId("panel").setActive(true);
  EXPECT_EQ(t.hits(), 0);
  EXPECT_EQ(gEvents, std::vector<std::string>{"button:down:0:0,0"});
}

// A button whose binding points inside its own template: each copy calls its own component.
TEST(UiPointerTest, BindingInATemplateCallsTheCopysOwnComponent) {
  TestWorld t;
  ASSERT_EQ(t.load(R"({ "templates": [
      { "id": "tpl", "components": { "UiProbe": { "label": "copy" },
          "Button": { "onClick": { "target": "@tpl.UiProbe", "operation": "Hit" } } } } ] })"),
            std::vector<std::string>{});
  // The binding names the template's own probe, so each copy has to point it at its own component.
  // Invoking b's button must therefore leave both a and the template at 0 hits.
  ObjectRef a = t.world.instantiate(t.byId("tpl"), {});
  ObjectRef b = t.world.instantiate(t.byId("tpl"), {});
  EXPECT_TRUE(b.getComponent<Button>()->onClick.invoke());
  EXPECT_EQ(a.getComponent<UiProbe>()->hits, 0);
  EXPECT_EQ(b.getComponent<UiProbe>()->hits, 1);
  EXPECT_EQ(t.byId("tpl").getComponent<UiProbe>()->hits, 0);
  // A copy's binding reads back with the template's id, although it calls the copy; the target and
  // component are also split into two keys, unlike the "@tpl.UiProbe" form a scene uses.
  EXPECT_EQ(readField(*b.getComponent<Button>(), "onClick"),
            Json::parse(R"({"target": "tpl", "component": "UiProbe", "operation": "Hit"})"));
  // A copy of the binding is taken because the button goes away with b. Once its target is
  // destroyed, invoke returns false instead of making a call.
  OperationBinding held = b.getComponent<Button>()->onClick;
  b.destroy();
  EXPECT_FALSE(held.invoke());
}

TEST(UiPointerTest, BindingErrorsInTheSceneNameWhatIsWrong) {
  struct Case {
    const char* onClick;
    const char* expected;
  };
  // Each entry has one fault, and the expected text is a fragment of the message, not the whole of
  // it.
  const Case cases[] = {
      {R"({"target": "@t.UiProbe", "operation": "Nope"})",
       "UiProbe has no operation \"Nope\" (it lists Hit)"},
      {R"({"target": "@t.TextLabel", "operation": "Hit"})", "object \"t\" has no TextLabel"},
      {R"({"target": "@missing.UiProbe", "operation": "Hit"})", "no object has the id \"missing\""},
      {R"({"target": "@t", "operation": "Hit"})", "\"target\" must be \"@id.Type\""},
      {R"({"target": "@t.UiProbe"})", "it needs both \"target\" and \"operation\""},
      {R"({"target": "@t.UiProbe", "operation": "Hit", "when": 1})", "unknown key \"when\""},
      {R"("@t.UiProbe")", "a binding {\"target\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onClick);
    // Object "t" has a UiProbe and no TextLabel, which the wrong-component case depends on.
    std::string scene = std::string(R"({ "objects": [ { "id": "t", "components": { "UiProbe": {} } },
        { "id": "b", "components": { "Button": { "onClick": )") + c.onClick + "} } } ] }";
    auto errors = checkScene(scene, "hud.json");
    ASSERT_EQ(errors.size(), 1u);
    // Each message must also lead to the place: file name, object id, component and field.
    EXPECT_NE(errors[0].find("hud.json: object \"b\", component Button, field \"onClick\""), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
  }
  // A null onClick is accepted and means that the button has no binding.
  EXPECT_EQ(checkScene(R"({ "objects": [ { "id": "b", "components": { "Button": { "onClick": null } } } ] })", "x"),
            std::vector<std::string>{});
}

}  // namespace
