#include "scene_host.h"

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
  if (!next_ || next_->name != name) {
    std::string error;
    std::optional<std::string> text = reader_(name, error);
    if (!text) {
      errors.push_back(error.empty() ? "cannot read scene \"" + name + "\"" : error);
      return false;
    }
    begin(name, std::move(*text), name + ".json");
  }
  return switchToNext(errors);
}

bool SceneHost::loadText(const std::string& text, const std::string& fileName, std::vector<std::string>& errors) {
  begin("", text, fileName);
  return switchToNext(errors);
}

void SceneHost::begin(const std::string& name, std::string text, const std::string& fileName) {
  next_.reset();
  Next next;
  next.name = name;
  next.world = std::make_unique<engine::World>(services_);
  next.load = std::make_unique<engine::SceneLoad>(*next.world, std::move(text), fileName);
  next_ = std::move(next);
}

bool SceneHost::switchToNext(std::vector<std::string>& errors) {
  // Checked and built in full first, so a bad scene leaves the running one untouched.
  next_->load->finish();
  if (!next_->load->succeeded()) {
    errors = next_->load->errors();
    next_.reset();
    return false;
  }
  errors.clear();
  const std::string fileName = next_->load->fileName();
  if (services_.store) services_.store->flush();
  world_.reset();  // the old scene's components let go of what they hold before the new one wakes
  world_ = std::move(next_->world);
  next_.reset();
  // The checks ahead include the poses physics takes on waking; should anything else refuse,
  // it is reported like any load error.
  engine::wakeLoaded(*world_, fileName, errors);
  sceneName_ = world_->sceneName;
  if (onSceneLoaded) onSceneLoaded(*world_);
  return errors.empty();
}

void SceneHost::prepareFollowingScene() {
  if (!world_) return;
  auto name = sceneNameForIndex(world_->sceneIndex + 1);
  if (!name || (next_ && next_->name == *name)) return;
  std::string error;
  std::optional<std::string> text = reader_(*name, error);
  // A scene that cannot be read is left for the load itself to report.
  if (text) begin(*name, std::move(*text), *name + ".json");
}

bool SceneHost::prepareStep() { return next_ && next_->load->step(); }

bool SceneHost::hasWorkAhead() const { return next_ && !next_->load->done(); }

std::string SceneHost::preparing() const { return next_ ? next_->name : std::string(); }

const char* SceneHost::preparingWork() const { return next_ ? next_->load->nextWork() : "done"; }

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
