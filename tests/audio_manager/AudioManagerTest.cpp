#include <gtest/gtest.h>

#include "AudioManagerFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Prefs.h"

using namespace audiotest;

TEST_F(AudioManagerTest, StartUpBindsOneSourcePerSoundAndRoutesMusic) {
    manager->Initialize();
    auto sources = manager->sceneObject().GetComponents<engine::AudioSource>();
    ASSERT_EQ(sources.size(), 3u);
    ASSERT_EQ(manager->soundDict.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        AudioData& d = table->audioData[i];
        SCOPED_TRACE(d.audioName);
        EXPECT_EQ(manager->soundDict.at(static_cast<AudioID>(i)), &d);
        EXPECT_EQ(d.source.get(), sources[i]);
        EXPECT_FLOAT_EQ(sources[i]->volume, 0.5f);
        EXPECT_FLOAT_EQ(sources[i]->pitch, d.minPitch);
        EXPECT_FLOAT_EQ(d.currentPitch, 0.0f);
    }
    // Sounds get their clip per play; music loops on the music group from start-up.
    EXPECT_EQ(sources[0]->outputAudioMixerGroup.get(), mixer->FindGroup("Sound"));
    EXPECT_FALSE(sources[0]->clip);
    EXPECT_FALSE(sources[0]->isPlaying());
    EXPECT_EQ(sources[2]->outputAudioMixerGroup.get(), mixer->FindGroup("Music"));
    EXPECT_TRUE(sources[2]->loop);
    EXPECT_TRUE(sources[2]->isPlaying());
}

TEST_F(AudioManagerTest, StartUpAppliesTheStoredSwitchesAndMuffles) {
    struct Case {
        int sound, music;  // stored, -1 absent
        float soundDb, musicDb;
    };
    for (Case c : {Case{-1, -1, 0, 0}, Case{0, 1, -80, 0}, Case{1, 0, 0, -80}, Case{0, 0, -80, -80}}) {
        SCOPED_TRACE(std::to_string(c.sound) + "/" + std::to_string(c.music));
        engine::Prefs::DeleteAll();
        if (c.sound >= 0) engine::Prefs::SetInt("SoundFxState", c.sound);
        if (c.music >= 0) engine::Prefs::SetInt("MusicState", c.music);
        mixer->SetFloat("MusicLowpass", 5000);
        settings->Initialize();
        manager->Initialize();
        EXPECT_FLOAT_EQ(Param("SoundVolume"), c.soundDb);
        EXPECT_FLOAT_EQ(Param("MusicVolume"), c.musicDb);
        EXPECT_FLOAT_EQ(Param("MusicLowpass"), 100);
    }
    // Repeated start-ups did not rebuild the table.
    EXPECT_EQ(manager->sceneObject().GetComponents<engine::AudioSource>().size(), 3u);
}

TEST_F(AudioManagerTest, SecondStartUpDoesNotDoubleTheHandlers) {
    manager->Initialize();
    manager->Initialize();
    for (EventTypes t :
         {EventTypes::LevelStart, EventTypes::LevelFail, EventTypes::LevelSuccess, EventTypes::OnRestartClick,
          EventTypes::LevelLoaded, EventTypes::OnPause, EventTypes::OnResume})
        EXPECT_EQ(Count(t), 1) << Tandrix::Managers::Events::EventTypeName(t);
    EXPECT_EQ(Count(EventTypes::LevelSuccess), 1);
}

