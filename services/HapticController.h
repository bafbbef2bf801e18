#pragma once
// The scene-wide haptics hook. It has nothing of its own: gameplay plays pulses through
// engine::Haptics, whose enabled switch follows the player's vibration setting.

#include "framework/utility/MonoSingleton.h"

namespace Tandrix::Managers {

class HapticController : public Utility::MonoSingleton<HapticController> {};

}  // namespace Tandrix::Managers
