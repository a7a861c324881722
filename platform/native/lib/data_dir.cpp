#include "native/data_dir.h"

#include <cstdlib>
#include <stdexcept>

namespace native {
namespace {

// The variable's value when it is an absolute path; XDG asks to ignore relative ones.
std::filesystem::path absoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return {};
  std::filesystem::path p(value);
  return p.is_absolute() ? p : std::filesystem::path{};
}

}  // namespace

std::filesystem::path dataDir() {
  if (auto xdg = absoluteFromEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / "campus-caper";
  if (auto home = absoluteFromEnv("HOME"); !home.empty()) return home / ".local" / "share" / "campus-caper";
  throw std::runtime_error("no data folder: neither XDG_DATA_HOME nor HOME is set to an absolute path");
}

}  // namespace native
