/*
 * Checks audio assets from authored JSON through to rendered sound, and the synthesiser's built-in
 * clips. The fixture writes a small content tree to a temporary folder and points the global
 * content root at it, so Load resolves paths there until the destructor puts the old root back.
 * The mixer test follows references and gains into the output, and the clip test covers deferred
 * loading and its failures. The Synth tests need no world and examine the generated samples
 * directly.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AudioFixture.h"
#include "engine/audio/Synth.h"
#include "engine/audio/Wav.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"

namespace test {
namespace {

namespace fs = std::filesystem;

// A content folder of its own with a mixer, its groups and clips as authored files.
class AudioContentTest : public AudioTest {
protected:
    // Under node every process has pid 42; the test's name keeps suites run in parallel apart.
    AudioContentTest()
        : root(fs::temp_directory_path() /
               ("audio-content-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        engine::RegisterAudioTypes();
        fs::create_directories(root / "audio");
        // The content root is global to the process, so the previous one is kept for the
        // destructor to restore.
        saved = engine::Content::Root();
        engine::Content::SetRoot(root.string());
        // The mixer lists its groups and each group names the mixer, so loading has to cope with a
        // circular reference. Music also has Master as its parent, which gives the routing test
        // two gains to multiply.
        Write("audio/Mixer.asset.json", R"({"type": "AudioMixer",
            "groups": [{"asset": "audio/Master.asset.json"}, {"asset": "audio/Music.asset.json"}],
            "exposedParameters": [
              {"name": "MusicVolume", "group": {"asset": "audio/Music.asset.json"}, "property": "Volume"},
              {"name": "MusicLowpass", "group": {"asset": "audio/Music.asset.json"}, "property": "LowpassCutoff"}]})");
        Write("audio/Master.asset.json",
              R"({"type": "AudioMixerGroup", "audioMixer": {"asset": "audio/Mixer.asset.json"}})");
        // -6.0206 dB is a gain of 0.5, and a cutoff of 22000 leaves the low-pass out of the path,
        // so a constant signal comes out exactly halved.
        Write("audio/Music.asset.json",
              R"({"type": "AudioMixerGroup", "audioMixer": {"asset": "audio/Mixer.asset.json"},
            "parent": {"asset": "audio/Master.asset.json"}, "volume": -6.0206, "lowpassCutoff": 22000})");
        Write("audio/Tone.asset.json", R"({"type": "AudioClip", "file": "audio/tone.wav"})");
        Write("audio/Collect.asset.json", R"({"type": "AudioClip", "builtin": "Collect"})");
        // The path climbs out of the content root. No such file is written; the test expects an
        // error that names it.
        Write("audio/Escape.asset.json", R"({"type": "AudioClip", "file": "../outside.wav"})");
        Write("audio/Broken.asset.json", R"({"type": "AudioClip", "file": "audio/broken.wav"})");
        // The RIFF and WAVE marks are in place, but the four bytes after them are too few for a
        // chunk header, so the failure comes from the file's contents and not from a missing file.
        Write("audio/broken.wav", "RIFF....WAVEjunk");
        engine::AudioClipData tone;
        // 4800 samples at 48000 Hz last 0.1 s, the length the clip test expects. The constant 0.5
        // makes rendered samples easy to predict.
        tone.sampleRate = 48000;
        tone.samples.assign(4800, 0.5f);
        engine::Wav::WriteFile((root / "audio/tone.wav").string(), tone);
    }
    ~AudioContentTest() override {
        engine::Content::SetRoot(saved);
        fs::remove_all(root);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // later Load. The parent folder must exist already.
    void Write(const char* path, const std::string& text) { std::ofstream(root / path) << text; }
    template <class T>
    T* Load(const char* path) {
        return engine::AssetDatabase::Get().Load<T>(path);
    }

    fs::path root;
    std::string saved;
};

// Both renders end at 0.25 by different routes. First Music halves the tone's 0.5 while Master is
// at 0 dB; then the exposed parameter lifts Music to 0 dB and Master does the halving, which shows
// that the parent's gain reaches the source. The second check reads index 1000, the left sample of
// frame 500.
TEST_F(AudioContentTest, AuthoredMixerRoutesAndExposes) {
    auto* m = Load<engine::AudioMixer>("audio/Mixer.asset.json");
    auto* music = m->FindGroup("Music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->audioMixer.get(), m);
    EXPECT_EQ(music->parent.get(), m->FindGroup("Master"));

    auto* s = Source(Load<engine::AudioClip>("audio/Tone.asset.json"), music);
    s->Play();
    RenderSeconds(0.05);
    EXPECT_NEAR(out[100], 0.25f, 1e-4);  // 0.5 at -6 dB
    EXPECT_TRUE(music->audioMixer->SetFloat("MusicVolume", 0));
    m->FindGroup("Master")->volume = -6.0206f;
    RenderSeconds(0.05);
    EXPECT_NEAR(out[1000], 0.25f, 1e-4);          // past the one-block gain glide
    EXPECT_FALSE(m->SetFloat("SoundVolume", 0));  // this mixer does not expose it
}

// Length and frequency are known before the samples are loaded, so a bad file shows up at
// LoadAudioData or Play and not at Load of the asset.
TEST_F(AudioContentTest, ClipsLoadFromFilesOrTheSynthesiser) {
    auto* tone = Load<engine::AudioClip>("audio/Tone.asset.json");
    EXPECT_FALSE(tone->loaded());  // samples wait for first use
    EXPECT_FLOAT_EQ(tone->length(), 0.1f);
    EXPECT_EQ(tone->frequency(), 48000);
    auto* collect = Load<engine::AudioClip>("audio/Collect.asset.json");
    EXPECT_EQ(collect->LoadAudioData(), engine::Audio::BuiltinClip("Collect")->LoadAudioData());

    // Returns the error text, or "loaded" when nothing was thrown. That word contains neither file
    // name, so an unexpected success fails the searches below.
    auto message = [&](const char* path) -> std::string {
        try {
            Load<engine::AudioClip>(path)->LoadAudioData();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "loaded";
    };
    EXPECT_NE(message("audio/Broken.asset.json").find("audio/broken.wav"), std::string::npos);
    EXPECT_NE(message("audio/Escape.asset.json").find("outside.wav"), std::string::npos);

    // A source whose clip cannot load fails that call and plays nothing.
    auto* s = Source(Load<engine::AudioClip>("audio/Broken.asset.json"));
    EXPECT_THROW(s->Play(), std::exception);
    EXPECT_FALSE(s->isPlaying());
}

// Applies the same limits to each built-in name, so a newly listed clip is covered without a
// change here.
TEST(Synth, BuiltinClipsAreUsableAndStable) {
    for (const std::string& name : engine::Audio::BuiltinClipNames()) {
        engine::AudioClipData d = engine::Synth::Make(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(d.sampleRate, 44100);
        // Has to be an ASSERT: front() and back() below are undefined on an empty clip.
        ASSERT_GT(d.frames(), 1000);
        float peak = 0;
        for (float x : d.samples) {
            ASSERT_TRUE(std::isfinite(x));
            peak = std::max(peak, std::fabs(x));
        }
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 0.8f);
        // Starts and ends at rest: no click when it starts, stops or loops.
        EXPECT_LT(std::fabs(d.samples.front()), 0.01f);
        EXPECT_LT(std::fabs(d.samples.back()), 0.01f);
        // Generating the clip a second time must give identical samples, so any noise in it has to
        // be repeatable.
        EXPECT_EQ(d.samples, engine::Synth::Make(name).samples);
    }
    EXPECT_NEAR(engine::Synth::MusicLoop().length(), 16.0f, 1e-3);
    EXPECT_LT(engine::Synth::ButtonClick().length(), 0.1f);

    EXPECT_EQ(engine::Audio::BuiltinClip("Put"), engine::Audio::BuiltinClip("Put"));
    try {
        engine::Audio::BuiltinClip("Explosion");
        // Reached only when the unknown name was accepted. The error must quote the bad name and
        // also mention a valid one.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"Explosion\""), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Collect"), std::string::npos);
    }
}

TEST(Synth, EffectsAreDistinct) {
    // Cheap spectral fingerprint: zero-crossing rate separates the low thud, the blip and the noise.
    auto rate = [](const engine::AudioClipData& d) {
        int n = 0;
        // Counts sign changes between neighbouring samples, which are steps in time only for mono
        // data. A pure tone crosses zero twice a cycle, so the limit of 600 per second corresponds
        // to about 300 Hz.
        for (size_t i = 1; i < d.samples.size(); ++i) n += (d.samples[i - 1] < 0) != (d.samples[i] < 0);
        return n / d.length();
    };
    EXPECT_LT(rate(engine::Synth::PutThud()), 600);
    EXPECT_GT(rate(engine::Synth::CollectBlip()), 1500);
    EXPECT_GT(rate(engine::Synth::ThrowWhoosh()), rate(engine::Synth::PutThud()));
}

}  // namespace
}  // namespace test
