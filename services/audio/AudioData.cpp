/*
 * Plays one sound through the source given to Initialize, raising the pitch when plays follow each
 * other quickly.
 */
#include "services/audio/AudioData.h"

#include <stdexcept>

#include "engine/core/Time.h"

namespace Tandrix::Managers {

void AudioData::Reflect(engine::FieldVisitor& v) {
    v.Field("audioName", audioName);
    v.Field("clip", clip);
    v.Field("volume", volume);
    v.Field("minPitch", minPitch);
    v.Field("maxPitch", maxPitch);
    v.Field("pitchIncrementValue", pitchIncrementValue);
    v.Field("picthIncreaseMode", picthIncreaseMode);
    v.Field("isMusic", isMusic);
}

void AudioData::Initialize(engine::AudioSource* audioSource) {
    source = audioSource;
    lastTime = engine::Time::time();
    currentPitch = 0.0f;
    if (audioSource) {
        audioSource->pitch = minPitch;
        audioSource->volume = volume;
    }
}

void AudioData::Reset() {
    // Leaves lastTime alone: PlaySound sets it straight after calling this.
    currentPitch = 0.0f;
    if (engine::AudioSource* s = source.get()) s->pitch = minPitch;
}

void AudioData::PlaySound() {
    engine::AudioSource* s = source.get();
    if (!s) throw std::logic_error("AudioData \"" + audioName + "\" has no audio source (not initialised)");
    if (!clip) throw std::invalid_argument("AudioData \"" + audioName + "\" has no clip");
    if (picthIncreaseMode) {
        float now = engine::Time::time();
        // With minPitch 1, maxPitch 2 and an increment of 0.25, quick repeats play at 1.25, 1.5,
        // 1.75 and 2, then stay at 2.
        if (now - lastTime < MIN_TIME) {
            currentPitch += pitchIncrementValue;
            s->pitch = minPitch + engine::Mathf::Clamp01(currentPitch) * (maxPitch - minPitch);
        } else {
            Reset();
        }
        // Updated on both branches, so the gap is measured from the previous play and not from the
        // start of the run.
        lastTime = now;
    }
    s->PlayOneShot(clip.get(), volume);
}

}  // namespace Tandrix::Managers
