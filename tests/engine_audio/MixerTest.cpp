#include <cmath>
#include <limits>

#include "AudioFixture.h"

using engine::Audio::DbToGain;
using engine::Audio::GainToDb;

namespace test {
namespace {

TEST(Decibels, ConvertToGainAndBack) {
    struct Case {
        float db, gain;
    } cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {6.0206f, 2.0f}, {-79.9f, 1.0116e-4f}};
    for (auto c : cases) {
        EXPECT_NEAR(DbToGain(c.db), c.gain, c.gain * 1e-3) << c.db << " dB";
        EXPECT_NEAR(GainToDb(c.gain), c.db, 0.01) << c.gain;
    }
    // -80 dB and anything below (or not a number) is true silence, not a tiny gain.
    for (float db : {-80.0f, -120.0f, -std::numeric_limits<float>::infinity(), std::nanf("")})
        EXPECT_EQ(DbToGain(db), 0.0f) << db;
    EXPECT_EQ(GainToDb(0.0f), -80.0f);
}

TEST_F(AudioTest, GainsMultiplyDownTheGroupTree) {
    struct Case {
        float masterDb, soundDb, sourceVolume, expected;
    } cases[] = {
        {0, 0, 1, 1},          {-6.0206f, 0, 1, 0.5f}, {-6.0206f, -6.0206f, 1, 0.25f},
        {0, -20, 0.5f, 0.05f}, {0, -80, 1, 0},         {-80, 0, 1, 0},
    };
    auto* source = Source(Sine(440, 0.5f, 2.0), Group("Sound"));
    source->Play();
    for (auto c : cases) {
        Group("Master")->volume = c.masterDb;
        Group("Sound")->volume = c.soundDb;
        source->volume = c.sourceVolume;
        RenderFrames(1024);  // the gain glides to its new value over one block
        RenderSeconds(0.1);
        EXPECT_NEAR(LeftRms(), 0.5 / std::sqrt(2.0) * c.expected, 2e-3) << c.masterDb << " / " << c.soundDb;
    }
}

TEST_F(AudioTest, ExposedParametersReachTheirGroups) {
    float v = 0;
    EXPECT_TRUE(mixer->SetFloat("SoundVolume", -12));
    EXPECT_TRUE(mixer->SetFloat("MusicVolume", -80));
    EXPECT_TRUE(mixer->SetFloat("MusicLowpass", 100));
    EXPECT_EQ(Group("Sound")->volume, -12);
    EXPECT_EQ(Group("Music")->volume, -80);
    EXPECT_EQ(Group("Music")->lowpassCutoff, 100);
    EXPECT_EQ(Group("Master")->volume, 0);
    ASSERT_TRUE(mixer->GetFloat("MusicLowpass", v));
    EXPECT_EQ(v, 100);

    // Out-of-range values are clamped to what the mixer can do.
    EXPECT_TRUE(mixer->SetFloat("SoundVolume", -500));
    EXPECT_TRUE(mixer->GetFloat("SoundVolume", v));
    EXPECT_EQ(v, -80);

    // Unknown names and non-numbers change nothing and say so.
    v = 7;
    EXPECT_FALSE(mixer->SetFloat("soundvolume", 0));
    EXPECT_FALSE(mixer->GetFloat("Nope", v));
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(mixer->SetFloat("MusicLowpass", std::nanf("")));
    EXPECT_TRUE(mixer->GetFloat("MusicLowpass", v));
    EXPECT_EQ(v, 100);

    // The output follows the parameter.
    auto* music = Source(Sine(220, 0.5f, 1.0), Group("Music"));
    music->loop = true;
    music->Play();
    RenderSeconds(0.05);
    EXPECT_EQ(Peak(), 0.0);
    mixer->SetFloat("MusicVolume", 0);
    mixer->SetFloat("MusicLowpass", 22000);
    RenderFrames(1024);
    RenderSeconds(0.1);
    EXPECT_NEAR(LeftRms(), 0.5 / std::sqrt(2.0), 2e-3);
}

TEST_F(AudioTest, LowpassPassesLowAndCutsHighTones) {
    struct Case {
        double hz;
        float cutoff;
        double minGain, maxGain;
    } cases[] = {
        {100, 5000, 0.99, 1.01},       // far below: untouched
        {1000, 1000, 0.69, 0.72},      // at the cutoff: -3 dB (Q = 0.707)
        {8000, 500, 0.0, 0.005},       // 4 octaves above: about -48 dB
        {8000, 5000, 0.30, 0.38},      // a little above: second-order roll-off
        {15000, 22000, 0.999, 1.001},  // 22000 Hz takes the filter out of the path
    };
    for (auto c : cases) {
        auto* s = Source(Sine(c.hz, 0.5f, 1.0), Group("Music"));
        Group("Music")->lowpassCutoff = c.cutoff;
        s->Play();
        RenderSeconds(0.2);
        double gain = LeftRms(kRate / 10) / (0.5 / std::sqrt(2.0));
        EXPECT_GE(gain, c.minGain) << c.hz << " Hz through " << c.cutoff;
        EXPECT_LE(gain, c.maxGain) << c.hz << " Hz through " << c.cutoff;
        engine::DestroyImmediate(&s->sceneObject());
    }
}

TEST_F(AudioTest, SweepingTheCutoffStaysStable) {
    auto* s = Source(Sine(3000, 0.5f, 1.0), Group("Music"));
    s->loop = true;
    s->Play();
    // As the timed parameter change does: a new cutoff every frame, from wide open to muffled.
    for (int i = 0; i <= 60; ++i) {
        mixer->SetFloat("MusicLowpass", 5000.0f + (100.0f - 5000.0f) * i / 60.0f);
        RenderFrames(800);
        for (float x : out) ASSERT_TRUE(std::isfinite(x));
        ASSERT_LE(Peak(), 0.8);
    }
    RenderSeconds(0.1);
    EXPECT_LT(LeftRms(), 0.001);  // 3 kHz through 100 Hz
}

TEST_F(AudioTest, LoudPileUpsAreLimitedNotWrapped) {
    auto* clip = Constant(0.5f, 0.5);
    auto* s = Source(clip);
    for (int i = 0; i < 8; ++i) s->PlayOneShot(clip);
    RenderSeconds(0.05);
    EXPECT_LE(Peak(), 1.0);
    EXPECT_GT(Peak(), 0.95);
    // Ordinary levels pass unchanged.
    s->Stop();
    s->PlayOneShot(clip);
    RenderSeconds(0.05);
    EXPECT_FLOAT_EQ(out[100], 0.5f);
}

TEST_F(AudioTest, LoopingGroupParentsAreCutWithOneError) {
    auto* a = Group("Music");
    auto* b = Group("Sound");
    a->parent = b;
    b->parent = a;
    auto* s = Source(Constant(0.25f, 0.5), a);
    s->Play();
    RenderSeconds(0.05);
    EXPECT_NEAR(out[200], 0.25f, 1e-6);  // still heard once, not fed back
    RenderSeconds(0.05);
    EXPECT_EQ(log.Count("loops"), 1);
}

TEST_F(AudioTest, DamagedGroupValuesNeverPoisonTheMix) {
    Group("Music")->volume = std::nanf("");
    Group("Music")->lowpassCutoff = std::nanf("");
    auto* s = Source(Sine(440, 0.5f, 1.0), Group("Music"));
    s->volume = std::nanf("");
    s->pitch = std::numeric_limits<float>::infinity();
    s->Play();
    RenderSeconds(0.1);
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
}

}  // namespace
}  // namespace test
