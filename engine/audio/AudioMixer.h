#pragma once
// A mixer: a tree of groups and the parameters it exposes by name. SetFloat / GetFloat reach a
// group's volume (dB) or low-pass cutoff (Hz) through an exposed name; a name the mixer does not
// expose answers false and changes nothing. Changes are heard from the next mixed block.
//
// The game's mixer (CreateGameMixer) has the groups "Master" -> "Music", "Sound" and exposes
// "SoundVolume" (Sound volume), "MusicVolume" (Music volume) and "MusicLowpass" (Music cutoff).

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"

namespace engine {

enum class MixerGroupProperty { Volume, LowpassCutoff };

class AudioMixer : public Asset {
public:
    struct ExposedParameter {
        std::string name;
        Ref<AudioMixerGroup> group;
        MixerGroupProperty property = MixerGroupProperty::Volume;
        void Reflect(FieldVisitor& v);
    };

    std::vector<Ref<AudioMixerGroup>> groups;  // for FindGroup; routing follows each group's parent
    std::vector<ExposedParameter> exposedParameters;

    void Reflect(FieldVisitor& v) override;

    // Volumes are clamped to [-80, 20] dB and cutoffs to [10, 22000] Hz. False for a name that is
    // not exposed, a parameter whose group is gone, or a value that is not a finite number.
    bool SetFloat(const std::string& name, float value);
    bool GetFloat(const std::string& name, float& value) const;

    // The first group of that name, or nullptr.
    AudioMixerGroup* FindGroup(const std::string& name) const;

    // Adds a group owned by this mixer (mixers made in code).
    AudioMixerGroup* AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
    void Expose(std::string name, AudioMixerGroup* group, MixerGroupProperty property);

    static std::unique_ptr<AudioMixer> CreateGameMixer();

private:
    const ExposedParameter* FindParameter(const std::string& name) const;
    std::vector<std::unique_ptr<AudioMixerGroup>> owned_;
};

}  // namespace engine
