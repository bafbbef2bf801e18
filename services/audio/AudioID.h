#pragma once
// The game's sounds. The value is also the index of the sound's entry in the audio table.

#include <cstdint>

namespace Tandrix::Managers {

enum class AudioID : int32_t {
    Collect = 0,
    Put = 1,
    Throw = 2,
    CastleHit = 3,
    CastleFall = 4,
    KnockDown = 5,
    Splash = 6,
    Click = 7,
    Win = 8,
    Lose = 9,
};

inline constexpr int32_t kAudioIDCount = 10;

}  // namespace Tandrix::Managers
