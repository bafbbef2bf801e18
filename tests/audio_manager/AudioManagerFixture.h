/*
 * Sets up one audio manager with known inputs for the audio tests. The constructor registers types
 * and sounds, builds the root with its bus and settings, then adds the table, the manager and its
 * mixer groups. It does not call the manager's Initialize itself, so a test can first swap the
 * table or groups. The helpers raise events, let paused time pass, and read mixer parameters and
 * handler counts back.
 */
#pragma once
// A runtime with a root manager and its bus (the full start-up is not run), the switches asset,
// a temporary profile, the game's mixer and a small audio table made in code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/Profile.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"
#include "menus/MenusTypes.h"
#include "menus/SettingsManager.h"
#include "services/audio/AudioManager.h"
#include "services/audio/AudioManagerTypes.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace audiotest {
using ::test::TempProfile;

using Tandrix::Managers::AudioData;
using Tandrix::Managers::AudioID;
using Tandrix::Managers::AudioManager;
using Tandrix::Managers::ScriptableAudio;
using Tandrix::Managers::Events::EventManager;
using Tandrix::Managers::Events::EventTypes;

// The sounds a game adds to the framework's, as the tests' game declares them.
inline constexpr AudioID kCollect{0}, kPut{1}, kThrow{2};
inline void DeclareTestSounds() {
    Tandrix::Managers::DeclareSound(kCollect, "Collect");
    Tandrix::Managers::DeclareSound(kPut, "Put");
    Tandrix::Managers::DeclareSound(kThrow, "Throw");
}


// The pitch range from 1 to 2 is four steps of 0.25 wide, and these values are exact in binary
// floating point.
inline AudioData Entry(const char* name, engine::AudioClip* clip, bool ramp = false, bool music = false) {
    AudioData d;
    d.audioName = name;
    d.clip = clip;
    d.volume = 0.5f;
    d.minPitch = 1.0f;
    d.maxPitch = 2.0f;
    d.pitchIncrementValue = 0.25f;
    d.picthIncreaseMode = ramp;
    d.isMusic = music;
    return d;
}

// TempProfile is the first base, so the temporary profile is in place before the world and this
// constructor run, and it goes last.
class AudioManagerTest : public TempProfile, public test::WorldTest {
protected:
    AudioManagerTest() : mixer(engine::AudioMixer::CreateGameMixer()) {
        engine::RegisterAudioTypes();
        Tandrix::RegisterFrameworkTypes();
        RegisterMenusTypes();
        Tandrix::Managers::RegisterAudioManagerTypes();
        DeclareTestSounds();
        engine::SceneObject* rootObj = Make("MainManager");
        root = rootObj->AddComponent<Tandrix::Managers::MainManager>();
        root->SetEnabled(false);  // the tests start the parts themselves
        root->eventManager = std::make_unique<EventManager>();
        root->eventManager->Initialize();
        settings = MakeAsset<SettingsManager>();
        root->settingsManager.Set(settings);

        table = MakeAsset<ScriptableAudio>();
        table->name = "AudioManager";
        // Order matters: entries 0, 1 and 2 belong to kCollect, kPut and kThrow. Only Collect
        // ramps its pitch and only Throw is music.
        table->audioData = {Entry("Collect", engine::Audio::BuiltinClip("Collect"), true),
                            Entry("Put", engine::Audio::BuiltinClip("Put")),
                            Entry("Throw", engine::Audio::BuiltinClip("Music"), false, true)};
        manager = rootObj->AddComponent<AudioManager>();
        manager->scriptableAudio = table;
        manager->soundMixerGroup = mixer->FindGroup("Sound");
        manager->musicMixerGroup = mixer->FindGroup("Music");
        root->audioManager.Set(manager);
    }

    template <class T>
    T* MakeAsset() {
        // Built directly rather than loaded, so the type info is attached by hand. assets owns the
        // object, and the returned pointer stays valid when the vector grows.
        auto a = std::make_unique<T>();
        a->SetTypeInfo(&engine::TypeInfoOf<T>());
        T* raw = a.get();
        assets.push_back(std::move(a));
        return raw;
    }

    float Param(const char* name) {
        // A missing parameter fails the test without stopping it, since a fatal ASSERT cannot be
        // used in a function that returns a value. The odd start value stands out if GetFloat
        // leaves v alone.
        float v = -1000;
        EXPECT_TRUE(mixer->GetFloat(name, v)) << name;
        return v;
    }
    EventManager& Bus() { return *root->eventManager; }
    void Raise(EventTypes t) { Bus().InvokeEvent(t, nullptr); }
    // Frames of real time with the game clock stopped, as on the pause panel.
    void PausedSeconds(float s) {
        // Restores the earlier scale rather than 1, so a test that runs at another speed keeps it.
        float scale = engine::Time::timeScale();
        engine::Time::SetTimeScale(0);
        Seconds(s);
        engine::Time::SetTimeScale(scale);
    }
    // Handlers that are no longer alive can linger in the list, so only live ones count.
    int Count(EventTypes t) const {
        int n = 0;
        for (auto& h : root->eventManager->Handlers(t)) n += h.alive() ? 1 : 0;
        return n;
    }

    std::unique_ptr<engine::AudioMixer> mixer;
    std::vector<std::unique_ptr<engine::Asset>> assets;
    Tandrix::Managers::MainManager* root = nullptr;
    SettingsManager* settings = nullptr;
    ScriptableAudio* table = nullptr;
    AudioManager* manager = nullptr;
};

}  // namespace audiotest
