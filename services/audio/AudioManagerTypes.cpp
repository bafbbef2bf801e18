#include "services/audio/AudioManagerTypes.h"

#include "services/audio/AudioManager.h"

namespace Tandrix::Managers {

void RegisterAudioManagerTypes() {
    engine::RegisterEnum<AudioID>(
        "AudioID", {{"Collect", AudioID::Collect}, {"Put", AudioID::Put}, {"Throw", AudioID::Throw}});
    engine::RegisterType<ScriptableAudio>("ScriptableAudio");
    engine::RegisterType<AudioManager>("AudioManager");
}

}  // namespace Tandrix::Managers
