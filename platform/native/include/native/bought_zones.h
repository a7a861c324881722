// Which of zones 2 to 13 the settings store holds as bought ("LockedZone2" ... "LockedZone13"
// equal to 1). The play tool and its bot ask after every frame; the keys are read again only
// when the store's change stamp has moved, or on every refresh for a store that keeps none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/services/settings_store.h"

namespace native {

class BoughtZones {
 public:
  static constexpr int kFirst = 2, kLast = 13;

  // Reads the flags again when the store may have changed since the last refresh (always,
  // for a store that keeps no stamp); true when it did.
  bool refresh(const engine::SettingsStore& store);
  // As of the last refresh; false for a zone outside 2..13.
  bool bought(int zone) const {
    return zone >= kFirst && zone <= kLast && bought_[static_cast<std::size_t>(zone)];
  }
  // Refreshes, then answers.
  bool bought(const engine::SettingsStore& store, int zone) {
    refresh(store);
    return bought(zone);
  }

  // The stored key of a zone's purchase; empty outside 2..13.
  static const std::string& key(int zone);

 private:
  bool read_ = false;
  std::optional<std::uint64_t> stamp_;  // the store's stamp when the flags were read
  std::array<bool, kLast + 1> bought_{};
};

}  // namespace native
