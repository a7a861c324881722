// Runs one scene at a time: builds a fresh world for each scene, steps it, and carries out
// the scene loads the game asks for at the end of a frame. Shared by every host.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene_loader.h"
#include "engine/services/services.h"
#include "engine/world.h"

namespace host {

// The game's scenes by index: 0 is the loading screen, 1 the campus.
struct SceneEntry {
  int index;
  const char* name;
};
inline constexpr SceneEntry kScenes[] = {{0, "loading"}, {1, "campus"}};
std::optional<std::string> sceneNameForIndex(int index);

class SceneHost {
 public:
  // Reads a scene's JSON text by name; returns nullopt and sets error when it cannot.
  using SceneReader = std::function<std::optional<std::string>(const std::string& name, std::string& error)>;

  SceneHost(engine::Services services, SceneReader reader);
  ~SceneHost();

  // Replaces the current scene. On failure the current scene stays and errors say why.
  bool load(const std::string& name, std::vector<std::string>& errors);
  bool loadText(const std::string& text, const std::string& fileName, std::vector<std::string>& errors);

  // Loading ahead: the scene after the current one by index (the loading screen's campus) is
  // read, checked and built in a world of its own, a step at a time between frames, so the
  // frame that loads it only wakes it. Nothing done ahead touches the running scene, the
  // services or the random generator: the game plays the same with or without it, and a load
  // asked for before the work is done finishes it at once.
  void prepareFollowingScene();
  // Does one step of the load prepared ahead; false when nothing is left to do ahead.
  bool prepareStep();
  bool hasWorkAhead() const;
  // The scene being prepared ahead ("" when none) and what its next step does.
  std::string preparing() const;
  const char* preparingWork() const;
  // One frame; a scene load requested during it takes effect before this returns.
  void frame(float dt);
  // Flushes the settings store, as a scene end or quitting does.
  void end();

  engine::World& world() { return *world_; }
  bool hasWorld() const { return world_ != nullptr; }
  const std::string& sceneName() const { return sceneName_; }
  double clock() const { return clock_; }
  // Errors from the last scene load the game asked for, if it failed.
  const std::vector<std::string>& lastErrors() const { return lastErrors_; }
  // Called after every scene load (for hosts that keep per-scene state).
  std::function<void(engine::World&)> onSceneLoaded;

 private:
  // A scene load begun, in the world it builds.
  struct Next {
    std::string name;  // the scene's name, or "" for a text loaded by loadText
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::SceneLoad> load;
  };
  void begin(const std::string& name, std::string text, const std::string& fileName);
  // Finishes the load begun and, when it built, puts it in play in place of the current scene.
  bool switchToNext(std::vector<std::string>& errors);

  engine::Services services_;
  SceneReader reader_;
  std::unique_ptr<engine::World> world_;
  std::optional<Next> next_;
  std::string sceneName_;
  double clock_ = 0;  // game time across scenes, for the store's write pacing
  std::vector<std::string> lastErrors_;
};

// Scene errors (or any lines) as one message, a line each.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace host
