#include "engine/animator.h"

#include "engine/world.h"

namespace engine {

namespace {

// A character declares a handful of parameters and the game sets them by name on every frame:
// a scan that rules out names by length before comparing their letters beats the tree's
// ordered comparisons for maps this small.
template <class Map>
auto findParameter(Map& parameters, std::string_view name) {
  auto it = parameters.begin();
  for (; it != parameters.end(); ++it) {
    const std::string& key = it->first;
    if (key.size() != name.size()) continue;
    std::size_t i = 0;
    while (i < name.size() && key[i] == name[i]) ++i;
    if (i == name.size()) break;
  }
  return it;
}

}  // namespace

void Animator::describe(ClassBuilder<Animator>& c) { c.field("bools", &Animator::bools_).field("ints", &Animator::ints_); }
CAPER_REGISTER_COMPONENT(Animator)

void Animator::reportUnknown(std::string_view kind, std::string_view name) const {
  if (reported_.count(name)) return;
  reported_.emplace(name);
  DebugLog* log = services().log;
  if (!log) return;
  std::string line = "Animator on \"" + object().name() + "\": no " + std::string(kind) + " parameter \"" +
                     std::string(name) + "\"";
  if (kind == "bool" && ints_.value.count(name)) line += " (it is an int)";
  if (kind == "int" && bools_.value.count(name)) line += " (it is a bool)";
  log->log(std::move(line));
}

void Animator::setBool(std::string_view name, bool value) {
  auto it = findParameter(bools_.value, name);
  if (it == bools_.value.end()) return reportUnknown("bool", name);
  it->second = value;
  bools_.renew();
}

bool Animator::getBool(std::string_view name) const {
  auto it = findParameter(bools_.value, name);
  if (it == bools_.value.end()) {
    reportUnknown("bool", name);
    return false;
  }
  return it->second;
}

void Animator::setInteger(std::string_view name, int value) {
  auto it = findParameter(ints_.value, name);
  if (it == ints_.value.end()) return reportUnknown("int", name);
  it->second = value;
  ints_.renew();
}

int Animator::getInteger(std::string_view name) const {
  auto it = findParameter(ints_.value, name);
  if (it == ints_.value.end()) {
    reportUnknown("int", name);
    return 0;
  }
  return it->second;
}

}  // namespace engine
