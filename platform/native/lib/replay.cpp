/*
 * Plays a recording back through a scene host and checks the game's state hash at the points where
 * the recording holds one. replayBytes walks the parsed events in order, sending views, touches
 * and frames to ReplayHost and handing ScenarioWriter the touches, frames and matching hashes.
 * After the first differing hash it looks for a Parts event to name what differs, playing further
 * if it must. Only a replay without a difference prints values, writes the scenario and ends with
 * a summary.
 */
#include "native/replay.h"

#include <chrono>
#include <cmath>
#include <set>
#include <sstream>
#include <fstream>
#include <map>
#include <memory>

#include "engine/services/services.h"
#include "engine/state_hash.h"
#include "engine/ui/touch_tracker.h"
#include "engine/ui/ui_system.h"
#include "host/recording.h"
#include "host/scene_host.h"
#include "host/view_fit.h"
#include "native/scenario_files.h"

namespace native {
namespace {

// The game as the browser's host runs it: the same services, the same order of touches, view
// changes and frames, the touch positions turned into canvas pixels the same way.
class ReplayHost {
 public:
  ReplayHost(const host::RecordingHeader& header, const std::filesystem::path& root)
      : store_(header.store), random_(header.seed) {
    engine::Services services{&store_, &events_, &events_, &log_, &random_};
    // Keeps the text of the last scene read, because onSceneLoaded is given only the world and
    // needs the text for the catalog. A failed read leaves the earlier text in place. The root is
    // captured by value, since the reader can be called after the constructor returns.
    auto reader = [this, root](const std::string& name, std::string& error) -> std::optional<std::string> {
      std::optional<std::string> text = readTextFile(scenePath(name, root), error);
      if (text) sceneText_ = *text;
      return text;
    };
    host_ = std::make_unique<host::SceneHost>(services, reader);
    host_->onSceneLoaded = [this](engine::World& world) {
      catalog_ = SceneCatalog::fromSceneText(sceneText_);
      applyView(world);
    };
  }

  void load(const std::string& scene) {
    std::vector<std::string> errors;
    if (!host_->load(scene, errors)) throw ScenarioError("the scene " + scene + " does not load:\n" + host::joinLines(errors));
  }

  void view(float w, float h, const host::ViewInsets& insets) {
    view_ = {w, h};
    insets_ = insets;
    if (host_->hasWorld()) applyView(host_->world());
  }

  engine::Vec2 canvasPoint(int x, int y) {
    return host::viewToCanvas(host_->world(), view_, {static_cast<float>(x), static_cast<float>(y)});
  }

  void touch(host::TouchAction action, long long id, engine::Vec2 p) {
    switch (action) {
      case host::TouchAction::Down: touches_.down(id, p); break;
      case host::TouchAction::Move: touches_.move(id, p); break;
      case host::TouchAction::Up: touches_.up(id, p); break;
      case host::TouchAction::Cancel: touches_.cancel(id, p); break;
    }
  }

  // Touches are flushed before the host runs, so a touch recorded ahead of a frame reaches that
  // same frame. Only a changed, non-empty error list ends the replay.
  void frame(float dt) {
    touches_.flush(host_->world());
    host_->frame(dt);
    ++frames_;
    if (host_->lastErrors() != lastErrors_) {
      lastErrors_ = host_->lastErrors();
      if (!lastErrors_.empty())
        throw ScenarioError("the game asked for another scene, which does not load:\n" + host::joinLines(lastErrors_));
    }
  }

  engine::World& world() { return host_->world(); }
  std::uint64_t frames() const { return frames_; }
  double clock() const { return host_->clock(); }
  engine::Vec2 canvas(engine::World& world) const { return world.ui().scale().canvasSize(view_); }
  // Every canvas size a scene was shown at (one means a scenario's fixed screen matches).
  const std::set<std::pair<float, float>>& canvasSizes() const { return canvasSizes_; }
  bool hadInsets() const { return hadInsets_; }
  EvalContext context() { return {host_->world(), store_, {}, {}, host_->sceneName(), catalog_}; }

