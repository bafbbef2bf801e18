/*
 * Drives the menu panels in a simulated scene and checks what the player would see or hear: fades,
 * the active panel, label texts, currency counters, tutorial hints, the loading iris and sounds.
 * The first tests use bare PanelManager objects; the MenuManagerTest fixture then wires one
 * MenuManager to its panels. Its tests send events through EventRunner or Bus(), let time pass
 * with Frames and Seconds, and read the panels' state. Start() initialises the settings and then
 * the menus, so asset tables and currencies have to be in place before it. Setting the time scale
 * to 0 shows which fades and waits run on real time.
 */
#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "economy/CurrencyManager.h"
#include "economy/CurrencyUI.h"
#include "economy/EconomyTypes.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"
#include "framework/events/EventRunner.h"
#include "menus/FailPanel.h"
#include "menus/GamePanel.h"
#include "menus/LoadingPanel.h"
#include "menus/MenuManager.h"
#include "menus/SettingsPanel.h"
#include "menus/TutorialPanel.h"
#include "menus/WinPanel.h"
#include "services/AssetManager.h"
#include "services/ServicesTypes.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/content/AssetDatabase.h"
#include "menus/QXButton.h"
#include "menus/QXToggle.h"
#include "services/audio/AudioManager.h"
#include "services/audio/AudioManagerTypes.h"
#include "framework/utility/DeveloperKeys.h"

using namespace menutest;
using Tandrix::Managers::Events::BoolArgs;
using Tandrix::Managers::Events::CurrencyArgs;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::IntArgs;

// ---- fades -------------------------------------------------------------------------------------

TEST_F(MenusTest, FadeInStartsFromPartialAlphaOnRealTimeWhilePaused) {
    auto* panel = Panel<PanelManager>("P");
    // A full fade takes one second, so starting from alpha 0.5 leaves half a second, or 30 steps
    // at 60 fps. A fade that restarted from 0 would still be far from 1 at the checks below.
    panel->appearTime = 1.0f;
    panel->Initialize();
    auto& group = *panel->canvasGroup;
    group.alpha = 0.5f;
    group.interactable = group.blocksRaycasts = false;
    engine::Time::SetTimeScale(0.0f);
    Frames(1);
    panel->Appear(nullptr);
    // Appear takes one step inside the call itself, which is why 28 frames make 29 steps: 0.5 +
    // 29/60 is about 0.983.
    Frames(28);  // 29 steps of 1/60 s: just short of half a second
    EXPECT_LT(group.alpha, 1.0f);
    EXPECT_FALSE(group.interactable);
    Frames(2);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    // The group accepts input one frame after the alpha reaches 1, so a half-visible panel can't
    // be clicked.
    Frames(1);
    EXPECT_TRUE(group.interactable);
    EXPECT_TRUE(group.blocksRaycasts);
}