TEST_F(AudioManagerTest, PitchRampClimbsOnQuickRepeatsAndResetsAfterAGap) {
    manager->Initialize();
    AudioData& collect = table->audioData[0];
    engine::AudioSource* s = collect.source.get();
    Seconds(0.6f);  // a quiet gap since the source was bound
    struct Step {
        float wait;  // seconds before the play
        float ramp;  // ramp position after it
        float pitch;
    };
    const Step steps[] = {{0, 0, 1.0f},    {0.2f, 0.25f, 1.25f}, {0.2f, 0.5f, 1.5f}, {0.2f, 0.75f, 1.75f},
                          {0.2f, 1, 2.0f}, {0.2f, 1.25f, 2.0f},  {0.6f, 0, 1.0f},    {0.2f, 0.25f, 1.25f}};
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("play " + std::to_string(i++));
        Seconds(step.wait);
        manager->PlayAudio(kCollect);
        EXPECT_NEAR(collect.currentPitch, step.ramp, 1e-5);
        EXPECT_NEAR(s->pitch, step.pitch, 1e-5);
        EXPECT_NEAR(collect.lastTime, engine::Time::time(), 1e-5);
    }
    // Plays overlap instead of cutting each other.
    int voices = engine::AudioSystem::Current().activeVoiceCount();
    manager->PlayAudio(kCollect);
    manager->PlayAudio(kCollect);
    EXPECT_EQ(engine::AudioSystem::Current().activeVoiceCount(), voices + 2);

    // Without the ramp the pitch stays and the time is not tracked.
    AudioData& put = table->audioData[1];
    float bound = put.lastTime;
    for (int k = 0; k < 3; ++k) {
        manager->PlayAudio(kPut);
        Seconds(0.1f);
    }
    EXPECT_FLOAT_EQ(put.source->pitch, 1.0f);
    EXPECT_FLOAT_EQ(put.lastTime, bound);
}

TEST_F(AudioManagerTest, TimedChangeRunsOnRealTimeAndRestartsFromTheValueReached) {
    manager->Initialize();
    EXPECT_FLOAT_EQ(Param("SoundVolume"), 0);
    manager->SetSoundVolume(-80, 1.0f);
    PausedSeconds(0.5f);  // game clock stopped: the fade still runs
    float reached = Param("SoundVolume");
    EXPECT_LT(reached, -30);
    EXPECT_GT(reached, -80);

    // A new timed change kills the first without completing it and starts where it got to.
    engine::TweenHandle first = manager->soundTween;
    manager->SetSoundVolume(0, 1.0f);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FLOAT_EQ(Param("SoundVolume"), reached);
    Frames(1);
    float next = Param("SoundVolume");
    EXPECT_GT(next, reached);
    EXPECT_LT(next, reached + 10);
    Seconds(1.1f);
    EXPECT_NEAR(Param("SoundVolume"), 0, 1e-4);

    // An immediate change during a timed one wins for good.
    manager->SetMusicVolume(-80, 1.0f);
    Seconds(0.3f);
    manager->SetMusicVolume(-20);
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(Param("MusicVolume"), -20);
    EXPECT_FALSE(manager->musicTween.IsActive());
}

TEST_F(AudioManagerTest, MusicFilterFollowsTheLevel) {
    manager->Initialize();
    auto lowpassAfter = [&](EventTypes t, float s) {
        Raise(t);
        PausedSeconds(s);
        return Param("MusicLowpass");
    };
    // Before the first LevelStart pausing and resuming leave the music muffled.
    EXPECT_FLOAT_EQ(lowpassAfter(EventTypes::OnPause, 1.1f), 100);
    EXPECT_FLOAT_EQ(lowpassAfter(EventTypes::OnResume, 1.1f), 100);

    float midway = lowpassAfter(EventTypes::LevelStart, 0.5f);
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 5000);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(Param("MusicLowpass"), 5000);
    EXPECT_TRUE(manager->isStarted);
    EXPECT_FLOAT_EQ(lowpassAfter(EventTypes::OnPause, 1.1f), 100);
    EXPECT_FLOAT_EQ(lowpassAfter(EventTypes::OnResume, 1.1f), 5000);

    for (EventTypes end : {EventTypes::LevelFail, EventTypes::LevelSuccess, EventTypes::OnRestartClick}) {
        SCOPED_TRACE(Tandrix::Managers::Events::EventTypeName(end));
        mixer->SetFloat("MusicLowpass", 5000);
        EXPECT_FLOAT_EQ(lowpassAfter(end, 1.1f), 100);
    }
    // The next level's load marks it as not started: a pause there leaves the filter alone.
    Raise(EventTypes::LevelLoaded);
    EXPECT_FALSE(manager->isStarted);
    mixer->SetFloat("MusicLowpass", 5000);
    EXPECT_FLOAT_EQ(lowpassAfter(EventTypes::OnPause, 1.1f), 5000);
}

