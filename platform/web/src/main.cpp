// The browser host: runs the scenes frame by frame on the page's animation frames, feeds the
// player's fingers (and the mouse) to the engine, and draws the 3D view, the HTML overlay and
// the sounds. Saved progress lives in localStorage.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "audio_sync.h"
#include "feedback_dom.h"
#include "frame_clock.h"
#include "frame_spans.h"
#include "session_recorder.h"
#include "step_tally.h"
#include "engine/camera.h"
#include "engine/physics_components.h"
#include "engine/services/events.h"
#include "engine/services/random.h"
#include "engine/ui/touch_tracker.h"
#include "engine/ui/ui_system.h"
#include "host/scene_host.h"
#include "host/view_fit.h"
#include "hud_dom.h"
#include "label_sight.h"
#include "renderer.h"
#include "scene_draw.h"
#include "web_services.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kMinFrame = 1.0 / 240, kMaxFrame = 1.0 / 15;
constexpr double kMaxPixelRatio = 2;  // sharper than this costs fill rate a phone lacks
constexpr long long kMouseFinger = -1;  // touch identifiers are never negative
// Work ahead goes in tasks of about this long between frames (at least one step each), short
// enough that a frame due meanwhile waits little; a slow phone still finishes the campus before
// the loading screen does.
constexpr double kWorkAheadSliceMs = 10;

EM_JS(void, js_ready, (), { CaperPage.ready(); });
EM_JS(void, js_fatal, (const char* message), { CaperPage.fatal(UTF8ToString(message)); });
EM_JS(double, js_pixel_ratio, (), { return window.devicePixelRatio || 1; });
EM_JS(double, js_random_seed, (), { return Math.floor(Math.random() * 4294967296); });
// The game's debug log reaches the console only when the address asks for it (?debug).
EM_JS(int, js_debug_console, (), { return CaperPage.debug ? 1 : 0; });
// Asks for a task of its own, between frames, to go on with the scene loaded ahead (a message
// to itself: it runs as soon as the page is free, and the browser still puts frames first).
EM_JS(void, js_request_work_time, (), {
  if (!Module.caperWork) {
    Module.caperWork = new MessageChannel();
    Module.caperWork.port1.onmessage = function() { if (Module._caper_work_ahead) Module._caper_work_ahead(); };
  }
  Module.caperWork.port2.postMessage(0);
});
EM_JS(void, js_save_recording, (const char* data, int size), {
  CaperRecording.download(HEAPU8.slice(data, data + size));
});
// The page's safe-area inset on one side (0 left, 1 right, 2 bottom, 3 top), in CSS pixels.
EM_JS(double, js_safe_inset, (int side), { return CaperLayout.safeInset(side); });
// The scene to start with: "loading" unless the page address names another (?scene=demo).
EM_JS(char*, js_start_scene, (), {
  var name = CaperPage.startScene();
  var size = lengthBytesUTF8(name) + 1;
  var ptr = _malloc(size);
  stringToUTF8(name, ptr, size);
  return ptr;
});

// A game scene the page fetched beside the wasm (scenes/NAME.json at build time), or null.
EM_JS(char*, js_scene_text, (const char* name), {
  var text = CaperScenes.text(UTF8ToString(name));
  if (text === null) return 0;
  var size = lengthBytesUTF8(text) + 1;
  var ptr = _malloc(size);
  stringToUTF8(text, ptr, size);
  return ptr;
});

// A development scene served beside the game (fixtures/NAME.json), or null. Fetched while the
// game waits: only an address naming such a scene (?scene=demo) asks for one.
EM_JS(char*, js_fetch_fixture, (const char* name), {
  try {
    var request = new XMLHttpRequest();
    request.open('GET', 'fixtures/' + encodeURIComponent(UTF8ToString(name)) + '.json', false);
    request.send();
    if (request.status !== 200) return 0;
    var text = request.responseText;
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  } catch (e) {
    return 0;
  }
});

