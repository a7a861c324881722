#include "scene_host.h"

#include "engine/scene_loader.h"

namespace host {

std::optional<std::string> sceneNameForIndex(int index) {
  for (const SceneEntry& e : kScenes)
    if (e.index == index) return std::string(e.name);
  return std::nullopt;
}

SceneHost::SceneHost(engine::Services services, SceneReader reader)
    : services_(services), reader_(std::move(reader)) {}

SceneHost::~SceneHost() { end(); }

bool SceneHost::load(const std::string& name, std::vector<std::string>& errors) {
  std::string error;
  std::optional<std::string> text = reader_(name, error);
  if (!text) {
    errors.push_back(error.empty() ? "cannot read scene \"" + name + "\"" : error);
    return false;
  }
  return loadText(*text, name + ".json", errors);
}

bool SceneHost::loadText(const std::string& text, const std::string& fileName, std::vector<std::string>& errors) {
  // Check first, so a bad scene leaves the running one untouched.
  errors = engine::checkScene(text, fileName);
  if (!errors.empty()) return false;
  if (services_.store) services_.store->flush();
  world_.reset();  // the old scene's components let go of what they hold before the new one wakes
  world_ = std::make_unique<engine::World>(services_);
  errors = engine::loadScene(*world_, text, fileName);
  sceneName_ = world_->sceneName;
  if (onSceneLoaded) onSceneLoaded(*world_);
  return errors.empty();
}

void SceneHost::frame(float dt) {
  if (!world_) return;
  world_->frame(dt);
  clock_ += dt;
  if (services_.store) services_.store->tick(clock_);
  if (auto index = world_->pendingSceneLoad()) {
    world_->clearPendingSceneLoad();
    std::vector<std::string> errors;
    auto name = sceneNameForIndex(*index);
    if (!name)
      lastErrors_ = {"no scene has the index " + std::to_string(*index)};
    else if (!load(*name, errors))
      lastErrors_ = errors;
  }
}

void SceneHost::end() {
  if (services_.store) services_.store->flush();
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

}  // namespace host
