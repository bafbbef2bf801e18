#pragma once
// Plays the game's sounds and music through two mixer groups and shapes the music with a
// low-pass: muffled (100 Hz) in menus, on pause and at a level's end, open (5000 Hz) while a
// level is played. One behaviour on the root manager's object, started by the root manager after
// the settings manager has read the stored switches.
//
// Mixer parameters ("SoundVolume", "MusicVolume", "MusicLowpass") belong to the mixers of the two
// groups. An immediate change kills the running tween of that parameter first; a timed one
// starts from the value the mixer has now and runs on unscaled time, so it goes on while the game
// is paused.

#include <map>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Behaviour.h"
#include "engine/tween/TweenHandle.h"
#include "framework/events/EventArgs.h"
#include "framework/managers/ManagedService.h"
#include "services/audio/AudioData.h"
#include "services/audio/AudioID.h"
#include "services/audio/ScriptableAudio.h"
#include "services/audio/VolumeControl.h"

namespace Tandrix::Managers {

class AudioManager : public engine::Behaviour, public ManagedService, public VolumeControl {
public:
    static constexpr const char* kSoundVolume = "SoundVolume";
    static constexpr const char* kMusicVolume = "MusicVolume";
    static constexpr const char* kMusicLowpass = "MusicLowpass";
    static constexpr float kOnVolume = 0.0f;
    static constexpr float kOffVolume = -80.0f;
    static constexpr float kLowCutoff = 100.0f;
    static constexpr float kHighCutoff = 5000.0f;
    static constexpr float kLowpassFade = 1.0f;

    // Authored, in order.
    engine::Ref<ScriptableAudio> scriptableAudio;
    AudioID testAudioID = AudioID::Click;
    engine::Ref<engine::AudioMixerGroup> soundMixerGroup;
    engine::Ref<engine::AudioMixerGroup> musicMixerGroup;
    // Built at start-up; the entries live in the audio table.
    std::map<AudioID, AudioData*> soundDict;
    bool isInitlialize = false;
    engine::TweenHandle soundTween, musicTween, musicLowpassTween;
    bool isStarted = false;
    std::map<AudioID, int> playCounts;

    void Reflect(engine::FieldVisitor& v) override;

    // Builds the table once; every call applies the switches, muffles the music and registers the
    // level handlers (replacing its own earlier registrations).
    void Initialize() override;

    // Throws std::out_of_range for an id without an entry. With the sound switch off nothing is
    // started (the mixer would silence it anyway); music entries are not affected.
    void PlayAudio(AudioID audioEnum);
    bool HasSound(AudioID id) const { return soundDict.count(id) != 0; }
    // Plays started for the id since start-up (what the game asked for and was heard).
    int PlayCount(AudioID id) const;
    void PlayTestAudio() { PlayAudio(testAudioID); }

    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    void SetMusicLowpass(float cutoffFreq);
    void SetSoundVolume(float volume, float duration) override;
    void SetMusicVolume(float volume, float duration) override;
    void SetMusicLowpass(float cutoffFreq, float duration);

    void MusicFreqLow(Events::EventArgs* args);
    void MusicFreqHigh(Events::EventArgs* args);

    // Level handlers.
    void OnLevelStart(Events::EventArgs* args);
    void OnLevelLoaded(Events::EventArgs* args);
    void OnPause(Events::EventArgs* args);
    void OnResume(Events::EventArgs* args);

    // The mixer that carries a parameter, or nullptr when its group or mixer is not set.
    engine::AudioMixer* MixerFor(const char* parameter) const;

private:
    bool SoundOn() const;
    void BuildTable();
    void RegisterHandlers();
    void CheckMixers() const;
    engine::TweenHandle& TweenFor(const char* parameter);
    void SetNow(const char* parameter, float value);
    void SetOver(const char* parameter, float value, float duration);
};

}  // namespace Tandrix::Managers
