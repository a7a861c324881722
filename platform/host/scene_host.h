// Runs one scene at a time: builds a fresh world for each scene, steps it, and carries out
// the scene loads the game asks for at the end of a frame. Shared by every host.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  engine::Services services_;
  SceneReader reader_;
  std::unique_ptr<engine::World> world_;
  std::string sceneName_;
  double clock_ = 0;  // game time across scenes, for the store's write pacing
  std::vector<std::string> lastErrors_;
};

// Scene errors (or any lines) as one message, a line each.
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace host
