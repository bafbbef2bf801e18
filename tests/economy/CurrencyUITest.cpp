/*
 * Tests the on-screen currency counter and its two ways of updating: SetCurrency shows an amount
 * at once, and SetCurrencyIncremental counts towards it over about half a second. The fixture
 * wires a counter by hand, and the tests step frames to watch the amount, the label and the punch
 * tween. A last test loads the authored table and counter template and checks that their
 * references are filled.
 */
#include "EconomyFixture.h"
#include "economy/CurrencyUI.h"
#include "engine/tween/TweenManager.h"

namespace {

class CurrencyUITest : public test::EconomyTest {
protected:
    CurrencyUITest() {
        engine::SceneObject* o = Make("Counter");
        visual = Make("Visual");
        // The punch scales Visual, so the label and the icon are its children and move with it,
        // while the counter's own object keeps its scale.
        visual->transform().SetParent(&o->transform());
        label = Make("Amount")->AddComponent<engine::Text>();
        label->transform().SetParent(&visual->transform());
        icon = Make("Icon")->AddComponent<engine::Image>();
        icon->transform().SetParent(&visual->transform());
        counter = o->AddComponent<CurrencyUI>();
        counter->currencyAmountText = label;
        counter->currencyImage = icon;
        counter->punchAnimationParent = &visual->transform();
    }
    bool Punching() const { return counter->punchTween.IsActive(); }

    engine::SceneObject* visual = nullptr;
    engine::Text* label = nullptr;
    engine::Image* icon = nullptr;
    CurrencyUI* counter = nullptr;
};

TEST_F(CurrencyUITest, ImmediateUpdatePunchesOnlyOnAChange) {
    engine::Sprite sprite;
    counter->Initialize(&sprite, "$", 25);
    EXPECT_EQ(icon->sprite.get(), &sprite);
    EXPECT_EQ(label->text, "25$");
    EXPECT_TRUE(Punching()) << "the counter starts at 0, so a non-zero start punches";

    Seconds(0.6f);
    EXPECT_FALSE(Punching());
    EXPECT_EQ(visual->transform().localScale(), engine::Vector3::one()) << "the punch ends where it began";
    // The label is rewritten even when the amount stays at 25; the punch depends on a difference
    // between the old and the new amount.
    label->text = "stale";
    counter->SetCurrency(25);
    EXPECT_EQ(label->text, "25$");
    EXPECT_FALSE(Punching());

    counter->SetCurrency(-3);
    EXPECT_EQ(label->text, "-3$");
    EXPECT_TRUE(Punching());
}

TEST_F(CurrencyUITest, CountedUpdateNeverOvershootsAndEndsOnTheTarget) {
    struct Case {
        int32_t from, to;
    } cases[] = {{0, 100}, {100, 0}, {-20, 7}, {5, 5}};
    for (const Case& k : cases) {
        counter->SetCurrency(k.from);
        // Lets a punch from SetCurrency run out, so the check below can see only the one started
        // by the counted update.
        Seconds(0.6f);
        counter->SetCurrencyIncremental(k.to);
        EXPECT_TRUE(Punching()) << "a counted update always punches";
        EXPECT_EQ(counter->currencyAmount, k.from) << "the first frame shows the old amount";
        int32_t last = k.from;
        int frames = 0;
        // The routine handle turns empty when the count ends. The limit of 120 frames keeps a
        // count that never ends from hanging the test.
        while (counter->incrementRoutine && frames < 120) {
            Frames(1);
            ++frames;
            int32_t now = counter->currencyAmount;
            // The number may pause between frames but must not turn back or pass the target,
            // whichever way it counts.
            if (k.to >= k.from) {
                EXPECT_GE(now, last);
                EXPECT_LE(now, k.to);
            } else {
                EXPECT_LE(now, last);
                EXPECT_GE(now, k.to);
            }
            last = now;
        }
        EXPECT_EQ(counter->currencyAmount, k.to) << k.from << " -> " << k.to;
        EXPECT_EQ(label->text, std::to_string(k.to));
        // About half a second of game time at 60 frames a second.
        EXPECT_GE(frames, 29);
        // Half a second is 30 frames, with a little room for where the first and last frame fall.
        // The case 5 to 5 takes just as long, so the duration does not depend on the distance.
        EXPECT_LE(frames, 32);
    }
}

TEST_F(CurrencyUITest, ARecountStartsFromTheShownAmount) {
    counter->SetCurrencyIncremental(100);
    // Ten frames are about a third of the count, so the number lies strictly between 0 and 100.
    Frames(10);
    int32_t shown = counter->currencyAmount;
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 100);
    counter->SetCurrencyIncremental(200);
    Frames(1);
    // A recount that began at 0 again would drop below the number already shown.
    EXPECT_GE(counter->currencyAmount, shown) << "counts on from the number on screen";
    Seconds(1.0f);
    EXPECT_EQ(counter->currencyAmount, 200);
}

TEST_F(CurrencyUITest, CountingRunsOnGameTime) {
    counter->SetCurrencyIncremental(100);
    engine::Time::SetTimeScale(0);
    // Frames still run here, but with a time scale of 0 no game time passes, so two seconds add
    // nothing to the count.
    Seconds(2.0f);
    EXPECT_EQ(counter->currencyAmount, 0) << "paused: the count waits";
    engine::Time::SetTimeScale(1);
    // Longer than the half second of a full count, as none of it was used up during the pause.
    Seconds(0.7f);
    EXPECT_EQ(counter->currencyAmount, 100);
}

}  // namespace

#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"

namespace {

class AuthoredCurrencyTest : public test::EconomyTest {};

TEST_F(AuthoredCurrencyTest, TableAndCounterTemplateLoad) {
    // The loader needs the types registered before it meets them in the asset and the template.
    engine::RegisterUiTypes();
    engine::RegisterRenderTypes();  // the table names its coin sprite
    auto* table = engine::AssetDatabase::Get().Load<CurrencyManager>("assets/CurrencyManager.asset.json");
    ASSERT_FALSE(table->currencies.empty()) << "currency 0 pays for upgrades";

    engine::SceneObject* copy = engine::InstantiateTemplate("templates/ui/CurrencyUI.template.json");
    auto* counter = copy->GetComponent<CurrencyUI>();
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(counter->currencyAmountText);
    ASSERT_TRUE(counter->currencyImage);
    ASSERT_TRUE(counter->flyCurrencyTargetTransform);
    ASSERT_TRUE(counter->punchAnimationParent);
    EXPECT_TRUE(counter->punchAnimationParent->IsChildOf(copy->transform())) << "references point into the copy";
    // Initialize accepts a null sprite; the sign is appended to the amount.
    counter->Initialize(nullptr, "c", 30);
    EXPECT_EQ(counter->currencyAmountText->text, "30c");
}

}  // namespace
