/*
 * Checks the effects that carry earned currency to its counter: flying icons, floating texts and
 * dropped elements that turn into texts. The drop manager takes their objects from a pool, starts
 * tweens on them, and the currency is credited when the effect gets there, not when it is
 * launched. A reward can also be promised first and is then paid once, by its icons or in one sum
 * when the level finishes or the game quits. The tests advance the world's clock to just before
 * and just after each expected moment and compare events, amounts and pool counts.
 */
#include <cmath>

#include "EconomyFixture.h"
#include "economy/CurrencyCounterHost.h"
#include "economy/CurrencyDropElementController.h"
#include "economy/CurrencyDropManager.h"
#include "economy/CurrencyDropText.h"
#include "economy/CurrencyUI.h"
#include "engine/content/AssetDatabase.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "services/PoolingManager.h"
#include "services/ServicesTypes.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;

namespace {

// The menus' side of the effects: one counter per currency and a parent for flying icons.
class FakeCounterHost : public engine::Behaviour, public CurrencyCounterHost {
public:
    // Indexed by currency id, so a currency beyond the end of the list has no counter.
    std::vector<engine::Ref<CurrencyUI>> counters;
    engine::Ref<engine::Transform> flyParent;
    CurrencyUI* CurrencyCounter(int32_t id) const override {
        // The sign is tested before the cast, because a negative id turned into size_t would
        // become a huge index. An id without a counter gives null, which the drop manager must
        // cope with.
        return id >= 0 && static_cast<size_t>(id) < counters.size() ? counters[static_cast<size_t>(id)].get() : nullptr;
    }
    engine::Transform* FlyingCurrencyParent() const override { return flyParent.get(); }
};

// Builds the surroundings the effects need: two currencies, pools of four objects for three
// templates, a main camera, and a fake menu with one counter. The pooling and drop managers are
// added to the root while it is being started, and their pointers are kept for the tests.
class CurrencyDropTest : public test::EconomyTest {
protected:
    CurrencyDropTest() {
        // The types are registered before the templates are loaded, because loading has to create
        // the components that the templates name.
        engine::RegisterUiTypes();
        engine::RegisterRenderTypes();
        Tandrix::RegisterServicesTypes();
        currencies->currencies = {MakeCurrency(), MakeCurrency()};

        auto& db = engine::AssetDatabase::Get();
        table = std::make_unique<ScriptablePooling>();
        // The table is built in code instead of being loaded as an asset, so its type information
        // is set by hand.
        table->SetTypeInfo(&engine::TypeInfoOf<ScriptablePooling>());
        const char* paths[] = {"templates/economy/CurrencyIcon.template.json",
                               "templates/economy/CurrencyDropElement.template.json",
                               "templates/economy/CurrencyText.template.json"};
        const char* names[] = {"Currency", "CurrencyDropElement", "CurrencyText"};
        for (int i = 0; i < 3; ++i) {
            PoolObject entry;
            entry.objectPrefab = db.LoadTemplate(paths[i]);
            entry.poolName = names[i];
            // Kept small so that a test can easily empty a pool and see what happens then.
            entry.objectCount = 4;
            // Switching an object off is what returns it to its pool, so an effect only has to
            // deactivate its object when it is done.
            entry.goBackOnDisable = true;
            table->poolObjects.push_back(entry);
        }

        engine::SceneObject* cam = Make("Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 10, -10});
        cam->transform().LookAt(engine::Vector3::zero());
        cam->AddComponent<engine::Camera>();

        host = Make("Menus")->AddComponent<FakeCounterHost>();
        host->flyParent = &Make("SuccessPanelChild")->transform();
        engine::SceneObject* c = Make("Counter");
        c->transform().SetPosition({200, 650, 0});
        counter = c->AddComponent<CurrencyUI>();
        counter->currencyImage = Make("Icon")->AddComponent<engine::Image>();
        counter->currencyImage->transform().SetParent(&c->transform());
        counter->currencyImage->sprite = &coinSprite;
        engine::SceneObject* target = Make("Target");
        target->transform().SetParent(&c->transform());
        // Set apart from the counter, which stands at (200, 650), so a landing at the fly target
        // cannot be mistaken for one at the counter itself.
        target->transform().SetPosition({180, 660, 0});
        counter->flyCurrencyTargetTransform = &target->transform();
        host->counters = {counter};  // currency 1 has no counter

        StartRoot([this](MainManager* m) {
            engine::SceneObject* holder = Make("Pool");
            pool = m->sceneObject().AddComponent<PoolingManager>();
            pool->poolingData = table.get();
            pool->poolParent = &holder->transform();
            m->poolingManager.Set(pool);
            drops = m->sceneObject().AddComponent<CurrencyDropManager>();
            m->currencyDropManager.Set(drops);
        });
    }

    // Counts the credit events, not the money: ten icons of 5 give 10 here and 50 in the currency.
    int Earned() const { return eventLog.Count(EventTypes::CurrencyEarned); }

    engine::Sprite coinSprite;
    std::unique_ptr<ScriptablePooling> table;
    FakeCounterHost* host = nullptr;
    CurrencyUI* counter = nullptr;
    PoolingManager* pool = nullptr;
    CurrencyDropManager* drops = nullptr;
};

// Launches ten icons worth 5 each from a pool of four. Each one must credit its own share after a
// second of flight, making ten events and 50 in total.
TEST_F(CurrencyDropTest, FlyingIconsCreditOnArrivalOneEventEach) {
    ASSERT_EQ(CurrencyDropManager::Current(), drops);
    ASSERT_EQ(pool->QueuedCount(PoolID::Currency), 4u);
    const double start = world.time().time;
    for (int i = 0; i < 10; ++i) drops->FlyCurrency({float(i % 3) - 1, 0, float(i % 2)}, 5, 0);
    // Ten icons from a pool of four: the rest are made on demand.
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 0u);
    // Collected while the icons are in the air, because they go back to the pool on landing. The
    // pointers stay usable afterwards, as pooled objects are switched off and not destroyed.
    auto flying = host->flyParent->sceneObject().GetComponentsInChildren<engine::Image>();
    ASSERT_EQ(flying.size(), 10u) << "the icons fly under the success panel";
    EXPECT_EQ(flying[0]->sprite.get(), &coinSprite) << "each icon shows its counter's icon";

