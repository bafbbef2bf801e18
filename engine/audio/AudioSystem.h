#pragma once
// Mixes every playing source of one runtime into interleaved stereo floats at 48 kHz.
//
// Signal path: each voice (a source's clip or one of its one-shots) is resampled linearly by its
// pitch, scaled by its volume and added into its mixer group; each group's sum goes through its
// low-pass (a biquad, only when the cutoff is below 22000 Hz), is scaled by 10^(dB/20) and added
// into its parent, so gains multiply down the tree; the roots and unrouted sources meet at the
// output, where a soft limiter keeps peaks inside [-1, 1].
//
// Threads: the device back end calls Mix on its own thread. Game code changes sources and groups
// freely on the main thread; once per frame (end of frame) and on every play / stop, the system
// copies what the mix needs under a short lock, so the mixing thread never reads game objects.
// The mix allocates nothing: voices, groups and block buffers are fixed pools.
//
// Back ends: without a device (the default: tests, headless runs, or when no sound card can be
// opened) the system is silent: it mixes nothing and only advances its voices by each frame's
// unscaled time, so sounds end and loop on the same schedule as with a device. Render() still
// mixes for whoever reads the output. OpenDevice() starts the SDL sound card back end.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

class AudioSource;
class AudioMixerGroup;
namespace detail {
class SdlAudioDevice;
}

class AudioSystem final : public Subsystem {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kMaxVoices = 64;
    static constexpr int kMaxGroups = 16;
    static constexpr int kBlockFrames = 256;

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // The current runtime's system (made on first use).
    static AudioSystem& Current();

    int Order() const override { return 300; }
    void OnEndOfFrame() override;
    void OnQuit() override;

    int sampleRate() const { return kSampleRate; }

    // Starts the sound card. Never fails the game: when SDL cannot open audio it logs one line
    // and the system stays silent. True when a device is playing.
    bool OpenDevice();
    void CloseDevice();
    bool deviceOpen() const { return device_ != nullptr; }
    // The SDL driver in use ("" without a device).
    const std::string& deviceDriver() const { return driver_; }

    // Mixes `frames` stereo frames into out (2 * frames floats) from the state copied at the
    // last Sync. Safe from any thread; this is what the device calls.
    void Mix(float* out, int frames);
    // Copies source and group settings for the mix now (otherwise done at the end of each frame).
    void Sync();
    // Sync, then Mix: for tests and tools reading the output on the main thread.
    void Render(float* out, int frames);

    int activeVoiceCount() const;
    // Stereo frames mixed so far (device or silent back end).
    int64_t framesMixed() const;

    // ---- for AudioSource ---------------------------------------------------------------------
    void PlayMain(AudioSource& s);
    void PlayOneShot(AudioSource& s, AudioClip& clip, float volumeScale);
    void StopSource(AudioSource& s);
    void PauseSource(AudioSource& s, bool paused);
    bool IsPlaying(const AudioSource& s) const;
    float MainTime(const AudioSource& s) const;
    void SeekMain(AudioSource& s, float seconds);
    void Forget(AudioSource& s);

private:
    struct Voice {
        std::shared_ptr<const AudioClipData> data;  // released on the main thread only
        const float* samples = nullptr;
        int frames = 0;
        int channels = 1;
        double position = 0;  // in clip frames
        double step = 1;      // clip frames per output frame
        float gain = 1;
        float volumeScale = 1;
        int group = -1;   // group slot, -1 = output
        int source = -1;  // source slot
        uint64_t started = 0;
        bool active = false;
        bool finished = false;  // set by the mix when a non-looping voice ran out
        bool paused = false;
        bool loop = false;
        bool main = false;
    };
    struct Biquad {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        float z1[2] = {0, 0}, z2[2] = {0, 0};
    };
    struct GroupSlot {
        RefBase group;
        int parent = -1;
        int depth = 0;
        bool used = false;
        bool marked = false;
        bool visiting = false;  // on the parent walk now: meeting it again means a loop
        float targetGain = 1, gain = 1;
        float cutoff = 22000, appliedCutoff = -1;
        bool filterOn = false;
        Biquad filter;
    };

    int EnsureSource(AudioSource& s);
    int AllocVoice();
    void ReleaseVoice(Voice& v);
    void ApplySource(Voice& v, const AudioSource& s);
    int SlotFor(AudioMixerGroup* g, int depth);
    void SyncLocked();
    void StartVoice(AudioSource& s, std::shared_ptr<const AudioClipData> data, bool main, float volumeScale);
    void MixBlock(float* out, int frames);
    void RenderVoice(Voice& v, float* dst, int frames);
    // Moves a voice on by `frames` output frames without reading samples (ends, loops).
    static void KeepTime(Voice& v, int frames);
    static void DeviceCallback(void* user, float* out, int frames);

    World& world_;
    mutable std::mutex lock_;
    std::array<Voice, kMaxVoices> voices_;
    std::array<GroupSlot, kMaxGroups> groups_;
    std::array<int, kMaxGroups> order_{};  // used group slots, deepest first
    int orderCount_ = 0;
    std::array<float, kMaxGroups * kBlockFrames * 2> groupBuffers_{};
    std::vector<AudioSource*> sources_;
    std::vector<int> freeSources_;
    uint64_t startSerial_ = 0;
    int64_t framesMixed_ = 0;
    double silentPending_ = 0;
    bool loopWarned_ = false;
    std::unique_ptr<detail::SdlAudioDevice> device_;
    std::string driver_;
};

}  // namespace engine