 private:
  void applyView(engine::World& world) {
    // Written as a negation so that NaN is turned away along with zero and negative sizes. A size
    // replaced before a world is loaded never gets past view(), so it is not counted in
    // canvasSizes_.
    if (!(view_.x > 0 && view_.y > 0)) return;
    const engine::Vec2 size = host::fitView(world, view_, insets_);
    canvasSizes_.insert({size.x, size.y});
    if (insets_ != host::ViewInsets{}) hadInsets_ = true;
  }

  // The host is built with pointers to the store, events, log and random source. They must stay
  // declared above host_, so that it is destroyed before them.
  engine::MemorySettingsStore store_;
  engine::EventRecorder events_;
  engine::DebugLog log_;
  engine::Random random_;
  std::unique_ptr<host::SceneHost> host_;
  engine::TouchTracker touches_;
  engine::Vec2 view_{};
  host::ViewInsets insets_;
  std::string sceneText_;
  SceneCatalog catalog_;
  std::vector<std::string> lastErrors_;
  std::set<std::pair<float, float>> canvasSizes_;
  bool hadInsets_ = false;
  std::uint64_t frames_ = 0;
};

// The recording as scenario steps: touches in canvas pixels, frame runs, and the recorded
// hashes as expectations.
class ScenarioWriter {
 public:
  // Frames counted so far are written out first, so the touch keeps its place between them. A
  // cancel is written as "up", and cancels_ remembers it for the caveats.
  void touch(host::TouchAction action, std::uint32_t slot, engine::Vec2 p) {
    flushFrames();
    const char* verb = action == host::TouchAction::Down ? "down" : action == host::TouchAction::Move ? "move" : "up";
    steps_.push_back({{"touch", verb}, {"at", Json::array({p.x, p.y})}, {"id", slot}});
    if (action == host::TouchAction::Cancel) cancels_ = true;
  }
  void frame(float dt) {
    ++frames_;
    ++dts_[dt];
  }
  void hash(std::uint64_t value) {
    flushFrames();
    steps_.push_back({{"expect", {{"hash", engine::hashText(value)}}}});
  }

  // Writes the file; returns what keeps it from being the recording bit for bit, if anything.
  std::vector<std::string> write(const std::filesystem::path& file, const host::RecordingHeader& header,
                                 engine::Vec2 screen, std::size_t canvasSizes, bool insets) {
    // Frames after the last touch or hash are so far only counted; without this call the steps
    // would lack them.
    flushFrames();
    std::vector<std::string> caveats;
    float dt = 1.0f / 60;
    std::uint64_t most = 0;
    // Picks the frame time used by the most frames. The map runs from the shortest time up and the
    // comparison is strict, so a tie goes to the shorter: three frames at 0.016 and three at 0.033
    // give 0.016. With no frames, 1/60 stays.
    for (auto& [d, n] : dts_)
      if (n > most) {
        most = n;
        dt = d;
      }
    if (dts_.size() > 1) caveats.push_back("the frame time varies, and a scenario runs every frame at one time");
    if (canvasSizes > 1) caveats.push_back("the screen size changes, and a scenario keeps one");
    if (cancels_) caveats.push_back("cancelled touches become releases");
    if (insets) caveats.push_back("the screen had safe-area insets, and a scenario has none");
    Json j = Json::object();
    j["scene"] = header.scene;
    j["seed"] = header.seed;
    // A whole count of ticks a frame, as the browser's clock runs, gives the same frame time.
    const double ticks = std::round(static_cast<double>(dt) * host::kTicksPerSecond);
    // The tick count is used only if it converts back to exactly the same float. Otherwise the
    // rate is the plain reciprocal, so a dt of 0.02 gives about 50.
    j["fps"] = host::ticksToSeconds(static_cast<std::uint32_t>(ticks)) == dt ? host::kTicksPerSecond / ticks
                                                                             : 1.0 / static_cast<double>(dt);
    j["screen"] = Json::array({screen.x, screen.y});
    j["store"] = Json::object();
    for (auto& [k, v] : header.store) j["store"][k] = v;
    Json steps = Json::array();
    // A single caveat drops every expectation, since the hashes hold only for an exact repeat of
    // the recording. Steps are moved out of steps_, so write can be called only once per writer.
    for (Json& s : steps_)
      if (caveats.empty() || !s.contains("expect")) steps.push_back(std::move(s));
    j["steps"] = std::move(steps);
    std::ofstream out(file, std::ios::binary);
    out << j.dump(1) << "\n";
    if (!out) throw ScenarioError("cannot write the scenario file " + file.string());
    return caveats;
  }

