/*
 * Builds clips from samples in memory or loads them on first use. Both Create overloads end in the
 * one that validates the data, while a clip that only names its source is resolved by
 * LoadAudioData and then keeps the shared result.
 */
#include "engine/audio/AudioClip.h"

#include <stdexcept>

#include "engine/audio/Audio.h"
#include "engine/audio/Wav.h"
#include "engine/content/Content.h"

namespace engine {

void ValidateClipData(const AudioClipData& d, const std::string& what) {
    if (d.sampleRate < 1000 || d.sampleRate > 384000)
        throw std::invalid_argument(what + ": sample rate " + std::to_string(d.sampleRate) +
                                    " is outside 1000-384000 Hz");
    // This check must come before the frame check below, which divides by the channel count and
    // would fail on 0.
    if (d.channels != 1 && d.channels != 2)
        throw std::invalid_argument(what + ": " + std::to_string(d.channels) +
                                    " channels (1 or 2 are supported)");
    // Stereo samples come in pairs, so 7 samples with 2 channels are refused and 8 make 4 frames.
    if (d.samples.size() % static_cast<size_t>(d.channels) != 0)
        throw std::invalid_argument(what + ": " + std::to_string(d.samples.size()) +
                                    " samples is not a whole number of " + std::to_string(d.channels) +
                                    "-channel frames");
}

void AudioClip::Reflect(FieldVisitor& v) {
    v.Field("file", file);
    v.Field("builtin", builtin);
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int sampleRate, int channels,
                                             std::vector<float> samples) {
    auto d = std::make_shared<AudioClipData>();
    d->sampleRate = sampleRate;
    d->channels = channels;
    d->samples = std::move(samples);
    return Create(std::move(name), std::move(d));
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, std::shared_ptr<const AudioClipData> data) {
    // The null check comes first because validation dereferences the data.
    if (!data) throw std::invalid_argument("AudioClip " + name + ": no sample data");
    ValidateClipData(*data, "AudioClip " + name);
    auto c = std::make_unique<AudioClip>();
    c->SetTypeInfo(&TypeInfoOf<AudioClip>());
    c->name = std::move(name);
    c->data_ = std::move(data);
    return c;
}

const std::shared_ptr<const AudioClipData>& AudioClip::LoadAudioData() {
    // Once samples are held, later changes to file or builtin have no effect.
    if (data_) return data_;
    const std::string who = "AudioClip " + (path.empty() ? name : path);
    if (!file.empty() && !builtin.empty())
        throw std::invalid_argument(who + ": give either \"file\" or \"builtin\", not both");
    if (!file.empty()) {
        // NormalizePath refuses paths that would leave the content folder.
        std::string norm = Content::NormalizePath(file);
        // data_ is set only after the read has succeeded, so a load that throws leaves the clip
        // unloaded and the next call tries again.
        auto d = std::make_shared<AudioClipData>(Wav::ReadFile(Content::FullPath(norm), norm));
        data_ = std::move(d);
    } else if (!builtin.empty()) {
        // The built-in clip was created with its data, so this nested call returns at once, and
        // both clips share one sample block.
        data_ = Audio::BuiltinClip(builtin)->LoadAudioData();
    } else {
        throw std::invalid_argument(who + ": neither \"file\" nor \"builtin\" names its samples");
    }
    return data_;
}

}  // namespace engine