TEST_F(AudioManagerTest, SettingsSwitchFadesThroughTheManager) {
    manager->Initialize();
    settings->SetSoundFx(false);
    settings->SetMusic(false);
    PausedSeconds(0.25f);
    EXPECT_LT(Param("SoundVolume"), -20);
    EXPECT_GT(Param("SoundVolume"), -80);
    PausedSeconds(0.3f);
    EXPECT_FLOAT_EQ(Param("SoundVolume"), -80);
    EXPECT_FLOAT_EQ(Param("MusicVolume"), -80);
    EXPECT_EQ(engine::Prefs::GetInt("SoundFxState", 1), 0);
}

TEST_F(AudioManagerTest, ShortTableSkipsMissingIdsWithOneLine) {
    table->audioData.resize(1);
    manager->Initialize();
    EXPECT_EQ(log.Count("no sound for"), 1);
    EXPECT_TRUE(log.Contains("no sound for Put, Throw"));
    EXPECT_EQ(manager->soundDict.size(), 1u);
    EXPECT_EQ(manager->sceneObject().GetComponents<engine::AudioSource>().size(), 1u);
    EXPECT_NO_THROW(manager->PlayAudio(kCollect));
    try {
        manager->PlayAudio(kThrow);
        FAIL() << "no entry must be an error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("Throw"), std::string::npos);
    }
    // The rest of the start-up still ran.
    EXPECT_EQ(Count(EventTypes::LevelStart), 1);
}

TEST_F(AudioManagerTest, BrokenSetUpIsReportedAndNothingCrashes) {
    table->audioData[1].clip = nullptr;
    manager->musicMixerGroup = nullptr;
    manager->Initialize();
    EXPECT_TRUE(log.Contains("musicMixerGroup is not set"));
    try {
        manager->PlayAudio(kPut);
        FAIL() << "an entry without a clip must say so";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"Put\""), std::string::npos);
    }
    // Music changes have nowhere to go; they do nothing instead of failing.
    EXPECT_NO_THROW(manager->SetMusicVolume(-80, 1.0f));
    EXPECT_NO_THROW(Raise(EventTypes::LevelStart));
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(Param("SoundVolume"), 0);

    // A group whose mixer does not expose the name: a timed change starts from 0.
    auto bare = std::make_unique<engine::AudioMixer>();
    engine::AudioMixerGroup* g = bare->AddGroup("Lonely");
    g->audioMixer = bare.get();
    manager->soundMixerGroup = g;
    EXPECT_NO_THROW(manager->SetSoundVolume(-80, 0.5f));
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(g->volume, 0.0f);
}

// Clips are read at start-up, not on their first play mid-level; one that cannot be read is named
// then, the rest starts up, and its plays fail as they did.
TEST_F(AudioManagerTest, ClipsAreReadAtStartUpAndAnUnreadableOneIsNamed) {
    engine::AudioClip readable;
    readable.name = "put";
    readable.builtin = "Put";
    engine::AudioClip missing;
    missing.name = "throw";
    missing.file = "sounds/not-there.wav";
    table->audioData[1].clip = &readable;
    table->audioData[2].clip = &missing;
    table->audioData[2].isMusic = false;
    ASSERT_FALSE(readable.loaded());
    manager->Initialize();
    EXPECT_TRUE(readable.loaded());
    EXPECT_FALSE(missing.loaded());
    EXPECT_TRUE(log.Contains("AudioManager: the clip of \"Throw\" cannot be read"));
    EXPECT_EQ(Count(EventTypes::LevelStart), 1) << "the rest of the start-up ran";
    EXPECT_NO_THROW(manager->PlayAudio(kPut));
    EXPECT_ANY_THROW(manager->PlayAudio(kThrow));
}