 private:
  // pending_ is the frame count already covered by steps_, not the number waiting. With 90 covered
  // and 120 counted, one step of 30 frames is added; two touches with no frame between them get no
  // frames step.
  void flushFrames() {
    if (pending_ == frames_) return;
    steps_.push_back({{"frames", frames_ - pending_}});
    pending_ = frames_;
  }
  std::vector<Json> steps_;
  std::uint64_t frames_ = 0, pending_ = 0;
  std::map<float, std::uint64_t> dts_;
  bool cancels_ = false;
};

Json printed(const std::vector<Expr>& prints, ReplayHost& game) {
  Json values = Json::object();
  EvalContext ctx = game.context();
  for (const Expr& e : prints) values[e.text] = evaluate(e, ctx);
  return values;
}

// The names of the parts whose hashes differ from the recorded detail (at most a few).
std::vector<std::string> differingParts(const std::vector<std::uint32_t>& recorded, engine::World& world) {
  // Parts are matched by position, not by name, so one part added in the middle can make those
  // after it show as different too.
  std::vector<engine::StatePart> mine = engine::stateParts(world);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < std::max(recorded.size(), mine.size()) && out.size() < 8; ++i) {
    if (i >= mine.size()) {
      out.push_back("the recording has " + std::to_string(recorded.size() - mine.size()) + " more parts of state");
      break;
    }
    if (i >= recorded.size()) {
      out.push_back("the replay has more parts of state, from " + mine[i].where);
      break;
    }
    // The recording keeps 32 bits for each part, so only the low 32 bits of the replayed hash are
    // compared.
    if (static_cast<std::uint32_t>(mine[i].hash) != recorded[i]) out.push_back(mine[i].where);
  }
  return out;
}

}  // namespace

