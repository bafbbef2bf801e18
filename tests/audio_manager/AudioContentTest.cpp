/*
 * Loads the authored sound table and mixer groups, checks each entry's clip, volume and pitch
 * range, then hands them to the fixture's manager, initializes it and plays every declared sound.
 */
#include <gtest/gtest.h>

#include "AudioManagerFixture.h"
#include "engine/content/AssetDatabase.h"
#include "framework/utility/IdNames.h"

using namespace audiotest;

// The authored table, mixer and groups as the game loads them.
TEST_F(AudioManagerTest, AuthoredAudioContentServesEverySound) {
    auto& db = engine::AssetDatabase::Get();
    auto* authored = db.Load<ScriptableAudio>("assets/audio/AudioManager.asset.json");
    EXPECT_EQ(authored->name, "AudioManager");
    const auto& sounds = Tandrix::Managers::SoundIds().Entries();
    // Sounds are played by id, so the table must reach the last one: a last id of 2 needs three
    // entries.
    ASSERT_GE(authored->audioData.size(), static_cast<size_t>(sounds.back().second) + 1);
    for (AudioData& d : authored->audioData) {
        SCOPED_TRACE(d.audioName);
        ASSERT_TRUE(d.clip);
        EXPECT_GT(d.clip->length(), 0.0f);
        EXPECT_GT(d.volume, 0.0f);
        EXPECT_LE(d.volume, 1.0f);
        EXPECT_LE(d.minPitch, d.maxPitch);
    }
    auto* sound = db.Load<engine::AudioMixerGroup>("assets/audio/Sound.asset.json");
    auto* music = db.Load<engine::AudioMixerGroup>("assets/audio/Music.asset.json");
    ASSERT_TRUE(sound->audioMixer);
    EXPECT_EQ(sound->audioMixer.get(), music->audioMixer.get());
    EXPECT_EQ(sound->parent.get(), music->parent.get());

    manager->scriptableAudio = authored;
    manager->soundMixerGroup = sound;
    manager->musicMixerGroup = music;
    log.Clear();
    manager->Initialize();
    // The message after the check is evaluated only on failure, so front() is not reached while
    // the list is empty.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    float v = 0;
    engine::AudioMixer* m = sound->audioMixer.get();
    EXPECT_TRUE(m->GetFloat("SoundVolume", v));
    EXPECT_TRUE(m->GetFloat("MusicVolume", v));
    EXPECT_TRUE(m->GetFloat("MusicLowpass", v));
    // v holds the last parameter read, MusicLowpass; the two volumes are only checked to exist.
    EXPECT_FLOAT_EQ(v, 100);
    for (const auto& [name, value] : sounds) EXPECT_NO_THROW(manager->PlayAudio(static_cast<AudioID>(value))) << name;
}
