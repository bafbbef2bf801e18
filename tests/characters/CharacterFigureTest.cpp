#include <algorithm>
#include <cmath>

#include "CharacterFixture.h"
#include "arena/BackpackController.h"
#include "arena/StackSway.h"
#include "characters/CharacterFigure.h"
#include "characters/RespawnController.h"
#include "engine/render/Mesh.h"

namespace test {
namespace {

using engine::Vector3;

class CharacterFigureTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        Floor("IslandPlayer", {0, 0, 0});
        player = Player();
        figure = player->sceneObject().GetComponentInChildren<CharacterFigure>();
        Frames(2);
    }
    // Runs the blend for `seconds` in frames of 1/60 s, as the renderer would.
    void Blend(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) figure->Advance(1.0f / 60.0f);
    }
    std::vector<engine::RenderInstance> Parts() {
        std::vector<engine::RenderInstance> parts;
        figure->BuildParts(parts);
        return parts;
    }
    static Vector3 Centre(const engine::RenderInstance& r) { return r.model.MultiplyPoint3x4(Vector3::zero()); }

    PlayerMovement* player = nullptr;
    CharacterFigure* figure = nullptr;
};

TEST_F(CharacterFigureTest, PosesBlendInsteadOfSnapping) {
    ASSERT_NE(figure, nullptr);
    engine::Animator* a = player->sceneObject().GetComponentInChildren<engine::Animator>(true);
    a->SetFloat("Type", 2);  // victory
    EXPECT_EQ(figure->TargetPose(), CharacterFigure::Victory);
    figure->Advance(1.0f / 60.0f);
    // One frame moves a small step of the way, not the whole of it.
    EXPECT_GT(figure->weight(CharacterFigure::Victory), 0.05f);
    EXPECT_LT(figure->weight(CharacterFigure::Victory), 0.3f);
    EXPECT_GT(figure->weight(CharacterFigure::Idle), 0.7f);
    Blend(0.6f);
    EXPECT_GT(figure->weight(CharacterFigure::Victory), 0.98f);
    float sum = 0;
    for (int p = 0; p < CharacterFigure::kPoseCount; ++p) sum += figure->weight(static_cast<CharacterFigure::Pose>(p));
    EXPECT_NEAR(sum, 1.0f, 1e-4f);

    // Halfway through a blend the hands are between where the two poses put them.
    a->SetFloat("Type", 0);
    Blend(0.6f);
    float idleHand = figure->HandPosition(false).y;
    a->SetFloat("Type", 2);
    Blend(0.6f);
    float victoryHand = figure->HandPosition(false).y;
    a->SetFloat("Type", 0);
    Blend(CharacterFigure::kBlendTime * 0.7f);
    float mid = figure->HandPosition(false).y;
    EXPECT_GT(mid, idleHand + 0.1f);
    EXPECT_LT(mid, victoryHand - 0.1f);
}

TEST_F(CharacterFigureTest, CarryPoseHoldsTheStack) {
    for (int i = 0; i < 5; ++i) player->backPack->AddBricks();
    EXPECT_EQ(figure->TargetPose(), CharacterFigure::CarryIdle);
    Blend(0.8f);
    Seconds(0.5f);  // the pick-up flights have landed
    Vector3 bottom = player->backPack->collectedObjects.front()->transform().position();
    for (bool left : {true, false}) {
        Vector3 hand = figure->HandPosition(left);
        SCOPED_TRACE(left ? "left hand" : "right hand");
        // At the side of the lowest bricks, level with them, not hanging by the hips.
        EXPECT_NEAR(std::fabs(hand.x - bottom.x), 0.33f, 0.08f);
        EXPECT_NEAR(hand.z, bottom.z, 0.12f);
        EXPECT_NEAR(hand.y, bottom.y + 0.1f, 0.15f);
    }
    player->backPack->DropCollectables();
    EXPECT_EQ(figure->TargetPose(), CharacterFigure::Idle);
}

TEST_F(CharacterFigureTest, KnockedDownFigureLiesInOnePiece) {
    const size_t standingParts = Parts().size();
    std::vector<engine::RenderInstance> before = Parts();
    player->Drop(Vector3(0, 0, -1), true);
    EXPECT_EQ(figure->TargetPose(), CharacterFigure::Down);
    Blend(0.8f);
    std::vector<engine::RenderInstance> lying = Parts();
    ASSERT_EQ(lying.size(), standingParts) << "no part is lost or added by the fall";
    // Flat on the ground: every part low, and every part still within a body's length of the others.
    Vector3 feet = figure->transform().position();
    for (const auto& part : lying) {
        if (part.mesh == nullptr || part.material == figure->ringMaterial.get()) continue;
        Vector3 c = Centre(part);
        EXPECT_LT(c.y - feet.y, 0.5f * figure->scale);
        EXPECT_LT((Vector3(c.x, 0, c.z) - Vector3(feet.x, 0, feet.z)).magnitude(), 1.8f * figure->scale);
    }
    // The head is as far from the feet as it was standing: the body turned, it did not come apart.
    float standingSpan = (Centre(before[0]) - Centre(before[7])).magnitude();
    float lyingSpan = (Centre(lying[0]) - Centre(lying[7])).magnitude();
    EXPECT_NEAR(lyingSpan, standingSpan, 0.05f);

    Seconds(1.3f);  // the character gets up
    EXPECT_NE(figure->TargetPose(), CharacterFigure::Down);
}

