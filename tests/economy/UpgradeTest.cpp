/*
 * Tests upgrade items, their buttons and the panel that starts them, against a live bus and
 * currency 0. A purchase goes from a click to the item's Upgrade, which pays through
 * EventRunner::SpendCurrency, raises level and price and stores both under the item's name. The
 * CurrencySpent event then refreshes the buttons. Items hold their level in memory and read the
 * stored one again when initialized, which several tests use to play the next load.
 */
#include <limits>

#include "EconomyFixture.h"
#include "economy/upgrades/UpgradeButton.h"
#include "economy/upgrades/UpgradeItemData.h"
#include "economy/upgrades/UpgradePanel.h"
#include "engine/content/AssetDatabase.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiTypes.h"

using namespace QX::GameMechanics::IncrementalIdle;
using namespace Tandrix::Managers::Events;

namespace {

class UpgradeTest : public test::EconomyTest {
protected:
    UpgradeTest() {
        // The table must have its currency before StartRoot, which starts it and registers its
        // handlers.
        currencies->currencies = {MakeCurrency()};
        StartRoot();
        item = MakeItem("Speed", 10, 5, 1, 2, 3);
    }

    // The name prefixes the stored keys, as in Speedlvl and SpeedPrice, so two items with the same
    // name share their progress. The value runs in a straight line from 1 at level 0 to 2 at
    // maxLevel.
    std::unique_ptr<UpgradeItemData> MakeItem(const std::string& name, float startPrice, float cost, float coefficient,
                                              float fixedNumber, int32_t maxLevel) {
        auto i = std::make_unique<UpgradeItemData>();
        i->SetTypeInfo(&engine::TypeInfoOf<UpgradeItemData>());
        i->name = name;
        i->startPrice = startPrice;
        i->costPerUpdate = cost;
        i->coefficient = coefficient;
        i->fixedNumber = fixedNumber;
        i->maxLevel = maxLevel;
        i->minValue = 1;
        i->maxValue = 2;
        i->valueCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        return i;
    }

    // Earns through the bus, so the table must be started and the bus must still exist.
    void Give(int32_t amount) { EventRunner::EarnCurrency(0, amount, false); }
    int32_t Balance() const { return currencies->At(0).currencyAmount; }

    // A button with its labels on the same panel object that the panel starts.
    UpgradePanel* MakePanel(std::vector<UpgradeItemData*> items) {
        panel = Make("Panel")->AddComponent<UpgradePanel>();
        // Items and buttons are added in step, so the same index finds an item and its card.
        for (UpgradeItemData* i : items) {
            panel->itemDatas.emplace_back(i);
            engine::SceneObject* o = Make(i->name + "Button");
            o->AddComponent<engine::Button>();
            UpgradeButton* b = o->AddComponent<UpgradeButton>();
            b->item = i;
            b->inactiveAlpha = 0.4f;
            b->level = Make("level")->AddComponent<engine::Text>();
            b->price = Make("price")->AddComponent<engine::Text>();
            panel->upgradeButtons.emplace_back(b);
        }
        // Returned without being started, so a test can set the balance and stored keys before the
        // buttons first refresh.
        return panel;
    }
    UpgradeButton* ButtonAt(size_t i) { return panel->upgradeButtons[i].get(); }

