// The upgrade shop on the level-start screen of the shipped UI: its buttons can be pressed before
// the first touch starts the level, buying with currency 0.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Registration.h"
#include "economy/upgrades/UpgradeButton.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScriptedPointer.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "menus/SettingsManager.h"
#include "services/audio/AudioManager.h"

namespace {

namespace fs = std::filesystem;
using namespace Tandrix::Managers::Events;
using QX::GameMechanics::IncrementalIdle::UpgradeButton;

// Puts a balance into the stored settings, loads the game, taps the card as a player would and
// compares balance, level and stored level with their values before the tap.
TEST(UpgradeShopTest, BuyingRunSpeedOnTheStartScreenSpendsCurrencyAndLeavesTheLevelWaiting) {
    fs::path profile = fs::temp_directory_path() / ("brick-shop-" + std::to_string(::getpid()));
    fs::remove_all(profile);
    engine::Profile::SetFolder(profile.string());
    app::RegisterAllTypes();
    {
        // Buttons refresh on level loads and spends, so the balance is there before the load.
        engine::PrefsStore stored(profile.string());
        stored.SetInt("Currency0", 80);
        // The balance has to be on disk before the world below is built, since the game reads it
        // from the profile folder.
        ASSERT_TRUE(stored.Save());
    }
    // Declared outside the block of the world, so errors logged while the world is torn down are
    // caught as well.
    engine::LogCapture log;
    {
        test::OwnedWorld world;
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        // The level being present is not enough: the loader scene must also be gone. The wait is
        // limited, so a load that never finishes fails the test.
        ASSERT_TRUE(world.RunUntil([&] { return world.FindScene("Level01") && !world.FindScene("LevelLoaderScene"); }, 3));
        world.RunFrames(30);  // the start screen has faded in

        // Cards are told apart by the name of their scene object. The pointer stays null if none
        // matches, and the assert stops the test before it is used.
        UpgradeButton* run = nullptr;
        for (UpgradeButton* b : world.FindObjectsOfType<UpgradeButton>())
            if (b->sceneObject().name == "RunSpeed") run = b;
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(run->sceneObject().activeInHierarchy());
        // Read before the tap, because this is the price that must be taken off. Afterwards the
        // item stands at another level.
        int price = run->item->CurrentPrice();
        EXPECT_GT(price, 0);

        int before = engine::Prefs::GetInt("Currency0", 0);
        ASSERT_GE(before, price);
        // The tap goes to the middle of the card's rectangle on the screen, so it passes through
        // the UI's own pointer handling and not through a direct call.
        engine::Vector2 p = run->GetComponent<engine::RectTransform>()->screenRect().center();
        engine::ScriptedPointer().Tap(p.x, p.y);
        // The tap is handled while frames run, so the results are read only after a few of them.
        world.RunFrames(3);
        EXPECT_EQ(run->item->currentLevel, 1) << "the press bought one level";
        EXPECT_EQ(engine::Prefs::GetInt("Currency0", 0), before - price);
        EXPECT_EQ(engine::Prefs::GetInt("RunSpeedlvl", 0), 1);
        EXPECT_TRUE(run->sceneObject().activeInHierarchy()) << "the press did not start the level";
    }
    // The message after the check is evaluated only when the check fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // The world's block has ended here, so the folder is removed only after the world is gone.
    fs::remove_all(profile);
    engine::Profile::ClearFolder();
}

// The cards are not menu buttons of the usual kind, but a press on one clicks like them, through
// the audio manager and its sound switch.
TEST(UpgradeShopTest, PressingACardClicksUnlessTheSoundIsOff) {
    fs::path profile = fs::temp_directory_path() / ("brick-shop-click-" + std::to_string(::getpid()));
    fs::remove_all(profile);
    engine::Profile::SetFolder(profile.string());
    app::RegisterAllTypes();
    {
        engine::PrefsStore stored(profile.string());
        stored.SetInt("Currency0", 500);  // enough for both presses
        ASSERT_TRUE(stored.Save());
    }
    {
        test::OwnedWorld world;
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        ASSERT_TRUE(world.RunUntil([&] { return world.FindScene("Level01") && !world.FindScene("LevelLoaderScene"); }, 3));
        world.RunFrames(30);
        using Tandrix::Managers::AudioID;
        auto* audio = Tandrix::Managers::MainManager::Existing()->AudioManager().As<Tandrix::Managers::AudioManager>();
        ASSERT_NE(audio, nullptr);
        ASSERT_NE(SettingsManager::Current(), nullptr);
        UpgradeButton* card = nullptr;
        for (UpgradeButton* b : world.FindObjectsOfType<UpgradeButton>())
            if (b->sceneObject().name == "StackCapacity") card = b;
        ASSERT_NE(card, nullptr);
        // Works out the card's centre anew for each press, then runs frames so that the purchase
        // and its sound have happened when it returns.
        auto press = [&] {
            engine::Vector2 p = card->GetComponent<engine::RectTransform>()->screenRect().center();
            engine::ScriptedPointer().Tap(p.x, p.y);
            world.RunFrames(3);
        };

        // Loading may already have played clicks, so the checks use the difference from this
        // count.
        const int clicks = audio->PlayCount(AudioID::Click);
        press();
        EXPECT_EQ(card->item->currentLevel, 1);
        EXPECT_EQ(audio->PlayCount(AudioID::Click), clicks + 1) << "the press was heard";

        // Switched off between the presses. The level going from 1 to 2 proves that the second
        // press arrived, so an unchanged click count means silence and not a missed tap.
        SettingsManager::Current()->SetSoundFx(false);
        press();
        EXPECT_EQ(card->item->currentLevel, 2) << "the second press bought too";
        EXPECT_EQ(audio->PlayCount(AudioID::Click), clicks + 1) << "with the sound off nothing is played";
    }
    fs::remove_all(profile);
    engine::Profile::ClearFolder();
}

}  // namespace
