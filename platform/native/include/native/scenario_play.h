// `caper play`: the game run headless on the fixed clock, as fast as it goes, optionally played
// by the autoplay bot; and `caper check`: a scene file validated without running it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace native {

struct PlayOptions {
  std::string scene = "campus";
  std::optional<std::filesystem::path> storeFile;
  std::uint64_t seed = 1;
  std::optional<double> seconds;  // game time to run; without it 60 s, or 3600 s for the bot
  bool autoplay = false;
  std::optional<int> untilZone;  // stop once this zone (2..13) is bought
  std::filesystem::path repoRoot;
  bool progressBar = false;  // redraw a progress line on `err` (a terminal)
};

// Runs the game and prints a summary to `out`: game time, frames, balance, zones bought and
// frames per wall-clock second; with the bot, a line per purchase first. Returns 0, or 1 when
// --until was given and the zone was not bought in time, 2 when the scene does not load, 3 when
// the game failed, 4 when progress could not be saved to the settings file (said on `err`).
int play(const PlayOptions& options, std::ostream& out, std::ostream& err);

// Validates a scene (a name or a path): 0 when it is sound, else 2 with each problem on `err`.
int checkSceneFile(const std::string& scene, const std::filesystem::path& repoRoot, std::ostream& err);

}  // namespace native
