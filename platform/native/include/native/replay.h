// `caper replay`: runs a session recorded in the browser again, headless, from its seed and
// starting store, feeding the recorded views, touches and frame times in the order the
// browser's host fed them, and checks the state hash at every recorded point.
//
// Exit status: 0 when the replay reached the end (or --until) with every hash equal, 1 at the
// first hash that differs (the frame, the time and, where the recording holds the detail,
// the parts of the state that differ), 2 for a bad file or option, 3 when the game failed.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "native/scenario_path.h"

namespace native {

struct ReplayOptions {
  std::optional<double> until;                      // stop once the game clock reaches this
  std::vector<Expr> prints;                         // printed where the replay stops
  std::optional<std::filesystem::path> scenarioOut; // the recording as a scenario file
  std::filesystem::path repoRoot;
};

// Lines of JSON go to `out` (the printed values, a difference, a summary at the end),
// messages to `err`, each starting with the file name.
int replayFile(const std::filesystem::path& file, const ReplayOptions& options, std::ostream& out, std::ostream& err);
int replayBytes(std::string_view bytes, const std::string& fileName, const ReplayOptions& options, std::ostream& out,
                std::ostream& err);

}  // namespace native
