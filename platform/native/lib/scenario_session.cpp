/*
 * Runs one game for the command-line tool. A Session owns the settings store, the scene host, the
 * event and log records and the random source, and steps them with a fixed frame length. start()
 * opens the store, writes the initial values, builds the host and then loads the scene; the order
 * matters because the host is given a raw pointer to the store. Each frame() delivers touches,
 * steps the host and turns a failed scene change into a ScenarioError. Whenever a scene loads,
 * onSceneLoaded resets the records and the catalog text, so that context() describes the current
 * scene.
 */
#include "native/scenario_session.h"

#include <cmath>

#include "engine/ui/ui_system.h"
#include "host/scene_host.h"
#include "native/file_settings_store.h"
#include "native/scenario_files.h"

namespace native {

namespace {
// An event record with its keys in the order the event files write them.
Json orderedRecord(const nlohmann::json& record) {
  // The known keys go in first, where present, and the second loop appends the rest: a record with
  // a, name and status gives status, name, a.
  Json out = Json::object();
  for (const char* key : {"service", "init", "status", "name", "params"})
    if (auto it = record.find(key); it != record.end()) out[key] = Json(*it);
  for (auto& [key, value] : record.items())
    if (!out.contains(key)) out[key] = Json(value);
  return out;
}

}  // namespace

Session::Session(SessionOptions options)
    : options_(std::move(options)), frameSeconds_(static_cast<float>(1.0 / options_.fps)), random_(options_.seed) {
  // Written as !(fps > 0) so that NaN is refused as well as zero and negative rates; isfinite then
  // refuses infinity.
  if (!(options_.fps > 0) || !std::isfinite(options_.fps))
    throw ScenarioError("the frame rate must be a positive number, got " + std::to_string(options_.fps));
}

Session::~Session() {
  host_.reset();  // the host flushes the store as it ends
  store_.reset();
}

void Session::openStore() {
  if (!options_.storeFile) {
    store_ = std::make_unique<engine::MemorySettingsStore>();
    return;
  }
  auto file = std::make_unique<FileSettingsStore>(*options_.storeFile);
  if (!file->loadError().empty() && options_.warnings) {
    // The store's message names the file, the problem and where the file was kept.
    *options_.warnings << "caper: settings file " << file->loadError() << "\n";
  }
  // The sink keeps a copy of the stream pointer, so the stream must outlive the store.
  if (options_.warnings)
    file->setWarningSink([out = options_.warnings](const std::string& line) { *out << "caper: " << line << "\n"; });
  store_ = std::move(file);
}

void Session::makeHost() {
  // These are plain pointers into the session, so the store has to exist before the host and be
  // destroyed after it.
  engine::Services services{store_.get(), &events_, &events_, &log_, &random_};
  auto reader = [this](const std::string& name, std::string& error) -> std::optional<std::string> {
    std::optional<std::string> text = readTextFile(scenePath(name, options_.repoRoot), error);
    // Only a successful read is remembered; onSceneLoaded later takes this text for the catalog.
    if (text) {
      lastReadText_ = *text;
      loadedName_ = name;
    }
    return text;
  };
  host_ = std::make_unique<host::SceneHost>(services, reader);
  host_->onSceneLoaded = [this](engine::World& world) { onSceneLoaded(world); };
  lastLoadErrors_.clear();
}

void Session::onSceneLoaded(engine::World& world) {
  // The catalog is dropped here and rebuilt from the new text when catalog() is next called.
  catalog_.reset();
  catalogText_ = lastReadText_;
  // Expressions read only what came since the load; what came before is let go.
  events_.clear();
  log_.clear();
  world.ui().setScreenSize(options_.screen);
}

void Session::loadStartingScene() {
  std::vector<std::string> errors;
  const std::string& scene = options_.scene;
  bool ok;
  if (isScenePath(scene)) {
    std::string error;
    std::filesystem::path file = scenePath(scene, options_.repoRoot);
    std::optional<std::string> text = readTextFile(file, error);
    if (!text) throw ScenarioError(error);
    // This path does not go through the reader lambda, so the text and name are recorded here,
    // before the load that needs them.
    lastReadText_ = *text;
    loadedName_ = scene;
    ok = host_->loadText(*text, file.string(), errors);
  } else {
    ok = host_->load(scene, errors);
  }
  if (!ok) throw ScenarioError("the scene " + scene + " does not load:\n" + host::joinLines(errors));
}

void Session::start() {
  openStore();
  // Written after the file is read, so these override saved values; relaunch() does not apply them
  // again.
  for (auto& [key, value] : options_.initialStore) store_->setInt(key, value);
  makeHost();
  loadStartingScene();
}

engine::World& Session::world() { return host_->world(); }

std::string Session::sceneName() const {
  if (host_ && !host_->sceneName().empty()) return host_->sceneName();
  return loadedName_;
}

void Session::frame() {
  touches_.flush(host_->world());
  host_->frame(frameSeconds_);
  ++frameCount_;
  // Comparing with the errors seen last reports a failure once, not on every later frame. The
  // throw skips the trimming and afterFrame, though the frame is already counted.
  if (host_->lastErrors() != lastLoadErrors_) {
    lastLoadErrors_ = host_->lastErrors();
    if (!lastLoadErrors_.empty())
      throw ScenarioError("the game asked for another scene, which does not load:\n" + host::joinLines(lastLoadErrors_));
  }
  // A long run keeps only the latest records, trimmed now and then so the cost stays small.
  if (events_.records().size() > 2 * kKeptRecords) events_.keepLast(kKeptRecords);
  if (log_.lines().size() > 2 * kKeptRecords) log_.keepLast(kKeptRecords);
  if (afterFrame) afterFrame();
}

void Session::frames(long long n) {
  for (long long i = 0; i < n; ++i) frame();
}

void Session::relaunch() {
  host_->end();
  host_.reset();
  touches_ = engine::TouchTracker{};
  // A memory store is kept across the relaunch, since dropping it would lose the progress. The
  // frame count and random state carry on too.
  if (options_.storeFile) {
    store_.reset();  // written out; the next launch reads the file again
    openStore();
  }
  makeHost();
  loadStartingScene();
}

const SceneCatalog& Session::catalog() const {
  if (!catalog_) catalog_ = SceneCatalog::fromSceneText(catalogText_);
  return *catalog_;
}

EvalContext Session::context(bool withRecords) {
  EvalContext ctx{host_->world(), *store_, {}, {}, sceneName(), catalog()};
  if (!withRecords) return ctx;
  const auto& records = events_.records();
  for (const auto& record : records) ctx.events.push_back(orderedRecord(record));
  const auto& lines = log_.lines();
  ctx.log.assign(lines.begin(), lines.end());
  return ctx;
}

}  // namespace native
