#include "native/bought_zones.h"

namespace native {

const std::string& BoughtZones::key(int zone) {
  static const std::array<std::string, kLast + 1> keys = [] {
    std::array<std::string, kLast + 1> k;
    for (int z = kFirst; z <= kLast; ++z) k[static_cast<std::size_t>(z)] = "LockedZone" + std::to_string(z);
    return k;
  }();
  static const std::string none;
  return zone >= kFirst && zone <= kLast ? keys[static_cast<std::size_t>(zone)] : none;
}

bool BoughtZones::refresh(const engine::SettingsStore& store) {
  const std::optional<std::uint64_t> stamp = store.changeStamp();
  // Stamps are never shared between stores, so an unchanged one means the same store with the
  // same values.
  if (read_ && stamp && stamp == stamp_) return false;
  for (int z = kFirst; z <= kLast; ++z) bought_[static_cast<std::size_t>(z)] = store.getInt(key(z)) == 1;
  stamp_ = stamp;
  read_ = true;
  return true;
}

}  // namespace native