TEST_F(CharacterFigureTest, SwimsWhileWaitingToRespawn) {
    player->respawnController->DownToWater();
    EXPECT_EQ(figure->TargetPose(), CharacterFigure::Swim);
    Blend(0.8f);
    // Sunk to the shoulders: the top of the figure is far below its standing height.
    float top = -1e9f;
    for (const auto& part : Parts()) top = std::max(top, Centre(part).y);
    EXPECT_LT(top - figure->transform().position().y, 1.0f * figure->scale) << "standing, the top is at 1.8";
    Seconds(2.1f);
    EXPECT_NE(figure->TargetPose(), CharacterFigure::Swim);
}

TEST_F(CharacterFigureTest, OnlyThePlayersFigureIsSilhouettedAndRinged) {
    auto flagged = [](const std::vector<engine::RenderInstance>& parts) {
        return std::count_if(parts.begin(), parts.end(),
                             [](const auto& p) { return (p.flags & engine::kInstanceSilhouette) != 0; });
    };
    std::vector<engine::RenderInstance> parts = Parts();
    EXPECT_GE(flagged(parts), 8);
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(),
                            [&](const auto& p) { return p.material == figure->ringMaterial.get(); }));
    engine::SceneObject* enemy = Character("Enemy1", {4, 0.14f, 0});
    std::vector<engine::RenderInstance> theirs;
    enemy->GetComponentInChildren<CharacterFigure>()->BuildParts(theirs);
    EXPECT_EQ(flagged(theirs), 0);
    EXPECT_EQ(theirs.size() + 1, parts.size()) << "the same body and hat, no ring";
}


TEST_F(CharacterFigureTest, TheStackShowsEveryCarriedBrickAtItsPlace) {
    auto* sway = player->sceneObject().GetComponent<StackSway>();
    ASSERT_NE(sway, nullptr);
    BackpackController* pack = player->backPack.get();
    for (int i = 0; i < 30; ++i) pack->AddBricks();
    Seconds(0.6f);                                  // every flight has landed
    ASSERT_EQ(pack->NumberOfBrick(), 30);
    EXPECT_EQ(sway->settledCount(), 30);
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        engine::Transform& t = pack->collectedObjects[static_cast<size_t>(i)]->transform();
        // Standing still: exactly on the stack line, one slab per brick with a gap above it.
        EXPECT_NEAR((t.localPosition() - sway->RestOf(i)).magnitude(), 0.0f, 1e-3f);
        EXPECT_NEAR(t.localPosition().y - pack->CollectablePos->localPosition().y, 0.2f * (i + 1), 1e-3f);
        ASSERT_GT(t.childCount(), 0);
        EXPECT_LT(t.GetChild(0)->localScale().y, 0.2f) << "thinner than the step, so each brick shows";
    }

    // Running forward, the stack lags: the top leans back further than the bottom.
    Events::LevelStart();
    Stick(0, 1);
    Seconds(0.4f);
    Vector3 bottom = pack->collectedObjects.front()->transform().localPosition() - sway->RestOf(0);
    Vector3 top = pack->collectedObjects.back()->transform().localPosition() - sway->RestOf(29);
    EXPECT_LT(top.z, -0.05f);
    EXPECT_GT(std::fabs(top.z), std::fabs(bottom.z) * 5.0f);
    EXPECT_LE(top.magnitude(), sway->maxSway + 1e-3f);
    Stick(0, 0);
    Seconds(1.5f);
    top = pack->collectedObjects.back()->transform().localPosition() - sway->RestOf(29);
    EXPECT_LT(top.magnitude(), 0.01f) << "and settles upright once the character stops";

    // Dropped bricks are bricks again: their block gets its authored size back.
    const float authored = pool->GetGameObjectById(Tandrix::Managers::PoolID::Collectable, Vector3::zero(),
                                                   engine::Quaternion::identity())
                               ->transform().GetChild(0)->localScale().y;
    engine::Transform* block = pack->collectedObjects.front()->transform().GetChild(0);
    pack->DropCollectables();
    Frames(1);
    EXPECT_FLOAT_EQ(block->localScale().y, authored);
}

TEST_F(CharacterFigureTest, ALandingBrickPops) {
    auto* sway = player->sceneObject().GetComponent<StackSway>();
    BackpackController* pack = player->backPack.get();
    pack->AddBricks();
    float biggest = 0;
    for (int f = 0; f < 40; ++f) {
        Frames(1);
        biggest = std::max(biggest, pack->collectedObjects.back()->transform().GetChild(0)->localScale().x);
    }
    EXPECT_GT(biggest, sway->slabScale.x * 1.2f);
    EXPECT_NEAR(pack->collectedObjects.back()->transform().GetChild(0)->localScale().x, sway->slabScale.x, 1e-4f);
}

}  // namespace
}  // namespace test