    std::unique_ptr<UpgradeItemData> item;
    UpgradePanel* panel = nullptr;
};

TEST_F(UpgradeTest, PricesGrowByRoundedIncrementsHalvesToEven) {
    item->Initialize();
    EXPECT_EQ(item->CurrentPrice(), 10);
    EXPECT_FLOAT_EQ(item->value, 1.0f);
    Give(100);
    // With a coefficient of 1 the increment for level n is 5 * n / 2. Rounding halves away from
    // zero would give 3 for the first step and a price of 13.
    int32_t expectedPrices[] = {12, 17, 25};  // + round(2.5) = 2, round(5) = 5, round(7.5) = 8
    int32_t paid = 0;
    for (int32_t n = 0; n < 3; ++n) {
        // Read before Upgrade raises it. The three purchases cost 10 + 12 + 17 = 39 and leave 61.
        paid += item->CurrentPrice();
        ASSERT_TRUE(item->Upgrade());
        EXPECT_EQ(item->currentLevel, n + 1);
        EXPECT_EQ(item->CurrentPrice(), expectedPrices[n]);
        EXPECT_EQ(engine::Prefs::GetInt("Speedlvl"), n + 1);
        EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SpeedPrice"), static_cast<float>(expectedPrices[n]));
        EXPECT_EQ(Balance(), 100 - paid);
    }
    // Level 3 of 3 is full progress, which maps to maxValue.
    EXPECT_FLOAT_EQ(item->value, 2.0f);
    EXPECT_FALSE(item->Upgrade()) << "the top level refuses";
    EXPECT_EQ(Balance(), 100 - paid);

    // The next start reads what was stored.
    auto again = MakeItem("Speed", 10, 5, 1, 2, 3);
    // A new object with the same name finds level 3 and price 25 in the preferences, in place of
    // its starting values.
    again->Initialize();
    EXPECT_EQ(again->currentLevel, 3);
    EXPECT_EQ(again->CurrentPrice(), 25);
}

TEST_F(UpgradeTest, UsableButtonMayStillRefuseAFractionalPrice) {
    // The button compares the balance with the price cut to a whole number, while the purchase
    // compares it with the full 10.5. A balance of 10 falls between the two.
    auto fractional = MakeItem("Half", 10.5f, 1, 1, 1, 5);
    MakePanel({fractional.get()});
    Give(10);
    panel->OnSceneLoadComplete();
    UpgradeButton* b = ButtonAt(0);
    EXPECT_TRUE(b->group->interactable) << "10 >= the truncated price 10";
    EXPECT_FLOAT_EQ(b->group->alpha, 1.0f);
    EXPECT_EQ(b->price->text, "10");
    // Goes through the engine button, so the click handler must have been connected when the panel
    // started.
    b->sceneObject().GetComponent<engine::Button>()->Click();
    EXPECT_EQ(fractional->currentLevel, 0) << "10.5 > 10: refused";
    EXPECT_EQ(Balance(), 10);
    EXPECT_FALSE(engine::Prefs::HasKey("Halflvl"));
    EXPECT_FALSE(b->punchTween.IsActive()) << "a refused click gives no feedback";
    EXPECT_EQ(eventLog.Count(EventTypes::CurrencySpent), 0);
}

TEST_F(UpgradeTest, TopLevelShowsMaxAndIsInert) {
    auto capped = MakeItem("Cap", 1, 1, 1, 1, 2);
    engine::Prefs::SetInt("Caplvl", 5);  // stored above a lowered maxLevel
    MakePanel({capped.get()});
    Give(1000);
    panel->InitializeUpgrade();
    UpgradeButton* b = ButtonAt(0);
    EXPECT_EQ(b->price->text, "Max");
    // The stored level is shown as it is, while Progression limits 5 / 2 to 1.
    EXPECT_EQ(b->level->text, "Lv 5");
    EXPECT_FALSE(b->group->interactable);
    EXPECT_FLOAT_EQ(b->group->alpha, 0.4f);
    EXPECT_FLOAT_EQ(capped->Progression(), 1.0f);
    EXPECT_FALSE(capped->Upgrade());
    // The balance of 1000 covers the price many times over, so the refusal comes from the level.
    EXPECT_EQ(Balance(), 1000);
}

TEST_F(UpgradeTest, ClicksBuyPunchAndRefreshEveryButton) {
    auto other = MakeItem("Other", 50, 1, 1, 1, 5);
    MakePanel({item.get(), other.get()});
    // Enough for either item, but not for both: after paying 10 the remaining 45 no longer covers
    // the other item's 50.
    Give(55);
    panel->InitializeUpgrade();
    UpgradeButton* b = ButtonAt(0);
    UpgradeButton* o = ButtonAt(1);
    EXPECT_TRUE(o->group->interactable);

    b->Upgrade();
    EXPECT_EQ(b->level->text, "Lv 1");
    EXPECT_EQ(b->price->text, "12");
    EXPECT_EQ(Balance(), 45);
    EXPECT_FALSE(o->group->interactable) << "every button refreshes on CurrencySpent";
    EXPECT_TRUE(b->punchTween.IsActive());
    // A copy of the handle, since the next click puts a new tween into punchTween.
    engine::TweenHandle first = b->punchTween;
    // A few frames in, the scale is away from one, so the second click lands in the middle of the
    // first punch.
    Frames(3);
    EXPECT_NE(b->transform().localScale(), engine::Vector3::one());
    b->Upgrade();
    EXPECT_FALSE(first.IsActive()) << "the second click completes the first punch";
    EXPECT_TRUE(b->punchTween.IsActive());
    Seconds(1.0f);
    // Completing the first punch before starting the second lets the scale come back to exactly
    // one.
    EXPECT_EQ(b->transform().localScale(), engine::Vector3::one());
}

TEST_F(UpgradeTest, WinningResetsTheStoredProgressForTheNextLoad) {
    MakePanel({item.get()});
    Give(100);
    panel->InitializeUpgrade();
    ASSERT_TRUE(item->Upgrade());
    ASSERT_TRUE(item->Upgrade());
    // Failing comes first, while there is still progress that a wrong reset would wipe.
    EventRunner::LevelFail();
    EXPECT_EQ(engine::Prefs::GetInt("Speedlvl"), 2) << "a failed level keeps the purchases";
    EventRunner::LevelSuccess();
    // The default of -1 shows that a 0 was written and the key not merely removed.
    EXPECT_EQ(engine::Prefs::GetInt("Speedlvl", -1), 0);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("SpeedPrice"), 10.0f);
    EXPECT_EQ(item->currentLevel, 2) << "memory keeps the old level until the next load";

