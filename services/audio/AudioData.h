#pragma once
// One sound of the audio table: its clip, volume and pitch ramp, and the source made for it at
// start-up. With the ramp on, plays less than MIN_TIME apart climb from minPitch towards
// maxPitch by pitchIncrementValue each; a longer gap starts again at minPitch.

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"

namespace Tandrix::Managers {

struct AudioData {
    static constexpr float MIN_TIME = 0.5f;

    engine::Ref<engine::AudioSource> source;  // made at start-up, never authored
    std::string audioName;
    engine::Ref<engine::AudioClip> clip;
    float volume = 1.0f;
    float minPitch = 1.0f;  // "Default Pitch for non increase mode"
    float maxPitch = 1.0f;
    float pitchIncrementValue = 0.0f;
    bool picthIncreaseMode = false;
    bool isMusic = false;
    float currentPitch = 0.0f;  // ramp position; grows past 1, the pitch is clamped instead
    float lastTime = 0.0f;      // game time of the last ramped play

    // Authored fields only: the source and the ramp state belong to the run.
    void Reflect(engine::FieldVisitor& v);

    const std::string& AudioName() const { return audioName; }
    engine::AudioClip* Clip() const { return clip.get(); }
    bool IsMusic() const { return isMusic; }

    void Initialize(engine::AudioSource* audioSource);
    // Throws std::logic_error before Initialize, std::invalid_argument without a clip.
    void PlaySound();
    void Reset();
};

}  // namespace Tandrix::Managers
