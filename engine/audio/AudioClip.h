#pragma once
// Sound data. A clip is a data asset naming where its samples come from (a WAV file under
// content/ or one of the built-in synthesised clips); the samples load on first use and are
// shared, so a voice that is still playing keeps them alive after the asset is gone.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

// Decoded samples: interleaved floats in [-1, 1].
struct AudioClipData {
    int sampleRate = 44100;
    int channels = 1;  // 1 or 2
    std::vector<float> samples;

    int frames() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / sampleRate : 0.0f; }
};

class AudioClip : public Asset {
public:
    std::string file;     // WAV path under content/, or
    std::string builtin;  // the name of a synthesised clip (see Audio::BuiltinClipNames)

    void Reflect(FieldVisitor& v) override;

    // A clip over samples made in code; throws std::invalid_argument for a bad rate, channel
    // count or a sample count that is not a whole number of frames.
    static std::unique_ptr<AudioClip> Create(std::string name, int sampleRate, int channels,
                                             std::vector<float> samples);
    static std::unique_ptr<AudioClip> Create(std::string name, std::shared_ptr<const AudioClipData> data);

    // Loads the samples if they are not loaded yet; throws (naming the file) when they cannot be.
    const std::shared_ptr<const AudioClipData>& LoadAudioData();
    bool loaded() const { return data_ != nullptr; }

    // These load on first use too.
    int frequency() { return LoadAudioData()->sampleRate; }
    int channels() { return LoadAudioData()->channels; }
    int samples() { return LoadAudioData()->frames(); }  // frames per channel
    float length() { return LoadAudioData()->length(); }

private:
    std::shared_ptr<const AudioClipData> data_;
};

// Checks a clip's format; throws std::invalid_argument naming `what` when it is not playable.
void ValidateClipData(const AudioClipData& d, const std::string& what);

}  // namespace engine
