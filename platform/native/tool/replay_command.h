// The `caper replay` command.
#pragma once

#include <string>
#include <vector>

namespace tool {

// The arguments after "replay"; returns the exit status.
int replayCommand(const std::vector<std::string>& args);

}  // namespace tool
