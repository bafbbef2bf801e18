/*
 * Keeps a smoothed frame time and, while shown, writes a column of text lines onto a debug canvas
 * at set intervals. Update handles the F3 switch and the redraw clock; when that runs out, Redraw
 * reads the world afresh and fetches or creates the canvas. Hide only deactivates the canvas
 * object, so a later Redraw can bring it back. The line count is carried from one redraw to the
 * next so that leftover lines can be blanked.
 */
#include "app/DebugHud.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "arena/BackpackController.h"
#include "arena/CastleController.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderScene.h"
#include "tools/debugger/DebuggerOverlay.h"
#include "framework/utility/DeveloperKeys.h"

namespace app {
namespace {

using Tandrix::Utility::Debugger::Anchors;

// A player unit ignores its enemy value; unlisted enemies get "Team", so the result is never null
// for %s.
const char* TeamName(UnitType unit, EnemyType enemy) {
    if (unit == UnitType::Player) return "Player";
    switch (enemy) {
        case EnemyType::Enemy1: return "Enemy1";
        case EnemyType::Enemy2: return "Enemy2";
        case EnemyType::Enemy3: return "Enemy3";
        default: return "Team";
    }
}

constexpr float kLineHeight = 34.0f;

}  // namespace

DebugHud* DebugHud::Create(bool shown) {
    engine::SceneObject* o = engine::World::Get().CreateObject("DebugHud");
    auto* hud = o->AddComponent<DebugHud>();
    hud->shown = shown;
    // The developer keys hold their own copy of this flag, so both must change together, here and
    // in Update.
    Tandrix::Utility::DeveloperKeys::Get().overlayShown = shown;
    return hud;
}

void DebugHud::Update() {
    // Unscaled time keeps the overlay refreshing while a pause holds the time scale at 0.
    float dt = engine::Time::unscaledDeltaTime();
    // Moves a tenth of the way to the new value each frame, hidden or not. From 0, a steady 20 ms
    // reads 2 ms, then 3.8 ms.
    frameTimeSmoothed_ += (dt - frameTimeSmoothed_) * 0.1f;
    if (engine::Input::GetKeyDown(engine::Key::F3)) {
        shown = !shown;
        Tandrix::Utility::DeveloperKeys::Get().overlayShown = shown;
        if (!shown) Hide();
        // Far above the refresh interval, so showing the overlay redraws it in this same frame.
        sinceRedraw_ = 1e9f;
    }
    if (!shown) return;
    sinceRedraw_ += dt;
    if (sinceRedraw_ < refreshInterval) return;
    sinceRedraw_ = 0;
    Redraw();
}

void DebugHud::Hide() {
    if (auto* c = canvas_.get()) c->sceneObject().SetActive(false);
}

void DebugHud::Redraw() {
    auto* canvas = canvas_.get();
    if (!canvas) {
        canvas = Tandrix::Utility::Debugger::CreateDebuggerOverlay(sceneObject().scene());
        canvas_ = canvas;
    }
    canvas->sceneObject().SetActive(true);
    const engine::Color white{1, 1, 1, 1};
    int line = 0;
    // Elements are named by line, so a team that leaves simply frees its line.
    auto text = [&](const std::string& value) {
        engine::Rect r{20, -20 - kLineHeight * line, 520, kLineHeight};
        canvas->DrawText("hud.line" + std::to_string(line), r, Anchors::TopLeft, value, white, 24,
                         engine::FontStyle::Bold);
        ++line;
    };
    char buf[128];
    std::snprintf(buf, sizeof buf, "frame %.2f ms", frameTimeSmoothed_ * 1000.0f);
    text(buf);
    // What the window's frames cost, when there is a window: the work of the frame, its drawing,
    // and what the quality governor chose.
    if (const engine::RenderScene* rs = engine::RenderScene::Find(engine::World::Get()); rs && rs->frameInfo().frameMs > 0) {
        const engine::RenderFrameInfo& f = rs->frameInfo();
        std::snprintf(buf, sizeof buf, "work %.1f ms, draw %.1f ms", f.frameMs, f.renderMs);
        text(buf);
        // The temporary string behind c_str() lives until the snprintf call ends.
        std::snprintf(buf, sizeof buf, "3D %d%%%s, shadows %s", static_cast<int>(std::lround(f.renderScale * 100.0f)),
                      f.autoScale ? " auto" : "", f.shadowMapSize > 0 ? std::to_string(f.shadowMapSize).c_str() : "off");
        text(buf);
    }
    // The stored level counts from 0, so a missing entry shows as level 1.
    std::snprintf(buf, sizeof buf, "level %d", engine::Prefs::GetInt("Level", 0) + 1);
    text(buf);
    engine::World& w = engine::World::Get();
    for (BackpackController* b : w.FindObjectsOfType<BackpackController>()) {
        std::snprintf(buf, sizeof buf, "%s stack %d", TeamName(b->_unitType, b->enemyType), b->NumberOfBrick());
        text(buf);
    }
    for (CastleController* c : w.FindObjectsOfType<CastleController>()) {
        std::snprintf(buf, sizeof buf, "%s castle %d hp", TeamName(c->castleType, c->enemyType), c->CastleHP);
        text(buf);
    }
    int used = line;
    while (line < drawnLines_) text("");  // lines left from a level with more teams
    drawnLines_ = used;
}

}  // namespace app