    // The checks at 0.9 s and 1.1 s close in on the one-second flight from both sides.
    Seconds(0.9f);
    EXPECT_EQ(Earned(), 0) << "nothing is credited before the icons arrive";
    EXPECT_EQ(currencies->At(0).currencyAmount, 0);
    Seconds(0.2f);
    ASSERT_EQ(Earned(), 10);
    for (auto& e : eventLog.entries) {
        EXPECT_EQ(e.amount, 5);
        EXPECT_FALSE(e.incremental) << "the counter updates at once";
        EXPECT_NEAR(e.time - start, 1.0, 0.05);
    }
    EXPECT_EQ(currencies->At(0).currencyAmount, 50);
    // The pool keeps the six extra icons as well, so it ends with ten and not with the four it
    // began with.
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 10u) << "every icon went back to its pool";
    for (engine::Image* icon : flying) {
        EXPECT_FALSE(icon->sceneObject().activeSelf());
        engine::Vector3 at = icon->transform().position();
        EXPECT_NEAR(at.x, 180, 1e-3);
        EXPECT_NEAR(at.y, 660, 1e-3);
    }
}

// A promised reward (the level-end burst) reaches the currency exactly once: by its icons when
// they land, or all at once when the run moves on first, the icons then landing for nothing.
TEST_F(CurrencyDropTest, PromisedRewardIsCreditedOnceWhetherItLandsOrIsSettled) {
    // The whole sum counts as in flight from the promise on, before a single icon has started. The
    // ten icons of 5 launched next only work it off.
    drops->Promise(0, 50);
    EXPECT_EQ(drops->lastReward(), 50);
    EXPECT_EQ(drops->InFlight(0), 50);
    for (int i = 0; i < 10; ++i) drops->FlyPromised({0, 0, 0}, 5, 0);
    Seconds(1.1f);
    EXPECT_EQ(currencies->At(0).currencyAmount, 50) << "landed";
    EXPECT_EQ(drops->InFlight(0), 0);

    // The next level's reward: the player presses on while four icons are in the air and six
    // have not even started.
    drops->Promise(0, 50);
    for (int i = 0; i < 4; ++i) drops->FlyPromised({0, 0, 0}, 5, 0);
    Seconds(0.5f);
    // Finishing the level half a second into the flight pays the full 50 at once, including the
    // part of the six icons not yet launched. The total goes from 50 to 100.
    EventRunner::LevelFinish();
    EXPECT_EQ(currencies->At(0).currencyAmount, 100) << "settled at once";
    // Lets the four icons already in the air land. The six launched after that belong to a reward
    // already paid, so neither group may raise the total above 100.
    Seconds(1.0f);
    for (int i = 0; i < 6; ++i) drops->FlyPromised({0, 0, 0}, 5, 0);
    Seconds(1.1f);
    EXPECT_EQ(currencies->At(0).currencyAmount, 100) << "late icons credit nothing more";

    // Quitting settles too.
    drops->Promise(0, 50);
    // No icon was launched for this promise, so the 50 can only come from the settling at quit.
    // The stored amount is checked too, since nothing runs afterwards to save it.
    world.Quit();
    EXPECT_EQ(currencies->At(0).currencyAmount, 150);
    EXPECT_EQ(engine::Prefs::GetInt("Currency0", 0), 150);
}

