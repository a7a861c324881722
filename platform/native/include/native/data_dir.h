// Where the native build keeps its files: $XDG_DATA_HOME/campus-caper, or
// $HOME/.local/share/campus-caper when XDG_DATA_HOME is unset, empty or not an
// absolute path.
#pragma once

#include <filesystem>

namespace native {

// Throws std::runtime_error when neither variable gives an absolute path.
std::filesystem::path dataDir();

}  // namespace native
