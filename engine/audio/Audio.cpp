/*
 * Converts between decibels and linear gain, hands out synthesised clips from a cache shared by
 * the whole process, and registers the audio types by name.
 */
#include "engine/audio/Audio.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"

namespace engine {
namespace Audio {

float DbToGain(float db) {
    // As examples, 0 dB gives gain 1 and -20 dB gives 0.1.
    if (!(db > AudioMixerGroup::kSilentDb)) return 0.0f;  // NaN is silence too
    return std::pow(10.0f, db / 20.0f);
}

float GainToDb(float gain) {
    // A gain of 0.0001 is exactly -80 dB, so both conversions meet at the same silence threshold.
    if (!(gain > 0.0001f)) return AudioMixerGroup::kSilentDb;
    return 20.0f * std::log10(gain);
}

AudioClip* BuiltinClip(const std::string& name) {
    static std::mutex m;
    // Never freed: the clips live for the run, and must outlive every runtime's static teardown.
    static auto* cache = new std::map<std::string, std::unique_ptr<AudioClip>>();
    // The lock is held while the clip is synthesised, so threads asking for the same name at once
    // get one clip.
    std::lock_guard<std::mutex> g(m);
    auto it = cache->find(name);
    if (it != cache->end()) return it->second.get();
    auto clip = AudioClip::Create(name, std::make_shared<AudioClipData>(Synth::Make(name)));
    clip->builtin = name;
    // The raw pointer is taken before the move; the map keeps ownership, so callers must not
    // delete it.
    AudioClip* raw = clip.get();
    (*cache)[name] = std::move(clip);
    return raw;
}

const std::vector<std::string>& BuiltinClipNames() {
    return Synth::Names();
}

}  // namespace Audio

void RegisterAudioTypes() {
    RegisterEnum<MixerGroupProperty>(
        "MixerGroupProperty",
        {{"Volume", MixerGroupProperty::Volume}, {"LowpassCutoff", MixerGroupProperty::LowpassCutoff}});
    RegisterType<AudioClip>("AudioClip");
    RegisterType<AudioMixer>("AudioMixer");
    RegisterType<AudioMixerGroup>("AudioMixerGroup");
    RegisterType<AudioSource>("AudioSource");
}

}  // namespace engine
