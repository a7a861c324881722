// Where the caper tool finds the repository and its scenes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace native {

// The repository root: $CAPER_ROOT when it is set (it must name a folder), else the nearest
// folder that holds CMakeLists.txt and engine/ above the executable, else above the current
// folder (a build outside the tree, run from the repository). Throws std::runtime_error saying
// what was tried when none gives one.
std::filesystem::path repoRoot();
std::filesystem::path findRepoRoot(const char* envValue, const std::filesystem::path& executable);

// True when a scene argument is a path (holds a slash or ends in ".json"), not a name.
bool isScenePath(std::string_view scene);
// A name gives <root>/scenes/<name>.json. A relative path is taken from the current folder
// when the file is there, else from the root.
std::filesystem::path scenePath(const std::string& scene, const std::filesystem::path& root);

// The whole file, or nullopt with `error` set to "cannot read FILE: reason".
std::optional<std::string> readTextFile(const std::filesystem::path& file, std::string& error);

}  // namespace native
