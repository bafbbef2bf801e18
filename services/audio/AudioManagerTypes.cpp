#include "services/audio/AudioManagerTypes.h"

#include "services/audio/AudioManager.h"

namespace Tandrix::Managers {

void RegisterAudioManagerTypes() {
    engine::RegisterEnum<AudioID>(
        "AudioID", {{"Collect", AudioID::Collect},
                    {"Put", AudioID::Put},
                    {"Throw", AudioID::Throw},
                    {"CastleHit", AudioID::CastleHit},
                    {"CastleFall", AudioID::CastleFall},
                    {"KnockDown", AudioID::KnockDown},
                    {"Splash", AudioID::Splash},
                    {"Click", AudioID::Click},
                    {"Win", AudioID::Win},
                    {"Lose", AudioID::Lose}});
    engine::RegisterType<ScriptableAudio>("ScriptableAudio");
    engine::RegisterType<AudioManager>("AudioManager");
}

}  // namespace Tandrix::Managers
