// Scene files: JSON objects and templates with components by type name and fields by name.
//
// {
//   "name": "campus", "index": 1, "ground": 0, "navigation": { "cellSize": 0.25, "agentRadius": 0.3 },
//   "objects": [
//     { "id": "player", "name": "Player", "tag": "Player", "parent": "root", "active": true,
//       "position": [0, 0, 0], "euler": [0, 0, 0], "scale": [1, 1, 1],
//       "components": { "PlayerController": { "DollerText": "@hud_money.TextLabel" } } } ],
//   "templates": [ { "id": "guitar", "tag": "instrument", "components": { ... } } ]
// }
//
// "@id" names an object, "@id.Type" a component on it ("@id" alone where a component is
// expected takes the object's component of that type). Everything is checked before anything
// is built: a scene with any error builds nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

struct SceneInfo {
  std::string name;
  int index = -1;
};

// Every problem with the scene text, each naming the file, object, component and field.
std::vector<std::string> checkScene(std::string_view text, const std::string& fileName);
// Checks, then builds the scene into the world and wakes it. On error the world is unchanged.
std::vector<std::string> loadScene(World& world, std::string_view text, const std::string& fileName);

// Wakes a scene a SceneLoad built; what the engine refuses on the way becomes an error.
void wakeLoaded(World& world, const std::string& fileName, std::vector<std::string>& errors);

// One scene load done in steps, so a host can spread it over several frames: the text is read
// once, checked a batch of objects at a time, then built into `world` (a fresh world of the
// caller's) a batch at a time, walkable grid included. Nothing wakes and no service is used, so
// a load prepared ahead changes no game state; the caller wakes the world (wakeLoaded) when it
// puts the scene in play. The result is the same world however the steps are spread out.
// After an error the steps stop; a world the build had begun is only fit to be thrown away.
class SceneLoad {
 public:
  // How many objects one step checks or builds.
  static constexpr std::size_t kObjectsPerStep = 64;

  SceneLoad(World& world, std::string text, std::string fileName);
  ~SceneLoad();
  SceneLoad(const SceneLoad&) = delete;
  SceneLoad& operator=(const SceneLoad&) = delete;

  // Does the next piece of work. False once everything is done (or an error stopped it).
  bool step();
  // Does whatever is left.
  void finish();
  bool done() const;
  // Done with no error: the world holds the whole scene, not yet woken.
  bool succeeded() const { return done() && errors().empty(); }
  const std::vector<std::string>& errors() const;
  const std::string& fileName() const;
  // What the next step does: "read", "check", "build", "walkable grid", "release" (the
  // document is freed) or "done".
  const char* nextWork() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
