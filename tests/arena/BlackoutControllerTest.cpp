/*
 * Checks how a block's highlight fades when a blackout, a colorize or a selection is asked for.
 * The request arrives over the event bus or by a direct call; the block then moves colorachange
 * over time and writes it to _SelectedColor of its second material, where Shown reads it back. A
 * block must live through one frame before it listens to the bus, which MakeBlock sees to. The
 * tests allow 0.3 s or more for a fade to finish.
 */
#include "arena/ArenaEvents.h"
#include "arena/BlackoutController.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "presentation_effects/EffectsFixture.h"

using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;

namespace {

class BlackoutControllerTest : public fxtest::EffectsTest {
protected:
    BlackoutControllerTest() {
        selection.SetFloat("_SelectedColor", 1.0f);
        Bus();
    }
    // Points renderer at the new block, so Shown follows the block made last. The selection
    // material must stay second in the list, because Shown reads index 1.
    BlackoutController* MakeBlock(bool keepColors = false, bool canchangecolor = false) {
        auto* b = Spawn<BlackoutController>("Block", [&](BlackoutController& c) {
            renderer = c.sceneObject().AddComponent<engine::MeshRenderer>();
            renderer->SetSharedMaterials({&base, &selection});
            c.keepColors = keepColors;
            c.canchangecolor = canchangecolor;
        });
        Frames(1);  // first frame: look-up and registration
        return b;
    }
    float Shown() { return renderer->MaterialAt(1)->GetFloat("_SelectedColor"); }

    engine::Material base{"Standard"}, selection{"Selectable"};
    engine::MeshRenderer* renderer = nullptr;
};

TEST_F(BlackoutControllerTest, FirstFrameFindsTheMeshAndRegistersLevelScopedHandlers) {
    BlackoutController* b = MakeBlock();
    EXPECT_EQ(b->mesh.get(), renderer);
    EXPECT_FLOAT_EQ(b->colorachange, 1.0f);
    int scoped = 0;
    for (auto& e : Bus().AutoUnregisterEvents())
        if (e.eventType == ArenaEvents::Blackout || e.eventType == ArenaEvents::Colorize) ++scoped;
    EXPECT_EQ(scoped, 2);
    // The level-end sweep removes them: a later blackout changes nothing.
    Bus().InvokeEvent(EventTypes::LevelFinish);
    ArenaEventRunner::Blackout();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(b->colorachange, 1.0f);
}

TEST_F(BlackoutControllerTest, BlackoutDimsToHalfAndColorizeLightsAgain) {
    BlackoutController* b = MakeBlock();
    ArenaEventRunner::Blackout();
    Seconds(0.1f);
    EXPECT_GT(Shown(), 0.5f);
    EXPECT_LT(Shown(), 1.0f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(Shown(), 0.5f);
    ArenaEventRunner::Colorize();
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(Shown(), 1.0f);
    EXPECT_FLOAT_EQ(b->colorachange, 1.0f);
    // The shared material is never touched: the renderer works on its own copy.
    EXPECT_FLOAT_EQ(selection.GetFloat("_SelectedColor"), 1.0f);
}

TEST_F(BlackoutControllerTest, KeepColorsCopiesTheShownValueAndChangesNothing) {
    // 0.3 is neither the lit 1.0 nor the dimmed 0.5, so finding it in colorachange shows that it
    // was read from the material.
    BlackoutController* b = MakeBlock(true);
    renderer->MaterialAt(1)->SetFloat("_SelectedColor", 0.3f);
    ArenaEventRunner::Blackout();
    EXPECT_FLOAT_EQ(b->colorachange, 0.3f);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Shown(), 0.3f);
}

TEST_F(BlackoutControllerTest, SelectionFlashes) {
    struct Case {
        bool canchangecolor;
        bool deselect;
        float start, end;
    } cases[] = {
        {false, false, 0.0f, 1.0f},  // Selected: dark, then lit
        {true, false, 0.0f, 1.0f},   // the flag only guards deselection
        {false, true, 1.0f, 0.0f},   // DeSelected: lit, then dark
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.deselect ? "DeSelected" : "Selected") +
                     (k.canchangecolor ? " guarded" : ""));
        BlackoutController* b = MakeBlock(false, k.canchangecolor);
        k.deselect ? b->DeSelected() : b->Selected();
        // The start value is set within the call itself, before any time runs.
        EXPECT_FLOAT_EQ(b->colorachange, k.start);
        Seconds(0.3f);
        EXPECT_FLOAT_EQ(Shown(), k.end);
    }
}

TEST_F(BlackoutControllerTest, DeselectionIgnoredWhenCanChangeColorIsSet) {
    BlackoutController* b = MakeBlock(false, true);
    // 0.7 is neither end of the deselection fade, which runs from 1 to 0, so keeping it shows that
    // the call did not even set the start value.
    b->colorachange = 0.7f;
    b->DeSelected();
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(b->colorachange, 0.7f);
    EXPECT_FLOAT_EQ(Shown(), 1.0f);
}

TEST_F(BlackoutControllerTest, ANewFadeReplacesTheRunningOne) {
    BlackoutController* b = MakeBlock();
    b->Selected();
    // Selected is on its way from 0 to 1 here. If its fade kept running beside the blackout, the
    // value could end at 1 instead of 0.5.
    Seconds(0.1f);
    ArenaEventRunner::Blackout();  // takes the half-lit value and heads for 0.5
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(Shown(), 0.5f);
    EXPECT_FLOAT_EQ(b->colorachange, 0.5f);
}

TEST_F(BlackoutControllerTest, MissingSecondMaterialFailsTheCallOnly) {
    BlackoutController* b = MakeBlock();
    // The list is cut after the first frame, so the block has started normally and it is the later
    // access to the second material that fails.
    renderer->SetSharedMaterials({&base});
    EXPECT_THROW(b->UpdateColor(), std::out_of_range);
    // Raised through the bus the failure reaches the raiser; the bus stays usable.
    EXPECT_THROW(ArenaEventRunner::Blackout(), std::out_of_range);
    EXPECT_NO_THROW(ArenaEventRunner::Colorize());
}

}  // namespace
