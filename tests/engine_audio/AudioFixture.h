/*
 * Gives audio tests a way to hear the engine without a sound card. A test makes a clip with Sine
 * or Constant, hands it to Source, plays it and calls a Render helper, which pulls frames
 * synchronously from the world's AudioSystem into the shared buffer out. LeftRms and Peak then
 * measure that buffer, so they describe the latest render and give 0 before the first.
 */
#pragma once
// A runtime with the game's mixer, clips made from formulas, and helpers that render the mix and
// measure it.

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "support/TestWorld.h"

namespace test {

class AudioTest : public WorldTest {
protected:
    static constexpr int kRate = engine::AudioSystem::kSampleRate;
    static constexpr double kPi = 3.14159265358979323846;

    AudioTest()
        : mixer(engine::AudioMixer::CreateGameMixer()), audio(world.GetSystem<engine::AudioSystem>()) {}

    engine::AudioMixerGroup* Group(const char* name) { return mixer->FindGroup(name); }

    // Takes ownership and lends a raw pointer for the test's lifetime. Growing the vector moves
    // the unique_ptrs, not the clips, so earlier pointers stay valid.
    engine::AudioClip* Keep(std::unique_ptr<engine::AudioClip> c) {
        clips.push_back(std::move(c));
        return clips.back().get();
    }
    engine::AudioClip* Sine(double hz, float amp, double seconds, int rate = kRate) {
        // The length is truncated to whole samples: 0.5 s at 24000 Hz gives 12000.
        std::vector<float> s(static_cast<size_t>(seconds * rate));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = amp * static_cast<float>(std::sin(2 * kPi * hz * i / rate));
        return Keep(engine::AudioClip::Create("sine", rate, 1, std::move(s)));
    }
    engine::AudioClip* Constant(float value, double seconds, int rate = kRate) {
        return Keep(engine::AudioClip::Create(
            "dc", rate, 1, std::vector<float>(static_cast<size_t>(seconds * rate), value)));
    }

    engine::AudioSource* Source(engine::AudioClip* clip, engine::AudioMixerGroup* group = nullptr) {
        auto* s = Make("source")->AddComponent<engine::AudioSource>();
        s->clip = clip;
        s->outputAudioMixerGroup = group;
        return s;
    }

    // Renders seconds of output; returns the interleaved stereo frames.
    const std::vector<float>& RenderSeconds(double seconds) {
        return RenderFrames(static_cast<int>(seconds * kRate));
    }
    const std::vector<float>& RenderFrames(int frames) {
        // Resized and zeroed for stereo before mixing; references returned by earlier renders now
        // see the new frames.
        out.assign(static_cast<size_t>(frames) * 2, 0.0f);
        audio.Render(out.data(), frames);
        return out;
    }
    // RMS of the left channel over frames [from, out end).
    double LeftRms(int fromFrame = 0) const {
        double sum = 0;
        int n = 0;
        // Left samples sit at even indices, so fromFrame 4800 starts at index 9600.
        for (size_t i = static_cast<size_t>(fromFrame) * 2; i < out.size(); i += 2, ++n)
            sum += out[i] * out[i];
        // A start at or past the end leaves n at 0, which must not be divided by.
        return n ? std::sqrt(sum / n) : 0.0;
    }
    double Peak() const {
        double p = 0;
        for (float x : out) p = std::max(p, static_cast<double>(std::fabs(x)));
        return p;
    }

    std::unique_ptr<engine::AudioMixer> mixer;
    engine::AudioSystem& audio;
    std::vector<std::unique_ptr<engine::AudioClip>> clips;
    std::vector<float> out;
};

}  // namespace test
