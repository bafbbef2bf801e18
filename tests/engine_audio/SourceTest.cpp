#include <cmath>

#include "AudioFixture.h"

namespace test {
namespace {

// Renders in 10 ms steps until the source stops; the seconds of output it took.
double PlayedSeconds(engine::AudioSystem& audio, engine::AudioSource& s) {
    constexpr int kRate = engine::AudioSystem::kSampleRate;
    std::vector<float> block(480 * 2);
    int frames = 0;
    while (s.isPlaying() && frames < 10 * kRate) {
        audio.Render(block.data(), 480);
        frames += 480;
    }
    return static_cast<double>(frames) / kRate;
}

int ZeroCrossings(const std::vector<float>& stereo) {
    int n = 0;
    for (size_t i = 2; i < stereo.size(); i += 2) n += (stereo[i - 2] < 0) != (stereo[i] < 0);
    return n;
}

TEST_F(AudioTest, PitchIsThePlaybackRate) {
    struct Case {
        int clipRate;
        float pitch;
        double seconds;
    } cases[] = {
        {48000, 1, 0.5}, {48000, 2, 0.25}, {48000, 0.5f, 1.0}, {24000, 1, 0.5}, {44100, 2, 0.25},
    };
    for (auto c : cases) {
        auto* s = Source(Sine(440, 0.5f, 0.5, c.clipRate));
        s->pitch = c.pitch;
        s->Play();
        EXPECT_NEAR(PlayedSeconds(audio, *s), c.seconds, 0.011) << c.clipRate << " Hz at pitch " << c.pitch;
    }
    // Twice the rate is twice the frequency: 440 Hz comes out as 880 Hz.
    auto* s = Source(Sine(440, 0.5f, 2.0));
    s->pitch = 2;
    s->Play();
    RenderSeconds(0.5);
    EXPECT_NEAR(ZeroCrossings(out), 880, 3);
}

TEST_F(AudioTest, LoopingPlaysOnOneShotEnds) {
    auto* clip = Sine(440, 0.5f, 0.2);
    auto* looping = Source(clip);
    looping->loop = true;
    auto* once = Source(clip);
    looping->Play();
    once->Play();
    RenderSeconds(0.5);
    EXPECT_TRUE(looping->isPlaying());
    EXPECT_NEAR(looping->time(), 0.1, 0.002);  // 0.5 s into a 0.2 s loop
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->time(), 0.0f);
    EXPECT_GT(LeftRms(kRate / 4), 0.3);  // the loop has no gap

