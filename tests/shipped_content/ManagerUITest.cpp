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
#include "engine/render/Camera.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/WorldLabels.h"
#include "engine/ui/EventSystem.h"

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

// The shipped manager UI made at the current screen size and started as the game starts it, then
// given settleFrames frames to lay itself out.
class ShippedUiTest : public MenusTest {
protected:
    engine::SceneObject* StartShippedUi(int settleFrames = 2) {
        engine::SceneObject* ui = engine::InstantiateTemplate("templates/ui/ManagerUI.template.json");
        auto* menu = ui->GetComponent<MenuManager>();
        Frames(1);
        settings->Initialize();
        menu->Initialize();
        if (settleFrames > 0) Frames(settleFrames);
        return ui;
    }
};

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

// What the HUD draws: every visible image and non-empty text under the HUD's pieces (a counter's
// box is wider than its coin and its number).
void AddDrawn(engine::Transform& t, std::vector<Box>& out) {
    engine::SceneObject& o = t.sceneObject();
    if (!o.activeInHierarchy()) return;
    auto* rt = o.GetComponent<engine::RectTransform>();
    auto* image = o.GetComponent<engine::Image>();
    auto* text = o.GetComponent<engine::Text>();
    if (rt && ((image && image->color.a > 0) || (text && !text->text.empty()))) out.push_back({o.name, rt->screenRect()});
    for (int i = 0; i < t.childCount(); ++i) AddDrawn(*t.GetChild(i), out);
}

std::vector<Box> HudDrawn(engine::SceneObject* ui) {
    std::vector<Box> out;
    engine::Transform* game = ui->transform().Find("GamePanel");
    for (const char* name : {"LevelBadge", "NextLevelBadge", "LevelText", "NextLevelText", "ProgressBar", "SettingsButton",
                             "Counters"})
        if (engine::Transform* t = game->Find(name)) AddDrawn(*t, out);
    AddDrawn(*ui->transform().Find("TutorialPanel"), out);
    return out;
}

}  // namespace

TEST_F(ShippedUiTest, HudElementsNeverOverlapOnAWideOrANarrowScreen) {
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
        engine::SceneObject* ui = StartShippedUi();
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

// A castle's hit points are a world label: wherever the castle stands on the screen, the label is
// drawn whole on it and on none of the HUD's pieces (the far castle comes up under the level
// badge as the camera follows the player).
TEST_F(ShippedUiTest, CastleLabelsKeepOffTheHudWhereverTheCastleStands) {
    app::RegisterAllTypes();
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    auto& db = engine::AssetDatabase::Get();
    auto* named = db.Load<Tandrix::Managers::AssetManager>("assets/AssetManager.asset.json");
    named->Initialize();
    root->assetManager.Set(named);
    root->currencyManager.Set(db.Load<CurrencyManager>("assets/CurrencyManager.asset.json"));
    engine::gl::FontAtlas font;
    ASSERT_TRUE(font.LoadDefault());
    engine::SceneObject* island = engine::InstantiateTemplate("templates/arena/IslandEnemy1Large.template.json");
    ASSERT_NE(island, nullptr);
    engine::Transform* hpObject = island->transform().Find("Castle")->Find("HPText");
    ASSERT_NE(hpObject, nullptr);
    auto* hp = hpObject->GetComponent<engine::Text>();
    hp->text = "100";  // the widest a castle shows
    engine::SceneObject* camObj = Make("Camera");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<engine::Camera>();
    camObj->transform().SetPosition({0, 18, -16});
    camObj->transform().SetRotation(engine::Quaternion::Euler(48, 0, 0));
    auto& events = world.GetSystem<engine::EventSystem>();
    engine::gl::WorldLabelScratch scratch;
    std::vector<engine::gl::WorldLabel> labels;

    for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        engine::Screen::SetResolution(w, h);
        engine::SceneObject* ui = StartShippedUi();
        const std::vector<Box> boxes = HudDrawn(ui);
        ASSERT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const Box& b) { return b.name == "Amount"; }))
            << "the coin counter's number is among them";
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        int moved = 0;
        // The castle anywhere on the screen and just past its edges, near and far.
        for (float depth : {14.0f, 40.0f})
            for (float sy = -20; sy <= fh + 40; sy += 20)
                for (float sx = 0; sx <= fw; sx += fw / 24) {
                    hpObject->SetPosition(cam->ScreenToWorldPoint({sx, sy, depth}, fw, fh));
                    engine::gl::LayOutWorldLabels(world, *cam, font, &events.BuildDrawList(), fw, fh, scratch, labels);
                    const engine::gl::WorldLabel* l = nullptr;
                    for (const auto& candidate : labels)
                        if (candidate.text == hp) l = &candidate;
                    ASSERT_NE(l, nullptr);
                    const engine::Rect r = l->box();
                    if (sy < 0 || sy > fh) continue;  // the castle itself is off the screen
                    moved += std::abs(l->centre.y - sy) > r.height;
                    ASSERT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= fw + 0.5f && r.yMax() <= fh + 0.5f)
                        << "castle at " << sx << "," << sy << ": the label leaves the screen";
                    for (const Box& b : boxes)
                        ASSERT_FALSE(Overlap(r, b.r)) << "castle at " << sx << "," << sy << " (" << depth
                                                      << " away): its label overlaps " << b.name;
                }
        EXPECT_GT(moved, 0) << "the sweep reached the HUD";
        engine::DestroyImmediate(ui);
    }
}

TEST_F(ShippedUiTest, ProgressBarFollowsTheLevelGoal) {
    app::RegisterAllTypes();
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::SceneObject* ui = StartShippedUi(0);
    auto* menu = ui->GetComponent<MenuManager>();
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

// The shop's cards stand in a column at the side of a wide screen and in a row along the bottom of
// a tall one, and go back when the window turns wide again.
TEST_F(ShippedUiTest, ShopCardsFollowTheScreensShape) {
    app::RegisterAllTypes();
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::Screen::SetResolution(1280, 720);
    engine::SceneObject* ui = StartShippedUi();
    engine::Transform* panel = ui->transform().Find("TutorialPanel")->Find("UpgradePanel");
    ASSERT_NE(panel, nullptr);
    auto cards = [&] {
        std::vector<engine::Rect> out;
        for (int i = 0; i < panel->childCount(); ++i)
            out.push_back(panel->GetChild(i)->sceneObject().GetComponent<engine::RectTransform>()->screenRect());
        return out;
    };
    const std::vector<engine::Rect> column = cards();
    ASSERT_EQ(column.size(), 3u);
    for (const engine::Rect& r : column) {
        EXPECT_FLOAT_EQ(r.x, column[0].x) << "one above the other";
        EXPECT_LT(r.xMax(), 1280 * 0.25f) << "at the left side";
    }

    engine::Screen::SetResolution(720, 1280);
    Frames(2);
    const std::vector<engine::Rect> row = cards();
    for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_FLOAT_EQ(row[i].y, row[0].y) << "side by side";
        EXPECT_LT(row[i].yMax(), 1280 * 0.15f) << "along the bottom";
        EXPECT_GE(row[i].xMin(), 0.0f);
        EXPECT_LE(row[i].xMax(), 720.0f);
        if (i > 0) {
            EXPECT_GT(row[i].xMin(), row[i - 1].xMax()) << "in order, apart";
        }
    }

    engine::Screen::SetResolution(1280, 720);
    Frames(2);
    const std::vector<engine::Rect> back = cards();
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i].x, column[i].x, 0.01f);
        EXPECT_NEAR(back[i].y, column[i].y, 0.01f);
    }
    engine::DestroyImmediate(ui);
}