    // The level-end sweep, then the next load starts the panel again.
    EventRunner::LevelFinish();
    // Reads the stored level 0 and price 10 back into the item and registers the level-scoped
    // handlers that the sweep removed.
    panel->InitializeUpgrade();
    EXPECT_EQ(item->currentLevel, 0);
    EXPECT_EQ(ButtonAt(0)->price->text, "10");
}

TEST_F(UpgradeTest, ACardTheGameLeftWithoutAnItemIsHiddenAndInert) {
    // A shop of one item on a panel of two cards: the second slot stays empty.
    auto other = MakeItem("Other", 50, 1, 1, 1, 5);
    MakePanel({item.get(), other.get()});
    UpgradeButton* empty = ButtonAt(1);
    // Both references to the item are cleared, the card's and the panel's, since each is followed
    // separately.
    empty->item = nullptr;
    panel->itemDatas[1] = nullptr;
    Give(100);
    EXPECT_NO_THROW(panel->InitializeUpgrade());
    EXPECT_FALSE(empty->sceneObject().activeSelf());
    EXPECT_EQ(ButtonAt(0)->price->text, "10");
    // Called directly, because a hidden card gets no clicks or events, yet both methods must cope
    // with a missing item.
    EXPECT_NO_THROW(empty->SetupUI());
    EXPECT_NO_THROW(empty->Upgrade());
    // Nothing of it answers the bus: spending and winning reach only the filled card.
    EventHandler refresh = EventHandler::Of(empty, &UpgradeButton::SetupUI);
    // Handlers compare equal when object and method match, so this finds a registration of the
    // empty card alone.
    for (auto& h : Bus().Handlers(EventTypes::CurrencySpent)) EXPECT_FALSE(h == refresh);
    ButtonAt(0)->Upgrade();
    EXPECT_EQ(Balance(), 90);
    // The reset on a win goes through the panel's items and has to step over the empty slot.
    EXPECT_NO_THROW(EventRunner::LevelSuccess());
}

TEST_F(UpgradeTest, RepeatedStartsDoNotPileUpRegistrations) {
    MakePanel({item.get()});
    UpgradeButton* b = ButtonAt(0);
    for (int i = 0; i < 3; ++i) panel->InitializeUpgrade();
    auto count = [&](EventTypes t, const EventHandler& h) {
        int n = 0;
        for (auto& x : Bus().Handlers(t)) n += x == h;
        return n;
    };
    EventHandler refresh = EventHandler::Of(b, &UpgradeButton::SetupUI);
    // The refresh belongs to a button and the reset to the panel, so destroying the button must
    // take only the refresh off the bus.
    EventHandler reset = EventHandler::Of(panel, &UpgradePanel::OnLevelSuccess);
    EXPECT_EQ(count(EventTypes::LevelLoaded, refresh), 1);
    EXPECT_EQ(count(EventTypes::CurrencySpent, refresh), 1);
    EXPECT_EQ(count(EventTypes::LevelSuccess, reset), 1);

    // A handler left behind would have the bus call into a destroyed object.
    engine::DestroyImmediate(&b->sceneObject());
    EXPECT_EQ(count(EventTypes::LevelLoaded, refresh), 0) << "a destroyed button leaves the bus";
    EXPECT_EQ(count(EventTypes::CurrencySpent, refresh), 0);
    EventRunner::LevelFinish();
    EXPECT_EQ(count(EventTypes::LevelSuccess, reset), 0) << "the reset is level-scoped";
}

