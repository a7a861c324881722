/*
 * Runs the player's side of the game: pickups, zone purchases, instrument sales, pranks, task
 * counters and the guiding arrow. The contact handlers mostly set flags and counters; endless
 * routines begun in start() look at those flags at short intervals and pay, sell or spawn one step
 * at a time. On each frame update() brings labels, zone objects, the camera point and the arrow in
 * line with the fields. Balance, stock and bought zones go to the settings store as they change,
 * and start() loads them again. The twelve zones share their code through the kZones table.
 */
#include "player/PlayerController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "characters/aiController.h"
#include "common/MoneyText.h"
#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/physics_components.h"
#include "engine/ui/elements.h"
#include "engine/world.h"
#include "common/SaturatingMath.h"

namespace game {

namespace {

using engine::ObjectRef;
using engine::Vec3;

constexpr Vec3 uniform(float s) { return {s, s, s}; }

// Everything that differs between the twelve buyable zones.
struct ZoneRow {
  // Runs from 2 to 13. It names the zone in analytics, becomes LevelNumber on purchase and decides
  // whether the arrow moves on; it is not the row's index.
  int number;
  // Compared with the tag of the touched object, so it must match the pad's tag in the scene
  // exactly.
  const char* padTag;
  const char* savedKey;
  // What is still owed. This and the members below point to fields of PlayerController, so the
  // shared code reaches a zone's own field with this->*z.amount.
  int PlayerController::*amount;
  // True while the player stands on the pad and can pay; contactStay sets it and PayZone acts on
  // it at its next step.
  bool PlayerController::*paying;
  // Despite the name, 1 means the zone is bought. The store keeps the same value under savedKey.
  int PlayerController::*locked;
  // The zone itself: update() hides it until it is bought.
  ObjectRef PlayerController::*area;
  // Destroyed by update() once the zone is bought.
  ObjectRef PlayerController::*border;
  ObjectRef PlayerController::*pad;
  engine::CompRef<engine::RichTextLabel> PlayerController::*amountText;
  int price;
  int step;  // paid per loop step; a balance below it stops the loop
  // Scale the area swells to right after purchase, before it shrinks back to settle. Zone 2 goes
  // to 26.727 and back to 24.727 on x; the uniform rows go to 1.2 and back to 1.
  Vec3 growth;
  float growthSeconds;
  Vec3 settle;
  float settleSeconds;
};

using PC = PlayerController;

// Rows stay in ascending zone order, with row index = zone number - 2. The routine wrappers pass
// that index, zoneAmountShown_ runs parallel to it, and update() lets the last bought row decide
// the camera point and the arrow. Each price is a multiple of its step, so the amount lands
// exactly on 0: zone 4 takes 400 / 20 = 20 payments.
constexpr std::array<ZoneRow, 12> kZones{{
    {2, "zone2", "LockedZone2", &PC::Zone2Amount, &PC::isZone2, &PC::LockedZ2, &PC::Zone2Area, &PC::Zone2Border,
     &PC::Zon2UnlockAreaPos, &PC::Zone2AmountText, 100, 10, {26.727f, 11.8983f, 23.50892f}, 0.25f,
     {24.727f, 9.8983f, 21.50892f}, 0.25f},
    {3, "zone3", "LockedZone3", &PC::Zone3Amount, &PC::isZone3, &PC::LockedZ3, &PC::Zone3Area, &PC::Zone3Border,
     &PC::Zone3UnlockAreaPos, &PC::Zone3AmountText, 200, 10, uniform(1.2f), 0.3f, uniform(1), 0.3f},
    {4, "zone4", "LockedZone4", &PC::Zone4Amount, &PC::isZone4, &PC::LockedZ4, &PC::Zone4Area, &PC::Zone4Border,
     &PC::Zone4UnlockAreaPos, &PC::Zone4AmountText, 400, 20, uniform(1.2f), 0.2f, uniform(1), 0.2f},
    {5, "zone5", "LockedZone5", &PC::Zone5Amount, &PC::isZone5, &PC::LockedZ5, &PC::Zone5Area, &PC::Zone5Border,
     &PC::Zone5UnlockAreaPos, &PC::Zone5AmountText, 800, 40, uniform(1.2f), 0.2f, uniform(1), 0.2f},
    {6, "zone6", "LockedZone6", &PC::Zone6Amount, &PC::isZone6, &PC::LockedZ6, &PC::Zone6Area, &PC::Zone6Border,
     &PC::Zone6UnlockAreaPos, &PC::Zone6AmountText, 1000, 50, uniform(1.2f), 0.2f, uniform(1), 0.2f},
    {7, "zone7", "LockedZone7", &PC::Zone7Amount, &PC::isZone7, &PC::LockedZ7, &PC::Zone7Area, &PC::Zone7Border,
     &PC::Zone7UnlockAreaPos, &PC::Zone7AmountText, 1600, 50, uniform(1.2f), 0.2f, uniform(1), 0.2f},
    {8, "zone8", "LockedZone8", &PC::Zone8Amount, &PC::isZone8, &PC::LockedZ8, &PC::Zone8Area, &PC::Zone8Border,
     &PC::Zone8UnlockAreaPos, &PC::Zone8AmountText, 3200, 50, uniform(1.2f), 0.2f, uniform(1), 0.2f},
    {9, "zone9", "LockedZone9", &PC::Zone9Amount, &PC::isZone9, &PC::LockedZ9, &PC::Zone9Area, &PC::Zone9Border,
     &PC::Zone9UnlockAreaPos, &PC::Zone9AmountText, 5000, 100, uniform(1.2f), 0.2f, uniform(1), 0.2f},
    {10, "zone10", "LockedZone10", &PC::Zone10Amount, &PC::isZone10, &PC::LockedZ10, &PC::Zone10Area,
     &PC::Zone10Border, &PC::Zone10UnlockAreaPos, &PC::Zone10AmountText, 5000, 100, uniform(1.2f), 0.2f, uniform(1),
     0.2f},
    {11, "zone11", "LockedZone11", &PC::Zone11Amount, &PC::isZone11, &PC::LockedZ11, &PC::Zone11Area,
     &PC::Zone11Border, &PC::Zone11UnlockAreaPos, &PC::Zone11AmountText, 6000, 100, uniform(1.2f), 0.2f, uniform(1),
     0.2f},
    {12, "zone12", "LockedZone12", &PC::Zone12Amount, &PC::isZone12, &PC::LockedZ12, &PC::Zone12Area,
     &PC::Zone12Border, &PC::Zone12UnlockAreaPos, &PC::Zone12AmountText, 7000, 100, uniform(1.2f), 0.2f, uniform(1),
     0.2f},
    {13, "zone13", "LockedZone13", &PC::Zone13Amount, &PC::isZone13, &PC::LockedZ13, &PC::Zone13Area,
     &PC::Zone13Border, &PC::Zone13UnlockAreaPos, &PC::Zone13AmountText, 8000, 100, uniform(1.2f), 0.2f, uniform(1),
     0.2f},
}};

// Every pad tag starts "zone": a tag that does not is no pad, and the contact handlers need not
// compare it with all twelve (the player touches something on every physics step).
constexpr std::string_view kPadTagStart = "zone";
// A tag shorter than the prefix fails as well, since substr then gives back fewer characters than
// start has.
constexpr bool everyPadTagStartsWith(std::string_view start) {
  for (const ZoneRow& z : kZones)
    if (std::string_view(z.padTag).substr(0, start.size()) != start) return false;
  return true;
}
// Stops the build if a new row breaks the prefix rule. Without it such a pad would be skipped by
// contactStay and contactEnd and could never be paid for.
static_assert(everyPadTagStartsWith(kPadTagStart));

// The name both analytics progression events carry for a zone.
std::string progressionName(int zoneNumber) { return "zone_" + std::to_string(zoneNumber); }

// A template because the labels need not share one type. An unlinked label is skipped, so a scene
// may leave one out.
template <class Label>
void setText(const engine::CompRef<Label>& label, const std::string& text) {
  if (Label* l = label.get()) l->setText(text);
}

// An empty reference plays nothing; UrinKick relies on this, as it passes no sound.
void play(const engine::CompRef<engine::AudioSource>& sound) {
  if (engine::AudioSource* s = sound.get()) s->play();
}
void stop(const engine::CompRef<engine::AudioSource>& sound) {
  if (engine::AudioSource* s = sound.get()) s->stop();
}

// A picked-up object takes no further contacts while it flies to its anchor.
void stopContacts(engine::GameObject& picked) {
  // Covers all colliders on the object, not just the one that was touched, since another one could
  // report the same pickup again and pay twice.
  for (engine::Collider* c : picked.getComponents<engine::Collider>()) c->setEnabled(false);
}

// The arrow's look-at eases over this long toward the pad.
constexpr float kArrowTurnSeconds = 0.2f;

}  // namespace

// The strings are the names scenes use for these fields and operations, so spellings such as
// "Zon2UnlockAreaPos" or "DeractionValu" must match the scenes. Renaming a C++ member is harmless
// as long as its string stays.
void PlayerController::describe(engine::ClassBuilder<PlayerController>& c) {
  c.field("eventValues", &PC::eventValues)
      .field("DollerList", &PC::DollerList)
      .field("InstrumentList", &PC::InstrumentList)
      .field("CurrentdollerValue", &PC::CurrentdollerValue)
      .field("InstrumentCount", &PC::InstrumentCount)
      .field("InstrumentValue", &PC::InstrumentValue)
      .field("Zone2Amount", &PC::Zone2Amount)
      .field("Zone3Amount", &PC::Zone3Amount)
      .field("Zone4Amount", &PC::Zone4Amount)
      .field("Zone5Amount", &PC::Zone5Amount)
      .field("Zone6Amount", &PC::Zone6Amount)
      .field("Zone7Amount", &PC::Zone7Amount)
      .field("Zone8Amount", &PC::Zone8Amount)
      .field("Zone9Amount", &PC::Zone9Amount)
      .field("Zone10Amount", &PC::Zone10Amount)
      .field("Zone11Amount", &PC::Zone11Amount)
      .field("Zone12Amount", &PC::Zone12Amount)
      .field("Zone13Amount", &PC::Zone13Amount)
      .field("setAnimationIndex", &PC::setAnimationIndex)
      .field("LockedZ2", &PC::LockedZ2)
      .field("LockedZ3", &PC::LockedZ3)
      .field("LockedZ4", &PC::LockedZ4)
      .field("LockedZ5", &PC::LockedZ5)
      .field("LockedZ6", &PC::LockedZ6)
      .field("LockedZ7", &PC::LockedZ7)
      .field("LockedZ8", &PC::LockedZ8)
      .field("LockedZ9", &PC::LockedZ9)
      .field("LockedZ10", &PC::LockedZ10)
      .field("LockedZ11", &PC::LockedZ11)
      .field("LockedZ12", &PC::LockedZ12)
      .field("LockedZ13", &PC::LockedZ13)
      .field("LevelNumber", &PC::LevelNumber)
      .field("DeractionValu", &PC::DeractionValu)
      .field("WalletCollectValue", &PC::WalletCollectValue)
      .field("MobileCollectValue", &PC::MobileCollectValue)
      .field("WatchCollectValue", &PC::WatchCollectValue)
      .field("WalletTarget_Value", &PC::WalletTarget_Value)
      .field("MobileTarget_Value", &PC::MobileTarget_Value)
      .field("WatchTarget_Value", &PC::WatchTarget_Value)
      .field("DollerText", &PC::DollerText)
      .field("Zone2AmountText", &PC::Zone2AmountText)
      .field("Zone3AmountText", &PC::Zone3AmountText)
      .field("Zone4AmountText", &PC::Zone4AmountText)
      .field("Zone5AmountText", &PC::Zone5AmountText)
      .field("Zone6AmountText", &PC::Zone6AmountText)
      .field("Zone7AmountText", &PC::Zone7AmountText)
      .field("Zone8AmountText", &PC::Zone8AmountText)
      .field("Zone9AmountText", &PC::Zone9AmountText)
      .field("Zone10AmountText", &PC::Zone10AmountText)
      .field("Zone11AmountText", &PC::Zone11AmountText)
      .field("Zone12AmountText", &PC::Zone12AmountText)
      .field("Zone13AmountText", &PC::Zone13AmountText)
      .field("InstrumentText", &PC::InstrumentText)
      .field("WalletTargetText", &PC::WalletTargetText)
      .field("MobileTargetText", &PC::MobileTargetText)
      .field("WatchTargerText", &PC::WatchTargerText)
      .field("WalletTargetText1", &PC::WalletTargetText1)
      .field("MobileTargetText1", &PC::MobileTargetText1)
      .field("WatchTargerText1", &PC::WatchTargerText1)
      .field("DollerPrefabs", &PC::DollerPrefabs)
      .field("BubbleFX", &PC::BubbleFX)
      .field("Player", &PC::Player)
      .field("OptionPanel", &PC::OptionPanel)
      .field("OptionPanel2", &PC::OptionPanel2)
      .field("Zone2Area", &PC::Zone2Area)
      .field("Zone2Border", &PC::Zone2Border)
      .field("Zone3Area", &PC::Zone3Area)
      .field("Zone3Border", &PC::Zone3Border)
      .field("Zone4Area", &PC::Zone4Area)
      .field("Zone4Border", &PC::Zone4Border)
      .field("Zone5Area", &PC::Zone5Area)
      .field("Zone5Border", &PC::Zone5Border)
      .field("Zone6Area", &PC::Zone6Area)
      .field("Zone6Border", &PC::Zone6Border)
      .field("Zone7Area", &PC::Zone7Area)
      .field("Zone7Border", &PC::Zone7Border)
      .field("Zone8Area", &PC::Zone8Area)
      .field("Zone8Border", &PC::Zone8Border)
      .field("Zone9Area", &PC::Zone9Area)
      .field("Zone9Border", &PC::Zone9Border)
      .field("Zone10Area", &PC::Zone10Area)
      .field("Zone10Border", &PC::Zone10Border)
      .field("Zone11Area", &PC::Zone11Area)
      .field("Zone11Border", &PC::Zone11Border)
      .field("Zone12Area", &PC::Zone12Area)
      .field("Zone12Border", &PC::Zone12Border)
      .field("Zone13Area", &PC::Zone13Area)
      .field("Zone13Border", &PC::Zone13Border)
      .field("UpgradePanel", &PC::UpgradePanel)
      .field("TaskPanel", &PC::TaskPanel)
      .field("HelperPos", &PC::HelperPos)
      .field("Doller_CollectPos", &PC::Doller_CollectPos)
      .field("DirectionArrow", &PC::DirectionArrow)
      .field("TaskWalletDone", &PC::TaskWalletDone)
      .field("TaskWatchDone", &PC::TaskWatchDone)
      .field("TaskMobileDone", &PC::TaskMobileDone)
      .field("AI", &PC::AI)
      .field("Instrument", &PC::Instrument)
      .field("Kick_BTN", &PC::Kick_BTN)
      .field("Slap_BTN", &PC::Slap_BTN)
      .field("Wedgie_BTN", &PC::Wedgie_BTN)
      .field("Pant_Pull_BTN", &PC::Pant_Pull_BTN)
      .field("Urin_Kick_BTN", &PC::Urin_Kick_BTN)
      .field("Crossed_BTN", &PC::Crossed_BTN)
      .field("isZone2", &PC::isZone2)
      .field("isZone3", &PC::isZone3)
      .field("isZone4", &PC::isZone4)
      .field("isZone5", &PC::isZone5)
      .field("isZone6", &PC::isZone6)
      .field("isZone7", &PC::isZone7)
      .field("isZone8", &PC::isZone8)
      .field("isZone9", &PC::isZone9)
      .field("isZone10", &PC::isZone10)
      .field("isZone11", &PC::isZone11)
      .field("isZone12", &PC::isZone12)
      .field("isZone13", &PC::isZone13)
      .field("isSell", &PC::isSell)
      .field("isInstrumentCreate", &PC::isInstrumentCreate)
      .field("isHealth", &PC::isHealth)
      .field("Zon2UnlockAreaPos", &PC::Zon2UnlockAreaPos)
      .field("Zone3UnlockAreaPos", &PC::Zone3UnlockAreaPos)
      .field("Zone4UnlockAreaPos", &PC::Zone4UnlockAreaPos)
      .field("Zone5UnlockAreaPos", &PC::Zone5UnlockAreaPos)
      .field("Zone6UnlockAreaPos", &PC::Zone6UnlockAreaPos)
      .field("Zone7UnlockAreaPos", &PC::Zone7UnlockAreaPos)
      .field("Zone8UnlockAreaPos", &PC::Zone8UnlockAreaPos)
      .field("Zone9UnlockAreaPos", &PC::Zone9UnlockAreaPos)
      .field("Zone10UnlockAreaPos", &PC::Zone10UnlockAreaPos)
      .field("Zone11UnlockAreaPos", &PC::Zone11UnlockAreaPos)
      .field("Zone12UnlockAreaPos", &PC::Zone12UnlockAreaPos)
      .field("Zone13UnlockAreaPos", &PC::Zone13UnlockAreaPos)
      .field("SellsPosition", &PC::SellsPosition)
      .field("Ins_CreatePos", &PC::Ins_CreatePos)
      .field("CameraPosition", &PC::CameraPosition)
      .field("Cam2", &PC::Cam2)
      .field("Cam3", &PC::Cam3)
      .field("m_animator", &PC::m_animator)
      .field("slapSound", &PC::slapSound)
      .field("kickSound", &PC::kickSound)
      .field("pantPull_Sound", &PC::pantPull_Sound)
      .field("WedgieSound", &PC::WedgieSound)
      .field("INS_Holder", &PC::INS_Holder)
      .field("NumOfItemHolding", &PC::NumOfItemHolding)
      .field("_aiController", &PC::_aiController)
      .operation("SlapAnimation", &PC::SlapAnimation)
      .operation("KickAnimation", &PC::KickAnimation)
      .operation("wedgieAnimation", &PC::wedgieAnimation)
      .operation("pantsAnimation", &PC::pantsAnimation)
      .operation("UrinKick", &PC::UrinKick);
}
CAPER_REGISTER_COMPONENT(PlayerController)

// ---- start-up ----

void PlayerController::start() {
  engine::SettingsStore& store = *services().store;
  // Comes before BuyZone can send its progression events through the same service.
  services().analytics->initialize();
  m_animator = Ref<engine::Animator>::of(getComponent<engine::Animator>());
  _aiController = Ref<aiController>::of(world().findComponent<aiController>());
  OptionPanel.setActive(false);
  OptionPanel2.setActive(false);
  UpgradePanel.setActive(false);
  TaskPanel.setActive(false);
  setAnimationIndex = 0;
  // Balance, amounts and stock are set before the routines start, because a routine's first step
  // already uses them if its flag was set in the scene.
  CurrentdollerValue = store.getInt("Money");
  const int storedInstruments = store.getInt("Inst");
  // The table's price replaces whatever amount the scene gave.
  for (const ZoneRow& z : kZones) this->*z.amount = z.price;
  InstrumentValue = storedInstruments;

  // Each routine's first step runs now, before the lock flags and the arrow's target are loaded.
  startRoutine(Zone2TiggerActivety());
  startRoutine(Zone3TiggerActivity());
  startRoutine(Zone4TiggerActivity());
  startRoutine(Zone5TiggerActivity());
  startRoutine(Zone6TiggerActivity());
  startRoutine(Zone7TiggerActivity());
  startRoutine(Zone8TiggerActivity());
  startRoutine(Zone9TiggerActivity());
  startRoutine(Zone10TiggerActivity());
  startRoutine(Zone11TiggerActivity());
  startRoutine(Zone12TiggerActivity());
  startRoutine(Zone13TiggerActivity());
  startRoutine(SpawnInstrument());
  startRoutine(SellsInstrument());
  startRoutine(DrirectionArrow());

  // Only the flags are loaded here; the next update() reads them and shows the bought areas,
  // removes their borders and stops their payment.
  for (const ZoneRow& z : kZones) this->*z.locked = store.getInt(z.savedKey);
  DeractionValu = store.getInt("Deraction");
  TaskWalletDone.setActive(false);
  TaskMobileDone.setActive(false);
  TaskWatchDone.setActive(false);

  engine::Random& random = *services().random;
  // The targets are drawn anew on each start. The upper bound is not included, as the indexing in
  // SpawnInstrument relies on, so mobiles range from 20 to 119. Changing the order of the three
  // draws changes which target gets which number from the generator.
  const int mobileTarget = random.range(20, 120);
  const int watchTarget = random.range(40, 150);
  const int walletTarget = random.range(40, 80);
  // The "/ 45 Wallets" half of the task line never changes during play and is written once;
  // update() keeps the "Collect  12" half current in a separate label.
  setText(WalletTargetText1, "/ " + std::to_string(walletTarget) + " Wallets");
  setText(MobileTargetText1, "/ " + std::to_string(mobileTarget) + " Mobiles");
  setText(WatchTargerText1, "/ " + std::to_string(watchTarget) + " Watchs");
  WalletTarget_Value = walletTarget;
  MobileTarget_Value = mobileTarget;
  WatchTarget_Value = watchTarget;
}

// ---- per-frame upkeep ----

void PlayerController::update() {
  engine::SettingsStore& store = *services().store;

  // The index ties each label to its own NumberLabel, which must keep the same label and suffix to
  // skip unchanged text. Zone 2 after three payments of 10 shows "70$".
  for (std::size_t i = 0; i < kZones.size(); ++i)
    zoneAmountShown_[i].show((this->*kZones[i].amountText).get(), "", this->*kZones[i].amount, "$");

  walletShown_.show(WalletTargetText.get(), "Collect  ", WalletCollectValue, "");
  mobileShown_.show(MobileTargetText.get(), "Collect  ", MobileCollectValue, "");
  watchShown_.show(WatchTargerText.get(), "Collect  ", WatchCollectValue, "");

  // The labels show what is saved, which lags the balance after pad and shop deductions.
  dollerShown_.show(DollerText.get(), "", store.getInt("Money"), "");
  instrumentShown_.show(InstrumentText.get(), "", store.getInt("Inst"), "");

  // Uses DeractionValu as the previous frame left it; the loop below may move it on, and the arrow
  // follows on the next frame.
  TurnArrow();

  bool arrowZoneBought = false;
  // The camera point goes over each bought zone's area in turn, so it ends over the last one:
  // one move to there leaves it where the moves one by one would.
  std::optional<Vec3> cameraPoint;
  for (const ZoneRow& z : kZones) {
    ObjectRef area = this->*z.area;
    // 1 means bought. The flag alone drives this branch, so a zone loaded as bought and one bought
    // a moment ago are treated alike.
    if (this->*z.locked == 1) {
      // Gone after the first frame: the check spares a call into the world on every frame.
      if (ObjectRef border = this->*z.border; border.alive()) border.destroy();
      area.setActive(true);
      // Clears the flag again on each frame, so PayZone takes no more money for a zone that is
      // already bought.
      this->*z.paying = false;
      if (area) cameraPoint = area.position();
      // Only the first three purchases move the arrow on. Buying zone 2 gives 1, which points at
      // zone 3's pad; zone 4 gives 3, for which no pad is left. Later rows overwrite earlier ones.
      if (z.number <= 4) {
        DeractionValu = z.number - 1;
        arrowZoneBought = true;
      }
    } else {
      // Hides the area again on each frame for as long as the zone is not bought.
      area.setActive(false);
    }
  }
  // Only x and z come from the area; the height is held at 0. With nothing bought the point stays
  // where the scene put it.
  if (cameraPoint) CameraPosition.setPosition({cameraPoint->x, 0, cameraPoint->z});
  // The highest bought zone of 2 to 4 decides; the store is written only when that changes it.
  if (arrowZoneBought && store.getInt("Deraction") != DeractionValu) store.setInt("Deraction", DeractionValu);

  // Stock can run out by a way other than a sale, so the flag is dropped here too and not only in
  // SellsInstrument.
  if (InstrumentValue <= 0) isSell = false;

  // Holding the counter at its target keeps further pickups from running past it: with a target of
  // 45, a count of 46 goes back to 45 and the done mark stays on. The two tasks below work the
  // same way.
  if (WalletCollectValue >= WalletTarget_Value) {
    WalletCollectValue = WalletTarget_Value;
    TaskWalletDone.setActive(true);
  }
  if (MobileCollectValue >= MobileTarget_Value) {
    MobileCollectValue = MobileTarget_Value;
    TaskMobileDone.setActive(true);
  }
  if (WatchCollectValue >= WatchTarget_Value) {
    WatchCollectValue = WatchTarget_Value;
    TaskWatchDone.setActive(true);
  }
}

namespace {

template <class T>
bool sameBits(const T& a, const T& b) {
  // Compares bytes, not values: a NaN equals itself and 0 differs from -0. T must be trivially
  // copyable and have no padding, because padding bytes could differ between equal values.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// Whether a turn reads exactly what the last one read, and finds the rotation it wrote.
bool PlayerController::sameArrowTurn(const ArrowTurn& now, const ArrowTurn& last) {
  // A last record without valid set matches nothing, so the full turn is computed at least once.
  return last.valid && now.arrow == last.arrow && sameBits(now.pad, last.pad) &&
         sameBits(now.position, last.position) && sameBits(now.rotation, last.rotation) &&
         sameBits(now.parentRotation, last.parentRotation) && sameBits(now.local, last.local) &&
         sameBits(now.deltaTime, last.deltaTime);
}

// Turns the arrow about the vertical axis toward the next pad. Each frame covers the share of
// the remaining turn that a fresh 0.2 s ease-out look-at would cover in its first frame, which
// is what restarting such a look-at on every frame adds up to: a turn that lags the pad by
// about 0.2 s.
void PlayerController::TurnArrow() {
  ObjectRef pad;
  // DeractionValu counts how far the arrow has come: 0 points at zone 2's pad, 1 at zone 3's, 2 at
  // zone 4's. Any other value leaves the arrow alone.
  switch (DeractionValu) {
    case 0: pad = Zon2UnlockAreaPos; break;
    case 1: pad = Zone3UnlockAreaPos; break;
    case 2: pad = Zone4UnlockAreaPos; break;
    default: return;
  }
  engine::GameObject* arrow = DirectionArrow.get();
  // The arrow is destroyed once zone 4 is bought and pads go when they are paid for, so both
  // handles are tested before their positions are read.
  if (!arrow || !pad) return;
  ArrowTurn turn;
  turn.arrow = arrow->ref();
  turn.pad = pad.position();
  turn.position = arrow->position();
  const Vec3 dir = turn.pad - turn.position;
  // With the pad straight above or below the arrow there is no horizontal direction to face. The
  // limit is on the squared distance, so it stands for one millionth of a unit.
  if (dir.x * dir.x + dir.z * dir.z <= 1e-12f) return;
  turn.rotation = arrow->rotation();
  // Without a parent the field keeps its default, which then compares equal from one turn to the
  // next.
  if (const engine::GameObject* parent = arrow->parentObject()) turn.parentRotation = parent->rotation();
  turn.local = arrow->localRotation();
  turn.deltaTime = world().deltaTime();
  turn.valid = true;
  // A match means the last write left the rotation as it was found, so the same inputs would only
  // produce the same rotation again. The frame time is part of the comparison because the share
  // depends on it.
  if (sameArrowTurn(turn, lastArrowTurn_)) return;
  const Vec3 euler = turn.rotation.eulerAngles();
  // The arguments are x then z, so 0 degrees faces +z and 90 faces +x; a pad at equal distances
  // along both gives 45.
  const float heading = engine::portable::atan2(dir.x, dir.z) * engine::kRadToDeg;
  // Keeps the arrow's own tilt about x and z and replaces only its heading.
  const engine::Quat goal = engine::Quat::euler(euler.x, heading, euler.z);
  // OutQuad is 1 - (1 - t)^2: a frame of 0.02 s gives t = 0.1 and a share of 0.19. The min keeps a
  // frame longer than 0.2 s at t = 1, which completes the turn instead of overshooting.
  const float share = engine::applyEase(engine::Ease::OutQuad, std::min(1.0f, turn.deltaTime / kArrowTurnSeconds));
  arrow->setRotation(engine::slerp(turn.rotation, goal, share));
  // Next frame compares its local rotation with the one written now.
  turn.local = arrow->localRotation();
  lastArrowTurn_ = turn;
}

// ---- contacts and pickups ----

void PlayerController::contactBegin(engine::Collider& other) {
  engine::GameObject& picked = other.object();
  const std::string tag = picked.tag();
  const ObjectRef ref = picked.ref();
  engine::SettingsStore& store = *services().store;

  // Both kinds of character open the same panel but offer different moves: pants pulling for "ai",
  // the crossed button in its place for "std_ai".
  if (tag == "ai") {
    OptionPanel.setActive(true);
    Pant_Pull_BTN.setActive(true);
    Crossed_BTN.setActive(false);
  }
  if (tag == "std_ai") {
    OptionPanel.setActive(true);
    Pant_Pull_BTN.setActive(false);
    Crossed_BTN.setActive(true);
  }
  if (tag == "urinMan") OptionPanel2.setActive(true);
  if (tag == "doller") {
    // Comes before the balance changes hands: the object lives on for 0.4 s, and a second contact
    // in that time would pay again.
    stopContacts(picked);
    world().tweens().jump(ref, Doller_CollectPos.position(), 1.5f, 1, 0.5f);
    DollerList.push_back(ref);
    // A balance near the top stays at the largest int: 2147483600 + 100 gives 2147483647, not a
    // negative number. The new value is saved at once because the money label reads the store.
    CurrentdollerValue = saturatingAdd(CurrentdollerValue, 100);
    store.setInt("Money", CurrentdollerValue);
    services().log->log("Your Current Money is" + std::to_string(store.getInt("Money")));
    world().destroy(ref, 0.4f);
  }
  // The counters may pass their targets here; update() brings them back on the next frame.
  if (tag == "cw") WalletCollectValue = saturatingAdd(WalletCollectValue, 1);
  if (tag == "cwatch") WatchCollectValue = saturatingAdd(WatchCollectValue, 1);
  if (tag == "cm") MobileCollectValue = saturatingAdd(MobileCollectValue, 1);
}

void PlayerController::collide(const engine::Collision& collision) {
  // A collision may come without an object on the other side, and the reference below needs one.
  if (!collision.other) return;
  engine::GameObject& picked = *collision.other;
  const std::string tag = picked.tag();
  const ObjectRef ref = picked.ref();
  engine::SettingsStore& store = *services().store;

  // The same pickup steps as "doller" in contactBegin, but this tag is worth 20 instead of 100.
  if (tag == "doller2") {
    stopContacts(picked);
    world().tweens().jump(ref, Doller_CollectPos.position(), 1.5f, 1, 0.5f);
    CurrentdollerValue = saturatingAdd(CurrentdollerValue, 20);
    store.setInt("Money", CurrentdollerValue);
    world().destroy(ref, 0.4f);
  }
  if (tag == "instrument") {
    stopContacts(picked);
    world().tweens().jump(ref, HelperPos.position(), 3, 1, 0.4f);
    // This is the stock that SellsInstrument takes from, one instrument per sale.
    InstrumentValue = saturatingAdd(InstrumentValue, 1);
    store.setInt("Inst", InstrumentValue);
    world().destroy(ref, 0.4f);
  }
}

void PlayerController::contactStay(engine::Collider& other) {
  engine::GameObject& touched = other.object();
  // Compared as views, lengths first: most tags differ there already.
  const std::string_view tag = touched.tag();
  // Worked out before any purchase, because tag is only a view and the object it comes from may be
  // destroyed by the time isSell is set.
  const bool sellsArea = tag == "sellsArea";

  // Moves the spawn point above the character being touched, so the instruments a prank releases
  // appear over that character.
  if (tag == "ai" || tag == "std_ai")
    Ins_CreatePos.setPosition(touched.position() + Vec3{0, 3, 0.5f});
  // Both panels follow the contact being reported: touching anything with another tag closes them.
  UpgradePanel.setActive(tag == "upgradeArea");
  TaskPanel.setActive(tag == "tastBox");
  if (tag.starts_with(kPadTagStart)) {
    // Kept apart: a purchase below destroys the pad.
    const std::string padTag(tag);
    for (std::size_t i = 0; i < kZones.size(); ++i) {
      const ZoneRow& z = kZones[i];
      if (padTag != z.padTag) continue;
      // A balance of 4 or less starts no payment. The flag is set before the amount is tested so
      // that BuyZone, which clears it, has the last word.
      if (CurrentdollerValue > 4) this->*z.paying = true;
      // The pad is destroyed at once, so no later report of this or the next physics step
      // can buy the zone a second time.
      if (this->*z.amount <= 0) BuyZone(static_cast<int>(i), touched);
    }
  }
  // Standing in the area without stock keeps the flag off, so SellsInstrument cannot take the
  // count below zero.
  if (sellsArea) isSell = InstrumentValue > 0;
}

void PlayerController::contactEnd(engine::Collider& other) {
  engine::GameObject& left = other.object();
  const std::string tag = left.tag();

  if (tag == "ai") {
    OptionPanel.setActive(false);
    // Fetched before SetPunch, which reaches the Animator through m_animator.
    m_animator = Ref<engine::Animator>::of(getComponent<engine::Animator>());
    SetPunch(0);
    AI = left.ref();
    isHealth = false;
  }
  if (tag == "std_ai") OptionPanel.setActive(false);
  if (tag == "urinMan") OptionPanel2.setActive(false);
  // Leaving the pad only pauses the payment. The amount keeps what was paid, so a zone 3 pad left
  // at 150 continues from 150 when the player steps back on.
  if (tag.starts_with(kPadTagStart))
    for (const ZoneRow& z : kZones)
      if (tag == z.padTag) this->*z.paying = false;
  if (tag == "sellsArea") isSell = false;
  if (tag == "upgradeArea") UpgradePanel.setActive(false);
  if (tag == "tastBox") TaskPanel.setActive(false);
}

// ---- zone purchase ----

engine::Routine PlayerController::Zone2TiggerActivety() { return PayZone(0); }
// The argument is a row index in kZones, two less than the zone number: zone 3 is row 1 and zone
// 13 is row 11.
engine::Routine PlayerController::Zone3TiggerActivity() { return PayZone(1); }
engine::Routine PlayerController::Zone4TiggerActivity() { return PayZone(2); }
engine::Routine PlayerController::Zone5TiggerActivity() { return PayZone(3); }
engine::Routine PlayerController::Zone6TiggerActivity() { return PayZone(4); }
engine::Routine PlayerController::Zone7TiggerActivity() { return PayZone(5); }
engine::Routine PlayerController::Zone8TiggerActivity() { return PayZone(6); }
engine::Routine PlayerController::Zone9TiggerActivity() { return PayZone(7); }
engine::Routine PlayerController::Zone10TiggerActivity() { return PayZone(8); }
engine::Routine PlayerController::Zone11TiggerActivity() { return PayZone(9); }
engine::Routine PlayerController::Zone12TiggerActivity() { return PayZone(10); }
engine::Routine PlayerController::Zone13TiggerActivity() { return PayZone(11); }

engine::Routine PlayerController::PayZone(int zone) {
  // The reference stays good across the waits below because kZones is a constant at namespace
  // scope.
  const ZoneRow& z = kZones[static_cast<std::size_t>(zone)];
  for (;;) {
    if (this->*z.paying) {
      engine::SettingsStore& store = *services().store;
      // Balance and amount change by the same step with no wait in between, so no other routine
      // sees the money gone and the debt unchanged.
      CurrentdollerValue = saturatingAdd(CurrentdollerValue, -z.step);
      store.setInt("Money", CurrentdollerValue);
      this->*z.amount = saturatingAdd(this->*z.amount, -z.step);
      const Vec3 padPosition = (this->*z.pad).position();
      // The bill and the bubble are for show only. Two new objects appear per payment, and the
      // timed destroys below keep them from piling up during a long purchase.
      const ObjectRef money = world().instantiate(DollerPrefabs, Player.position() + Vec3{0, 3, 0});
      world().tweens().jump(money, padPosition, 2, 1, 0.5f);
      const ObjectRef bubble = world().instantiate(BubbleFX, padPosition);
      world().destroy(money, 0.3f);
      world().destroy(bubble, 0.5f);
      // Tested after paying, so the last payment may be larger than the balance. With 5 left and a
      // step of 10 the balance goes to -5, and both the field and the store are put back to 0.
      if (CurrentdollerValue < z.step) {
        this->*z.paying = false;
        if (CurrentdollerValue <= 0) {
          CurrentdollerValue = 0;
          store.setInt("Money", 0);
        }
      }
    }
    // Outside the test, so an idle loop waits as well; without it the routine would never hand
    // control back. At one step per 0.11 s, zone 2's ten payments take about a second.
    co_await engine::wait(0.11);
  }
}

void PlayerController::BuyZone(int zone, engine::GameObject& pad) {
  const ZoneRow& z = kZones[static_cast<std::size_t>(zone)];
  this->*z.paying = false;
  // Nothing below uses the pad again; the rest works from the table row.
  world().destroy(pad.ref());
  const ObjectRef area = this->*z.area;
  // The callback runs later, so it holds a copy of the handle and the row index instead of this.
  // It asks the handle for its world and skips the second tween when there is none.
  world().tweens().scale(area, z.growth, z.growthSeconds).onComplete([area, zone] {
    const ZoneRow& row = kZones[static_cast<std::size_t>(zone)];
    if (engine::World* w = area.world()) w->tweens().scale(area, row.settle, row.settleSeconds);
  });
  // The flag is what makes the purchase take effect: the next update() shows the area, removes the
  // border and moves the camera point. Saving it makes the zone count as bought after a restart.
  this->*z.locked = 1;
  services().store->setInt(z.savedKey, 1);
  startRoutine(CameraController());
  LevelNumber = z.number;
  services().attribution->trackEvent("af_level", {{"af_level", std::to_string(LevelNumber)}});
  services().analytics->progressionEvent(engine::ProgressionStatus::Complete, progressionName(z.number));
  // Buying a zone also opens the next one in analytics: zone 5 reports "zone_5" complete and
  // "zone_6" started. Zone 13 is the last and starts nothing.
  if (z.number < 13)
    services().analytics->progressionEvent(engine::ProgressionStatus::Start, progressionName(z.number + 1));
}

// Started by BuyZone to show the third camera for three seconds; play goes on while it waits.
engine::Routine PlayerController::CameraController() {
  Cam3.setActive(true);
  co_await engine::wait(3);
  Cam3.setActive(false);
}

// ---- instruments ----

engine::Routine PlayerController::SpawnInstrument() {
  for (;;) {
    engine::Random& random = *services().random;
    // Drawn again at each step, even an idle one, so the limit moves while a batch is being made.
    // It lies between 3 and 7, which means a batch counted from 0 ends after at least 3 and at
    // most 7 instruments.
    const int limit = random.range(3, 8);
    if (isInstrumentCreate) {
      if (Instrument.empty()) {
        ReportMissingTemplate("a prank's batch copies one of them, so it needs at least 1. "
                              "No instrument is made.");
      } else {
        // The upper bound is excluded, so the index stays inside the list; the empty list is ruled
        // out above.
        const int index = random.range(0, static_cast<int>(Instrument.size()));
        world().instantiate(Instrument[static_cast<std::size_t>(index)], Ins_CreatePos.position());
      }
      // Counts even when there was no template to copy, so the batch still ends and the request
      // flag is cleared.
      InstrumentCount = saturatingAdd(InstrumentCount, 1);
    }
    if (InstrumentCount >= limit) {
      // Back to 0 for the next prank, whose batch would otherwise begin with the old count.
      InstrumentCount = 0;
      isInstrumentCreate = false;
    }
    // One instrument per wait spreads the batch over several steps, and the wait lets the rest of
    // the game run.
    co_await engine::wait(0.01);
  }
}

engine::Routine PlayerController::SellsInstrument() {
  for (;;) {
    if (isSell) {
      engine::SettingsStore& store = *services().store;
      engine::Random& random = *services().random;
      // Stock and balance are both changed and saved before the visible copy is made, so a missing
      // template costs the player nothing.
      InstrumentValue = saturatingAdd(InstrumentValue, -1);
      store.setInt("Inst", InstrumentValue);
      // A sale brings 20 to 39.
      const int price = random.range(20, 40);
      CurrentdollerValue = saturatingAdd(CurrentdollerValue, price);
      store.setInt("Money", CurrentdollerValue);
      // Gives 1 or 2; template 0 is never shown as sold. The list therefore needs three entries,
      // which the test below makes sure of before indexing.
      const int kind = random.range(1, 3);
      if (static_cast<std::size_t>(kind) >= Instrument.size()) {
        ReportMissingTemplate("a sale shows a copy of template 1 or 2, so it needs at least 3. "
                              "The sale goes on unseen.");
      } else {
        const ObjectRef sold =
            world().instantiate(Instrument[static_cast<std::size_t>(kind)], Player.position() + Vec3{0, 3, 0});
        // The copy only shows the sale: it must not be picked up again on its way.
        if (engine::GameObject* copy = sold.get()) stopContacts(*copy);
        world().tweens().jump(sold, SellsPosition.position(), 3, 1, 0.3f);
        world().destroy(sold, 0.4f);
      }
    }
    // Ends the selling with the last instrument: at a stock of 1 the sale above leaves 0, and the
    // next step finds the flag off.
    if (InstrumentValue <= 0) isSell = false;
    co_await engine::wait(0.03);
  }
}

void PlayerController::ReportMissingTemplate(const char* what) {
  // One flag serves both callers, so only the first problem is logged. The loops run many times a
  // second and would otherwise flood the log.
  if (templateErrorReported_) return;
  templateErrorReported_ = true;
  services().log->log("PlayerController on \"" + object().name() + "\": the field Instrument holds " +
                      std::to_string(Instrument.size()) + " template(s); " + what);
}

// ---- pranks ----

void PlayerController::SetPunch(int value) {
  // A value of 0 ends the move; without an Animator the prank goes on without its animation.
  if (engine::Animator* a = m_animator.get()) a->setInteger("isPunch", value);
}

// Shared by all pranks. prank is the number left in setAnimationIndex and punch the one given to
// the Animator; they differ only for the urin kick, 5 against 2, because it borrows the kick's
// animation.
void PlayerController::PlayPrank(int prank, int punch, const Ref<engine::AudioSource>& sound, ObjectRef button) {
  play(sound);
  setAnimationIndex = prank;
  SetPunch(punch);
  // Only asks for a batch: SpawnInstrument sees the flag at its next step and clears it when the
  // batch is done.
  isInstrumentCreate = true;
  startRoutine(WaitForAnimIndex());
  // The button swells to 2.8 and then settles at 2.0. The callback copies the handle and checks
  // for a world, as the button may be gone by then.
  world().tweens().scale(button, 2.8f, 0.1f).onComplete([button] {
    if (engine::World* w = button.world()) w->tweens().scale(button, 2.0f, 0.2f);
  });
}

void PlayerController::SlapAnimation() { PlayPrank(1, 1, slapSound, Slap_BTN); }
void PlayerController::KickAnimation() { PlayPrank(2, 2, kickSound, Kick_BTN); }
void PlayerController::wedgieAnimation() { PlayPrank(3, 3, WedgieSound, Wedgie_BTN); }
void PlayerController::pantsAnimation() { PlayPrank(4, 4, pantPull_Sound, Pant_Pull_BTN); }
// The urin kick plays the kick animation and has no sound of its own.
void PlayerController::UrinKick() { PlayPrank(5, 2, {}, Urin_Kick_BTN); }

// Winds a prank down in three stages, counted from the press: the panels close at 0.3 s, the
// animation values return to 0 at 0.8 s and the sounds stop at 2.3 s.
engine::Routine PlayerController::WaitForAnimIndex() {
  co_await engine::wait(0.3);
  OptionPanel.setActive(false);
  OptionPanel2.setActive(false);
  co_await engine::wait(0.5);
  SetPunch(0);
  setAnimationIndex = 0;
  co_await engine::wait(1.5);
  // The routine is not told which prank started it, so it stops all four sounds.
  stop(slapSound);
  stop(kickSound);
  stop(pantPull_Sound);
  stop(WedgieSound);
}

// ---- direction arrow ----

engine::Routine PlayerController::DrirectionArrow() {
  for (;;) {
    // Below 3 there is still a pad to point at. Growing to 1.4 and shrinking back to 1 take half a
    // second each, which fills the one-second wait, so one pulse follows another.
    if (DeractionValu < 3) {
      const ObjectRef arrow = DirectionArrow;
      world().tweens().scale(arrow, 1.4f, 0.5f).onComplete([arrow] {
        if (engine::World* w = arrow.world()) w->tweens().scale(arrow, 1.0f, 0.5f);
      });
    } else {
      // Zone 4 is bought and the arrow has no further target. TurnArrow does nothing for this
      // value either.
      DirectionArrow.destroy();
    }
    co_await engine::wait(1);
  }
}

}  // namespace game