// Scenes come from scenes/ (fetched by the page before the game starts); the development
// scenes stand in for the game's where those are missing (fetched from fixtures/), so the host
// can be developed without them.
// The text of a string the page's script allocated, freed.
std::string takeText(char* text) {
  std::string copy(text);
  std::free(text);
  return copy;
}

std::optional<std::string> readScene(const std::string& name, std::string& error) {
  if (char* text = js_scene_text(name.c_str())) return takeText(text);
  std::string fixture = name == "campus" ? "demo" : name;
  if (char* text = js_fetch_fixture(fixture.c_str())) return takeText(text);
  error = "no scene file \"scenes/" + name + ".json\" in this build";
  return std::nullopt;
}

using web::FramePart;

class App {
 public:
  App()
      : seed_(static_cast<std::uint64_t>(js_random_seed()) ^
              (static_cast<std::uint64_t>(emscripten_get_now() * 1000) << 20)),
        random_(seed_) {
    events_.setSink([](const std::string& line) { web::queueEventLine(line); });
    debugConsole_ = js_debug_console() != 0;
    if (debugConsole_) log_.setSink([](const std::string& line) { web::consoleLog(line); });
    engine::Services services{&store_, &events_, &events_, &log_, &random_};
    host_ = std::make_unique<host::SceneHost>(services, readScene);
    host_->onSceneLoaded = [this](engine::World& world) { sceneLoaded(world); };
  }

  bool start() {
    std::string error;
    if (!renderer_.init(kCanvas, error)) {
      fail("The game cannot draw here: " + error);
      return false;
    }
    char* raw = js_start_scene();
    std::string scene = raw ? raw : "loading";
    std::free(raw);
    recorder_.begin({seed_, scene, store_.all()});
    measure();
    std::vector<std::string> errors;
    if (!host_->load(scene, errors)) {
      fail("The scene \"" + scene + "\" could not be loaded:\n" + host::joinLines(errors));
      return false;
    }
    listen();
    last_ = emscripten_get_now() / 1000;
    fpsWindow_ = last_;
    return true;
  }

  void frame() {
    if (failed_ || paused_) return;
    double now = emscripten_get_now() / 1000;
    double dt = clock_.next(std::clamp(now - last_, kMinFrame, kMaxFrame));
    last_ = now;
    try {
      engine::World& world = host_->world();
      double t = emscripten_get_now();
      touches_.flush(world);
      host_->frame(static_cast<float>(dt));
      t = lap(FramePart::Game, t);
      recorder_.frame(static_cast<float>(dt), host_->world());
      t = lap(FramePart::Recorder, t);
      reportSceneErrors();
      present(host_->world(), static_cast<float>(dt), now, t);
    } catch (const std::exception& e) {
      fail(std::string("The game stopped: ") + e.what());
      return;
    }
    // Both have gone to the console already; keep memory flat over a long session.
    log_.clear();
    events_.clear();
    ++frames_;
    double spent = emscripten_get_now() / 1000 - now;
    spans_.endFrame(spent * 1000);
    cpuMs_ = frames_ == 1 ? spent * 1000 : cpuMs_ * 0.95 + spent * 1000 * 0.05;
    ++fpsFrames_;
    if (now - fpsWindow_ >= 1) {
      fps_ = fpsFrames_ / (now - fpsWindow_);
      fpsFrames_ = 0;
      fpsWindow_ = now;
    }
    if (frames_ == 1) js_ready();
  }

