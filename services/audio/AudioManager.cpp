/*
 * Gives each declared sound that has a table entry its own audio source, plays sounds by id, and
 * steers three mixer parameters: sound volume, music volume and the music low-pass cutoff.
 * Initialize builds the table once, then applies the stored switches and hooks the level events.
 * From then on the events only move the cutoff, while PlayAudio looks the id up in soundDict and
 * hands over to AudioData. Every parameter change goes through SetNow or SetOver, which share one
 * tween handle per parameter, so the latest request wins.
 */
#include "services/audio/AudioManager.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/Prefs.h"
#include "engine/tween/Tween.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/IdNames.h"

namespace Tandrix::Managers {

using Events::EventArgs;
using Events::EventHandler;
using Events::EventTypes;

namespace {

// Falls back to the number, so a message can still point at an undeclared id, such as
// "AudioID(42)".
std::string IdName(AudioID id) {
    if (const std::string* n = SoundIds().NameOf(static_cast<int32_t>(id))) return *n;
    return "AudioID(" + std::to_string(static_cast<int32_t>(id)) + ")";
}

// Compares the text, not the pointer. Any other name counts as music, which is how the low-pass
// cutoff ends up on the music group.
bool IsSound(const char* parameter) {
    return std::strcmp(parameter, AudioManager::kSoundVolume) == 0;
}

}  // namespace

void AudioManager::Reflect(engine::FieldVisitor& v) {
    v.Field("scriptableAudio", scriptableAudio);
    v.Field("testAudioID", testAudioID);
    v.Field("soundMixerGroup", soundMixerGroup);
    v.Field("musicMixerGroup", musicMixerGroup);
}

void AudioManager::Initialize() {
    // A second call must not add another source per sound or restart the music. The volumes,
    // cutoff and handlers below are applied on each call.
    if (!isInitlialize) {
        isInitlialize = true;
        CheckMixers();
        BuildTable();
    }

    // The settings manager has read the stored switches before us; without one, read them the
    // same way so a player who switched sound off is not greeted by it.
    bool soundOn, musicOn;
    // The root manager is looked up only when a world exists; otherwise the stored preferences
    // decide.
    auto* root = engine::CurrentWorldOrNull() ? Tandrix::Managers::MainManager::Existing() : nullptr;
    if (const SoundSwitches* settings = root ? root->SettingsManager().As<SoundSwitches>() : nullptr) {
        soundOn = settings->SoundFx();
        musicOn = settings->Music();
    } else {
        soundOn = engine::Prefs::GetInt("SoundFxState", 1) == 1;
        musicOn = engine::Prefs::GetInt("MusicState", 1) == 1;
    }
    // BuildTable starts the music whatever the switches say; these levels are what apply them.
    SetSoundVolume(soundOn ? kOnVolume : kOffVolume);
    SetMusicVolume(musicOn ? kOnVolume : kOffVolume);
    SetMusicLowpass(kLowCutoff);

    RegisterHandlers();
}

// Reports wiring gaps once at start-up and changes nothing. The setters later skip a missing group
// or mixer without a message, so this log is the place to look when a volume has no effect.
void AudioManager::CheckMixers() const {
    for (const char* p : {kSoundVolume, kMusicVolume, kMusicLowpass}) {
        const char* groupField = IsSound(p) ? "soundMixerGroup" : "musicMixerGroup";
        engine::AudioMixerGroup* g = IsSound(p) ? soundMixerGroup.get() : musicMixerGroup.get();
        float probe = 0;
        if (!g)
            engine::Log(std::string("AudioManager: ") + groupField + " is not set; \"" + p +
                        "\" changes are ignored");
        else if (!g->audioMixer)
            engine::Log(std::string("AudioManager: mixer group ") + g->ToString() + " has no mixer; \"" + p +
                        "\" changes are ignored");
        else if (!g->audioMixer->GetFloat(p, probe))
            engine::Log(std::string("AudioManager: mixer ") + g->audioMixer->ToString() +
                        " does not expose \"" + p + "\"");
    }
}

void AudioManager::BuildTable() {
    ScriptableAudio* table = scriptableAudio.get();
    if (!table) engine::Log("AudioManager: scriptableAudio is not set; no sound will play");
    size_t entries = table ? table->audioData.size() : 0;
    std::string missing;
    // Every declared sound, the framework's and the game's; entries no sound is declared for stay unused.
    for (const auto& declared : SoundIds().Entries()) {
        const int32_t i = declared.second;
        auto id = static_cast<AudioID>(i);
        // With 10 entries, id 9 is served and id 10 is listed as missing. A negative id turns into
        // a huge unsigned number and is caught too. Without a table, entries is 0, so the loop
        // never reaches the table access below.
        if (static_cast<size_t>(i) >= entries) {
            missing += (missing.empty() ? "" : ", ") + IdName(id);
            continue;
        }
        AudioData& data = table->audioData[static_cast<size_t>(i)];
        // The dictionary keeps addresses inside the table's vector, so entries must not be added
        // or removed while the manager is in use.
        soundDict[id] = &data;
        auto* source = sceneObject().AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        // Comes before Play, so music starts with its authored pitch and volume.
        data.Initialize(source);
        if (data.isMusic) {
            source->outputAudioMixerGroup = musicMixerGroup;
            source->loop = true;
            source->clip = data.clip;
            if (data.clip)
                source->Play();
            else
                engine::Log("AudioManager: music entry \"" + data.audioName + "\" has no clip");
        } else {
            source->outputAudioMixerGroup = soundMixerGroup;
        }
        // Read now rather than on the first play in the middle of a level. A clip that cannot be
        // read is named here; its plays fail as before.
        if (engine::AudioClip* clip = data.clip.get()) {
            // Caught per clip, so one unreadable file does not stop the remaining sounds from
            // being set up.
            try {
                clip->LoadAudioData();
            } catch (const std::exception& e) {
                engine::LogError("AudioManager: the clip of \"" + data.audioName + "\" cannot be read: " + e.what());
            }
        }
    }
    // A missing table was already reported above, and its name could not be read here.
    if (table && !missing.empty())
        engine::Log("AudioManager: the audio table " + table->ToString() + " has " + std::to_string(entries) +
                    " entries; no sound for " + missing);
}

void AudioManager::RegisterHandlers() {
    Events::EventManager* bus = Events::EventRunner::Bus();
    if (!bus) {
        engine::Log("AudioManager: no event bus yet; the music filter will not follow the level");
        return;
    }
    // Permanent handlers: a second start-up replaces ours instead of doubling them.
    auto add = [&](EventTypes type, const EventHandler& h) {
        bus->Unregister(type, h);
        bus->Register(type, h);
    };
    add(EventTypes::LevelStart, EventHandler::Of(this, &AudioManager::OnLevelStart));
    add(EventTypes::LevelFail, EventHandler::Of(this, &AudioManager::MusicFreqLow));
    add(EventTypes::LevelSuccess, EventHandler::Of(this, &AudioManager::MusicFreqLow));
    add(EventTypes::OnRestartClick, EventHandler::Of(this, &AudioManager::MusicFreqLow));
    add(EventTypes::LevelLoaded, EventHandler::Of(this, &AudioManager::OnLevelLoaded));
    add(EventTypes::OnPause, EventHandler::Of(this, &AudioManager::OnPause));
    add(EventTypes::OnResume, EventHandler::Of(this, &AudioManager::OnResume));
}

void AudioManager::PlayAudio(AudioID audioEnum) {
    auto it = soundDict.find(audioEnum);
    // The lookup comes before the switch test, so an unknown id throws even when sound is off.
    if (it == soundDict.end() || !it->second)
        throw std::out_of_range("AudioManager: no sound for " + IdName(audioEnum) + " in the audio table");
    // The switch silences effects only; music entries pass and are governed by the mixer volume. A
    // muted effect returns here and is not counted.
    if (!it->second->isMusic && !SoundOn()) return;
    it->second->PlaySound();
    // Counted after the call, so a play that throws leaves the count unchanged.
    ++playCounts[audioEnum];
}

int AudioManager::PlayCount(AudioID id) const {
    // Uses find because indexing would insert an entry for an id that was never played.
    auto it = playCounts.find(id);
    return it == playCounts.end() ? 0 : it->second;
}

// Asked again at each effect, so a changed setting applies from the next play.
bool AudioManager::SoundOn() const {
    auto* root = Tandrix::Managers::MainManager::Existing();
    if (const SoundSwitches* settings = root ? root->SettingsManager().As<SoundSwitches>() : nullptr)
        return settings->SoundFx();
    return engine::Prefs::GetInt("SoundFxState", 1) == 1;
}

// ---- mixer parameters -----------------------------------------------------------------------------

engine::AudioMixer* AudioManager::MixerFor(const char* parameter) const {
    engine::AudioMixerGroup* g = IsSound(parameter) ? soundMixerGroup.get() : musicMixerGroup.get();
    // Null covers both a missing group and a group without a mixer; callers take it as "ignore the
    // change".
    return g ? g->audioMixer.get() : nullptr;
}

// Returns a reference so that SetOver can store the new tween in the member itself. Separate
// handles let a volume fade and a cutoff fade run side by side.
engine::TweenHandle& AudioManager::TweenFor(const char* parameter) {
    if (IsSound(parameter)) return soundTween;
    if (std::strcmp(parameter, kMusicVolume) == 0) return musicTween;
    return musicLowpassTween;
}

void AudioManager::SetNow(const char* parameter, float value) {
    // A fade still running would overwrite the value on its next step, so it is stopped first.
    TweenFor(parameter).Kill(false);
    if (engine::AudioMixer* m = MixerFor(parameter)) m->SetFloat(parameter, value);
}

void AudioManager::SetOver(const char* parameter, float value, float duration) {
    engine::TweenHandle& tween = TweenFor(parameter);
    // Stopped before the current value is read, so the new fade picks up from wherever the old one
    // had got to. A pause halfway through the rise at level start therefore sweeps down from that
    // midpoint, without a jump.
    tween.Kill(false);
    engine::AudioMixer* mixer = MixerFor(parameter);
    if (!mixer) return;
    float start = 0.0f;
    if (!mixer->GetFloat(parameter, start)) start = 0.0f;
    // Each step goes through this reference and does nothing once the mixer is gone. The parameter
    // is captured as a bare pointer, so its text must outlive the fade; the callers here pass
    // class constants.
    engine::Ref<engine::AudioMixer> target(mixer);
    tween = engine::Tween::To([start] { return start; },
                              [target, parameter](float v) {
                                  if (engine::AudioMixer* m = target.get()) m->SetFloat(parameter, v);
                              },
                              value, duration)
                .SetUpdate(true)
                .SetTarget(this);
}

void AudioManager::SetSoundVolume(float volume) {
    SetNow(kSoundVolume, volume);
}
void AudioManager::SetMusicVolume(float volume) {
    SetNow(kMusicVolume, volume);
}
void AudioManager::SetMusicLowpass(float cutoffFreq) {
    SetNow(kMusicLowpass, cutoffFreq);
}
void AudioManager::SetSoundVolume(float volume, float duration) {
    SetOver(kSoundVolume, volume, duration);
}
void AudioManager::SetMusicVolume(float volume, float duration) {
    SetOver(kMusicVolume, volume, duration);
}
void AudioManager::SetMusicLowpass(float cutoffFreq, float duration) {
    SetOver(kMusicLowpass, cutoffFreq, duration);
}

// ---- level handlers -------------------------------------------------------------------------------

void AudioManager::MusicFreqLow(EventArgs*) {
    SetMusicLowpass(kLowCutoff, kLowpassFade);
}
void AudioManager::MusicFreqHigh(EventArgs*) {
    SetMusicLowpass(kHighCutoff, kLowpassFade);
}

// From here until the next LevelLoaded, pause and resume may move the cutoff.
void AudioManager::OnLevelStart(EventArgs*) {
    SetMusicLowpass(kHighCutoff, kLowpassFade);
    isStarted = true;
}

void AudioManager::OnLevelLoaded(EventArgs*) {
    // A level that is loaded but not yet started keeps its low cutoff: without this, resuming from
    // a pause there would open the filter early.
    isStarted = false;
}

void AudioManager::OnPause(EventArgs*) {
    if (isStarted) SetMusicLowpass(kLowCutoff, kLowpassFade);
}

void AudioManager::OnResume(EventArgs*) {
    if (isStarted) SetMusicLowpass(kHighCutoff, kLowpassFade);
}

}  // namespace Tandrix::Managers