// Follows one text through its life: it starts at size zero, credits at about 0.5 s, waits 0.1 s,
// shrinks for 0.3 s and is switched off at about 0.9 s. The checks fall at 0.45, 0.55, 0.85 and
// 1.0 s.
TEST_F(CurrencyDropTest, FloatingTextPopsCreditsAndShrinksAway) {
    drops->CurrencyText({0, 1, 0}, 12, 0, 1.0f);
    auto texts = counter->sceneObject().GetComponentsInChildren<CurrencyDropText>();
    ASSERT_EQ(texts.size(), 1u) << "the text lives under its counter";
    // The object is kept by reference because it is looked at again after it has been switched
    // off.
    engine::SceneObject& copy = texts[0]->sceneObject();
    EXPECT_EQ(texts[0]->TargetText->text, "+12");
    EXPECT_EQ(copy.transform().localScale(), engine::Vector3::zero());

    Seconds(0.45f);
    EXPECT_EQ(Earned(), 0);
    Seconds(0.1f);
    EXPECT_EQ(Earned(), 1);
    EXPECT_EQ(currencies->At(0).currencyAmount, 12);
    EXPECT_TRUE(copy.activeSelf());
    Seconds(0.3f);
    EXPECT_TRUE(copy.activeSelf()) << "the shrink waits 0.1 s and lasts 0.3 s";
    Seconds(0.15f);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(copy.transform().localScale(), engine::Vector3::zero());
}

// Currency 1 has no counter to fly to, so both calls credit at once: 7 + 3 = 10 in two events,
// with no time passing in between. Skipping the credit along with the effect would lose the
// player's money.
TEST_F(CurrencyDropTest, ACurrencyWithoutACounterIsCreditedWithoutAnEffect) {
    size_t queued = pool->QueuedCount(PoolID::Currency);
    drops->FlyCurrency({0, 0, 0}, 7, 1);
    drops->CurrencyText({0, 0, 0}, 3, 1, 1.0f);
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), queued) << "no icon is taken";
    EXPECT_EQ(Earned(), 2);
    EXPECT_EQ(currencies->At(1).currencyAmount, 10);
}