TEST_F(MenusTest, FadeOutDeactivatesAndDisappearOnInactivePanelDoesNothing) {
    auto* panel = Panel<PanelManager>("P");
    // The wait of 0.3 s below leaves a margin of about three frames over this fade.
    panel->disappearTime = 0.25f;
    panel->Initialize();
    Frames(1);
    panel->Disappear();
    Seconds(0.3f);
    EXPECT_FALSE(panel->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(panel->canvasGroup->alpha, 0.0f);
    EXPECT_FALSE(panel->canvasGroup->interactable);
    EXPECT_FALSE(panel->canvasGroup->blocksRaycasts);

    // The panel is inactive by now. A second Disappear must neither start a routine nor leave a
    // handle behind, so the count is taken just before the call and compared after it.
    const int routines = world.liveRoutineCount();
    panel->Disappear();
    EXPECT_EQ(world.liveRoutineCount(), routines);
    EXPECT_FALSE(panel->appearDisappearCoroutine);
}

TEST_F(MenusTest, PanelWithoutGroupNamesItself) {
    // This object gets a PanelManager but no canvas group. Initialize has to throw, and the
    // message must contain the object's name so that the faulty panel can be found in a large
    // scene.
    engine::SceneObject* o = engine::SceneObject::Create("Bare", &canvasObj->transform());
    auto* panel = o->AddComponent<PanelManager>();
    try {
        panel->Initialize();
        // Reached when Initialize returns normally; without it the test would pass although
        // nothing was thrown.
        FAIL() << "expected an error";
    } catch (const engine::MissingReference& e) {
        EXPECT_NE(std::string(e.what()).find("Bare"), std::string::npos);
    }
}

// ---- menu manager ------------------------------------------------------------------------------

class MenuManagerTest : public MenusTest {
protected:
    // Builds the whole menu by hand, giving each panel the children and references its tests use.
    // Nothing is initialised here, so a test can still change settings or tables before it calls
    // Start().
    MenuManagerTest() {
        RegisterEconomyTypes();
        Tandrix::RegisterServicesTypes();
        engine::SceneObject* holder = Make("Menus");
        menu = holder->AddComponent<MenuManager>();
        game = Panel<GamePanel>("GamePanel");
        game->settingsButton = Child("SettingsButton", &game->transform());
        game->levelText = Child("LevelText", &game->transform())->AddComponent<engine::Text>();
        game->nextLevelText = Child("NextText", &game->transform())->AddComponent<engine::Text>();
        game->currencyParent = &Child("Counters", &game->transform())->transform();
        engine::SceneObject* stick = Child("Joystick", &game->transform());
        game->onScreenJoystick = stick->AddComponent<engine::FloatingJoystick>();
        tutorial = Panel<TutorialPanel>("Tutorial");
        // The hints start hidden, so an active one later must have been switched on by the
        // tutorial panel. Their position in the list is the index that the hint test checks.
        for (int i = 0; i < 5; ++i) {
            engine::SceneObject* hint = Child("Hint" + std::to_string(i), &tutorial->transform());
            hint->SetActive(false);
            tutorial->tutorialPanels.emplace_back(hint);
        }
        settingsPanel = Panel<SettingsPanel>("Settings");
        // Looping over the addresses of the three fields gives each switch its own toggle object,
        // with the knob image on a child of it.
        for (auto* t : {&settingsPanel->soundToggle, &settingsPanel->musicToggle, &settingsPanel->vibToggle}) {
            engine::SceneObject* o = Child("Toggle", &settingsPanel->transform());
            auto* knob = Child("Knob", &o->transform())->AddComponent<engine::Image>();
            *t = o->AddComponent<QXToggle>();
            (*t)->icon = knob;
        }
        fail = Panel<FailPanel>("Fail");
        fail->levelText = Child("Text", &fail->transform())->AddComponent<engine::Text>();
        win = Panel<WinPanel>("Win");
        win->levelText = Child("Text", &win->transform())->AddComponent<engine::Text>();
        loading = Panel<LoadingPanel>("Loading");
        // Closing and opening the iris take half a second each. The iris tests choose their waits
        // around this: 0.2 or 0.3 s falls part way, 0.6 s is past the end.
        loading->appearTime = 0.5f;
        loading->disappearTime = 0.5f;
        auto* irisRect = Child("Iris", &loading->transform())->GetComponent<engine::RectTransform>();
        // The size of the rect and _ltTransitionWidth below are both 800, so the iris begins fully
        // open and the tests can expect that same width after it reopens.
        irisRect->SetSizeDelta({800.0f, 800.0f});
        iris = loading->sceneObject().AddComponent<LooneyToonsScript>();
        iris->looneyToonsTransition = irisRect;
        iris->_ltTransitionWidth = 800.0f;
        loading->looneyToons = iris;
        // Both result panels begin inactive, so a test that finds one active knows that an event
        // brought it up.
        fail->sceneObject().SetActive(false);
        win->sceneObject().SetActive(false);
        menu->gamePanel = game;
        menu->tutorialPanel = tutorial;
        menu->loadingPanel = loading;
        menu->settingsPanel = settingsPanel;
        menu->failPanel = fail;
        menu->successPanel = win;
        root->SetMenuManager(menu);
    }

    // Kept out of the constructor so that tests can prepare their data first. The settings are
    // loaded before the menus, whose settings panel shows them.
    void Start() {
        settings->Initialize();
        menu->Initialize();
    }

    // These pointers are set by the constructor and refer to components that belong to scene
    // objects; the fixture never deletes them.
    MenuManager* menu;
    GamePanel* game;
    TutorialPanel* tutorial;
    SettingsPanel* settingsPanel;
    FailPanel* fail;
    WinPanel* win;
    LoadingPanel* loading;
    LooneyToonsScript* iris;
};

TEST_F(MenuManagerTest, FirstResultOfALevelWins) {
    // Equal delays make the order of the events decide, not the length of the waits. One second is
    // enough for either panel to turn up, so the absence of the fail panel means it was refused
    // and not merely late.
    gameSettings->successPanelAppearTime = 0.5f;
    gameSettings->failPanelAppearTime = 0.5f;
    Start();
    EventRunner::LevelStart();
    EventRunner::LevelSuccess();
    EventRunner::LevelFail();
    Seconds(1.0f);
    EXPECT_TRUE(win->sceneObject().activeSelf());
    EXPECT_FALSE(fail->sceneObject().activeSelf());
    EXPECT_FALSE(game->settingsButton->activeSelf());
    // Both results are logged once, even though the second one brings up no panel.
    EXPECT_EQ(log.Count("Success"), 1);
    EXPECT_EQ(log.Count("Fail"), 1);

    // Only the next LevelStart clears the result: a fail after it shows the fail panel.
    EventRunner::LevelStart();
    EventRunner::LevelFail();
    Seconds(1.0f);
    EXPECT_TRUE(fail->sceneObject().activeSelf());
}

TEST_F(MenuManagerTest, WinTextDependsOnTheDelay) {
    // The level progression reacts after the menus and advances the stored level.
    struct Progression {
        // Stands for the game's own progress: it moves the stored level from 4 to 5 when the
        // success event reaches it.
        static void Advance(EventArgs*) { engine::Prefs::SetInt("Level", engine::Prefs::GetInt("Level", 0) + 1); }
    };
    for (float delay : {0.0f, 0.2f}) {
        SCOPED_TRACE(delay);
        engine::Prefs::SetInt("Level", 4);
        gameSettings->successPanelAppearTime = delay;
        // The menus start on the first pass only, and the progression handler is added right after
        // them, so it runs behind the menu's own handler. Registering it again on the second pass
        // could advance the level twice.
        if (!menu->isInitialized) {
            Start();
            Bus().Register(EventTypes::LevelSuccess, EventHandler::Of(&Progression::Advance));
        }
        // Clears the result of the previous pass; otherwise the second success would be ignored as
        // a late one.
        EventRunner::LevelStart();
        EventRunner::LevelSuccess();
        Seconds(0.5f);
        // With no delay the panel shows before the progression advanced: one less.
        EXPECT_EQ(win->levelText->text, delay > 0.0f ? "Level 5" : "Level 4");
    }
}

TEST_F(MenuManagerTest, ReloadBringsBackTheGamePanelHalfASecondOfRealTimeLater) {
    Start();
    EventRunner::LevelStart();
    EventRunner::LevelFail();
    Seconds(0.6f);
    ASSERT_TRUE(fail->sceneObject().activeSelf());
    // The game panel is hidden by hand, so that its return can only come from the restart below.
    game->Disappear();
    Seconds(0.5f);
    ASSERT_FALSE(game->sceneObject().activeSelf());
    // With the game clock stopped, a wait that ran on scaled time would never end and the panel
    // would stay away.
    engine::Time::SetTimeScale(0.0f);
    EventRunner::LevelRestart();
    // The checks at 0.45 s and 0.55 s bracket the half second. The fail panel stays up in the
    // meantime, so the screen isn't left empty before the game panel is back.
    Seconds(0.45f);
    EXPECT_TRUE(fail->sceneObject().activeSelf());
    EXPECT_FALSE(game->sceneObject().activeSelf());
    Seconds(0.1f);
    EXPECT_TRUE(game->sceneObject().activeSelf());
    Seconds(1.0f);
    EXPECT_FALSE(fail->sceneObject().activeSelf());
}

TEST_F(MenuManagerTest, GamePanelTextsJoystickAndSettingsButtonFollowTheLevel) {
    Start();
    engine::Prefs::SetInt("Level", 0);
    // Switched off beforehand, so that finding it active shows that LevelLoaded turned it on.
    game->settingsButton->SetActive(false);
    Tandrix::Managers::Events::LevelLoadedArgs loaded(0, 3, false, true, false);
    Bus().InvokeEvent(EventTypes::LevelLoaded, &loaded);
    // The stored level counts from zero here: 0 reads as "Level 1" and the next one as "2". The
    // win panel, by contrast, prints the stored number as it is.
    EXPECT_EQ(game->levelText->text, "Level 1");
    EXPECT_EQ(game->nextLevelText->text, "2");
    EXPECT_TRUE(game->settingsButton->activeSelf());
    // The joystick waits for LevelStart; loading a level is not enough to show it.
    EXPECT_FALSE(game->onScreenJoystick->sceneObject().activeSelf());
    EventRunner::LevelStart();
    EXPECT_TRUE(game->onScreenJoystick->sceneObject().activeSelf());
}

TEST_F(MenuManagerTest, WKeyWinsTheLevelOnlyForTheDeveloper) {
    Start();
    EventRunner::LevelStart();
    engine::Input::ScriptKeyDown(engine::Key::W);
    Frames(1);
    EXPECT_FALSE(menu->youWin) << "a player's W is just a key";
    // The key has to be released for a frame, so that the second press counts as a new key-down
    // and not as the first one still held.
    engine::Input::ScriptKeyUp(engine::Key::W);
    Frames(1);
    Tandrix::Utility::DeveloperKeys::Get().overlayShown = true;
    engine::Input::ScriptKeyDown(engine::Key::W);
    Frames(1);
    EXPECT_TRUE(menu->youWin);
}

TEST_F(MenuManagerTest, MissingCounterTemplateLogsOnceAndStartUpGoesOn) {
    // A table without entries: looking up the counter template fails, which must cost the counters
    // but not the rest of the start-up.
    auto* assetsTable = MakeAsset<Tandrix::Managers::AssetManager>();
    root->assetManager.Set(assetsTable);
    Start();
    EXPECT_EQ(log.Count("no template named \"CurrencyUI\""), 1);
    EXPECT_TRUE(game->currencyPanels.empty());
    EXPECT_TRUE(menu->isInitialized);
    // Events for currencies without a counter are skipped.
    CurrencyArgs earned(0, 5, false);
    EXPECT_NO_THROW(Bus().InvokeEvent(EventTypes::CurrencyEarned, &earned));
}

TEST_F(MenuManagerTest, CountersAreBuiltPerCurrencyAndFollowTheTable) {
    // A counter template: a label and an icon.
    engine::SceneObject* tmpl = Make("CounterTemplate");
    tmpl->AddComponent<engine::RectTransform>();
    auto* ui = tmpl->AddComponent<CurrencyUI>();
    ui->currencyAmountText = Child("Amount", &tmpl->transform())->AddComponent<engine::Text>();
    ui->currencyImage = Child("Icon", &tmpl->transform())->AddComponent<engine::Image>();
    auto* assetsTable = MakeAsset<Tandrix::Managers::AssetManager>();
    // The name has to match the one the menus ask for, which is the name quoted in the log message
    // of the test above.
    assetsTable->prefabData.push_back({"CurrencyUI", tmpl});
    assetsTable->Initialize();
    root->assetManager.Set(assetsTable);
    auto* table = MakeAsset<CurrencyManager>();
    table->currencies.resize(2);
    table->currencies[0].currencySign = "$";
    // Stored before the table and the menus start, so the first text already reads "7$", the
    // amount followed by the sign.
    engine::Prefs::SetInt("Currency0", 7);
    table->currencies[1].currencySign = "c";
    root->currencyManager.Set(table);
    // The currency table comes up before Start(), because the counters are built from it, one per
    // currency.
    table->Initialize();
    Start();
    ASSERT_EQ(game->currencyPanels.size(), 2u);
    EXPECT_TRUE(game->currencyPanels[0]->transform().IsChildOf(*game->currencyParent));
    EXPECT_EQ(game->currencyPanels[0]->currencyAmountText->text, "7$");
    EXPECT_EQ(menu->CurrencyCounter(1), game->currencyPanels[1].get());
    // Two currencies give ids 0 and 1, so id 2 is the first without a counter. The lookup answers
    // null for it, which callers have to check.
    EXPECT_EQ(menu->CurrencyCounter(2), nullptr);

    // This test stores nothing for currency 1, so it goes from 0 to 3 and its label uses its own
    // sign.
    EventRunner::EarnCurrency(1, 3, false);
    EXPECT_EQ(game->currencyPanels[1]->currencyAmountText->text, "3c");
    // A record of another type, or an id without a counter, changes nothing.
    IntArgs wrong(0);
    EXPECT_NO_THROW(Bus().InvokeEvent(EventTypes::CurrencyEarned, &wrong));
    CurrencyArgs unknown(5, 1, false);
    EXPECT_NO_THROW(game->SpendMoney(&unknown));
    EXPECT_EQ(game->currencyPanels[0]->currencyAmountText->text, "7$");
}

TEST_F(MenuManagerTest, StartUpStepsDoNotPileUpHandlers) {
    Start();
    // The counts are taken after a full start. Running the steps again must leave them unchanged,
    // since a handler registered twice would answer each event twice.
    const size_t before = Bus().Handlers(EventTypes::LevelLoaded).size();
    const size_t startBefore = Bus().Handlers(EventTypes::LevelStart).size();
    game->Initialize();
    tutorial->Initialize();
    menu->Initialize();
    EXPECT_EQ(Bus().Handlers(EventTypes::LevelLoaded).size(), before);
    EXPECT_EQ(Bus().Handlers(EventTypes::LevelStart).size(), startBefore);
}

// ---- loading iris ------------------------------------------------------------------------------

TEST_F(MenuManagerTest, IrisClosesOnRealTimeThenRaisesTheReload) {
    Start();
    // The record sent with LoadSceneStart decides which event follows the closed iris. It is held
    // through its base type, so that records of different types and a null one fit in the same
    // table.
    struct Case {
        const char* name;
        std::unique_ptr<EventArgs> record;
        const char* expected;
    };
    std::vector<Case> cases;
    // A BoolArgs holding true is the one record that leads to LevelFinish. False, no record and a
    // record of another type all fall back to LevelRestart.
    cases.push_back({"next level", std::make_unique<BoolArgs>(true), "LevelFinish"});
    cases.push_back({"restart", std::make_unique<BoolArgs>(false), "LevelRestart"});
    cases.push_back({"no record", nullptr, "LevelRestart"});
    cases.push_back({"other record", std::make_unique<IntArgs>(1), "LevelRestart"});
    // The game is often paused when a reload begins, so the iris must close and reopen with the
    // game clock stopped.
    engine::Time::SetTimeScale(0.0f);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log per pass keeps the events of one case out of the next.
        EventLog events(Bus(), {EventTypes::LevelFinish, EventTypes::LevelRestart});
        Bus().InvokeEvent(EventTypes::LoadSceneStart, c.record.get());
        Seconds(0.3f);
        EXPECT_GT(iris->CurrentWidth(), 0.0f);
        // At 0.3 s the iris is still open. Raising the reload this early would let the player see
        // the level being swapped.
        EXPECT_TRUE(events.seen.empty());
        Seconds(0.3f);
        EXPECT_FLOAT_EQ(iris->CurrentWidth(), 0.0f);
        ASSERT_EQ(events.seen.size(), 1u);
        EXPECT_EQ(events.seen[0], c.expected);
        // Reopening the iris restores the full width of 800, so the next case begins from the same
        // state as this one.
        Bus().InvokeEvent(EventTypes::LoadSceneFinish, nullptr);
        Seconds(0.6f);
        EXPECT_FLOAT_EQ(iris->CurrentWidth(), 800.0f);
        // The log's handlers were registered last, so back() finds them. They are removed here
        // because the log goes out of scope at the end of the pass.
        Bus().Unregister(EventTypes::LevelFinish, Bus().Handlers(EventTypes::LevelFinish).back());
        Bus().Unregister(EventTypes::LevelRestart, Bus().Handlers(EventTypes::LevelRestart).back());
    }
}