// Returns 0 when the replay reaches the end or options.until without a difference, 1 when a state
// differs, 2 when the recording cannot be parsed or a ScenarioError is thrown, and 3 on another
// std::exception during the replay.
int replayBytes(std::string_view bytes, const std::string& fileName, const ReplayOptions& options, std::ostream& out,
                std::ostream& err) {
  host::Recording rec;
  try {
    rec = host::parseRecording(bytes);
  } catch (const host::RecordingError& e) {
    err << fileName << ": " << e.what() << "\n";
    return 2;
  }
  const auto began = std::chrono::steady_clock::now();
  std::unique_ptr<ReplayHost> game;
  ScenarioWriter scenario;
  std::uint64_t checkpoints = 0;
  float dt = 1.0f / 60;
  bool stoppedEarly = false;
  // The first hash that differs, reported once the detail of what differs is found.
  std::optional<Json> difference;
  std::ostringstream message;
  auto reportDifference = [&] {
    out << tidyFloats(*difference).dump() << "\n";
    err << message.str() << "\n";
    return 1;
  };
  try {
    game = std::make_unique<ReplayHost>(rec.header, options.repoRoot);
    // The browser measures its view before it loads the first scene.
    std::size_t i = 0;
    for (; i < rec.events.size() && rec.events[i].kind == host::RecordingEvent::Kind::View; ++i)
      game->view(rec.events[i].width, rec.events[i].height, rec.events[i].insets);
    game->load(rec.header.scene);
    for (; i < rec.events.size() && !stoppedEarly; ++i) {
      const host::RecordingEvent& e = rec.events[i];
      switch (e.kind) {
        case host::RecordingEvent::Kind::View:
          game->view(e.width, e.height, e.insets);
          break;
        case host::RecordingEvent::Kind::Touch: {
          const engine::Vec2 p = game->canvasPoint(e.x, e.y);
          game->touch(e.action, e.slot, p);
          scenario.touch(e.action, e.slot, p);
          break;
        }
        case host::RecordingEvent::Kind::Step:
          // Holds for each later run of frames until the next Step event; 1/60 applies before the
          // first one.
          dt = e.dt;
          break;
        case host::RecordingEvent::Kind::Frames:
          for (std::uint64_t n = 0; n < e.count; ++n) {
            // Checked before each frame, so the clock may end a little past the limit: with a
            // limit of 1.0, a clock at 0.99 still gets a frame. The break leaves only the inner
            // loop, and stoppedEarly ends the outer one.
            if (options.until && game->clock() >= *options.until) {
              stoppedEarly = true;
              break;
            }
            game->frame(dt);
            scenario.frame(dt);
          }
          break;
        case host::RecordingEvent::Kind::Hash: {
          if (difference) break;  // past the first difference: on to the detail
          const std::uint64_t mine = engine::stateHash(game->world());
          ++checkpoints;
          if (mine == e.hash) {
            scenario.hash(e.hash);
            break;
          }
          // If no detail follows directly, the difference is kept and the game plays on to the
          // next Parts event. The parts named then are those that differ at that later frame, not
          // at this one.
          difference = Json{{"frame", game->frames()},
                            {"t", game->clock()},
                            {"differs", {{"recorded", engine::hashText(e.hash)}, {"replayed", engine::hashText(mine)}}}};
          message << fileName << ": frame " << game->frames() << " (t = " << game->clock()
                  << " s): the state differs from the recording's (hash " << engine::hashText(e.hash) << " recorded, "
                  << engine::hashText(mine) << " replayed)";
          if (i + 1 < rec.events.size() && rec.events[i + 1].kind == host::RecordingEvent::Kind::Parts) {
            const std::vector<std::string> parts = differingParts(rec.events[i + 1].parts, game->world());
            (*difference)["differs"]["parts"] = parts;
            message << "; it differs in: " << host::joinLines(parts);
            return reportDifference();
          }
          break;
        }
        case host::RecordingEvent::Kind::Parts:
          if (difference) {
            // The detail lies further on, where the recording was saved: what differs there.
            const std::vector<std::string> parts = differingParts(e.parts, game->world());
            (*difference)["detail"] = {{"frame", game->frames()}, {"t", game->clock()}, {"parts", parts}};
            message << "; at frame " << game->frames() << ", where the recording holds the detail, it differs in: "
                    << host::joinLines(parts);
            return reportDifference();
          }
          break;
      }
    }
    // Reached when the events ran out, or options.until stopped the run, before a Parts event
    // could give the detail.
    if (difference) {
      message << "; the recording holds no part-by-part detail after it";
      return reportDifference();
    }
    if (!options.prints.empty())
      out << tidyFloats(Json{{"frame", game->frames()}, {"t", game->clock()}, {"values", printed(options.prints, *game)}})
                 .dump()
          << "\n";
    if (options.scenarioOut) {
      // The scenario gets the canvas size of the final view and covers only the frames played, so
      // options.until shortens it too.
      const std::vector<std::string> caveats = scenario.write(*options.scenarioOut, rec.header,
                                                              game->canvas(game->world()), game->canvasSizes().size(),
                                                              game->hadInsets());
      for (const std::string& c : caveats)
        err << fileName << ": the scenario is near the recording, not equal to it, so it checks no hashes: " << c
            << "\n";
    }
  } catch (const ScenarioError& e) {
    err << fileName << ": " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    // The pointer is still null if the ReplayHost constructor throws. A frame is counted after the
    // host has run it, so a failure inside the eleventh reports frame 10.
    err << fileName << ": the game failed at frame " << (game ? game->frames() : 0) << ": " << e.what() << "\n";
    return 3;
  }
  // The time covers building the host and loading scenes as well as the frames. 120 s of game
  // played in 7 s gives a factor of 17.1, and a zero reading gives 0 instead of a division by
  // zero.
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  Json summary = {{"replayed", fileName},
                  {"frames", game->frames()},
                  {"t", game->clock()},
                  {"checkpoints", checkpoints},
                  {"hash", engine::hashText(engine::stateHash(game->world()))},
                  {"realTimeFactor", wall > 0 ? std::round(game->clock() / wall * 10) / 10 : 0.0}};
  out << tidyFloats(summary).dump() << "\n";
  return 0;
}

int replayFile(const std::filesystem::path& file, const ReplayOptions& options, std::ostream& out, std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "caper replay: cannot read " << file.string() << "\n";
    return 2;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return replayBytes(bytes, file.string(), options, out, err);
}

}  // namespace native
