#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "native/bought_zones.h"
#include "native/file_settings_store.h"
#include "support/scratch_dir.h"

namespace {

using native::BoughtZones;

// A backend that keeps no change stamp: every question reads the store.
class UnstampedStore final : public engine::SettingsStore {
 public:
  int getInt(std::string_view key) const override { return inner_.getInt(key); }
  void setInt(std::string_view key, int value) override { inner_.setInt(key, value); }
  bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
  std::map<std::string, int, std::less<>> all() const override { return inner_.all(); }

 private:
  engine::MemorySettingsStore inner_;
};

// The answers follow every write, on each kind of store, although the flags are kept between
// writes on the stores that stamp their changes.
TEST(BoughtZonesTest, FollowsWritesOnEveryKindOfStore) {
  testing_support::ScratchDir dir;
  std::unique_ptr<engine::SettingsStore> stores[] = {
      std::make_unique<engine::MemorySettingsStore>(),
      std::make_unique<native::FileSettingsStore>(dir.path() / "progress.json"),
      std::make_unique<UnstampedStore>()};
  for (auto& store : stores) {
    BoughtZones zones;
    for (int z = BoughtZones::kFirst; z <= BoughtZones::kLast; ++z) EXPECT_FALSE(zones.bought(*store, z)) << z;
    store->setInt("LockedZone5", 1);
    store->setInt("Money", 40);
    EXPECT_TRUE(zones.bought(*store, 5));
    EXPECT_FALSE(zones.bought(*store, 6));
    store->setInt("LockedZone13", 1);
    EXPECT_TRUE(zones.bought(*store, 13));
    store->setInt("LockedZone5", 2);  // only 1 counts as bought
    EXPECT_FALSE(zones.bought(*store, 5));
    EXPECT_FALSE(zones.bought(*store, 1));
    EXPECT_FALSE(zones.bought(*store, 14));
    EXPECT_EQ(BoughtZones::key(14), "");
  }
}

// A second store never passes for the first, even with nothing written to it since it opened.
TEST(BoughtZonesTest, AnotherStoreIsReadAfresh) {
  engine::MemorySettingsStore first, second({{"LockedZone3", 1}});
  first.setInt("LockedZone2", 1);
  BoughtZones zones;
  EXPECT_TRUE(zones.bought(first, 2));
  EXPECT_FALSE(zones.bought(second, 2));
  EXPECT_TRUE(zones.bought(second, 3));
}

}  // namespace