TEST_F(MenuManagerTest, InterruptedCloseReopensFromWhereItIsAndRaisesNothing) {
    Start();
    EventLog events(Bus(), {EventTypes::LevelFinish, EventTypes::LevelRestart});
    // Left alone, this request would end in LevelFinish. Disappear cuts in at 0.2 s of the 0.5 s
    // close, and the long wait further down shows that the event was cancelled and not just
    // delayed.
    EventRunner::LoadSceneStart(true);
    Seconds(0.2f);
    const float partWay = iris->CurrentWidth();
    EXPECT_GT(partWay, 0.0f);
    EXPECT_LT(partWay, 800.0f);
    loading->Disappear();
    Frames(1);
    EXPECT_GT(iris->CurrentWidth(), partWay);  // reverses, no jump to closed
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(iris->CurrentWidth(), 800.0f);
    EXPECT_TRUE(events.seen.empty());
}

// ---- tutorial ----------------------------------------------------------------------------------

TEST_F(MenuManagerTest, TutorialHintFollowsTheControllerType) {
    struct Case {
        ControllerType type;
        int shown;  // -1: none
        bool logged;
    };
    // The hint table holds 5 entries; a sixth type value would be out of range.
    for (Case c : {Case{ControllerType::Swipe, 2, false}, Case{ControllerType::None, -1, false},
                   Case{static_cast<ControllerType>(6), -1, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Hints shown by the previous case are hidden again, and the log is emptied, so each case
        // is judged on its own.
        for (auto& h : tutorial->tutorialPanels) h->SetActive(false);
        log.Clear();
        gameSettings->controllerType = c.type;
        tutorial->Initialize();
        // Checking all five catches a wrong hint as well as a missing one. With shown at -1 no
        // index matches, so every hint must be off.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(tutorial->tutorialPanels[i]->activeSelf(), i == c.shown) << i;
        // None is a valid choice and stays quiet, while a value outside the table is reported
        // once.
        EXPECT_EQ(log.Count("no tutorial hint"), c.logged ? 1 : 0);
    }
    // Hidden on LevelStart, back on LevelRestart.
    EventRunner::LevelStart();
    EXPECT_FALSE(tutorial->sceneObject().activeSelf());
    EventRunner::LevelRestart();
    EXPECT_TRUE(tutorial->sceneObject().activeSelf());
}

// The result panels play their jingles as they appear; buttons and toggles click.
TEST_F(MenuManagerTest, JinglesAndClicksGoThroughTheAudioManager) {
    engine::RegisterAudioTypes();
    Tandrix::Managers::RegisterAudioManagerTypes();
    auto& db = engine::AssetDatabase::Get();
    auto* audio = root->sceneObject().AddComponent<Tandrix::Managers::AudioManager>();
    audio->scriptableAudio = db.Load<Tandrix::Managers::ScriptableAudio>("assets/audio/AudioManager.asset.json");
    audio->soundMixerGroup = db.Load<engine::AudioMixerGroup>("assets/audio/Sound.asset.json");
    audio->musicMixerGroup = db.Load<engine::AudioMixerGroup>("assets/audio/Music.asset.json");
    // Set before Start(), and initialised after it, so the stored sound switches are loaded by the
    // time the audio manager comes up.
    root->audioManager.Set(audio);
    Start();
    audio->Initialize();
    using Tandrix::Managers::AudioID;
    auto* button = Make("Button")->AddComponent<QXButton>();

    // The play counts below are running totals, not counts per step, so an unchanged number means
    // that nothing new was played.
    win->Appear(nullptr);
    EXPECT_EQ(audio->PlayCount(AudioID::Win), 1);
    fail->Appear(nullptr);
    EXPECT_EQ(audio->PlayCount(AudioID::Lose), 1);
    button->OnClick();
    EXPECT_EQ(audio->PlayCount(AudioID::Click), 1);

    // Switching the sound off is silent, switching it back on clicks.
    QXToggle* sound = settingsPanel->soundToggle.get();
    // The track image sits on the toggle's own object, while the knob is a child, so the two
    // colours can be checked apart.
    auto* track = sound->sceneObject().AddComponent<engine::Image>();
    engine::PointerEventData e;
    sound->OnPointerUp(e);
    EXPECT_FALSE(settings->SoundFx());
    EXPECT_EQ(track->color, sound->offColor) << "off reads as off: the track's colour changes with the knob";
    EXPECT_EQ(audio->PlayCount(AudioID::Click), 1);
    // With sound off, a click and a jingle must leave both totals at 1.
    button->OnClick();
    win->Appear(nullptr);
    EXPECT_EQ(audio->PlayCount(AudioID::Click), 1);
    EXPECT_EQ(audio->PlayCount(AudioID::Win), 1);
    // The switch is turned on before the click is played, so this tap is heard and the total goes
    // from 1 to 2.
    sound->OnPointerUp(e);
    EXPECT_TRUE(settings->SoundFx());
    EXPECT_EQ(track->color, sound->onColor);
    EXPECT_EQ(audio->PlayCount(AudioID::Click), 2);
}
