/*
 * Maps exposed names to a volume or cutoff on a group and builds mixers in code. SetFloat and
 * GetFloat look the name up and then read or write plain fields of the group; the audio system
 * picks those values up when it next syncs.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixerGroup::Reflect(FieldVisitor& v) {
    v.Field("audioMixer", audioMixer);
    v.Field("parent", parent);
    v.Field("volume", volume);
    v.Field("lowpassCutoff", lowpassCutoff);
}

void AudioMixer::ExposedParameter::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("group", group);
    v.Field("property", property);
}

void AudioMixer::Reflect(FieldVisitor& v) {
    v.Field("groups", groups);
    v.Field("exposedParameters", exposedParameters);
}

// With duplicate names the first entry wins. The pointer leads into the vector, so it must not be
// kept across a call to Expose.
const AudioMixer::ExposedParameter* AudioMixer::FindParameter(const std::string& name) const {
    for (auto& p : exposedParameters)
        if (p.name == name) return &p;
    return nullptr;
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
    const ExposedParameter* p = FindParameter(name);
    // Infinities are refused rather than clamped, and NaN must be caught here because std::clamp
    // would let it through.
    if (!p || !std::isfinite(value)) return false;
    AudioMixerGroup* g = p->group.get();
    if (!g) return false;
    // Out-of-range values are clamped and still count as success: a volume of 30 is stored as 20
    // dB.
    if (p->property == MixerGroupProperty::Volume)
        g->volume = std::clamp(value, AudioMixerGroup::kSilentDb, AudioMixerGroup::kMaxDb);
    else
        g->lowpassCutoff = std::clamp(value, AudioMixerGroup::kMinCutoff, AudioMixerGroup::kOpenCutoff);
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
    const ExposedParameter* p = FindParameter(name);
    if (!p) return false;
    AudioMixerGroup* g = p->group.get();
    // On failure the caller's value is left untouched.
    if (!g) return false;
    value = p->property == MixerGroupProperty::Volume ? g->volume : g->lowpassCutoff;
    return true;
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const {
    // References whose group is gone resolve to null and are skipped.
    for (auto& r : groups)
        if (AudioMixerGroup* g = r.get(); g && g->name == name) return g;
    return nullptr;
}

AudioMixerGroup* AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
    auto g = std::make_unique<AudioMixerGroup>();
    g->SetTypeInfo(&TypeInfoOf<AudioMixerGroup>());
    g->name = std::move(name);
    g->audioMixer = this;
    g->parent = parent;
    AudioMixerGroup* raw = g.get();
    // owned_ keeps the group alive, while groups only refers to it so that FindGroup can see it.
    // The heap object does not move when either vector grows, so the returned pointer stays valid.
    owned_.push_back(std::move(g));
    groups.emplace_back(raw);
    return raw;
}

void AudioMixer::Expose(std::string name, AudioMixerGroup* group, MixerGroupProperty property) {
    ExposedParameter p;
    p.name = std::move(name);
    p.group = group;
    p.property = property;
    exposedParameters.push_back(std::move(p));
}

std::unique_ptr<AudioMixer> AudioMixer::CreateGameMixer() {
    auto m = std::make_unique<AudioMixer>();
    m->SetTypeInfo(&TypeInfoOf<AudioMixer>());
    m->name = "GameMixer";
    // Master is made first because the other two need its pointer as their parent.
    AudioMixerGroup* master = m->AddGroup("Master");
    AudioMixerGroup* music = m->AddGroup("Music", master);
    AudioMixerGroup* sound = m->AddGroup("Sound", master);
    m->Expose("SoundVolume", sound, MixerGroupProperty::Volume);
    m->Expose("MusicVolume", music, MixerGroupProperty::Volume);
    m->Expose("MusicLowpass", music, MixerGroupProperty::LowpassCutoff);
    return m;
}

}  // namespace engine
