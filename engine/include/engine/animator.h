// Animation parameters of a character, set by name by the game and read by the host's
// animation player. The scene declares the parameters with their defaults:
//   "Animator": { "bools": {"isRun": false}, "ints": {"isPunch": 0} }
// Setting or reading an undeclared name (or a name of the other kind) does nothing (a read
// gives false or 0) and is reported once per name in the debug log.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/parameter_memo.h"
#include "engine/registry.h"
#include "engine/stamped.h"
#include "engine/ui/field_codecs.h"

namespace engine {

class Animator : public Component {
  CAPER_COMPONENT(Animator)

  void setBool(std::string_view name, bool value);
  // As setBool, for callers that set a parameter on every frame: nothing to do when this
  // caller set the same value last and no bool of this animator has been written since.
  void setBool(std::string_view name, bool value, ParameterMemo& last) {
    if (last.stamp == bools_.stamp && last.value == static_cast<int>(value)) return;
    setBool(name, value);
    last = {bools_.stamp, static_cast<int>(value)};
  }
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;

  // Current values, for hosts.
  const std::map<std::string, bool, std::less<>>& boolValues() const { return bools_.value; }
  const std::map<std::string, int, std::less<>>& intValues() const { return ints_.value; }

 private:
  void reportUnknown(std::string_view kind, std::string_view name) const;

  // Stamped, so that a caller's memo of what it set (setBool with a ParameterMemo) can tell
  // whether anything has written since.
  Stamped<std::map<std::string, bool, std::less<>>> bools_;
  Stamped<std::map<std::string, int, std::less<>>> ints_;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
