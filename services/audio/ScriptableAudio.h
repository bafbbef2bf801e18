#pragma once
// The audio table (authoring menu "Scriptlable Objects/Audio", asset "AudioManager"): entry i
// serves the AudioID with value i; entries past the last id are never used.

#include <vector>

#include "engine/core/SceneObject.h"
#include "services/audio/AudioData.h"

namespace Tandrix::Managers {

class ScriptableAudio : public engine::Asset {
public:
    // Qualified: the property below shares the record's name.
    std::vector<Tandrix::Managers::AudioData> audioData;

    void Reflect(engine::FieldVisitor& v) override { v.Field("audioData", audioData); }
    std::vector<Tandrix::Managers::AudioData>& AudioData() { return audioData; }
};

}  // namespace Tandrix::Managers
