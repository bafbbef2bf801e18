// The developer's arranged knock-down (--stage-knockdown) on the shipped first level: a rival is
// sent into the player's character and the game's own collision rule knocks it down, heard like
// any knock-down.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Headless.h"
#include "app/Registration.h"
#include "arena/ArenaIds.h"
#include "characters/AiMovement.h"
#include "characters/PlayerMovement.h"
#include "engine/content/SceneManager.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Profile.h"
#include "framework/managers/MainManager.h"
#include "services/audio/AudioManager.h"

namespace {

namespace fs = std::filesystem;
using Tandrix::Managers::AudioID;

// Points the engine's profile at an empty temporary folder. The test declares it before the world,
// so it is destroyed after the world and the folder is there for the world's whole life.
struct Profile {
    fs::path path = fs::temp_directory_path() / ("brick-staged-" + std::to_string(::getpid()));
    Profile() {
        fs::remove_all(path);
        engine::Profile::SetFolder(path.string());
    }
    ~Profile() {
        fs::remove_all(path);
        engine::Profile::ClearFolder();
    }
};

TEST(StagedKnockdownTest, ARivalSentInKnocksThePlayersCharacterDownByTheRule) {
    Profile profile;
    app::RegisterAllTypes();
    test::OwnedWorld world;
    // A fixed seed gives the rivals the same random choices on each run.
    world.random().InitState(1);
    engine::SceneManager::Get().LoadSceneNow("ManagerScene");
    app::Options options;
    options.headless = true;
    // The earliest frame at which the rival may be sent, not the exact one.
    options.stageKnockdown = 60;
    app::HeadlessSession session(world, options);
    const app::StagedKnockdown* staged = session.stagedKnockdown();
    ASSERT_NE(staged, nullptr);

    // Holds -1 until the first step after the rival is sent, then the knock-down sounds played so
    // far. The check at the end compares against this, so sounds from earlier knock-downs do not
    // count.
    int knocks = -1;
    // Frame numbers below zero mean "has not happened". The limit of 4000 steps makes an
    // arrangement that never completes fail in the asserts below instead of looping for ever.
    for (int i = 0; i < 4000 && staged->knockedAt() < 0; ++i) {
        session.Step();
        if (staged->sentAt() >= 0 && knocks < 0) {
            auto* audio = Tandrix::Managers::MainManager::Existing()
                              ->AudioManager()
                              .As<Tandrix::Managers::AudioManager>();
            ASSERT_NE(audio, nullptr);
            knocks = audio->PlayCount(ArenaSounds::KnockDown);
        }
    }
    ASSERT_GE(staged->sentAt(), 60) << "not before the frame asked for";
    ASSERT_GE(staged->knockedAt(), 0) << "the rival was sent but never knocked the character down";
    // At 60 frames a second, 180 frames are three seconds.
    EXPECT_LT(staged->knockedAt() - staged->sentAt(), 180) << "they meet within three seconds";

    auto* player = world.FindObjectOfType<PlayerMovement>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->down);
    EXPECT_EQ(player->backPack->NumberOfBrick(), 0) << "the knocked-down character dropped its bricks";
    auto* audio =
        Tandrix::Managers::MainManager::Existing()->AudioManager().As<Tandrix::Managers::AudioManager>();
    EXPECT_GT(audio->PlayCount(ArenaSounds::KnockDown), knocks) << "heard as a knock-down";
    // No rival may still have the player's transform as its target once the knock-down is done.
    for (AiMovement* ai : world.FindObjectsOfType<AiMovement>())
        EXPECT_NE(ai->postoGO.get(), &player->transform())
            << ai->sceneObject().name << " went back to its own business";

    // The player's character gets up and the run goes on; nothing more is arranged.
    const int64_t knockedAt = staged->knockedAt();
    // Another 240 steps, four seconds at 60 frames a second, leave time to get up.
    for (int i = 0; i < 240; ++i) session.Step();
    EXPECT_FALSE(player->down);
    EXPECT_EQ(staged->knockedAt(), knockedAt);
    world.Quit();
}

}  // namespace