  std::string stateJson() const {
    nlohmann::json j;
    j["scene"] = host_->sceneName();
    j["frame"] = frames_;
    j["paused"] = paused_;
    j["clock"] = std::round(host_->clock() * 1000) / 1000;
    j["fps"] = std::round(fps_ * 10) / 10;
    j["cpuMs"] = std::round(cpuMs_ * 100) / 100;
    nlohmann::json parts = nlohmann::json::object();
    for (std::size_t i = 0; i < web::kFramePartCount; ++i) {
      auto part = static_cast<FramePart>(i);
      parts[web::framePartName(part)] = std::round(spans_.average(part) * 1000) / 1000;
    }
    j["cpuParts"] = parts;
    // The worst frame of the last second, and the worst of each part in it.
    j["cpuWorstMs"] = std::round(spans_.worstWhole() * 100) / 100;
    nlohmann::json worstParts = nlohmann::json::object();
    for (std::size_t i = 0; i < web::kFramePartCount; ++i) {
      auto part = static_cast<FramePart>(i);
      worstParts[web::framePartName(part)] = std::round(spans_.worst(part) * 1000) / 1000;
    }
    j["cpuPartsWorst"] = worstParts;
    j["player"] = nullptr;
    if (host_->hasWorld()) {
      auto players = host_->world().findWithTag("Player");
      if (!players.empty()) {
        engine::Vec3 p = players.front().position();
        j["player"] = {p.x, p.y, p.z};
      }
      // Where the middle of the player's body shows, in CSS pixels from the top-left.
      if (playerScreen_) j["playerScreen"] = {std::round(playerScreen_->x * 10) / 10, std::round(playerScreen_->y * 10) / 10};
    }
    j["view"] = viewJson();
    nlohmann::json store = nlohmann::json::object();
    for (auto& [key, value] : store_.all()) store[key] = value;
    j["store"] = store;
    j["recordingBytes"] = recorder_.size();
    return j.dump();
  }

  // What the 3D view showed last frame, for the page's tests: where the player is on screen (CSS
  // pixels) and whether anything drawn opaque covers it, how much is see-through, which glyph
  // pictures are up.
  nlohmann::json viewJson() const {
    nlohmann::json v;
    v["seeThrough"] = drawBuilder_.seeThroughCount();
    nlohmann::json glyphs = nlohmann::json::array();
    for (const web::Sprite& sp : lists_.sprites) glyphs.push_back(sp.glyph);
    v["glyphs"] = glyphs;
    v["player"] = nullptr;
    // Where the characters that can be pranked stand (world x, y, z), for tests that walk to one.
    nlohmann::json victims = nlohmann::json::array();
    if (host_->hasWorld())
      for (engine::ObjectRef r : host_->world().findWithTag("ai"))
        if (const engine::GameObject* o = r.get(); o && o->activeInHierarchy())
          victims.push_back({o->position().x, o->position().y, o->position().z});
    v["victims"] = victims;
    const auto& sight = drawBuilder_.playerSight();
    if (!hasView_ || !sight) return v;
    engine::Vec2 css{static_cast<float>(cssW_), static_cast<float>(cssH_)};
    nlohmann::json points = nlohmann::json::array();
    bool covered = false;
    for (engine::Vec3 p : sight->points) {
      auto at = web::projectToScreen(view_.view, view_.proj, p, css);
      if (at) points.push_back({std::round(at->x * 10) / 10, std::round(at->y * 10) / 10});
      covered = covered || web::opaqueCovers(lists_, drawBuilder_, view_.eye, p);
    }
    v["player"] = points;
    v["playerCovered"] = covered;
    return v;
  }

  // Steps of the scene loaded ahead, for a slice of time (at least one step).
  void workAhead() {
    workAsked_ = false;
    if (failed_ || paused_) return;
    const double start = emscripten_get_now();
    const double budget = kWorkAheadSliceMs;
    bool more = true;
    do {
      const char* work = host_->preparingWork();
      const double t = emscripten_get_now();
      more = host_->prepareStep();
      ahead_.step(work, emscripten_get_now() - t);
    } while (more && emscripten_get_now() - start < budget);
    if (!more && debugConsole_) web::consoleLog("loaded " + host_->preparing() + " ahead: " + ahead_.summary());
    if (more) askForWorkTime();
  }

