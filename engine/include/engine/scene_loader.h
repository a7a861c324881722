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

}  // namespace engine
