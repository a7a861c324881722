// A headless game session for the caper tool: the services, the scene host and the touch
// state, stepped by a fixed clock. The scenario runner, headless play and the autoplay bot all
// drive the game through one of these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/services/services.h"
#include "engine/ui/touch_tracker.h"
#include "engine/world.h"
#include "native/scenario_path.h"

namespace host {
class SceneHost;
}

namespace native {

class FileSettingsStore;

struct SessionOptions {
  std::string scene = "campus";  // a name or a path (see scenario_files.h)
  std::uint64_t seed = 1;
  double fps = 60;
  engine::Vec2 screen{1080, 1920};
  std::map<std::string, int, std::less<>> initialStore;  // written before the scene loads
  std::optional<std::filesystem::path> storeFile;        // else a fresh in-memory store
  std::filesystem::path repoRoot;
  // Where warnings go (a settings file that had to be set aside).
  std::ostream* warnings = nullptr;
};

class Session {
 public:
  // Events and log lines kept for expressions: the latest this many of each (at least).
  static constexpr std::size_t kKeptRecords = 4096;

  explicit Session(SessionOptions options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Puts the initial values in the store and loads the scene. Throws ScenarioError listing
  // every problem when the scene cannot be read or loaded.
  void start();
  // One frame of 1/fps: this frame's touches, then the world's frame and any scene load the
  // game asked for. Throws ScenarioError when such a load fails.
  void frame();
  void frames(long long n);
  // Ends the scene as quitting does (the store is flushed; a settings file is read afresh)
  // and loads the starting scene again with the same store.
  void relaunch();

  engine::World& world();
  engine::TouchTracker& touches() { return touches_; }
  engine::SettingsStore& store() { return *store_; }
  const engine::EventRecorder& events() const { return events_; }
  const engine::DebugLog& log() const { return log_; }
  // Built from the scene's text when first asked for: plain play never needs it, and the
  // campus is large enough that reading it a second time costs a good part of the start-up.
  const SceneCatalog& catalog() const;
  std::string sceneName() const;
  const SessionOptions& options() const { return options_; }

  // Frames run and game time since the session started (relaunches included).
  std::uint64_t frameCount() const { return frameCount_; }
  double time() const { return static_cast<double>(frameCount_) / options_.fps; }
  float frameSeconds() const { return frameSeconds_; }

  // Called after every frame (progress reports).
  std::function<void()> afterFrame;

  // What expressions read: the world now and, with records, the events and log lines since
  // the scene loaded, the latest kKeptRecords or more of each (events with "service" first, as
  // they are written out).
  EvalContext context(bool withRecords = true);

 private:
  void openStore();
  void makeHost();
  void loadStartingScene();
  void onSceneLoaded(engine::World& world);

  SessionOptions options_;
  float frameSeconds_;
  engine::EventRecorder events_;
  engine::DebugLog log_;
  engine::Random random_;
  std::unique_ptr<engine::SettingsStore> store_;
  std::unique_ptr<host::SceneHost> host_;
  engine::TouchTracker touches_;
  mutable std::optional<SceneCatalog> catalog_;
  std::string catalogText_;      // the text of the scene now loaded, for catalog()
  std::string loadedName_;       // the name or path the current scene was loaded by
  std::string lastReadText_;     // the scene text the host read last
  std::vector<std::string> lastLoadErrors_;
  std::uint64_t frameCount_ = 0;
};

}  // namespace native
