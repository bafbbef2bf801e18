#pragma once
// One group of a mixer: the signal of every source routed to it (and of its child groups) is
// summed, low-pass filtered, attenuated by `volume` and passed to its parent group. A group with
// no parent feeds the output.

#include "engine/core/SceneObject.h"

namespace engine {

class AudioMixer;

class AudioMixerGroup : public Asset {
public:
    static constexpr float kSilentDb = -80.0f;  // at or below: silence
    static constexpr float kMaxDb = 20.0f;
    static constexpr float kOpenCutoff = 22000.0f;  // at or above: the filter is out of the path
    static constexpr float kMinCutoff = 10.0f;

    Ref<AudioMixer> audioMixer;         // the mixer whose exposed parameters reach this group
    Ref<AudioMixerGroup> parent;        // none: the mixer's master
    float volume = 0.0f;                // attenuation in dB
    float lowpassCutoff = kOpenCutoff;  // Hz

    void Reflect(FieldVisitor& v) override;
};

}  // namespace engine