    // Turning loop off lets the clip run out.
    looping->loop = false;
    RenderSeconds(0.25);
    EXPECT_FALSE(looping->isPlaying());
    EXPECT_EQ(audio.activeVoiceCount(), 0);
}

TEST_F(AudioTest, OneShotsOverlapWhilePlayRestarts) {
    auto* clip = Constant(0.2f, 0.3);
    auto* s = Source(clip);
    s->PlayOneShot(clip);
    RenderSeconds(0.1);
    s->PlayOneShot(clip);
    s->PlayOneShot(clip, 0.5f);
    RenderSeconds(0.1);
    EXPECT_NEAR(out[100], 0.2f + 0.2f + 0.1f, 1e-6);
    RenderSeconds(0.15);  // the first has ended, the later two go on
    EXPECT_NEAR(out.back(), 0.3f, 1e-6);
    EXPECT_TRUE(s->isPlaying());

    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->clip = clip;
    s->Play();
    s->Play();  // restarts rather than doubling
    RenderSeconds(0.1);
    EXPECT_NEAR(out[100], 0.2f, 1e-6);
    EXPECT_THROW(s->PlayOneShot(nullptr), std::invalid_argument);
}

TEST_F(AudioTest, PauseHoldsThePlaceAndMuteKeepsTime) {
    auto* s = Source(Sine(440, 0.5f, 1.0));
    s->Play();
    RenderSeconds(0.2);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    RenderSeconds(0.3);
    EXPECT_EQ(Peak(), 0.0);
    EXPECT_NEAR(s->time(), 0.2, 1e-3);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    RenderSeconds(0.1);
    EXPECT_NEAR(s->time(), 0.3, 1e-3);

    s->mute = true;
    RenderSeconds(0.1);
    EXPECT_EQ(Peak(), 0.0);
    EXPECT_NEAR(s->time(), 0.4, 1e-3);
    s->mute = false;
    s->SetTime(0.9f);
    RenderSeconds(0.2);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OnlyActiveEnabledSourcesPlay) {
    auto* clip = Sine(440, 0.5f, 1.0);
    auto* s = Source(clip);
    s->SetEnabled(false);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    s->sceneObject().SetActive(false);  // deactivating stops it
    EXPECT_FALSE(s->isPlaying());

    // playOnAwake starts the clip when the source wakes with one.
    auto* obj = Make("auto");
    obj->SetActive(false);
    auto* a = obj->AddComponent<engine::AudioSource>();
    a->clip = clip;
    EXPECT_FALSE(a->isPlaying());
    obj->SetActive(true);
    EXPECT_TRUE(a->isPlaying());

    // A source destroyed mid-play lets its voices go.
    engine::DestroyImmediate(obj);
    Frames(1);
    EXPECT_EQ(audio.activeVoiceCount(), 0);
}

TEST_F(AudioTest, SoundsRunOnRealTimeWithoutADevice) {
    auto* s = Source(Sine(440, 0.5f, 0.5));
    s->Play();
    engine::Time::SetTimeScale(0);  // a paused game does not pause sound
    Frames(24);                     // 0.4 s
    EXPECT_TRUE(s->isPlaying());
    Frames(12);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NEAR(static_cast<double>(audio.framesMixed()), 36 * kRate / 60.0, 2);
}

// Without a device nothing is mixed, but every voice's place moves on as it would be heard: loops
// wrap by their pitch, pauses hold, one-shots end; the mix still renders for whoever reads it.
TEST_F(AudioTest, SilentBackEndKeepsEveryVoicesPlace) {
    auto* looped = Source(Sine(220, 0.3f, 1.0));
    looped->loop = true;
    looped->pitch = 1.5f;
    looped->Play();
    auto* held = Source(Sine(330, 0.3f, 1.0));
    held->Play();
    held->Pause();
    auto* muted = Source(Sine(440, 0.3f, 2.0));
    muted->mute = true;
    muted->Play();
    auto* shot = Source(Sine(550, 0.3f, 1.0));
    shot->PlayOneShot(Sine(660, 0.3f, 0.25));

    Frames(60);  // one second of real time
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.5, 1e-3);  // 1.5 s of clip into a 1 s loop
    EXPECT_FALSE(held->isPlaying());
    EXPECT_NEAR(held->time(), 0.0, 1e-6);
    EXPECT_NEAR(muted->time(), 1.0, 1e-3);
    EXPECT_FALSE(shot->isPlaying());
    EXPECT_EQ(audio.activeVoiceCount(), 3);  // looped, held (paused) and muted

    Frames(60);
    EXPECT_FALSE(muted->isPlaying()) << "the 2 s clip ended on schedule";
    EXPECT_NEAR(looped->time(), 0.0, 1e-3);
    RenderSeconds(0.1);
    EXPECT_GT(LeftRms(), 0.1) << "asked for, the mix still plays the looping voice";
}

TEST_F(AudioTest, VoicePoolStealsTheOldestOneShot) {
    auto* clip = Constant(0.01f, 1.0);
    auto* music = Source(clip);
    music->loop = true;
    music->Play();
    auto* s = Source(clip);
    for (int i = 0; i < engine::AudioSystem::kMaxVoices + 10; ++i) s->PlayOneShot(clip);
    EXPECT_EQ(audio.activeVoiceCount(), engine::AudioSystem::kMaxVoices);
    EXPECT_TRUE(music->isPlaying());  // the looping clip is not the one given up
    RenderSeconds(0.05);
    EXPECT_LE(Peak(), 1.0);
}

}  // namespace
}  // namespace test