  void audioEnded(int voice, double playNumber) { audio_.ended(voice, playNumber); }
  void saveRecording() {
    // After a failure the world may be half-way through a frame: the recording goes without
    // the state detail, which would describe that half-done frame.
    std::string bytes = recorder_.save(host_->hasWorld() && !failed_ ? &host_->world() : nullptr);
    js_save_recording(bytes.data(), static_cast<int>(bytes.size()));
  }
  void flush() { host_->end(); }
  // A browser test's way to a room (caper_test_place_player).
  void placePlayer(float x, float z) {
    if (!host_->hasWorld()) return;
    for (engine::ObjectRef p : host_->world().findWithTag("Player")) p.setPosition({x, 0, z});
  }

  // The page is hidden or its settings panel is open: no frames, progress saved. On resume the
  // clock restarts from now, so game time does not jump by the time spent away.
  void setPaused(bool paused) {
    if (failed_ || paused == paused_) return;
    paused_ = paused;
    if (paused) {
      host_->end();
      return;
    }
    last_ = emscripten_get_now() / 1000;
    fpsWindow_ = last_;
    fpsFrames_ = 0;
    startFrames();
    askForWorkTime();
  }

  // One game frame in each of the page's animation frames, until the game pauses or fails (the
  // loop then ends itself; a resume starts it again). The browser's own frame loop, rather than
  // the runtime's main-loop machinery, which would add its whole support library to the download.
  void startFrames() {
    if (looping_) return;
    looping_ = true;
    emscripten_request_animation_frame_loop(
        [](double, void* self) -> EM_BOOL {
          App& app = *static_cast<App*>(self);
          app.frame();
          if (!app.failed_ && !app.paused_) return EM_TRUE;
          app.looping_ = false;
          return EM_FALSE;
        },
        this);
  }

 private:
  void fail(const std::string& message) {
    failed_ = true;
    js_fatal(message.c_str());
  }

  void reportSceneErrors() {
    const auto& errors = host_->lastErrors();
    if (errors.empty() || errors == reportedErrors_) return;
    reportedErrors_ = errors;
    web::consoleError("The next scene could not be loaded:\n" + host::joinLines(errors));
  }

  void sceneLoaded(engine::World& world) {
    hud_.clear();
    drawBuilder_.forgetScene();
    hudKinds_.forget();
    feedback_.reset();
    audio_.clear();
    applyScreenSize(world);
    // The loading screen's frames are free time: the campus is read, checked and built in them.
    host_->prepareFollowingScene();
    ahead_ = {};
    askForWorkTime();
  }

  void askForWorkTime() {
    if (workAsked_ || !host_->hasWorkAhead()) return;
    workAsked_ = true;
    js_request_work_time();
  }

