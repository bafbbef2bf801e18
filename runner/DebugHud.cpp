/*
 * Smooths the frame time on every frame and, while shown, rebuilds the overlay text once per
 * refresh interval. Update drives it all: it reads the toggle key, then calls Redraw, which makes
 * the canvas when needed and draws what Lines returns, one row each. Wherever shown is set here it
 * is copied to DeveloperKeys, and the two must stay in step.
 */
#include "runner/DebugHud.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderScene.h"
#include "framework/utility/DeveloperKeys.h"
#include "tools/debugger/DebuggerOverlay.h"

namespace Tandrix::Runner {
namespace {

using Utility::Debugger::Anchors;

constexpr float kLineHeight = 34.0f;

}  // namespace

DebugHud* DebugHud::Create(bool shown) {
    return Create(shown, RunningGame().debugLines);
}

DebugHud* DebugHud::Create(bool shown, std::vector<DebugLines> lines) {
    engine::SceneObject* o = engine::CreateObject(engine::CurrentWorld(), "DebugHud");
    auto* hud = o->AddComponent<DebugHud>();
    hud->shown = shown;
    hud->gameLines = std::move(lines);
    Utility::DeveloperKeys::Get().overlayShown = shown;
    return hud;
}

void DebugHud::Update() {
    float dt = engine::Time::unscaledDeltaTime();
    // Moves a tenth of the way to the new value, even while hidden. From 0, steady 16 ms frames
    // read 1.6, then 3.04, and close in on 16.
    frameTimeSmoothed_ += (dt - frameTimeSmoothed_) * 0.1f;
    if (engine::Input::GetKeyDown(engine::Key::F3)) {
        shown = !shown;
        Utility::DeveloperKeys::Get().overlayShown = shown;
        if (!shown) Hide();
        // Far above any interval, so showing the overlay redraws it in this same frame.
        sinceRedraw_ = 1e9f;
    }
    if (!shown) return;
    sinceRedraw_ += dt;
    if (sinceRedraw_ < refreshInterval) return;
    sinceRedraw_ = 0;
    Redraw();
}

void DebugHud::Hide() {
    // There is no canvas to hide before the first draw.
    if (auto* c = canvas_.get()) c->sceneObject().SetActive(false);
}

std::vector<std::string> DebugHud::Lines() const {
    std::vector<std::string> lines;
    char buf[128];
    std::snprintf(buf, sizeof buf, "frame %.2f ms", frameTimeSmoothed_ * 1000.0f);
    lines.emplace_back(buf);
    // What the window's frames cost, when there is a window: the work of the frame, its drawing,
    // and what the quality governor chose.
    if (const engine::RenderScene* rs = engine::RenderScene::Find(engine::CurrentWorld()); rs && rs->frameInfo().frameMs > 0) {
        const engine::RenderFrameInfo& f = rs->frameInfo();
        std::snprintf(buf, sizeof buf, "work %.1f ms, draw %.1f ms", f.frameMs, f.renderMs);
        lines.emplace_back(buf);
        // A render scale of 0.75 prints as 75%. The temporary string behind c_str() lives until
        // the whole call ends, so the pointer stays valid.
        std::snprintf(buf, sizeof buf, "3D %d%%%s, shadows %s", static_cast<int>(std::lround(f.renderScale * 100.0f)),
                      f.autoScale ? " auto" : "", f.shadowMapSize > 0 ? std::to_string(f.shadowMapSize).c_str() : "off");
        lines.emplace_back(buf);
    }
    // The stored level is 0-based, and a missing value reads as 0, shown as level 1.
    std::snprintf(buf, sizeof buf, "level %d", engine::Prefs::GetInt("Level", 0) + 1);
    lines.emplace_back(buf);
    for (const DebugLines& add : gameLines) {
        if (!add) continue;
        // A game's lines that fail must not take the overlay (or the frame) down with them.
        try {
            add(lines);
        } catch (const std::exception& e) {
            lines.emplace_back(std::string("(game lines failed: ") + e.what() + ")");
        }
    }
    return lines;
}

void DebugHud::Redraw() {
    auto* canvas = canvas_.get();
    if (!canvas) {
        canvas = Utility::Debugger::CreateDebuggerOverlay(sceneObject().scene());
        canvas_ = canvas;
    }
    canvas->sceneObject().SetActive(true);
    const engine::Color white{1, 1, 1, 1};
    int line = 0;
    // Elements are named by line, so a team that leaves simply frees its line.
    auto text = [&](const std::string& value) {
        // Rows go down from the top left, so y falls by one line height each: row 2 sits at -88.
        engine::Rect r{20, -20 - kLineHeight * line, 520, kLineHeight};
        canvas->DrawText("hud.line" + std::to_string(line), r, Anchors::TopLeft, value, white, 24,
                         engine::FontStyle::Bold);
        ++line;
    };
    for (const std::string& l : Lines()) text(l);
    // Taken before the padding below moves line on. If 9 rows were drawn last time and 7 now, rows
    // 7 and 8 are blanked and 7 is remembered.
    int used = line;
    while (line < drawnLines_) text("");  // lines left from a level with more teams
    drawnLines_ = used;
}

}  // namespace Tandrix::Runner
