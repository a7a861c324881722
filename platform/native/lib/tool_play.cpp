/*
 * Plays a scene from the command line and reports the result, or checks a scene file without
 * playing it. play() starts a Session, notes the zones already bought, then steps frames through
 * the Autoplay bot or a plain loop until the wanted zone is bought or the time runs out. A
 * callback after each frame announces newly bought zones and redraws the progress bar. The totals
 * follow, then a flush of the store, and the exit status separates a failed save, a missed zone,
 * bad input and a failure of the game.
 */
#include <array>
#include <chrono>
#include <cmath>
#include <sstream>

#include "engine/registry.h"
#include "engine/scene_loader.h"
#include "native/bought_zones.h"
#include "native/file_settings_store.h"
#include "native/scenario_autoplay.h"
#include "native/scenario_files.h"
#include "native/scenario_play.h"
#include "native/scenario_session.h"

namespace native {

namespace {

constexpr int kFirstZone = BoughtZones::kFirst, kLastZone = BoughtZones::kLast;

// The balance as the game holds it: the player controller's field, else the stored value.
long long balance(Session& s) {
  for (engine::ObjectRef ref : s.world().objects())
    for (auto& c : ref.get()->components())
      if (std::string_view(c->typeName()) == "PlayerController") {
        engine::Json v = engine::readField(*c, "CurrentdollerValue");
        // A field that is missing or not an integer does not end the search; the stored value is
        // used only when no component gives an integer.
        if (v.is_number_integer()) return v.get<long long>();
      }
  return s.store().getInt("Money");
}

std::string fixed(double v, int decimals) {
  std::ostringstream o;
  // With this flag precision counts digits after the point, and large values do not switch to
  // exponent form.
  o.setf(std::ios::fixed);
  o.precision(decimals);
  o << v;
  return o.str();
}

}  // namespace

int play(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  SessionOptions so;
  so.scene = options.scene;
  so.seed = options.seed;
  so.storeFile = options.storeFile;
  so.repoRoot = options.repoRoot;
  so.warnings = &err;
  // The limit is in game seconds, not wall-clock time.
  const double limit = options.seconds.value_or(options.autoplay ? 3600.0 : 60.0);

  try {
    Session session(so);
    session.start();
    // The check runs after every frame.
    BoughtZones zonesBought;
    auto zoneBought = [&zonesBought](const engine::SettingsStore& store, int zone) {
      return zonesBought.bought(store, zone);
    };
    // Indexed by zone number, hence the extra slot. Zones bought in an earlier run are marked here
    // so that they are not announced again.
    bool before[kLastZone + 1] = {};
    for (int z = kFirstZone; z <= kLastZone; ++z) before[z] = zoneBought(session.store(), z);

    const auto wallStart = std::chrono::steady_clock::now();
    // Rounds up to whole frames. The small subtraction absorbs rounding error: 600.0000000001
    // gives 600 frames, while 600.5 still gives 601.
    const long long total = static_cast<long long>(std::ceil(limit * so.fps - 1e-6));
    long long lastBar = -1;
    auto clearBar = [&] {
      // Goes back to the start of the line and erases it, so that a report does not land in the
      // middle of the bar.
      if (options.progressBar) err << "\r\033[K";
    };
    auto progress = [&](const std::string& what) {
      clearBar();
      out << "t " << fixed(session.time(), 2) << " s: " << what << " bought, balance " << balance(session) << "\n";
      out.flush();
      // No percentage equals -1, so the bar is drawn again after the report.
      lastBar = -1;
    };
    // After every frame: a line per zone bought, and the bar on a terminal.
    session.afterFrame = [&] {
      // Has to come before the one-argument bought() below, which is not given the store.
      zonesBought.refresh(session.store());
      for (int z = kFirstZone; z <= kLastZone; ++z) {
        if (before[z] || !zonesBought.bought(z)) continue;
        before[z] = true;
        progress("zone " + std::to_string(z));
      }
      if (!options.progressBar) return;
      // Frame 90 of 600 is 15 percent, which fills 3 of the 20 cells. max() prevents a division by
      // zero when the limit is 0 seconds.
      long long percent = static_cast<long long>(session.frameCount()) * 100 / std::max(total, 1LL);
      if (percent == lastBar) return;
      lastBar = percent;
      int filled = static_cast<int>(std::min(percent, 100LL) / 5);
      err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
          << std::string(static_cast<std::size_t>(20 - filled), ' ') << "] " << fixed(session.time(), 0) << " of "
          << fixed(limit, 0) << " s" << std::flush;
    };

    // Stays -1 without autoplay, which leaves the pranks line out of the report; a count of 0 is
    // still printed.
    int pranks = -1;
    if (options.autoplay) {
      Autoplay bot(session, progress);
      bot.playUntil(options.untilZone.value_or(kLastZone), limit);
      pranks = bot.pranks();
    } else {
      // The zone is tested before each frame, so a zone already in the store ends the run with no
      // frames played.
      while (!(options.untilZone && zoneBought(session.store(), *options.untilZone)) &&
             static_cast<long long>(session.frameCount()) < total)
        session.frame();
    }
    // Detached first so that nothing redraws the bar once it is cleared. The callback also refers
    // to locals that are destroyed before the session.
    session.afterFrame = nullptr;
    clearBar();
    err << std::flush;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    bool reached = options.untilZone && zoneBought(session.store(), *options.untilZone);

    std::string zones;
    int bought = 0;
    for (int z = kFirstZone; z <= kLastZone; ++z)
      if (zoneBought(session.store(), z)) {
        ++bought;
        if (!zones.empty()) zones += ' ';
        zones += std::to_string(z);
      }
    out << "game time " << fixed(session.time(), 2) << " s (" << session.frameCount() << " frames)\n"
        << "balance " << balance(session) << "\n"
        << "zones bought " << bought << (zones.empty() ? "" : " (" + zones + ")") << "\n";
    if (pranks >= 0) out << "pranks " << pranks << "\n";
    out << "frames per wall-clock second "
        << (wall > 0 ? fixed(static_cast<double>(session.frameCount()) / wall, 0) : std::string("(too fast to time)"))
        << "\n";
    // The last changes go out now, so a failure to save is the run's answer and not lost.
    session.store().flush();
    // The cast gives null for the memory store, which has nothing to save. This test precedes the
    // one for the zone, so status 4 wins when both apply.
    if (auto* file = dynamic_cast<FileSettingsStore*>(&session.store()); file && !file->unsavedReason().empty()) {
      std::string keys;
      for (const std::string& key : file->unsavedKeys()) keys += (keys.empty() ? "" : ", ") + key;
      err << "caper play: progress was not saved" << (keys.empty() ? "" : " (" + keys + ")") << ": "
          << file->unsavedReason() << "\n";
      return 4;
    }
    if (options.untilZone && !reached) {
      err << "caper play: zone " << *options.untilZone << " was not bought within " << fixed(limit, 0)
          << " s of game time\n";
      return 1;
    }
    return 0;
  } catch (const ScenarioError& e) {
    // Also reached when the game itself asks for a scene that does not load, since
    // Session::frame() throws a ScenarioError for that.
    err << "caper play: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "caper play: the game failed: " << e.what() << "\n";
    return 3;
  }
}

int checkSceneFile(const std::string& scene, const std::filesystem::path& repoRoot, std::ostream& err) {
  std::filesystem::path file = scenePath(scene, repoRoot);
  std::string error;
  std::optional<std::string> text = readTextFile(file, error);
  if (!text) {
    err << "caper check: " << error << "\n";
    return 2;
  }
  std::vector<std::string> errors = engine::checkScene(*text, file.string());
  for (const std::string& e : errors) err << e << "\n";
  // An unreadable file and a scene with errors both give status 2.
  return errors.empty() ? 0 : 2;
}

}  // namespace native