TEST_F(UpgradeTest, BadTuningIsContainedAndReported) {
    // maxLevel 0: progress and value stay at the start, nothing can be bought.
    auto flat = MakeItem("Flat", 1, 1, 1, 1, 0);
    flat->Initialize();
    // Level 0 of 0 would divide zero by zero, so this must come out as 0 and not as a value that
    // spreads into the curve.
    EXPECT_FLOAT_EQ(flat->Progression(), 0.0f);
    EXPECT_FLOAT_EQ(flat->value, 1.0f);
    Give(100);
    EXPECT_FALSE(flat->Upgrade());

    auto zero = MakeItem("Zero", 5, 1, 1, 0, 4);
    log.Clear();
    zero->Initialize();
    // Reported at the start, before any purchase needs the division.
    EXPECT_EQ(log.Count("fixedNumber is 0"), 1);
    struct Case {
        float cost, coefficient, fixedNumber;
        int32_t level, expected;
        bool logged;
    } cases[] = {
        {1, 1, 0, 1, 0, true},       // infinite
        {0, 1, 0, 1, 0, true},       // not a number
        {3e9f, 1, 1, 1, 0, true},    // beyond the 32-bit range
        {-3e9f, 1, 1, 1, 0, true},
        {3, 1, 2, 1, 2, false},      // 1.5 rounds to 2
        {5, 1, 2, 1, 2, false},      // 2.5 rounds to 2
        {-5, 1, 2, 1, -2, false},
    };
    // Results that are not finite or do not fit in 32 bits become 0 and log one line. The others
    // round quietly, halves to even, so -5 / 2 = -2.5 gives -2.
    for (const Case& k : cases) {
        auto i = MakeItem("Case", 0, k.cost, k.coefficient, k.fixedNumber, 4);
        // Cleared per case, so the line count belongs to this PriceIncrement call.
        log.Clear();
        EXPECT_EQ(i->PriceIncrement(k.level), k.expected) << k.cost << " " << k.fixedNumber;
        EXPECT_EQ(log.lines().size(), k.logged ? 1u : 0u);
    }
    // A purchase with a broken increment still goes through at the old price.
    ASSERT_TRUE(zero->Upgrade());
    EXPECT_EQ(zero->CurrentPrice(), 5);
    // The failed increment counts as 0, so the price stays 5 and one purchase takes 100 to 95.
    EXPECT_EQ(Balance(), 95);
}

TEST_F(UpgradeTest, RefusedPaymentChangesNothing) {
    item->Initialize();
    Give(100);
    // Removed only after Give, which itself needs the bus.
    root->eventManager.reset();  // no bus: SpendCurrency cannot pay
    // Payment comes before the changes to level, price and stored keys, so a refusal leaves
    // nothing to undo.
    EXPECT_FALSE(item->Upgrade());
    EXPECT_EQ(item->currentLevel, 0);
    EXPECT_EQ(item->CurrentPrice(), 10);
    EXPECT_FALSE(engine::Prefs::HasKey("Speedlvl"));
}

TEST_F(UpgradeTest, AuthoredItemsLoad) {
    for (const char* path : {"assets/upgrades/RunSpeed.asset.json", "assets/upgrades/StackCapacity.asset.json"}) {
        auto* loaded = engine::AssetDatabase::Get().Load<UpgradeItemData>(path);
        loaded->Initialize();
        // The temporary profile holds no progress for these items, so they start at level 0.
        EXPECT_EQ(loaded->currentLevel, 0) << path;
        EXPECT_GT(loaded->maxLevel, 0) << path;
        EXPECT_NE(loaded->fixedNumber, 0.0f) << path;
        EXPECT_FLOAT_EQ(loaded->value, loaded->minValue) << path;
        // CurrentPrice drops the fraction, so the authored price is cut the same way.
        EXPECT_EQ(loaded->CurrentPrice(), static_cast<int32_t>(loaded->startPrice)) << path;
    }
}

}  // namespace
