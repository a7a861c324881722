// Animation parameters of a character, set by name by the game and read by the host's
// animation player. The scene declares the parameters with their defaults:
//   "Animator": { "bools": {"isRun": false}, "ints": {"isPunch": 0} }
// Setting or reading an undeclared name (or a name of the other kind) does nothing (a read
// gives false or 0) and is reported once per name in the debug log.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/registry.h"
#include "engine/ui/field_codecs.h"

namespace engine {

class Animator : public Component {
  CAPER_COMPONENT(Animator)

  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;

  // Current values, for hosts.
  const std::map<std::string, bool, std::less<>>& boolValues() const { return bools_; }
  const std::map<std::string, int, std::less<>>& intValues() const { return ints_; }

 private:
  void reportUnknown(std::string_view kind, std::string_view name) const;

  std::map<std::string, bool, std::less<>> bools_;
  std::map<std::string, int, std::less<>> ints_;
  mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
