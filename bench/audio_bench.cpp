// Mixing cost: one second of 48 kHz stereo output from 32 playing voices, half of them music
// through the low-passed music group, half effects at a non-unit pitch through the sound group.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"

using namespace engine;

namespace {

void BM_MixOneSecond(benchmark::State& state) {
    SetConsoleLogging(false);
    test::OwnedWorld world;
    auto& audio = world.GetSystem<AudioSystem>();
    auto mixer = AudioMixer::CreateGameMixer();
    mixer->SetFloat("MusicLowpass", 800);
    mixer->SetFloat("SoundVolume", -6);
    // The clip below has one channel, so these 88200 samples are two seconds of sound.
    std::vector<float> samples(44100 * 2);
    // The low amplitude leaves room for the sum: 32 voices at 0.02 peak at 0.64 before the group
    // volumes apply.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.02f * std::sin(0.05f * i);
    // At 44.1 kHz against a 48 kHz output, even the voices at pitch 1 have to be resampled.
    auto clip = AudioClip::Create("tone", 44100, 1, samples);
    const int voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
        auto* s = world.CreateObject("s")->AddComponent<AudioSource>();
        s->clip = clip.get();
        // Looping keeps every voice playing however many seconds the benchmark mixes.
        s->loop = true;
        // Pitch and group follow the same parity: odd voices are music at 1.0, even ones effects
        // at 1.25. With Arg(1) the only voice is number 0, an effect.
        s->pitch = i % 2 ? 1.0f : 1.25f;
        s->outputAudioMixerGroup = mixer->FindGroup(i % 2 ? "Music" : "Sound");
        s->Play();
    }
    // Hands the sources' settings over once before timing; the loop only mixes, and BM_SyncFrame
    // measures this step by itself.
    audio.Sync();
    std::vector<float> out(AudioSystem::kSampleRate * 2);
    for (auto _ : state) {
        audio.Mix(out.data(), AudioSystem::kSampleRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = voices;
    // An item is one output frame, so items per second divided by the sample rate tells how many
    // times faster than real time the mixer runs.
    state.SetItemsProcessed(state.iterations() * AudioSystem::kSampleRate);
}
BENCHMARK(BM_MixOneSecond)->Arg(32)->Arg(1)->Unit(benchmark::kMicrosecond);

// The per-frame copy of source and group settings the main thread pays.
void BM_SyncFrame(benchmark::State& state) {
    SetConsoleLogging(false);
    test::OwnedWorld world;
    auto& audio = world.GetSystem<AudioSystem>();
    auto mixer = AudioMixer::CreateGameMixer();
    // Nothing is mixed in this benchmark, so the sample values do not matter and a constant will
    // do.
    auto clip = AudioClip::Create("tone", 44100, 1, std::vector<float>(44100, 0.01f));
    for (int i = 0; i < 32; ++i) {
        auto* s = world.CreateObject("s")->AddComponent<AudioSource>();
        s->clip = clip.get();
        s->loop = true;
        s->outputAudioMixerGroup = mixer->FindGroup(i % 2 ? "Music" : "Sound");
        s->Play();
    }
    for (auto _ : state) audio.Sync();
}
BENCHMARK(BM_SyncFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
