// The player's central state: money, instruments, zones, tasks, the prank under way and the
// heads-up display. Other components read and change its public fields directly.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "common/MoneyText.h"
#include "engine/component.h"
#include "engine/registry.h"

namespace engine {
class GameObject;
class TextLabel;
class RichTextLabel;
class Animator;
class AudioSource;
}  // namespace engine

namespace game {

class aiController;

class PlayerController : public engine::Component {
  CAPER_COMPONENT(PlayerController)

  using ObjectRef = engine::ObjectRef;
  template <class T>
  using Ref = engine::CompRef<T>;

  std::map<std::string, std::string> eventValues;
  std::vector<ObjectRef> DollerList;
  std::vector<ObjectRef> InstrumentList;
  int CurrentdollerValue = 0;
  int InstrumentCount = 0;
  int InstrumentValue = 0;
  int Zone2Amount = 0, Zone3Amount = 0, Zone4Amount = 0, Zone5Amount = 0, Zone6Amount = 0, Zone7Amount = 0,
      Zone8Amount = 0, Zone9Amount = 0, Zone10Amount = 0, Zone11Amount = 0, Zone12Amount = 0, Zone13Amount = 0;
  int setAnimationIndex = 0;
  int LockedZ2 = 0, LockedZ3 = 0, LockedZ4 = 0, LockedZ5 = 0, LockedZ6 = 0, LockedZ7 = 0, LockedZ8 = 0,
      LockedZ9 = 0, LockedZ10 = 0, LockedZ11 = 0, LockedZ12 = 0, LockedZ13 = 0;
  int LevelNumber = 0;
  int DeractionValu = 0;
  int WalletCollectValue = 0, MobileCollectValue = 0, WatchCollectValue = 0;
  int WalletTarget_Value = 0, MobileTarget_Value = 0, WatchTarget_Value = 0;
  Ref<engine::TextLabel> DollerText;
  Ref<engine::RichTextLabel> Zone2AmountText, Zone3AmountText, Zone4AmountText, Zone5AmountText, Zone6AmountText,
      Zone7AmountText, Zone8AmountText, Zone9AmountText, Zone10AmountText, Zone11AmountText, Zone12AmountText,
      Zone13AmountText;
  Ref<engine::TextLabel> InstrumentText;
  Ref<engine::TextLabel> WalletTargetText, MobileTargetText, WatchTargerText;
  Ref<engine::TextLabel> WalletTargetText1, MobileTargetText1, WatchTargerText1;
  ObjectRef DollerPrefabs;
  ObjectRef BubbleFX;
  ObjectRef Player;
  ObjectRef OptionPanel, OptionPanel2;
  ObjectRef Zone2Area, Zone2Border, Zone3Area, Zone3Border, Zone4Area, Zone4Border, Zone5Area, Zone5Border,
      Zone6Area, Zone6Border, Zone7Area, Zone7Border, Zone8Area, Zone8Border, Zone9Area, Zone9Border, Zone10Area,
      Zone10Border, Zone11Area, Zone11Border, Zone12Area, Zone12Border, Zone13Area, Zone13Border;
  ObjectRef UpgradePanel;
  ObjectRef TaskPanel;
  ObjectRef HelperPos;
  ObjectRef Doller_CollectPos;
  ObjectRef DirectionArrow;
  ObjectRef TaskWalletDone, TaskWatchDone, TaskMobileDone;
  ObjectRef AI;
  std::vector<ObjectRef> Instrument;
  ObjectRef Kick_BTN, Slap_BTN, Wedgie_BTN, Pant_Pull_BTN, Urin_Kick_BTN;
  ObjectRef Crossed_BTN;
  bool isZone2 = false, isZone3 = false, isZone4 = false, isZone5 = false, isZone6 = false, isZone7 = false,
       isZone8 = false, isZone9 = false, isZone10 = false, isZone11 = false, isZone12 = false, isZone13 = false;
  bool isSell = false;
  bool isInstrumentCreate = false;
  bool isHealth = false;
  ObjectRef Zon2UnlockAreaPos, Zone3UnlockAreaPos, Zone4UnlockAreaPos, Zone5UnlockAreaPos, Zone6UnlockAreaPos,
      Zone7UnlockAreaPos, Zone8UnlockAreaPos, Zone9UnlockAreaPos, Zone10UnlockAreaPos, Zone11UnlockAreaPos,
      Zone12UnlockAreaPos, Zone13UnlockAreaPos;
  ObjectRef SellsPosition;
  ObjectRef Ins_CreatePos;
  ObjectRef CameraPosition;
  ObjectRef Cam2;
  ObjectRef Cam3;
  Ref<engine::Animator> m_animator;
  Ref<engine::AudioSource> slapSound, kickSound, pantPull_Sound, WedgieSound;
  ObjectRef INS_Holder;
  int NumOfItemHolding = 0;
  Ref<aiController> _aiController;

  // Prank operations, bound to the prank buttons.
  void SlapAnimation();
  void KickAnimation();
  void wedgieAnimation();
  void pantsAnimation();
  void UrinKick();

  void start() override;
  void update() override;
  void contactBegin(engine::Collider& other) override;
  void contactStay(engine::Collider& other) override;
  void contactEnd(engine::Collider& other) override;
  void collide(const engine::Collision& collision) override;

 private:
  // Routine factories; the caller starts what they return.
  engine::Routine Zone2TiggerActivety();
  engine::Routine Zone3TiggerActivity();
  engine::Routine Zone4TiggerActivity();
  engine::Routine Zone5TiggerActivity();
  engine::Routine Zone6TiggerActivity();
  engine::Routine Zone7TiggerActivity();
  engine::Routine Zone8TiggerActivity();
  engine::Routine Zone9TiggerActivity();
  engine::Routine Zone10TiggerActivity();
  engine::Routine Zone11TiggerActivity();
  engine::Routine Zone12TiggerActivity();
  engine::Routine Zone13TiggerActivity();
  engine::Routine SpawnInstrument();
  engine::Routine SellsInstrument();
  engine::Routine DrirectionArrow();
  engine::Routine CameraController();
  engine::Routine WaitForAnimIndex();

  // One payment loop and one purchase serve all twelve zones; `zone` indexes the zone table
  // (0 for zone 2 up to 11 for zone 13).
  engine::Routine PayZone(int zone);
  void BuyZone(int zone, engine::GameObject& pad);
  void PlayPrank(int prank, int punch, const Ref<engine::AudioSource>& sound, ObjectRef button);
  void SetPunch(int value);
  void TurnArrow();
  // Reports a scene that gives the instrument loops too few templates, once per controller.
  void ReportMissingTemplate(const char* what);

  bool templateErrorReported_ = false;
  // What the arrow's last turn read and wrote. A turn whose inputs are all the same, bit for
  // bit, as last frame's (the player standing still once the arrow has settled) would write
  // the rotation the arrow already holds, so it is left out.
  struct ArrowTurn {
    engine::ObjectRef arrow;
    engine::Vec3 pad{}, position{};
    engine::Quat rotation{}, parentRotation{}, local{};
    float deltaTime = 0;
    bool valid = false;
  };
  ArrowTurn lastArrowTurn_;
  static bool sameArrowTurn(const ArrowTurn& now, const ArrowTurn& last);
  // What the per-frame labels show, so that an unchanged number is not formatted again.
  std::array<NumberLabel, 12> zoneAmountShown_;
  NumberLabel walletShown_, mobileShown_, watchShown_, dollerShown_, instrumentShown_;
};

}  // namespace game
