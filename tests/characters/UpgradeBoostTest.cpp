// The shop's boosts change what they say: the run-speed card makes the character run further in
// the same frames, the stack-size card sets where pick-ups stop, the head start puts bricks on
// its back. The shipped items are used, at the levels a player could buy.
#include <cmath>

#include "CharacterFixture.h"
#include "arena/CollectableHolder.h"
#include "economy/EconomyTypes.h"
#include "characters/UpgradeBoosts.h"
#include "economy/upgrades/UpgradeItemData.h"
#include "engine/content/AssetDatabase.h"
#include "engine/platform/Prefs.h"

namespace test {
namespace {

using QX::GameMechanics::IncrementalIdle::UpgradeItemData;
namespace UpgradeBoosts = characters::UpgradeBoosts;
using engine::Vector3;

class UpgradeBoostTest : public CharacterTest {
protected:
    void SetUp() override {
        RegisterEconomyTypes();
        Floor("IslandPlayer", {0, 0, 0});
        player = Player();
        Frames(2);
    }
    // The shipped item at a bought level.
    engine::Ref<UpgradeItemData> Item(const std::string& name, int level) {
        // The level is stored under the item's own key before Initialize runs, because the item's
        // value has to be worked out for that level.
        auto* item = engine::AssetDatabase::Get().Load<UpgradeItemData>("assets/upgrades/" + name + ".asset.json");
        engine::Prefs::SetInt(item->LevelKey(), level);
        item->Initialize();
        return engine::Ref<UpgradeItemData>(item);
    }
    // Measures the straight distance from start to end, which equals the path length because the
    // stick points along +z throughout. The stick is released before returning, so the next run
    // starts from an idle stick.
    float RunFor(int frames) {
        const Vector3 from = player->transform().position();
        Stick(0, 1);
        Frames(frames);
        Stick(0, 0);
        return (player->transform().position() - from).magnitude();
    }
    PlayerMovement* player = nullptr;
};

TEST_F(UpgradeBoostTest, RunSpeedRunsFurtherInTheSameFrames) {
    Events::LevelStart();
    // The baseline also goes through Apply, at level 0, so the two runs differ only in the level.
    UpgradeBoosts::Apply({Item("RunSpeed", 0)}, *player);
    const float plain = RunFor(30);
    player->transform().SetPosition({0, 0.14f, 0});
    Frames(2);
    auto item = Item("RunSpeed", 2);
    UpgradeBoosts::Apply({item}, *player);
    const float boosted = RunFor(30);
    // The value is a percentage on top of the plain speed: a value of 20, for example, would call
    // for a ratio of 1.2.
    EXPECT_NEAR(boosted / plain, 1.0f + item->value / 100.0f, 0.03f);
    EXPECT_GT(item->value, 0.0f);
    EXPECT_EQ(item->EffectText(), "+" + std::to_string(std::lround(item->value)) + " % speed");
}

TEST_F(UpgradeBoostTest, StackSizeIsWherePickUpsStop) {
    Events::LevelStart();
    for (int level : {0, 3}) {
        auto item = Item("StackCapacity", level);
        UpgradeBoosts::Apply({item}, *player);
        const int cap = static_cast<int>(std::lround(item->value));
        BackpackController* pack = player->backPack.get();
        EXPECT_EQ(pack->stackLimit, cap);
        pack->DropCollectables();
        Frames(2);
        // Fills all but the last place directly, so the first trigger contact must add one brick
        // and the second none.
        for (int i = 0; i < cap - 1; ++i) pack->AddBricks();
        engine::SceneObject* spot = Make("Spot");
        engine::BoxCollider* trigger = Box(spot, true, "Collectable");
        spot->AddComponent<CollectableHolder>();
        Seconds(5.2f);  // the holder's brick is ready
        player->run = true;
        pack->OnTriggerStay(*trigger);
        EXPECT_EQ(pack->NumberOfBrick(), cap) << "level " << level;
        // After this wait the holder has had time for another brick, so an unchanged count comes
        // from the limit and not from an empty holder.
        Seconds(5.2f);
        // The frames inside Seconds() ran with an idle stick, which clears `run`, so it is set
        // again right before the contact.
        player->run = true;
        pack->OnTriggerStay(*trigger);
        EXPECT_EQ(pack->NumberOfBrick(), cap) << "level " << level << ": full";
        // Removes the holder so that it plays no part in the next level's round, which uses the
        // same player.
        world.Destroy(spot);
    }
}

TEST_F(UpgradeBoostTest, HeadStartPutsBricksOnTheBack) {
    Events::LevelStart();
    UpgradeBoosts::Apply({Item("StartBricks", 0)}, *player);
    EXPECT_EQ(player->backPack->NumberOfBrick(), 0);
    auto item = Item("StartBricks", 2);
    UpgradeBoosts::Apply({item}, *player);
    EXPECT_EQ(player->backPack->NumberOfBrick(), static_cast<int>(std::lround(item->value)));
    // Pins the shipped value itself: the check above compares the pack only with the item and
    // would still pass if both were 0.
    EXPECT_EQ(std::lround(item->value), 10);
}

}  // namespace
}  // namespace test
