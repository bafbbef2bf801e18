/*
 * A thin front for the audio system, which holds the playing voices. The source connects to a
 * system on its first Play or PlayOneShot; until then the other calls do nothing or report
 * silence.
 */
#include "engine/audio/AudioSource.h"

#include <stdexcept>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Subsystem.h"
#include "engine/core/WorldAccess.h"

namespace engine {

AudioSource::~AudioSource() {
    if (system_) system_->Forget(*this);
}

void AudioSource::Reflect(FieldVisitor& v) {
    v.Field("clip", clip);
    v.Field("outputAudioMixerGroup", outputAudioMixerGroup);
    v.Field("volume", volume);
    v.Field("pitch", pitch);
    v.Field("loop", loop);
    v.Field("mute", mute);
    v.Field("playOnAwake", playOnAwake);
}

AudioSystem* AudioSource::Sys() {
    if (!system_) {
        // A source in a scene uses that scene's world, and one without a scene falls back to the
        // current world. The result is cached for later calls.
        Scene* scene = sceneObject().scene();
        World& w = scene ? scene->world() : CurrentWorld();
        system_ = &GetSystem<AudioSystem>(w);
    }
    return system_;
}

void AudioSource::Play() {
    Sys()->PlayMain(*this);
}

void AudioSource::Stop() {
    // Without a system nothing was ever started, so there is nothing to stop and no reason to look
    // one up.
    if (system_) system_->StopSource(*this);
}

void AudioSource::Pause() {
    if (system_) system_->PauseSource(*this, true);
}

void AudioSource::UnPause() {
    if (system_) system_->PauseSource(*this, false);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot)
        throw std::invalid_argument("AudioSource.PlayOneShot on " + sceneObject().name +
                                    ": the clip is null");
    Sys()->PlayOneShot(*this, *oneShot, volumeScale);
}

bool AudioSource::isPlaying() const {
    return system_ && system_->IsPlaying(*this);
}

float AudioSource::time() const {
    return system_ ? system_->MainTime(*this) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (system_) system_->SeekMain(*this, seconds);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    // Forget releases the source's voices and slot and clears system_, so the destructor does not
    // repeat the work.
    if (system_) system_->Forget(*this);
}

}  // namespace engine
