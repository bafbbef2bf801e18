/*
 * Plays sources through a fixed set of voices and mixes them into interleaved stereo. Sync copies
 * settings from the sources and mixer groups into voices and group slots, and Mix works from those
 * copies alone, so the device callback never reads scene objects. Both sides share this state
 * under lock_. Voices add into group buffers, groups feed their parents, and the sum is soft
 * limited. With no device open, OnEndOfFrame moves the voices along by real time instead.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/detail/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"

namespace engine {
namespace {

// Linear below the knee; above it a tanh curve that meets the knee with slope 1 and never
// passes 1. Normal mixes stay untouched; only pile-ups are squeezed.
inline float SoftLimit(float x) {
    constexpr float knee = 0.8f, room = 1.0f - knee;
    float a = std::fabs(x);
    if (a <= knee) return x;
    // An input of 1.0 gives 0.8 + 0.2 * tanh(1), about 0.95.
    float y = knee + room * std::tanh((a - knee) / room);
    return x < 0 ? -y : y;
}

// Needed ahead of std::clamp, which passes NaN through.
inline float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world) {}

AudioSystem::~AudioSystem() {
    // The device goes first so that no callback runs during teardown. The sources are then
    // detached, because they may outlive the system and would call Forget on it.
    CloseDevice();
    for (AudioSource* s : sources_)
        if (s) {
            s->system_ = nullptr;
            s->slot_ = -1;
        }
}

AudioSystem& AudioSystem::Current() {
    return GetSystem<AudioSystem>(CurrentWorld());
}

// ---- device ---------------------------------------------------------------------------------

void AudioSystem::DeviceCallback(void* user, float* out, int frames) {
    static_cast<AudioSystem*>(user)->Mix(out, frames);
}

bool AudioSystem::OpenDevice() {
    if (device_) return true;
    std::string error;
    device_ = detail::SdlAudioDevice::Open(kSampleRate, kBlockFrames * 2, &AudioSystem::DeviceCallback, this,
                                           error);
    // Failure is not fatal: with device_ null, OnEndOfFrame keeps the voices' time.
    if (!device_) {
        Log("Audio: no sound device (" + error + "), sound is silent");
        driver_.clear();
        return false;
    }
    driver_ = device_->driver();
    return true;
}

void AudioSystem::CloseDevice() {
    // Closing waits for a running callback to return, so nothing mixes after this.
    device_.reset();
    driver_.clear();
}

void AudioSystem::OnQuit() {
    CloseDevice();
}

void AudioSystem::OnEndOfFrame() {
    Sync();
    if (device_) return;
    // Silent back end: advance the voices by the real time that passed.
    silentPending_ += std::min(TimeOf(world_).unscaledDeltaTime, 1.0f) * kSampleRate;
    // Only whole frames are used and the fraction waits for the next call: 735.5 pending frames
    // advance the voices by 735 and keep 0.5. The cap above limits one long hitch to a second of
    // playback.
    int frames = static_cast<int>(silentPending_);
    silentPending_ -= frames;
    if (frames <= 0) return;
    // Sync has already released this lock; the mutex is not recursive, so it could not be called
    // from inside this scope.
    std::lock_guard<std::mutex> g(lock_);
    // Nobody hears this output, so nothing is mixed: voices keep time as muted ones do, and the
    // groups settle where a block would have left them.
    for (auto& v : voices_)
        if (v.active && !v.finished && !v.paused) KeepTime(v, frames);
    for (int k = 0; k < orderCount_; ++k) {
        GroupSlot& gs = groups_[order_[k]];
        gs.gain = gs.targetGain;
        gs.filter.z1[0] = gs.filter.z1[1] = gs.filter.z2[0] = gs.filter.z2[1] = 0;
    }
    framesMixed_ += frames;
}

// ---- state shared with the mix ----------------------------------------------------------------

int AudioSystem::activeVoiceCount() const {
    std::lock_guard<std::mutex> g(lock_);
    int n = 0;
    // Paused voices count; finished ones do not, even though they hold their slot until the next
    // sync.
    for (auto& v : voices_) n += v.active && !v.finished;
    return n;
}

int64_t AudioSystem::framesMixed() const {
    std::lock_guard<std::mutex> g(lock_);
    return framesMixed_;
}

int AudioSystem::EnsureSource(AudioSource& s) {
    // A source keeps its slot until Forget. Voices store the slot number, so entries are reused
    // but never erased, which would shift the others. The caller holds lock_.
    if (s.slot_ >= 0) return s.slot_;
    int slot;
    if (!freeSources_.empty()) {
        slot = freeSources_.back();
        freeSources_.pop_back();
        sources_[slot] = &s;
    } else {
        slot = static_cast<int>(sources_.size());
        sources_.push_back(&s);
    }
    s.slot_ = slot;
    s.system_ = this;
    return slot;
}

// Dropping the data may free the samples, so the mix never calls this. It only marks a voice
// finished and leaves the release to SyncLocked.
void AudioSystem::ReleaseVoice(Voice& v) {
    v.data.reset();
    v.samples = nullptr;
    v.active = false;
    v.finished = false;
    v.paused = false;
}

int AudioSystem::AllocVoice() {
    for (int i = 0; i < kMaxVoices; ++i)
        if (!voices_[i].active) return i;
    // Finished voices that still await release are taken before any sounding one is cut off.
    for (int i = 0; i < kMaxVoices; ++i)
        if (voices_[i].finished) return i;
    // All busy: the oldest one-shot gives way, else the oldest voice.
    int best = -1;
    // The first pass considers one-shots only, and the second runs only if every voice is a main
    // one. The lowest started serial is the oldest.
    for (int pass = 0; pass < 2 && best < 0; ++pass)
        for (int i = 0; i < kMaxVoices; ++i)
            if ((pass == 1 || !voices_[i].main) && (best < 0 || voices_[i].started < voices_[best].started))
                best = i;
    return best;
}

void AudioSystem::ApplySource(Voice& v, const AudioSource& s) {
    float volume = std::clamp(Finite(s.volume, 0.0f), 0.0f, 1.0f);
    v.gain = s.mute ? 0.0f : volume * v.volumeScale;
    float pitch = std::clamp(Finite(s.pitch, 1.0f), 0.0f, AudioSource::kMaxPitch);
    // The step is in clip frames per output frame: a clip at half of kSampleRate moves 0.5 at
    // pitch 1 and 1.0 at pitch 2.
    v.step = static_cast<double>(pitch) * v.data->sampleRate / kSampleRate;
    // One-shots keep the false set in StartVoice, so they end even when their source loops.
    if (v.main) v.loop = s.loop;
    v.group = SlotFor(s.outputAudioMixerGroup.get(), 0);
}

int AudioSystem::SlotFor(AudioMixerGroup* g, int depth) {
    // A slot of -1 means straight to the output, for voices and parents alike.
    if (!g) return -1;
    RefBase key(g);
    int slot = -1;
    for (int i = 0; i < kMaxGroups; ++i)
        if (groups_[i].used && groups_[i].group.SameTarget(key)) {
            slot = i;
            break;
        }
    // A visiting slot is one whose parent is still being resolved further up the call stack. For A
    // -> B -> A, the second visit to A returns -1, so B feeds the output and A still feeds B.
    if (slot >= 0 && groups_[slot].visiting) depth = kMaxGroups;  // a loop in the parent chain
    // Already refreshed in this sync, for instance by another voice in the same group.
    if (slot >= 0 && groups_[slot].marked && !groups_[slot].visiting) return slot;
    if (depth >= kMaxGroups) {
        if (!loopWarned_)
            LogError("Audio: the parent chain of mixer group " + g->name +
                     " loops or is too deep; cut there");
        loopWarned_ = true;
        return -1;
    }
    bool fresh = false;
    if (slot < 0) {
        for (int i = 0; i < kMaxGroups; ++i)
            if (!groups_[i].used) {
                slot = i;
                break;
            }
        if (slot < 0) return -1;  // more live groups than slots: route to the output
        groups_[slot] = GroupSlot{};
        groups_[slot].group = key;
        groups_[slot].used = true;
        fresh = true;
    }
    GroupSlot& s = groups_[slot];
    s.marked = true;
    float db = Finite(g->volume, 0.0f);
    s.targetGain = Audio::DbToGain(std::clamp(db, AudioMixerGroup::kSilentDb, AudioMixerGroup::kMaxDb));
    // A new slot starts at its target gain, so the group does not fade in from the default.
    if (fresh) s.gain = s.targetGain;
    s.cutoff = std::clamp(Finite(g->lowpassCutoff, AudioMixerGroup::kOpenCutoff), AudioMixerGroup::kMinCutoff,
                          AudioMixerGroup::kOpenCutoff);
    // A parent that leads back here is cut (SlotFor answers -1 on a loop).
    s.visiting = true;
    s.parent = SlotFor(g->parent.get(), depth + 1);
    s.visiting = false;
    // The parent is resolved by now, so its depth is known. Groups that feed the output have depth
    // 0, and each level below adds 1.
    s.depth = s.parent >= 0 ? groups_[s.parent].depth + 1 : 0;
    return slot;
}

void AudioSystem::SyncLocked() {
    // Marks are rebuilt on each sync from the active voices and their parent chains; group slots
    // left unmarked are given up below.
    for (auto& g : groups_) g.marked = false;
    for (auto& v : voices_) {
        if (!v.active) continue;
        if (v.finished) {
            ReleaseVoice(v);
            continue;
        }
        // The entry cannot be null, because Forget releases a source's voices before it clears the
        // slot.
        ApplySource(v, *sources_[v.source]);
    }
    orderCount_ = 0;
    for (int i = 0; i < kMaxGroups; ++i) {
        if (groups_[i].used && !groups_[i].marked) groups_[i].used = false;
        // Children must be mixed before the parent they add into, so Music at depth 1 comes before
        // Master at depth 0.
        if (groups_[i].used) order_[orderCount_++] = i;
    }
    // Deepest first, ties in index order: the same as a stable sort, without its buffer.
    std::sort(order_.begin(), order_.begin() + orderCount_, [&](int a, int b) {
        return groups_[a].depth > groups_[b].depth || (groups_[a].depth == groups_[b].depth && a < b);
    });
}

void AudioSystem::Sync() {
    std::lock_guard<std::mutex> g(lock_);
    SyncLocked();
}

// ---- sources ------------------------------------------------------------------------------------

void AudioSystem::StartVoice(AudioSource& s, std::shared_ptr<const AudioClipData> data, bool main,
                             float volumeScale) {
    std::lock_guard<std::mutex> g(lock_);
    int slot = EnsureSource(s);
    // A source has at most one main voice, so playing again restarts the clip; its one-shots go
    // on.
    if (main)
        for (auto& v : voices_)
            if (v.active && v.main && v.source == slot) ReleaseVoice(v);
    Voice& v = voices_[AllocVoice()];
    // AllocVoice may return a voice that is still in use, so its old data and flags are cleared
    // first.
    ReleaseVoice(v);
    // The raw pointer stays valid because v.data holds a share of the same samples. These reads
    // must come before the move below.
    v.samples = data->samples.data();
    v.frames = data->frames();
    v.channels = data->channels;
    v.data = std::move(data);
    v.position = 0;
    v.volumeScale = std::max(Finite(volumeScale, 0.0f), 0.0f);
    v.source = slot;
    v.main = main;
    v.loop = false;
    v.started = ++startSerial_;
    v.active = true;
    // Sets gain, step and group while the lock is still held, so the mix cannot see a
    // half-prepared voice.
    SyncLocked();
}

void AudioSystem::PlayMain(AudioSource& s) {
    AudioClip* clip = s.clip.get();
    if (!clip || !s.isActiveAndEnabled()) return;
    // The samples load before StartVoice takes the lock, so reading a file does not hold up the
    // mix.
    StartVoice(s, clip->LoadAudioData(), true, 1.0f);
}

void AudioSystem::PlayOneShot(AudioSource& s, AudioClip& clip, float volumeScale) {
    if (!s.isActiveAndEnabled()) return;
    StartVoice(s, clip.LoadAudioData(), false, volumeScale);
}

void AudioSystem::StopSource(AudioSource& s) {
    std::lock_guard<std::mutex> g(lock_);
    if (s.slot_ < 0) return;
    for (auto& v : voices_)
        if (v.active && v.source == s.slot_) ReleaseVoice(v);
}

void AudioSystem::PauseSource(AudioSource& s, bool paused) {
    std::lock_guard<std::mutex> g(lock_);
    if (s.slot_ < 0) return;
    // Only voices that exist now are affected; a one-shot started later on a paused source plays.
    for (auto& v : voices_)
        if (v.active && v.source == s.slot_) v.paused = paused;
}

bool AudioSystem::IsPlaying(const AudioSource& s) const {
    std::lock_guard<std::mutex> g(lock_);
    if (s.slot_ < 0) return false;
    for (auto& v : voices_)
        if (v.active && !v.finished && !v.paused && v.source == s.slot_) return true;
    return false;
}

float AudioSystem::MainTime(const AudioSource& s) const {
    std::lock_guard<std::mutex> g(lock_);
    if (s.slot_ < 0) return 0;
    // Position counts clip frames, so the result is a place in the clip whatever the pitch. A
    // paused clip still reports its time.
    for (auto& v : voices_)
        if (v.active && !v.finished && v.main && v.source == s.slot_)
            return static_cast<float>(v.position / v.data->sampleRate);
    return 0;
}

void AudioSystem::SeekMain(AudioSource& s, float seconds) {
    std::lock_guard<std::mutex> g(lock_);
    if (s.slot_ < 0) return;
    for (auto& v : voices_)
        if (v.active && !v.finished && v.main && v.source == s.slot_) {
            double p = std::max(0.0, static_cast<double>(Finite(seconds, 0.0f))) * v.data->sampleRate;
            // Seeking past the end lands on the last frame and negative times go to 0: in a clip
            // of 1000 frames, a target of 5000 becomes 999.
            v.position = std::min(p, static_cast<double>(std::max(v.frames - 1, 0)));
        }
}

void AudioSystem::Forget(AudioSource& s) {
    std::lock_guard<std::mutex> g(lock_);
    if (s.slot_ < 0) return;
    // Voices go before the slot is freed, or the next source given this slot would inherit them.
    for (auto& v : voices_)
        if (v.active && v.source == s.slot_) ReleaseVoice(v);
    sources_[s.slot_] = nullptr;
    freeSources_.push_back(s.slot_);
    s.slot_ = -1;
    s.system_ = nullptr;
}

// ---- mixing -------------------------------------------------------------------------------------

void AudioSystem::Render(float* out, int frames) {
    // Brings settings up to date before mixing in the caller's thread. Each call takes the lock by
    // itself.
    Sync();
    Mix(out, frames);
}

void AudioSystem::Mix(float* out, int frames) {
    std::lock_guard<std::mutex> g(lock_);
    for (int done = 0; done < frames;) {
        // Group buffers hold kBlockFrames stereo frames, so longer requests are cut up: two and a
        // half blocks become two full ones and a half.
        int n = std::min(frames - done, kBlockFrames);
        MixBlock(out + 2 * done, n);
        done += n;
    }
    framesMixed_ += std::max(frames, 0);
}

void AudioSystem::KeepTime(Voice& v, int n) {
    if (v.frames <= 0) {
        v.finished = true;
        return;
    }
    if (v.step <= 0) return;  // pitch 0 holds the voice still
    const double end = v.frames;
    double pos = v.position + v.step * n;
    // One call can pass the end several times. With 100 frames, position 90, step 2 and n 64, the
    // sum 218 wraps to 18.
    if (pos >= end) {
        if (v.loop)
            pos = std::fmod(pos, end);
        else
            v.finished = true;
    }
    v.position = pos;
}

void AudioSystem::RenderVoice(Voice& v, float* dst, int n) {
    const double end = v.frames;
    if (v.frames <= 0) {
        v.finished = true;
        return;
    }
    // Muted voices still move on, so unmuting continues where the clip would have been.
    if (v.gain == 0.0f) {
        KeepTime(v, n);  // muted or silent: no samples touched
        return;
    }
    if (v.step <= 0) return;  // pitch 0 holds the voice still, silently
    double pos = v.position;
    const float* s = v.samples;
    const float gain = v.gain;
    const int last = v.frames - 1;
    for (int i = 0; i < n; ++i) {
        int i0 = static_cast<int>(pos);
        float fr = static_cast<float>(pos - i0);
        // The last frame blends towards the first one in a loop and otherwise holds its own value,
        // so nothing is read past the end. At position 3.25 the output is 0.75 of frame 3 plus
        // 0.25 of frame 4.
        int i1 = i0 < last ? i0 + 1 : (v.loop ? 0 : i0);
        if (v.channels == 1) {
            float x = gain * (s[i0] + (s[i1] - s[i0]) * fr);
            // Voices are added, not written, because several may share one buffer.
            dst[2 * i] += x;
            dst[2 * i + 1] += x;
        } else {
            float l0 = s[2 * i0], r0 = s[2 * i0 + 1];
            dst[2 * i] += gain * (l0 + (s[2 * i1] - l0) * fr);
            dst[2 * i + 1] += gain * (r0 + (s[2 * i1 + 1] - r0) * fr);
        }
        pos += v.step;
        if (pos >= end) {
            if (v.loop) {
                pos = std::fmod(pos, end);
            } else {
                v.finished = true;
                // The rest of the block gets nothing from this voice.
                break;
            }
        }
    }
    v.position = pos;
}

void AudioSystem::MixBlock(float* out, int n) {
    // Voices and groups add into these buffers, so they must start at zero.
    std::memset(out, 0, sizeof(float) * 2 * n);
    for (int k = 0; k < orderCount_; ++k)
        std::memset(&groupBuffers_[order_[k] * kBlockFrames * 2], 0, sizeof(float) * 2 * n);

    for (auto& v : voices_) {
        if (!v.active || v.finished || v.paused) continue;
        float* dst = v.group >= 0 ? &groupBuffers_[v.group * kBlockFrames * 2] : out;
        RenderVoice(v, dst, n);
    }

    for (int k = 0; k < orderCount_; ++k) {
        const int slot = order_[k];
        GroupSlot& gs = groups_[slot];
        float* buf = &groupBuffers_[slot * kBlockFrames * 2];

        if (gs.cutoff != gs.appliedCutoff) {
            // RBJ cookbook low-pass, Q = 1/sqrt(2); recomputed only when the cutoff moves.
            bool on = gs.cutoff < AudioMixerGroup::kOpenCutoff && gs.cutoff < 0.45f * kSampleRate;
            if (on) {
                // The filter memory is cleared only when the filter switches on. While the cutoff
                // moves it is kept, so the sound carries on without a break.
                if (!gs.filterOn) gs.filter = Biquad{};
                const double w0 = 2.0 * 3.14159265358979323846 * gs.cutoff / kSampleRate;
                const double cw = std::cos(w0), alpha = std::sin(w0) / (2.0 * 0.70710678118654752);
                const double a0 = 1.0 + alpha;
                // Dividing by a0 lets the loop below leave it out. The coefficients give a gain of
                // 1 at 0 Hz, so low sounds keep their level.
                gs.filter.b0 = static_cast<float>((1.0 - cw) / 2.0 / a0);
                gs.filter.b1 = static_cast<float>((1.0 - cw) / a0);
                gs.filter.b2 = gs.filter.b0;
                gs.filter.a1 = static_cast<float>(-2.0 * cw / a0);
                gs.filter.a2 = static_cast<float>((1.0 - alpha) / a0);
            }
            gs.filterOn = on;
            gs.appliedCutoff = gs.cutoff;
        }
        if (gs.filterOn) {
            Biquad& f = gs.filter;
            // Left and right share coefficients but have their own z1 and z2, which carry over
            // between blocks.
            for (int c = 0; c < 2; ++c) {
                float z1 = f.z1[c], z2 = f.z2[c];
                for (int i = 0; i < n; ++i) {
                    float x = buf[2 * i + c];
                    float y = f.b0 * x + z1;
                    z1 = f.b1 * x - f.a1 * y + z2;
                    z2 = f.b2 * x - f.a2 * y;
                    buf[2 * i + c] = y;
                }
                // Decaying tails would otherwise sink into slow denormal arithmetic.
                f.z1[c] = std::fabs(z1) < 1e-20f ? 0.0f : z1;
                f.z2[c] = std::fabs(z2) < 1e-20f ? 0.0f : z2;
            }
        }

        // Gain moves across the block rather than jumping, so parameter sweeps do not click.
        float* dst = gs.parent >= 0 ? &groupBuffers_[gs.parent * kBlockFrames * 2] : out;
        const float g0 = gs.gain, g1 = gs.targetGain;
        if (g0 == g1) {
            // A silent group adds nothing to its parent, though its filter above has still run.
            if (g1 != 0.0f)
                for (int i = 0; i < 2 * n; ++i) dst[i] += g1 * buf[i];
        } else {
            // From 0 to 1 over 4 frames the gains are 0.25, 0.5, 0.75 and 1, so the last frame
            // reaches the target and the next block starts there.
            const float stepG = (g1 - g0) / n;
            for (int i = 0; i < n; ++i) {
                float gi = g0 + stepG * (i + 1);
                dst[2 * i] += gi * buf[2 * i];
                dst[2 * i + 1] += gi * buf[2 * i + 1];
            }
        }
        gs.gain = g1;
    }

    // Limiting comes last, on the full sum, because voices and groups together may exceed 1.
    for (int i = 0; i < 2 * n; ++i) out[i] = SoftLimit(out[i]);
}

}  // namespace engine
