/*
 * Tests the WAV reader and writer through files and through byte vectors in memory. Clip makes a
 * predictable signal, and Valid encodes it into a small file whose bytes the decode tests then
 * damage or extend. Those edits use fixed offsets, so they depend on Encode writing a 12-byte RIFF
 * header, a 24-byte fmt chunk and then the data chunk at byte 36.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/Wav.h"

namespace {

namespace fs = std::filesystem;

class WavFiles : public ::testing::Test {
protected:
    // Under node every process has pid 42; the test's name keeps suites run in parallel apart.
    WavFiles()
        : dir(fs::temp_directory_path() / ("wav-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::create_directories(dir);
    }
    ~WavFiles() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

// Samples are interleaved, so the loop makes frames * channels of them. The 0.9 factor keeps them
// inside full scale, so clamping happens only where a test asks for it.
engine::AudioClipData Clip(int rate, int channels, int frames) {
    engine::AudioClipData d;
    d.sampleRate = rate;
    d.channels = channels;
    for (int i = 0; i < frames * channels; ++i) d.samples.push_back(std::sin(i * 0.37f) * 0.9f);
    return d;
}

TEST_F(WavFiles, RoundTripKeepsFormatAndSamples) {
    for (auto [rate, channels] : {std::pair{44100, 1}, std::pair{48000, 2}}) {
        engine::AudioClipData in = Clip(rate, channels, 1001);
        // Positive full scale in 16 bits is 32767 / 32768, about 0.99997, so 1.5 comes back just
        // under 1, while -1.0 is exactly representable. The loop below starts at 1 because this
        // sample is changed on purpose; the others may be off by half a step, about 0.000015.
        in.samples[0] = 1.5f;  // clamped
        in.samples[1] = -1.0f;
        engine::Wav::WriteFile(Path("a.wav"), in);
        // Writing must leave no temporary file beside the result.
        EXPECT_FALSE(fs::exists(Path("a.wav.tmp")));
        engine::AudioClipData back = engine::Wav::ReadFile(Path("a.wav"));
        EXPECT_EQ(back.sampleRate, rate);
        EXPECT_EQ(back.channels, channels);
        ASSERT_EQ(back.samples.size(), in.samples.size());
        EXPECT_NEAR(back.samples[0], 1.0f, 1e-4);
        EXPECT_EQ(back.samples[1], -1.0f);
        for (size_t i = 1; i < in.samples.size(); ++i)
            ASSERT_NEAR(back.samples[i], in.samples[i], 0.5f / 32768 + 1e-7f) << i;
    }
}

// The bytes of a small valid mono file, to damage in the cases below.
std::vector<uint8_t> Valid() {
    return engine::Wav::Encode(Clip(22050, 1, 10));
}

// Stores v low byte first, as WAV fields are: 0x0102 becomes 02 01. Both at and at + 1 must lie
// inside b.
void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = v & 0xff;
    b[at + 1] = v >> 8;
}

TEST(WavDecode, DamagedFilesAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each case starts from a fresh valid file with one thing wrong, so the reason can be tied to
    // that damage. In the fmt chunk, byte 20 holds the format tag, 22 the channel count and 34 the
    // bits per sample.
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "too short"});
    auto b = Valid();
    std::memcpy(b.data(), "RIFX", 4);
    cases.push_back({"signature", b, "RIFF/WAVE"});
    b = Valid();
    // Ten mono 16-bit frames take 20 bytes; cutting 5 leaves the data chunk claiming more than is
    // there.
    b.resize(b.size() - 5);
    cases.push_back({"truncated data", b, "truncated"});
    b = Valid();
    Set16(b, 20, 3);  // IEEE float
    cases.push_back({"not PCM", b, "not PCM"});
    b = Valid();
    Set16(b, 34, 8);
    cases.push_back({"8-bit", b, "8-bit"});
    b = Valid();
    Set16(b, 22, 6);
    cases.push_back({"six channels", b, "6 channels"});
    b = Valid();
    b.resize(36);  // header and fmt, no data chunk
    cases.push_back({"no data", b, "no \"data\" chunk"});
    b = Valid();
    std::memcpy(b.data() + 12, "data", 4);  // the fmt chunk renamed: data before fmt
    cases.push_back({"data first", b, "before the \"fmt \" chunk"});

    for (auto& c : cases) {
        // The second argument is just the name for messages, since the bytes come from memory.
        // Both it and the reason must appear in the error.
        try {
            engine::Wav::Decode(c.bytes, "sounds/Bad.wav");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const engine::WavError& e) {
            EXPECT_NE(std::string(e.what()).find("sounds/Bad.wav"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(WavDecode, SkipsUnknownChunksWithOddPadding) {
    auto v = Valid();
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // 3 bytes + pad
    std::vector<uint8_t> b;
    for (size_t i = 0; i < v.size(); ++i) {
        // Byte 36 is where the data chunk begins, so the extra chunk lands between fmt and data.
        // Its size field says 3 and leaves out the pad byte; a reader that skipped just 3 bytes
        // would look for the next header one byte early. The RIFF size is not updated for the 12
        // added bytes, so decoding must tolerate that too.
        if (i == 36)
            for (uint8_t x : list) b.push_back(x);
        b.push_back(v[i]);
    }
    engine::AudioClipData d = engine::Wav::Decode(b, "x.wav");
    EXPECT_EQ(d.frames(), 10);
}

TEST_F(WavFiles, MissingFileNamesIt) {
    try {
        // The second argument replaces the real path in the message, which keeps the text
        // independent of the temporary folder.
        engine::Wav::ReadFile(Path("none.wav"), "sounds/none.wav");
        FAIL();
    } catch (const engine::WavError& e) {
        EXPECT_STREQ(e.what(), "sounds/none.wav: cannot open the file");
    }
}

}  // namespace
