/*
 * Locates the repository folder, turns scene names into file paths and reads whole text files.
 * repoRoot gathers the executable's path and the environment value and leaves the search to
 * findRepoRoot.
 */
#include "native/scenario_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace native {

namespace fs = std::filesystem;

namespace {
bool looksLikeRoot(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "CMakeLists.txt", ec) && fs::is_directory(dir / "engine", ec);
}
}  // namespace

fs::path findRepoRoot(const char* envValue, const fs::path& executable) {
  // A set, non-empty value wins outright: if it is no folder this throws and does not fall back to
  // searching.
  if (envValue && *envValue) {
    std::error_code ec;
    fs::path root(envValue);
    if (!fs::is_directory(root, ec))
      throw std::runtime_error("CAPER_ROOT is \"" + root.string() + "\", which is not a folder");
    return fs::absolute(root, ec);
  }
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  for (const fs::path& start : {executable.parent_path(), cwd}) {
    for (fs::path dir = start; !dir.empty(); dir = dir.parent_path()) {
      if (looksLikeRoot(dir)) return dir;
      // The parent of "/" is "/" itself, so without this stop the climb would not end.
      if (dir == dir.root_path()) break;
    }
  }
  throw std::runtime_error("cannot find the repository: set CAPER_ROOT, or run caper inside it (looked above " +
                           executable.string() + " and " + cwd.string() + ")");
}

fs::path repoRoot() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::current_path(ec) / "caper";
  return findRepoRoot(std::getenv("CAPER_ROOT"), exe);
}

bool isScenePath(std::string_view scene) {
  return scene.find('/') != std::string_view::npos ||
         (scene.size() >= 5 && scene.substr(scene.size() - 5) == ".json");
}

// The name "intro" becomes scenes/intro.json under the root. A relative path is tried from the
// current folder first and otherwise joined to the root, without checking that it exists there.
fs::path scenePath(const std::string& scene, const fs::path& root) {
  if (!isScenePath(scene)) return root / "scenes" / (scene + ".json");
  fs::path p(scene);
  if (p.is_absolute()) return p;
  std::error_code ec;
  if (fs::exists(p, ec)) return p;
  return root / p;
}

std::optional<std::string> readTextFile(const fs::path& file, std::string& error) {
  std::error_code ec;
  // Opening a folder as a stream can succeed on Linux, so folders are ruled out first.
  if (fs::is_directory(file, ec)) {
    error = "cannot read " + file.string() + ": it is a folder";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets a failure flag on `text`, not on `in`, and so returns an empty string.
  if (in.bad()) {
    error = "cannot read " + file.string() + ": read error";
    return std::nullopt;
  }
  return text.str();
}

}  // namespace native
