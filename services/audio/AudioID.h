#pragma once
// The sounds. The value is also the index of the sound's entry in the audio table. The list is
// open: the framework names the menus' sounds here and a game adds its own (AudioID values of its
// own numbers) with DeclareSound at start-up; content stores ids by name.

#include <cstdint>
#include <string_view>

namespace Tandrix::Utility {
class IdNames;
}

namespace Tandrix::Managers {

enum class AudioID : int32_t {
    Click = 7,
    Win = 8,
    Lose = 9,
};

// Names a game's sound; the content name of the id follows. Throws (see IdNames::Declare) when the
// number or the name is already taken.
void DeclareSound(AudioID id, std::string_view name);
// Registers the content names of every declared sound (the audio manager's type registration does).
void RegisterAudioIdEnum();
// The framework's sounds and every declared one, in value order.
const Utility::IdNames& SoundIds();

}  // namespace Tandrix::Managers
