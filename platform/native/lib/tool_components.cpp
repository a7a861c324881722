/*
 * Lists the names of the component classes the tool is linked with, and makes sure their object
 * files are in the link at all. linkedComponentTypes() calls linked() for each class, which refers
 * to the class's describe function and returns its kTypeName. The list is built on the first call
 * and shared by later ones.
 */
#include "native/scenario_components.h"

#include "engine/animator.h"
#include "engine/audio_source.h"
#include "engine/camera.h"
#include "engine/look.h"
#include "engine/nav_components.h"
#include "engine/physics_components.h"
#include "engine/ui/elements.h"
#include "characters/Ai.h"
#include "characters/BodyGard_scripts.h"
#include "characters/GameManager.h"
#include "characters/GetPoint.h"
#include "characters/StudentAI.h"
#include "characters/aiController.h"
#include "input/Joystick.h"
#include "input/JoystickPlayerController.h"
#include "input/Movement.h"
#include "player/PlayerController.h"
#include "presentation/CameraControllers.h"
#include "presentation/LoadingManager.h"
#include "world/BuildingController.h"
#include "world/ItemController.h"
#include "world/SpeedUpBtn.h"
#include "world/UnlockAreaScripts.h"
#include "world/UpgradeManager.h"
#include "world/extraPlayer.h"

namespace native {

namespace {

// A volatile copy of the address makes the object file that defines the class's field table
// part of the link.
template <class T>
std::string linked() {
  // The linker takes an object file out of a static library only if something refers to a symbol
  // in it. Without volatile, the compiler could drop this unused pointer and the reference with
  // it.
  [[maybe_unused]] void (*volatile describe)(engine::ClassBuilder<T>&) = &T::describe;
  return T::kTypeName;
}

}  // namespace

const std::vector<std::string>& linkedComponentTypes() {
  // A function-local static is initialised once, even with several threads, and the returned
  // reference stays valid until the program ends. A new component class needs an entry here as
  // well as its include, because the include alone creates no reference to describe.
  static const std::vector<std::string> types = {
      linked<engine::Animator>(),
      linked<engine::AudioSource>(),
      linked<engine::Camera>(),
      linked<engine::Look>(),
      linked<engine::NavRegion>(),
      linked<engine::NavObstacle>(),
      linked<engine::NavAgent>(),
      linked<engine::Collider>(),
      linked<engine::Rigidbody>(),
      linked<engine::Canvas>(),
      linked<engine::UiRect>(),
      linked<engine::TextLabel>(),
      linked<engine::RichTextLabel>(),
      linked<engine::Image>(),
      linked<engine::Button>(),
      linked<game::Ai>(),
      linked<game::BodyGard_scripts>(),
      linked<game::GameManager>(),
      linked<game::GetPoint>(),
      linked<game::StudentAI>(),
      linked<game::aiController>(),
      linked<game::Joystick>(),
      linked<game::JoystickPlayerController>(),
      linked<game::Movement>(),
      linked<game::PlayerController>(),
      linked<game::CameraControllers>(),
      linked<game::LoadingManager>(),
      linked<game::BuildingController>(),
      linked<game::ItemController>(),
      linked<game::SpeedUpBtn>(),
      linked<game::UnlockAreaScripts>(),
      linked<game::UpgradeManager>(),
      linked<game::extraPlayer>(),
  };
  return types;
}

}  // namespace native