  // The canvas's CSS size, its drawing-buffer size and the overlay's scale.
  void measure() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    cssW_ = std::max(1.0, w);
    cssH_ = std::max(1.0, h);
    double ratio = std::min(kMaxPixelRatio, std::max(1.0, js_pixel_ratio()));
    int pw = static_cast<int>(std::lround(cssW_ * ratio)), ph = static_cast<int>(std::lround(cssH_ * ratio));
    emscripten_set_canvas_element_size(kCanvas, pw, ph);
    auto inset = [](int side) {
      double v = js_safe_inset(side);
      return v > 0 && v < 1e6 ? static_cast<float>(v) : 0.0f;
    };
    insets_ = {inset(0), inset(1), inset(2), inset(3)};
    recorder_.view(cssW_, cssH_, insets_);
    renderer_.setViewport(pw, ph);
    drawnSkyOnly_ = false;  // a new size is drawn afresh
    if (host_->hasWorld()) applyScreenSize(host_->world());
  }

  // The canvas size by the scene's scale rule, and the safe-area insets in canvas pixels.
  // The insets are those measured with the view, so a recording of the session holds them.
  void applyScreenSize(engine::World& world) {
    engine::Vec2 view{static_cast<float>(cssW_), static_cast<float>(cssH_)};
    engine::Vec2 size = host::fitView(world, view, insets_);
    cssPerReference_ = static_cast<float>(cssW_) / size.x;
    hud_.layout(size.x, size.y, cssPerReference_);
  }

  engine::Vec2 toCanvas(double x, double y) {
    engine::Vec2 view{static_cast<float>(cssW_), static_cast<float>(cssH_)};
    return host::viewToCanvas(host_->world(), view, {static_cast<float>(x), static_cast<float>(y)});
  }

  void touch(int type, const EmscriptenTouchEvent& e) {
    if (failed_ || !host_->hasWorld()) return;
    // A finger that lands while the game is paused is not the game's; one that lifts still ends.
    if (paused_ && type == EMSCRIPTEN_EVENT_TOUCHSTART) return;
    for (int i = 0; i < e.numTouches; ++i) {
      const EmscriptenTouchPoint& t = e.touches[i];
      if (!t.isChanged) continue;
      engine::Vec2 p = toCanvas(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
      long long id = t.identifier;
      host::TouchAction action = host::TouchAction::Cancel;
      switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART: touches_.down(id, p); action = host::TouchAction::Down; break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE: touches_.move(id, p); action = host::TouchAction::Move; break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
          feedback_.tapAt(host_->world(), p);
          touches_.up(id, p);
          action = host::TouchAction::Up;
          break;
        default: touches_.cancel(id, p); break;
      }
      recorder_.touch(action, id, t.targetX, t.targetY);
    }
  }

  void mouse(int type, const EmscriptenMouseEvent& e) {
    if (failed_ || !host_->hasWorld()) return;
    engine::Vec2 p = toCanvas(static_cast<double>(e.clientX), static_cast<double>(e.clientY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e.button == 0 && !paused_) {
      mouseDown_ = true;
      touches_.down(kMouseFinger, p);
      recorder_.touch(host::TouchAction::Down, kMouseFinger, e.clientX, e.clientY);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && mouseDown_) {
      touches_.move(kMouseFinger, p);
      recorder_.touch(host::TouchAction::Move, kMouseFinger, e.clientX, e.clientY);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && mouseDown_ && e.button == 0) {
      mouseDown_ = false;
      feedback_.tapAt(host_->world(), p);
      touches_.up(kMouseFinger, p);
      recorder_.touch(host::TouchAction::Up, kMouseFinger, e.clientX, e.clientY);
    }
  }

  void listen() {
    auto onTouch = [](int type, const EmscriptenTouchEvent* e, void* self) -> EM_BOOL {
      static_cast<App*>(self)->touch(type, *e);
      // The page's own listeners cancel the default (no scrolling, zooming or emulated mouse
      // events), and only where the event can be cancelled; this one would ask regardless.
      return EM_FALSE;
    };
    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
    auto onMouse = [](int type, const EmscriptenMouseEvent* e, void* self) -> EM_BOOL {
      static_cast<App*>(self)->mouse(type, *e);
      return EM_TRUE;
    };
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE,
                                   [](int, const EmscriptenUiEvent*, void* self) -> EM_BOOL {
                                     static_cast<App*>(self)->measure();
                                     return EM_FALSE;
                                   });
  }

  // Adds the time since `from` (page milliseconds) to a part of the frame; returns now.
  double lap(FramePart part, double from) {
    double t = emscripten_get_now();
    spans_.add(part, t - from);
    return t;
  }

  // t: the page clock (milliseconds) when presenting starts, for the frame's spans.
  void present(engine::World& world, float dt, double now, double t) {
    engine::Vec2 screen = world.ui().screenSize();
    web::ViewSetup view;
    engine::Camera* cam = engine::Camera::current(world);
    if (cam) {
      engine::GameObject& o = cam->object();
      engine::Vec3 eye = o.position();
      engine::Quat rot = o.rotation();
      web::Lens lens = web::saneLens(cam->fieldOfView, cam->nearClip, cam->farClip);
      view.aspect = static_cast<float>(cssW_ / cssH_);
      view.view = web::viewMatrix(eye, rot);
      view.proj = web::perspective(lens.fovY, view.aspect, lens.nearClip, lens.farClip);
      view.eye = eye;
      view.right = rot.rotate({1, 0, 0});
      view.up = rot.rotate({0, 1, 0});
      view.forward = rot.rotate({0, 0, 1});
      view.tanHalfFovY = std::tan(lens.fovY * engine::kDegToRad * 0.5f);
    }
    std::optional<float> ground = world.physics().raw().groundHeight();
    std::optional<web::Frustum> frustum;
    if (cam) frustum.emplace(view.proj * view.view);
    drawBuilder_.build(world, dt, now, ground.value_or(0), lists_, &labelled_, cam ? &view.eye : nullptr,
                       frustum ? &*frustum : nullptr);
    if (cam && ground) {
      // The ground: a wide plane under the camera, faded into the horizon by the fog.
      engine::Vec3 c{std::round(view.eye.x / 10) * 10, *ground - 0.01f, std::round(view.eye.z / 10) * 10};
      lists_.opaque[static_cast<std::size_t>(web::Prim::Plane)].push_back(web::makeInstance(
          web::Mat4::translation(c) * web::Mat4::scale({1500, 1, 1500}), {0.45f, 0.63f, 0.34f, 1}));
    }
    // A view with nothing in it but the sky, as last drawn (the loading screen under its
    // backdrop), stays on the canvas as it is: drawing it again each frame costs a phone's GPU
    // (and a software renderer) a full screen of work for no change.
    t = lap(FramePart::Scene, t);
    const bool skyOnly = lists_.count() == 0;
    const bool sameSky = skyOnly && drawnSkyOnly_ && hasView_ == (cam != nullptr) &&
                         (!cam || std::memcmp(&view, &view_, sizeof view) == 0);
    if (!sameSky) renderer_.draw(lists_, cam ? &view : nullptr);
    drawnSkyOnly_ = skyOnly;
    t = lap(FramePart::Draw, t);

    labels_.clear();
    for (engine::GameObject* o : labelled_)
      if (auto l = web::worldLabelOf(*o, cam ? &view.view : nullptr, cam ? &view.proj : nullptr, screen, &labelTexts_))
        labels_.push_back(std::move(*l));
    if (cam)
      web::applyLabelSight(labels_, drawBuilder_,
                           {view.eye, screen, cssPerReference_, static_cast<float>(std::min(cssW_, cssH_))});
    std::optional<std::array<float, 4>> player;
    if (cam) player = web::playerScreenBox(drawBuilder_, view.view, view.proj, screen);
    if (player) hud_.keepLabelsOffPlayer((*player)[0], (*player)[1], (*player)[2], (*player)[3]);
    else hud_.keepLabelsOffPlayer(0, 0, 0, 0);
    view_ = view;
    hasView_ = cam != nullptr;
    playerScreen_.reset();
    if (cam) {
      if (engine::ObjectRef tagged = drawBuilder_.firstTaggedPlayer(); tagged.alive())
        if (auto p = web::projectToScreen(view.view, view.proj, tagged.position() + engine::Vec3{0, 0.9f, 0}, screen))
          playerScreen_ = engine::Vec2{p->x * static_cast<float>(cssW_) / screen.x, p->y * static_cast<float>(cssW_) / screen.x};
    }
    t = lap(FramePart::Labels, t);
    std::vector<web::HudElement> hud = web::collectHud(world, hudKinds_);
    t = lap(FramePart::Overlay, t);
    // Presentation only: cues, the unaffordable look and hints read the world and write nothing.
    std::vector<engine::ObjectRef> shaken;
    std::vector<web::Cue> cues = feedback_.afterFrame(world, shaken);
    for (web::HudElement& e : hud)
      if (e.takesTaps)
        if (const engine::GameObject* o = e.object.get()) e.poor = !feedback_.affordable(*o);
    t = lap(FramePart::Feedback, t);
    hud_.sync(hud, labels_);
    for (engine::ObjectRef o : shaken) hud_.shake(o);
    t = lap(FramePart::Overlay, t);
    feedbackDom_.present(cues, feedback_.hints(world), static_cast<float>(cssW_) / screen.x, screen.y);
    audio_.sync(drawBuilder_.objects());
    lap(FramePart::Feedback, t);
  }

  std::uint64_t seed_;
  web::FrameClock clock_;
  web::FrameSpans spans_;
  web::SessionRecorder recorder_;
  web::WebSettingsStore store_;
  engine::EventRecorder events_;
  engine::DebugLog log_;
  engine::Random random_;
  std::unique_ptr<host::SceneHost> host_;
  engine::TouchTracker touches_;
  web::Renderer renderer_;
  web::HudDom hud_;
  web::HudKinds hudKinds_;  // the overlay's component lookups, by object
  web::AudioSync audio_;
  web::FeedbackWatch feedback_;
  web::FeedbackDom feedbackDom_;
  web::SceneDrawBuilder drawBuilder_;
  web::DrawLists lists_;
  std::vector<engine::GameObject*> labelled_;  // this frame's objects with a world label
  std::vector<web::WorldLabel> labels_;
  web::LabelTextMemo labelTexts_;  // the labels' markup, kept while their text stays
  web::ViewSetup view_;  // last frame's camera
  bool hasView_ = false;
  bool drawnSkyOnly_ = false;  // the canvas holds a view with nothing but the sky, from view_
  float cssPerReference_ = 1;
  std::optional<engine::Vec2> playerScreen_;
  std::vector<std::string> reportedErrors_;
  double cssW_ = 1, cssH_ = 1;
  host::ViewInsets insets_;
  double last_ = 0, fpsWindow_ = 0, fps_ = 0, cpuMs_ = 0;
  int fpsFrames_ = 0;
  unsigned long long frames_ = 0;
  bool mouseDown_ = false;
  bool failed_ = false;
  bool paused_ = false;
  // An animation frame loop is running (startFrames).
  bool looping_ = false;
  bool workAsked_ = false;  // a task for work ahead asked for and not yet run
  web::StepTally ahead_;    // the steps of the scene loaded ahead, for ?debug
  bool debugConsole_ = false;
};

