/*
 * Tests CharacterMovement on a mover assembled by hand, without a template: a CharacterController
 * on the root, an Animator on a child model and a joystick fed by the test. SetUp wires these
 * before it calls OnSceneLoadComplete; the tests then raise LevelStart, set the stick and compare
 * positions across frames. Running needs both axes deflected and an active joystick object, while
 * turning goes on even with the joystick hidden.
 */
#include "CharacterFixture.h"
#include "characters/CharacterMovement.h"
#include "engine/anim/AnimatorController.h"

namespace test {
namespace {

using engine::Vector3;

class CharacterMovementTest : public CharacterTest {
protected:
    void SetUp() override {
        Floor("Ground", {0, 0, 0});
        data.speed = 5;
        data.rotationSpeed = 0.1f;
        controllerAsset.AddParameter("Run", engine::AnimatorParameterType::Bool);
        controllerAsset.AddParameter("Speed", engine::AnimatorParameterType::Float);
        controllerAsset.AddState("Idle");
        engine::SceneObject* o = Make("Mover");
        o->transform().SetPosition({0, 0.85f, 0});
        o->AddComponent<engine::CharacterController>();
        mover = o->AddComponent<CharacterMovement>();
        engine::SceneObject* model = engine::SceneObject::Create("Model", &o->transform());
        // The model starts turned by 40 degrees so that the identity check further down proves the
        // movement code resets it; from zero the check would pass by itself.
        model->transform().SetLocalEulerAngles({0, 40, 0});
        animator = model->AddComponent<engine::Animator>();
        animator->SetController(&controllerAsset);
        stick = Make("Stick")->AddComponent<engine::FloatingJoystick>();
        mover->onScreenJoystick = stick;
        mover->_playerScriptable = &data;
        mover->anim = animator;
        mover->OnSceneLoadComplete();
        Frames(2);
    }
    PlayerScriptable data;
    engine::AnimatorController controllerAsset;
    CharacterMovement* mover = nullptr;
    engine::Animator* animator = nullptr;
    engine::FloatingJoystick* stick = nullptr;
};

TEST_F(CharacterMovementTest, WaitsForTheLevelStart) {
    stick->SetExternalInput({0.7f, 0.7f});
    Frames(10);
    EXPECT_LT((mover->transform().position() - Vector3(0, 0.85f, 0)).magnitude(), 1e-3f);
    EXPECT_FALSE(mover->canPlay);
}

TEST_F(CharacterMovementTest, OnlyBothAxesCountAsInput) {
    Events::LevelStart();
    struct Case {
        float h, v;
        bool runs;
    };
    const Case cases[] = {{1, 0, false}, {0, -1, false}, {0.6f, 0.6f, true}, {-0.5f, 0.3f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << "," << c.v);
        stick->SetExternalInput({c.h, c.v});
        // The cases share one mover, so each is measured from where the one before left it.
        Vector3 before = mover->transform().position();
        Frames(10);
        Vector3 moved = mover->transform().position() - before;
        EXPECT_EQ(animator->GetBool("Run"), c.runs);
        EXPECT_EQ(animator->transform().localRotation(), engine::Quaternion::identity());
        // With speed 5 the factor speed / 5 is 1, so ten frames at 0.6 cover 6 * kFrame along each
        // axis.
        if (c.runs) {
            // Not normalised: the displacement follows the raw axes.
            EXPECT_NEAR(moved.x, c.h * data.speed / 5 * 10 * kFrame, 0.02f);
            EXPECT_NEAR(moved.z, c.v * data.speed / 5 * 10 * kFrame, 0.02f);
            EXPECT_FLOAT_EQ(mover->transform().position().y, CharacterMovement::kHeight);
            EXPECT_GT(animator->GetFloat("Speed"), 0.0f);
        } else {
            EXPECT_LT(moved.magnitude(), 1e-4f);
        }
    }
}

TEST_F(CharacterMovementTest, HiddenJoystickTurnsButDoesNotMove) {
    Events::LevelStart();
    stick->sceneObject().SetActive(false);
    stick->SetExternalInput({0.7f, 0.7f});
    Vector3 before = mover->transform().position();
    Seconds(1.0f);
    EXPECT_LT((mover->transform().position() - before).magnitude(), 1e-4f);
    EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
    // Equal axes point midway between +z and +x, a yaw of 45 degrees; one second is enough for the
    // gradual turn to come within half a degree.
    EXPECT_NEAR(mover->transform().eulerAngles().y, 45.0f, 0.5f);
}

}  // namespace
}  // namespace test
