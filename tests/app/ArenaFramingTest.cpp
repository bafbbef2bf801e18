// How the shipped levels are framed around the HUD, measured as drawn: the arena's pieces and the
// characters projected through the main camera as it stands, against the HUD's rectangles, on a
// wide and a tall screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Registration.h"
#include "characters/AiMovement.h"
#include "characters/PlayerMovement.h"
#include "economy/upgrades/UpgradeButton.h"
#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/Text.h"
#include "presentation/camera/HudFraming.h"

namespace {

namespace fs = std::filesystem;
using engine::Rect;
using engine::Vector3;

struct Profile {
    fs::path path = fs::temp_directory_path() / ("brick-framing-" + std::to_string(::getpid()));
    explicit Profile(int level) {
        fs::remove_all(path);
        engine::Profile::SetFolder(path.string());
        engine::PrefsStore stored(path.string());
        stored.SetInt("Level", level - 1);
        EXPECT_TRUE(stored.Save());
    }
    ~Profile() {
        fs::remove_all(path);
        engine::Profile::ClearFolder();
    }
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

std::string Str(const Rect& r) {
    std::ostringstream s;
    s << "[" << r.xMin() << ".." << r.xMax() << " x " << r.yMin() << ".." << r.yMax() << "]";
    return s.str();
}

// The screen box of a world box through the main camera, for a screen of w x h: of its corners in
// front of the camera (an empty box when none is).
Rect Project(const engine::Camera& cam, const engine::Bounds& b, float w, float h) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    const Vector3 lo = b.min(), hi = b.max();
    for (int i = 0; i < 8; ++i) {
        Vector3 s = cam.WorldToScreenPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}, w, h);
        if (s.z < cam.nearClipPlane) continue;
        x0 = std::min(x0, s.x);
        x1 = std::max(x1, s.x);
        y0 = std::min(y0, s.y);
        y1 = std::max(y1, s.y);
    }
    if (x1 < x0) return Rect(-1e6f, -1e6f, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The world box of what an object draws (itself and everything under it that is shown).
bool DrawnBounds(engine::SceneObject& o, engine::Bounds& out) {
    bool any = false;
    for (engine::Renderer* r : o.GetComponentsInChildren<engine::Renderer>()) {
        if (!r->isActiveAndEnabled()) continue;
        engine::Bounds b = r->bounds();
        if (!any) {
            out = b;
            any = true;
        } else {
            out.Encapsulate(b.min());
            out.Encapsulate(b.max());
        }
    }
    return any;
}

struct Piece {
    std::string name;
    Rect r;
};

// The arena as the player sees it: every island and bridge of the level, each drawn piece of
// them on its own (an island's floor, rim, castle, windmill; a bridge's deck and steps).
std::vector<Piece> ArenaPieces(engine::World& world, const std::string& level, const engine::Camera& cam, float w, float h) {
    std::vector<Piece> out;
    engine::Scene* scene = world.FindScene(level);
    if (!scene) return out;
    for (engine::SceneObject* root : scene->GetRootGameObjects()) {
        if (!root->name.starts_with("Island") && !root->name.starts_with("Bridge")) continue;
        for (engine::Renderer* r : root->GetComponentsInChildren<engine::Renderer>()) {
            if (!r->isActiveAndEnabled()) continue;
            out.push_back({root->name + "/" + r->sceneObject().name, Project(cam, r->bounds(), w, h)});
        }
    }
    return out;
}

engine::Transform* FindUnder(engine::World& world, const std::string& name) {
    for (engine::Scene* s : {world.FindScene("ManagerScene")})
        if (s)
            for (engine::SceneObject* root : s->GetRootGameObjects())
                if (engine::Transform* t = root->transform().Find(name)) return t;
    return nullptr;
}

// The HUD's pieces along the top: the level badge, the bar, the counters and the settings button.
std::vector<Piece> TopBand(engine::World& world) {
    std::vector<Piece> out;
    engine::Transform* game = FindUnder(world, "GamePanel");
    if (!game) return out;
    auto add = [&](engine::Transform* t) {
        if (!t || !t->sceneObject().activeInHierarchy()) return;
        if (auto* rt = t->sceneObject().GetComponent<engine::RectTransform>()) out.push_back({t->sceneObject().name, rt->screenRect()});
    };
    for (const char* n : {"LevelBadge", "ProgressBar", "SettingsButton"}) add(game->Find(n));
    if (engine::Transform* counters = game->Find("Counters"))
        for (int i = 0; i < counters->childCount(); ++i) add(counters->GetChild(i));
    return out;
}

struct Boot {
    Profile profile;
    engine::World world;
    std::string level;
    float w, h;
    Boot(int number, int width, int height) : profile(number), w(static_cast<float>(width)), h(static_cast<float>(height)) {
        char name[16];
        std::snprintf(name, sizeof name, "Level%02d", number);
        level = name;
        world.GetSystem<engine::EventSystem>().SetResolution(width, height);
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
    }
    bool WaitForStartScreen() {
        if (!world.RunUntil([&] { return world.FindScene(level) && !world.FindScene("LevelLoaderScene"); }, 5)) return false;
        world.RunFrames(40);  // the start screen has faded in and the camera has settled
        return engine::Camera::main() != nullptr;
    }
};

using Size = std::pair<int, int>;

TEST(ArenaFramingTest, TheShopAndTheHintNeverCoverTheArenaOnTheStartScreen) {
    app::RegisterAllTypes();
    for (int number : {1, 8})
        for (auto [width, height] : {Size{1280, 720}, Size{720, 1280}}) {
            SCOPED_TRACE("level " + std::to_string(number) + " at " + std::to_string(width) + "x" + std::to_string(height));
            Boot boot(number, width, height);
            ASSERT_TRUE(boot.WaitForStartScreen());
            engine::Camera* cam = engine::Camera::main();
            std::vector<Piece> arena = ArenaPieces(boot.world, boot.level, *cam, boot.w, boot.h);
            ASSERT_GE(arena.size(), 10u);

            std::vector<Piece> hud;
            for (auto* card : boot.world.FindObjectsOfType<QX::GameMechanics::IncrementalIdle::UpgradeButton>())
                if (card->sceneObject().activeInHierarchy())
                    hud.push_back({card->sceneObject().name, card->GetComponent<engine::RectTransform>()->screenRect()});
            ASSERT_EQ(hud.size(), 3u) << "the three cards are up";
            for (const Piece& card : hud) {
                EXPECT_GE(card.r.xMin(), 0.0f) << card.name;
                EXPECT_LE(card.r.xMax(), boot.w + 0.5f) << card.name;
                EXPECT_GE(card.r.yMin(), 0.0f) << card.name;
            }
            if (engine::Transform* tutorial = FindUnder(boot.world, "TutorialPanel"))
                for (int i = 0; i < tutorial->childCount(); ++i) {
                    engine::SceneObject& o = tutorial->GetChild(i)->sceneObject();
                    auto* text = o.GetComponent<engine::Text>();
                    if (o.activeInHierarchy() && text && !text->text.empty())
                        hud.push_back({o.name + " \"" + text->text + "\"", o.GetComponent<engine::RectTransform>()->screenRect()});
                }
            ASSERT_GE(hud.size(), 4u) << "the start hint is up";
            for (const Piece& p : TopBand(boot.world)) hud.push_back(p);

            const Rect screen(0, 0, boot.w, boot.h);
            for (const Piece& a : arena) {
                EXPECT_TRUE(a.r.xMin() >= -0.5f && a.r.yMin() >= -0.5f && a.r.xMax() <= boot.w + 0.5f && a.r.yMax() <= boot.h + 0.5f)
                    << a.name << " " << Str(a.r) << " leaves the screen " << Str(screen);
                for (const Piece& p : hud)
                    EXPECT_FALSE(Overlap(a.r, p.r)) << a.name << " " << Str(a.r) << " is under " << p.name << " " << Str(p.r);
            }
        }
}

// Play on the shipped level with the player's character set down at places from its own castle
// to the far island; the rivals are held still so nothing else moves it.
struct PlayFixture {
    Boot boot;
    PlayerMovement* player = nullptr;
    PlayFixture(int number, int width, int height) : boot(number, width, height) {}

    bool Start() {
        if (!boot.WaitForStartScreen()) return false;
        engine::ScriptedPointer().Tap(boot.w * 0.5f, boot.h * 0.5f);
        boot.world.RunFrames(90);  // the blend to the gameplay view is over
        for (AiMovement* ai : boot.world.FindObjectsOfType<AiMovement>()) ai->SetEnabled(false);
        auto players = boot.world.FindObjectsOfType<PlayerMovement>();
        player = players.empty() ? nullptr : players.front();
        return player != nullptr;
    }
    void StandAt(Vector3 p) {
        player->transform().SetPosition(p);
        if (engine::Rigidbody* body = player->rb.get()) body->SetVelocity(Vector3::zero());
    }
    // Every castle's screen box, with its name.
    std::vector<Piece> Castles(const engine::Camera& cam) {
        std::vector<Piece> out;
        engine::Scene* scene = boot.world.FindScene(boot.level);
        scene->ForEachObject([&](engine::SceneObject* o) {
            engine::Bounds b;
            if (o->CompareTag("Castle") && o->activeInHierarchy() && DrawnBounds(*o, b))
                out.push_back({o->transform().parent()->sceneObject().name + " castle", Project(cam, b, boot.w, boot.h)});
        });
        return out;
    }
};

struct Stand {
    float x, z;
};

// Places on the player's island (in front of its castle, at the sides, at the bridge head) and on
// the far island, in the level's own coordinates.
const Stand kStands[] = {{0, -1.5f}, {-5, 0}, {5, 0}, {0, 3}, {0, 6.5f}, {0, 21}, {-4, 23}};

int CheckPlay(PlayFixture& f, bool expectClear) {
    int covered = 0;
    const std::vector<Piece> band = TopBand(f.boot.world);
    EXPECT_GE(band.size(), 4u);
    const float y = f.player->transform().position().y;
    for (const Stand& s : kStands) {
        SCOPED_TRACE("character at x " + std::to_string(s.x) + " z " + std::to_string(s.z));
        f.StandAt({s.x, y, s.z});
        f.boot.world.RunFrames(100);
        engine::Camera* cam = engine::Camera::main();
        engine::Bounds body;
        EXPECT_TRUE(DrawnBounds(f.player->sceneObject(), body));
        const Rect me = Project(*cam, body, f.boot.w, f.boot.h);
        for (const Piece& castle : f.Castles(*cam))
            for (const Piece& p : band)
                if (Overlap(castle.r, p.r)) {
                    ++covered;
                    if (expectClear) ADD_FAILURE() << castle.name << " " << Str(castle.r) << " is under " << p.name << " " << Str(p.r);
                }
        if (!expectClear) continue;
        EXPECT_GE(me.height, 40.0f) << "the character " << Str(me) << " is drawn too small";
        EXPECT_TRUE(me.xMin() >= 0 && me.yMin() >= 0 && me.xMax() <= f.boot.w && me.yMax() <= f.boot.h)
            << "the character " << Str(me) << " leaves the screen";
        for (const Piece& p : band) EXPECT_FALSE(Overlap(me, p.r)) << "the character is under " << p.name;
    }
    return covered;
}

TEST(ArenaFramingTest, TheFarCastlesStayBelowTheTopBandWhileTheCharacterStaysInView) {
    app::RegisterAllTypes();
    for (int number : {1, 8})
        for (auto [width, height] : {Size{1280, 720}, Size{720, 1280}}) {
            SCOPED_TRACE("level " + std::to_string(number) + " at " + std::to_string(width) + "x" + std::to_string(height));
            PlayFixture f(number, width, height);
            ASSERT_TRUE(f.Start());
            CheckPlay(f, true);
        }
}

// Without the correction the first level's far castle passes under the level badge: the places
// above are the ones that show the fault.
TEST(ArenaFramingTest, WithoutTheCorrectionTheFarCastlePassesUnderTheBadge) {
    app::RegisterAllTypes();
    PlayFixture f(1, 1280, 720);
    ASSERT_TRUE(f.Start());
    auto framings = f.boot.world.FindObjectsOfType<HudFraming>();
    ASSERT_EQ(framings.size(), 1u);
    framings.front()->SetEnabled(false);
    EXPECT_GT(CheckPlay(f, false), 0);
}

}  // namespace
