#include <algorithm>
#include <cmath>

#include "CharacterFixture.h"
#include "arena/BackpackController.h"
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
        EXPECT_LT(c.y - feet.y, 0.55f);
        EXPECT_LT((Vector3(c.x, 0, c.z) - Vector3(feet.x, 0, feet.z)).magnitude(), 1.9f);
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
    // Only the head is above the water line the figure sinks to.
    float top = -1e9f;
    for (const auto& part : Parts()) top = std::max(top, Centre(part).y);
    EXPECT_LT(top - figure->transform().position().y, 1.1f);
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

}  // namespace
}  // namespace test