TEST_F(CurrencyDropTest, DropElementShowsItsKindJumpsAndTurnsIntoText) {
    // A copy of the world's generator, taken before the drop, foretells its draws without using
    // them up. It only works while the drop draws in the same order as below: the turn, then the x
    // offset, then the z offset.
    engine::RandomGenerator expected = world.random();
    const engine::Vector3 start{2, 3, -1};
    drops->CurrencyDropElement(CurrencyDropElement::Coin, start, 9.0f, 4, 0, false, 0.5f, 2.0f, 0.6f);
    auto elements = pool->poolParent->sceneObject().GetComponentsInChildren<CurrencyDropElementController>();
    ASSERT_EQ(elements.size(), 1u);
    CurrencyDropElementController* e = elements[0];
    ASSERT_EQ(e->dropElements.size(), 3u);
    EXPECT_FALSE(e->dropElements[0]->activeSelf());
    EXPECT_FALSE(e->dropElements[1]->activeSelf());
    EXPECT_TRUE(e->dropElements[2]->activeSelf()) << "Coin is the third variant";

    float yaw = expected.Range(0.0f, 170.0f);
    float rx = expected.Range(-1.5f, 1.5f);
    float rz = expected.Range(-1.5f, 1.5f);
    EXPECT_NEAR(e->transform().eulerAngles().y, yaw, 1e-3);

    // Just past the jump of 0.6 s, so the element has landed but is still in its wait of 0.5 s. It
    // comes down to height 0 although it started at 3.
    Seconds(0.65f);
    engine::Vector3 landed = e->transform().position();
    EXPECT_NEAR(landed.x, start.x + rx, 1e-4) << "x offset drawn first";
    EXPECT_NEAR(landed.z, start.z + rz, 1e-4);
    EXPECT_NEAR(landed.y, 0.0f, 1e-5);
    EXPECT_EQ(e->transform().localScale(), engine::Vector3::one()) << "targetScale is not used";
    EXPECT_TRUE(e->sceneObject().activeSelf());

    // Now 1.15 s have passed, just over the 0.6 s jump plus the 0.5 s wait. The element has given
    // way to its text, which has yet to credit.
    Seconds(0.5f);
    EXPECT_FALSE(e->sceneObject().activeSelf()) << "the element goes back after its wait";
    auto texts = counter->sceneObject().GetComponentsInChildren<CurrencyDropText>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->TargetText->text, "+4");
    EXPECT_EQ(Earned(), 0);
    // The text credits about half a second after it appears, so near 1.6 s in all. This brings the
    // clock to 1.7 s.
    Seconds(0.55f);
    EXPECT_EQ(Earned(), 1);
    EXPECT_NEAR(texts[0]->transform().localScale().x, 0.75f, 1e-4) << "the follow-up text grows to 0.75";
}

TEST_F(CurrencyDropTest, ADisabledElementCreditsNothing) {
    drops->CurrencyDropElement(CurrencyDropElement::Dollar, {0, 1, 0}, 1, 9, 0, true, 0.5f, 1.0f, 0.3f);
    // The jump of 0.3 s is over and the wait of 0.5 s is under way, so the element is caught after
    // landing but before it turns into a text.
    Seconds(0.4f);
    // The pool's reset at a level's end deactivates it while it waits.
    EventRunner::LevelFinish();
    // Runs far past the moment the credit would have come, to show that it was cancelled and not
    // merely late.
    Seconds(2.0f);
    EXPECT_EQ(Earned(), 0);
    EXPECT_EQ(currencies->At(0).currencyAmount, 0);
}

// Reuses an element in the middle of its jump. The old tweens must end without paying their 9, so
// that only the 3 of the second drop arrives.
TEST_F(CurrencyDropTest, ANewDropCompletesThePreviousTweensWithoutTheirCredit) {
    drops->CurrencyDropElement(CurrencyDropElement::Diamond, {0, 1, 0}, 1, 9, 0, true, 0.2f, 1.0f, 1.0f);
    auto* e = pool->poolParent->sceneObject().GetComponentsInChildren<CurrencyDropElementController>()[0];
    Frames(2);
    // The handle is copied because the second drop puts a new tween in this field, and the old one
    // could then no longer be asked whether it has ended.
    engine::TweenHandle oldJump = e->jumpTween;
    // Called on the element itself and not through the manager, since the pool would hand out a
    // different, free element while this one is busy.
    e->GetCurrencyDropElement(CurrencyDropElement::Dollar, {5, 1, 5}, 1, 3, 0.2f, true, 0, 1.0f, 0.5f);
    EXPECT_FALSE(oldJump.IsActive());
    EXPECT_TRUE(e->dropElements[0]->activeSelf());
    EXPECT_FALSE(e->dropElements[1]->activeSelf());
    Seconds(3.0f);
    ASSERT_EQ(Earned(), 1) << "only the second drop credits";
    EXPECT_EQ(eventLog.entries[0].amount, 3);
}

}  // namespace
