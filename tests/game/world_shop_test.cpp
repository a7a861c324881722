/*
 * Checks a shop with two one-step upgrades, from prices on an empty store to the unlocked display
 * after a purchase or a relaunch. A purchase is started by calling the component's operation by
 * name; it changes the balance, the flag and the store within the call, while labels, buttons and
 * icons follow on the next frame. The tests therefore look at the data first, step a frame, and
 * then look at the display. Saved values go into the store before the scene loads, which is how a
 * relaunch is played.
 */
#include <gtest/gtest.h>

#include "engine/ui/elements.h"
#include "game/world_fixture.h"
#include "player/PlayerController.h"
#include "world/UpgradeManager.h"

using namespace world_fixture;
using engine::ObjectRef;
using game::PlayerController;
using game::UpgradeManager;

namespace {

// The shop with both upgrades' labels, buttons and icons as a not-bought scene shows them:
// unlocked buttons hidden, lock icons shown; the lock buttons start hidden so that the
// display rule is seen to show them.
struct ShopWorld {
  TestWorld t;
  // The saved values are written first, so the components find them when they start. The default
  // is an empty store, as on a first launch.
  explicit ShopWorld(std::map<std::string, int, std::less<>> saved = {}) {
    for (auto& [key, value] : saved) t.services.store.setInt(key, value);
    auto hidden = [](const char* id) { return Json{{"id", id}, {"active", false}}; };
    load(t, {playerObject("player", {0, 0, 0}),
             object("shop", {{"UpgradeManager",
                              {{"wedgie_Button_Txt", "@wedgie_txt.TextLabel"},
                               {"PantPull_Button_Txt", "@pant_txt.TextLabel"},
                               {"Wedgie_btn_value", 1},
                               {"WedgieBTn", "@wedgie_btn"},
                               {"WedgieLock_BTN", "@wedgie_lock"},
                               {"LockedIcon", "@wedgie_icon"},
                               {"PantPull_BTN", "@pant_btn"},
                               {"Pant_Lock_BTN", "@pant_lock"},
                               {"Pant_LockedIcon", "@pant_icon"}}}}),
             object("wedgie_txt", {{"TextLabel", Json::object()}}),
             object("pant_txt", {{"TextLabel", Json::object()}}),
             hidden("wedgie_btn"), hidden("wedgie_lock"), object("wedgie_icon"),
             hidden("pant_btn"), hidden("pant_lock"), object("pant_icon")});
  }
  UpgradeManager& shop() { return component<UpgradeManager>(t, "shop"); }
  PlayerController& pc() { return component<PlayerController>(t, "player"); }
  std::string text(const char* id) { return component<engine::TextLabel>(t, id).text(); }
  bool shown(const char* id) { return t.byId(id).activeSelf(); }
  // Reads the flag by its registered name, so the text has to match the component's spelling
  // exactly.
  int flag(const char* field) { return engine::readField(shop(), field).get<int>(); }
};

// One upgrade's names, so that both run through the same checks.
struct Upgrade {
  // The name given to callOperation.
  const char* operation;
  int price;
  // The store key that keeps the flag between launches; flagField names the live copy in the
  // component.
  const char* key;
  const char* flagField;
  const char* label;
  // This button and the lock button below take turns: one is shown while the other is hidden.
  const char* unlocked;
  const char* lock;
  const char* icon;
  const char* priceText;
};
constexpr Upgrade kWedgie{"WedgieBTN", 300, "active", "Wedgie_ActivceValue", "wedgie_txt",
                          "wedgie_btn", "wedgie_lock", "wedgie_icon", "$300"};
constexpr Upgrade kPantPull{"PantPullBTN", 500, "pantactive", "PantPullActiceValue", "pant_txt",
                            "pant_btn", "pant_lock", "pant_icon", "$500"};

TEST(WorldShop, EmptyStoreShowsPricesAndKeepsShowingTheLockButtons) {
  ShopWorld w;
  w.t.frames(1);
  for (const Upgrade& u : {kWedgie, kPantPull}) {
    SCOPED_TRACE(u.operation);
    EXPECT_EQ(w.text(u.label), u.priceText);
    EXPECT_EQ(w.flag(u.flagField), 0);
    EXPECT_TRUE(w.shown(u.lock));
    EXPECT_FALSE(w.shown(u.unlocked));
    EXPECT_TRUE(w.shown(u.icon));
    // Hides the lock button behind the shop's back. The next frame must show it again, which
    // proves that the display is applied repeatedly and not just at the start.
    w.t.byId(u.lock).setActive(false);
  }
  EXPECT_EQ(engine::readField(w.shop(), "Wedgie_btn_value"), 300) << "the scene's price is replaced";
  w.t.frames(1);
  EXPECT_TRUE(w.shown(kWedgie.lock));
  EXPECT_TRUE(w.shown(kPantPull.lock));
}

TEST(WorldShop, PurchaseNeedsThePriceThenSavesAndShowsNextFrame) {
  for (const Upgrade& u : {kWedgie, kPantPull}) {
    SCOPED_TRACE(u.operation);
    // One below the price, so the first call must be refused; a new world for each upgrade keeps
    // the two apart.
    ShopWorld w({{"Money", u.price - 1}});
    w.t.frames(1);
    // True although nothing is bought: the result tells that the operation was found, not that the
    // purchase went through.
    ASSERT_TRUE(engine::callOperation(w.shop(), u.operation));
    w.t.frames(1);
    EXPECT_EQ(w.pc().CurrentdollerValue, u.price - 1);
    EXPECT_EQ(w.flag(u.flagField), 0);
    // A refused purchase leaves no key at all, not even one holding 0.
    EXPECT_FALSE(w.t.services.store.hasKey(u.key));
    EXPECT_EQ(w.text(u.label), u.priceText);

    w.pc().CurrentdollerValue = u.price;
    engine::callOperation(w.shop(), u.operation);
    EXPECT_EQ(w.pc().CurrentdollerValue, 0);
    // Unlike the balance before the call, which was set by hand in the component alone, the new
    // one is also saved.
    EXPECT_EQ(w.t.services.store.getInt("Money"), 0);
    EXPECT_EQ(w.t.services.store.getInt(u.key), 1);
    EXPECT_EQ(w.flag(u.flagField), 1);
    EXPECT_EQ(w.text(u.label), u.priceText) << "the display follows at the next frame";
    EXPECT_TRUE(w.shown(u.icon));

    w.t.frames(1);
    EXPECT_TRUE(w.shown(u.unlocked));
    EXPECT_FALSE(w.shown(u.lock));
    EXPECT_FALSE(w.shown(u.icon));
    EXPECT_EQ(w.text(u.label), "Unlocked");
  }
}

// The saved flag of 1 must be enough, with no purchase in this session. The other upgrade has no
// saved flag and keeps its price and lock.
TEST(WorldShop, RelaunchWithPantsPullBoughtShowsItFromTheFirstFrame) {
  ShopWorld w({{"pantactive", 1}});
  w.t.frames(1);
  EXPECT_EQ(w.text("pant_txt"), "Unlocked");
  EXPECT_TRUE(w.shown("pant_btn"));
  EXPECT_FALSE(w.shown("pant_lock"));
  EXPECT_FALSE(w.shown("pant_icon"));
  EXPECT_EQ(w.text("wedgie_txt"), "$300");
  EXPECT_TRUE(w.shown("wedgie_lock"));
}

// The display rule acts on flags 0 and 1. With 2 neither branch applies, so the lock button stays
// hidden as the scene has it, where a flag of 0 would have shown it. Buying sets the flag to 1 and
// the unlocked display appears.
TEST(WorldShop, StoredFlagOfTwoLeavesTheDisplayAloneUntilBought) {
  ShopWorld w({{"active", 2}, {"Money", 300}});
  w.t.frames(2);
  EXPECT_EQ(w.flag("Wedgie_ActivceValue"), 2);
  EXPECT_EQ(w.text("wedgie_txt"), "$300");
  EXPECT_FALSE(w.shown("wedgie_lock")) << "as the scene has it";
  EXPECT_FALSE(w.shown("wedgie_btn"));
  EXPECT_TRUE(w.shown("wedgie_icon"));
  engine::callOperation(w.shop(), "WedgieBTN");
  w.t.frames(1);
  EXPECT_EQ(w.flag("Wedgie_ActivceValue"), 1);
  EXPECT_EQ(w.text("wedgie_txt"), "Unlocked");
  EXPECT_TRUE(w.shown("wedgie_btn"));
}

// The operation does not look at the flag before charging: 1200 goes to 700 with the first call
// and to 200 with the second.
TEST(WorldShop, SecondPurchaseChargesAgain) {
  ShopWorld w({{"Money", 1200}});
  w.t.frames(1);
  engine::callOperation(w.shop(), "PantPullBTN");
  w.t.frames(1);
  // Counted after the first purchase, so the difference below belongs to the second call alone.
  const int writes = w.t.services.store.writeCount();
  engine::callOperation(w.shop(), "PantPullBTN");
  EXPECT_EQ(w.pc().CurrentdollerValue, 200);
  EXPECT_EQ(w.t.services.store.getInt("Money"), 200);
  EXPECT_EQ(w.t.services.store.getInt("pantactive"), 1);
  EXPECT_EQ(w.t.services.store.writeCount(), writes + 2) << "the balance and the flag, both stored again";
}

}  // namespace
