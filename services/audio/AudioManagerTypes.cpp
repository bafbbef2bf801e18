/*
 * Keeps one table of sound names and ids and publishes it to the engine as the AudioID enum.
 * Declaring a sound extends the table and then publishes the whole list again, so a name added
 * after start-up registration is known too.
 */
#include "services/audio/AudioManagerTypes.h"

#include "services/audio/AudioManager.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Reflect.h"
#include "framework/utility/IdNames.h"

namespace Tandrix::Managers {

namespace {
// The function-local static is built on first use, so the table exists however early a caller
// declares a sound.
Utility::IdNames& SoundTable() {
    static Utility::IdNames sounds("sound", {{"Click", 7}, {"Win", 8}, {"Lose", 9}});
    return sounds;
}
}  // namespace

void DeclareSound(AudioID id, std::string_view name) {
    SoundTable().Declare(static_cast<int32_t>(id), name);
    RegisterAudioIdEnum();
}

void RegisterAudioIdEnum() {
    std::vector<std::pair<std::string, AudioID>> values;
    for (const auto& [name, value] : SoundTable().Entries()) values.emplace_back(name, static_cast<AudioID>(value));
    engine::RegisterEnum<AudioID>("AudioID", std::move(values));
}

const Utility::IdNames& SoundIds() {
    return SoundTable();
}

void RegisterAudioManagerTypes() {
    RegisterAudioIdEnum();
    engine::RegisterType<ScriptableAudio>("ScriptableAudio");
    engine::RegisterType<AudioManager>("AudioManager");
}

}  // namespace Tandrix::Managers
