#include <gtest/gtest.h>

#include "menus/MenusFixture.h"
#include "engine/content/Content.h"
#include "engine/content/Instantiate.h"
#include "engine/content/AssetDatabase.h"
#include "economy/CurrencyManager.h"
#include "services/AssetManager.h"
#include <algorithm>
#include "framework/events/EventRunner.h"
#include "menus/GamePanel.h"
#include "menus/LoadingPanel.h"
#include "menus/MenuManager.h"
#include "app/Registration.h"
#include "menus/TutorialPanel.h"
#include "services/input/InputManager.h"
#include "services/input/InputTypes.h"
#include "services/input/Joystick.h"

using namespace menutest;
using Tandrix::Managers::Events::EventRunner;

// The shipped UI loads, starts and plays one reload with the menus' own rules.
TEST_F(MenusTest, ShippedManagerUIStartsAndRunsAReload) {
    app::RegisterAllTypes();  // the shipped UI holds economy and upgrade behaviours too
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::SceneObject* ui = engine::InstantiateTemplate("templates/ui/ManagerUI.template.json");
    ASSERT_NE(ui, nullptr);
    auto* menu = ui->GetComponent<MenuManager>();
    ASSERT_NE(menu, nullptr);
    auto* input = ui->GetComponentInChildren<InputManager>();
    ASSERT_NE(input, nullptr);
    gameSettings->controllerType = ControllerType::Tap;
    Frames(1);
    settings->Initialize();
    menu->Initialize();
    input->Initialize();
    EXPECT_TRUE(menu->isInitialized);
    EXPECT_TRUE(menu->tutorialPanel->tutorialPanels[0]->activeSelf());
    EXPECT_TRUE(input->controlSystem->GetComponent<engine::Image>()->raycastTarget);
    EXPECT_NE(menu->FlyingCurrencyParent(), nullptr);

    EventRunner::LevelStart();
    EXPECT_TRUE(menu->GetGamePanel()->onScreenJoystick->sceneObject().activeSelf());
    EventRunner::LevelSuccess();
    Seconds(0.5f);
    EXPECT_TRUE(menu->SuccessPanel()->sceneObject().activeSelf());
    EventRunner::LoadSceneStart(true);
    Seconds(1.5f);  // iris 0.5 s, then 0.5 s, then the 0.3 s fade
    EXPECT_FALSE(menu->SuccessPanel()->sceneObject().activeSelf());
    EXPECT_TRUE(menu->tutorialPanel->sceneObject().activeSelf());
}

namespace {

struct Box {
    std::string name;
    engine::Rect r;
};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The pieces of the heads-up display a player reads during play and on the start screen: the
// level badge (with its texts and next-level disc on it), the progress bar, each currency counter,
// the settings button, the upgrade cards and the tutorial hint.
std::vector<Box> HudBoxes(engine::SceneObject* ui) {
    std::vector<Box> out;
    auto add = [&](engine::SceneObject* o) {
        if (!o || !o->activeInHierarchy()) return;
        if (auto* rt = o->GetComponent<engine::RectTransform>()) out.push_back({o->name, rt->screenRect()});
    };
    engine::Transform* game = ui->transform().Find("GamePanel");
    for (const char* name : {"LevelBadge", "ProgressBar", "SettingsButton"})
        add(&game->Find(name)->sceneObject());
    if (engine::Transform* counters = game->Find("Counters"))
        for (int i = 0; i < counters->childCount(); ++i) add(&counters->GetChild(i)->sceneObject());
    engine::Transform* tutorial = ui->transform().Find("TutorialPanel");
    for (int i = 0; i < tutorial->childCount(); ++i) {
        engine::Transform* c = tutorial->GetChild(i);
        if (c->sceneObject().name != "UpgradePanel") {
            add(&c->sceneObject());
            continue;
        }
        for (int j = 0; j < c->childCount(); ++j) add(&c->GetChild(j)->sceneObject());
    }
    return out;
}

}  // namespace

TEST_F(MenusTest, HudElementsNeverOverlapOnAWideOrANarrowScreen) {
    app::RegisterAllTypes();
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    // The shipped tables, so that the currency counters are built as in the game.
    auto& db = engine::AssetDatabase::Get();
    auto* named = db.Load<Tandrix::Managers::AssetManager>("assets/AssetManager.asset.json");
    named->Initialize();
    root->assetManager.Set(named);
    root->currencyManager.Set(db.Load<CurrencyManager>("assets/CurrencyManager.asset.json"));
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::SetResolution(w, h);
        engine::SceneObject* ui = engine::InstantiateTemplate("templates/ui/ManagerUI.template.json");
        auto* menu = ui->GetComponent<MenuManager>();
        Frames(1);
        settings->Initialize();
        menu->Initialize();
        Frames(2);
        std::vector<Box> boxes = HudBoxes(ui);
        ASSERT_GE(boxes.size(), 6u);
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const Box& b) { return b.name.find("Currency") != std::string::npos; }))
            << "the coin counter is among them";
        for (size_t i = 0; i < boxes.size(); ++i) {
            const engine::Rect& r = boxes[i].r;
            EXPECT_GE(r.x, 0.0f) << boxes[i].name;
            EXPECT_GE(r.y, 0.0f) << boxes[i].name;
            EXPECT_LE(r.x + r.width, static_cast<float>(w) + 0.5f) << boxes[i].name;
            EXPECT_LE(r.y + r.height, static_cast<float>(h) + 0.5f) << boxes[i].name;
            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(Overlap(r, boxes[j].r)) << boxes[i].name << " overlaps " << boxes[j].name;
        }
        engine::DestroyImmediate(ui);
    }
}

TEST_F(MenusTest, ProgressBarFollowsTheLevelGoal) {
    app::RegisterAllTypes();
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::SceneObject* ui = engine::InstantiateTemplate("templates/ui/ManagerUI.template.json");
    auto* menu = ui->GetComponent<MenuManager>();
    Frames(1);
    settings->Initialize();
    menu->Initialize();
    GamePanel* game = menu->GetGamePanel();
    ASSERT_TRUE(game->progressFill);
    Tandrix::Managers::Events::IntArgs half(500);
    EventRunner::ProgressChange(&half);
    Frames(1);
    EXPECT_GT(game->progressFill->fillAmount(), 0.0f);
    EXPECT_LT(game->progressFill->fillAmount(), 0.5f) << "it eases there";
    Seconds(1.0f);
    EXPECT_NEAR(game->progressFill->fillAmount(), 0.5f, 0.01f);
    EventRunner::Bus()->InvokeEvent(EventTypes::LevelLoaded);
    EXPECT_EQ(game->progressFill->fillAmount(), 0.0f) << "a new level starts empty";
}
