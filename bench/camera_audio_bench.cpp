// Steady-state cost of the camera rig and helpers per frame, and of one ramped sound request,
// with heap allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "AllocationCounter.h"
#include "arena/ArenaIds.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "support/OwnedWorld.h"
#include "engine/render/Camera.h"
#include "engine/vcam/CameraBrain.h"
#include "presentation/camera/Billboard.h"
#include "presentation/camera/ChaseCam.h"
#include "presentation/camera/StackFollow.h"
#include "services/audio/AudioManager.h"

namespace {

using namespace engine;

void AllocCounter(benchmark::State& state, long long before) {
    state.counters["allocs_per_iter"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}

// One frame of a level's camera work: the brain showing a following virtual camera, a chase
// camera, 20 billboards over moving characters and 20 stack followers.
void BM_CameraRigFrame(benchmark::State& state) {
    test::OwnedWorld world;
    SceneObject* player = world.CreateObject("Player");
    SceneObject* vcamObj = world.CreateObject("CM Gameplay");
    auto* vcam = vcamObj->AddComponent<VirtualCamera>();
    vcam->follow = &player->transform();
    vcam->followOffset = {0, 16, -14.2f};
    vcam->damping = {0.1f, 0.1f, 0.1f};
    SceneObject* mainObj = world.CreateObject("Main Camera");
    mainObj->SetTag("MainCamera");
    mainObj->AddComponent<Camera>();
    mainObj->AddComponent<CameraBrain>();
    auto* chase = world.CreateObject("Chase")->AddComponent<Tandrix::Utility::ChaseCam>();
    chase->shakeDuration = 0;
    chase->moveTo = {&player->transform()};
    chase->lookAt = &player->transform();
    for (int i = 0; i < 20; ++i) {
        SceneObject* c = world.CreateObject("Character");
        c->transform().SetParent(&player->transform(), false);
        c->transform().SetLocalPosition({static_cast<float>(i), 0, 0});
        auto* b = world.CreateObject("Label")->AddComponent<Billboard>();
        b->Parentscaler = &c->transform();
        auto* s = world.CreateObject("Stack")->AddComponent<StackFollow>();
        s->stackpos = &c->transform();
    }
    world.RunFrames(5);
    float t = 0;
    long long before = bench::Allocations();
    for (auto _ : state) {
        t += 0.016f;
        player->transform().SetPosition({std::sin(t) * 5, 0, t});
        world.Step(1.0f / 60.0f);
    }
    AllocCounter(state, before);
}
BENCHMARK(BM_CameraRigFrame);

// A ramped sound request (the brick pick-up sound) through the manager.
void BM_PlayRampedSound(benchmark::State& state) {
    test::OwnedWorld world;
    RegisterAudioTypes();
    auto mixer = AudioMixer::CreateGameMixer();
    Tandrix::Managers::ScriptableAudio table;
    DeclareArenaIds();
    table.audioData.resize(10);  // the arena's sounds and the menus'

    for (auto& d : table.audioData) {
        d.clip = Audio::BuiltinClip("Collect");
        d.picthIncreaseMode = true;
        d.pitchIncrementValue = 0.1f;
        d.maxPitch = 1.6f;
    }
    auto* m = world.CreateObject("Audio")->AddComponent<Tandrix::Managers::AudioManager>();
    m->scriptableAudio = &table;
    m->soundMixerGroup = mixer->FindGroup("Sound");
    m->musicMixerGroup = mixer->FindGroup("Music");
    m->Initialize();
    long long before = bench::Allocations();
    int n = 0;
    for (auto _ : state) {
        m->PlayAudio(ArenaSounds::Collect);
        // Let voices end now and then so the fixed voice pool never fills.
        if (++n % 32 == 0) {
            state.PauseTiming();
            AudioSystem::Current().StopSource(*table.audioData[0].source);
            state.ResumeTiming();
        }
    }
    AllocCounter(state, before);
}
BENCHMARK(BM_PlayRampedSound);

}  // namespace

BENCHMARK_MAIN();
