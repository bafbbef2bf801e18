#include <chrono>
#include <cstdlib>
#include <thread>

#include "AudioFixture.h"

namespace test {
namespace {

TEST_F(AudioTest, DummyDriverMixesOnItsOwnThread) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build has no threads; its sound is mixed by the page's audio context";
#endif
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(audio.OpenDevice()) << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_EQ(audio.deviceDriver(), "dummy");
    auto* s = Source(Sine(440, 0.5f, 0.2));
    s->Play();
    const int64_t before = audio.framesMixed();
    // The device pulls in real time; wait (bounded) until the clip has been consumed.
    for (int i = 0; i < 300 && s->isPlaying(); ++i) {
        Frames(1);  // the main thread keeps changing state while the device mixes
        s->pitch = 1.0f + (i % 3) * 0.1f;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(s->isPlaying());
    EXPECT_GT(audio.framesMixed() - before, 0.15 * kRate);
    audio.CloseDevice();
    EXPECT_FALSE(audio.deviceOpen());
}

TEST_F(AudioTest, NoDeviceFallsBackToSilence) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(audio.OpenDevice());
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(log.Count("Audio: no sound device"), 1);
    EXPECT_FALSE(audio.deviceOpen());
    auto* s = Source(Sine(440, 0.5f, 0.1));
    s->Play();
    Frames(7);  // the silent back end keeps time
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace test