App* gApp = nullptr;
std::string gState;

}  // namespace

extern "C" {

// For the page: the game's state as JSON (window.caper.state()).
EMSCRIPTEN_KEEPALIVE const char* caper_state_json() {
  gState = gApp ? gApp->stateJson() : std::string("{}");
  return gState.c_str();
}

// For the page: a clip that does not loop has played to its end.
EMSCRIPTEN_KEEPALIVE void caper_audio_ended(int voice, double playNumber) {
  if (gApp) gApp->audioEnded(voice, playNumber);
}

// For the page: downloads the session's recording (window.caper.saveRecording()).
EMSCRIPTEN_KEEPALIVE void caper_save_recording() {
  if (gApp) gApp->saveRecording();
}

// For the page: the tab is going away.
EMSCRIPTEN_KEEPALIVE void caper_flush() {
  if (gApp) gApp->flush();
}

// For browser tests only (nothing in the page calls it): puts the player's character at (x, z)
// on the ground, so a test can show a room without walking there.
EMSCRIPTEN_KEEPALIVE void caper_test_place_player(double x, double z) {
  if (gApp) gApp->placePlayer(static_cast<float>(x), static_cast<float>(z));
}

// For the page: a task between frames, for loading the next scene ahead.
EMSCRIPTEN_KEEPALIVE void caper_work_ahead() {
  if (gApp) gApp->workAhead();
}

// For the page: stop (1) or restart (0) the frames, while hidden or in the settings panel.
EMSCRIPTEN_KEEPALIVE void caper_set_paused(int paused) {
  if (gApp) gApp->setPaused(paused != 0);
}

}  // extern "C"

int main() {
  static App app;
  gApp = &app;
  if (!app.start()) return 1;
  app.startFrames();
  return 0;
}
