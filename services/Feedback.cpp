/*
 * Looks the audio manager up anew on every call and plays only ids it reports having through
 * HasSound.
 */
#include "services/Feedback.h"

#include "framework/managers/MainManager.h"
#include "services/audio/AudioManager.h"

void Feedback::Sound(Tandrix::Managers::AudioID id) {
    auto* main = Tandrix::Managers::MainManager::Existing();
    if (!main) return;
    auto* audio = main->AudioManager().As<Tandrix::Managers::AudioManager>();
    if (audio && audio->HasSound(id)) audio->PlayAudio(id);
}
