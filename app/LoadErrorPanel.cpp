/*
 * Builds a modal error panel from plain UI objects: a dimmed full-screen root with its own canvas,
 * a box, two labels and two buttons. Show removes an earlier panel, builds the new tree while its
 * root is inactive and then activates it. The object's name is the only record of the panel, so
 * Find can locate it without any stored pointer. The small helpers each create one object under a
 * given parent and are combined by Show.
 */
#include "app/LoadErrorPanel.h"

#include "engine/core/Destroy.h"
#include "engine/core/WorldAccess.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace app {
namespace {

constexpr int kSortingOrder = 30000;  // over the game's panels and the debug overlay

engine::RectTransform* Element(const std::string& name, engine::Transform& parent, engine::Vector2 size,
                               engine::Vector2 position) {
    engine::SceneObject* o = engine::SceneObject::Create(name, &parent);
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

engine::Text* Label(engine::Transform& parent, const std::string& text, engine::Vector2 size, engine::Vector2 position,
                    int fontSize, engine::FontStyle style) {
    auto* rt = Element("Text", parent, size, position);
    auto* t = rt->sceneObject().AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->fontStyle = style;
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->color = {1, 1, 1, 1};
    t->raycastTarget = false;  // the button under it takes the press
    return t;
}

void AddButton(engine::Transform& parent, const std::string& name, const std::string& caption, engine::Vector2 position,
               engine::Color colour, std::function<void()> onClick) {
    auto* rt = Element(name, parent, {260, 76}, position);
    auto* image = rt->sceneObject().AddComponent<engine::Image>();
    image->color = colour;
    // The image made above is both the button's visible face and its target graphic, so it has to
    // exist before the button is set up.
    auto* button = rt->sceneObject().AddComponent<engine::Button>();
    button->targetGraphic = image;
    button->onClick.AddListener(std::move(onClick));
    Label(rt->transform(), caption, {260, 76}, {0, 0}, 30, engine::FontStyle::Bold);
}

// Content errors are one long line: break it at spaces so that it fits the box.
std::string Wrapped(const std::string& text, size_t width) {
    // With a width of 4, "a bb ccc" becomes "a bb" and "ccc": adding "bb" gives 1 + 1 + 2 = 4,
    // which still fits, but "ccc" would make 8. A word longer than the width stays whole on a line
    // of its own.
    std::string out, line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line;
}

}  // namespace

engine::SceneObject* LoadErrorPanel::Find(engine::World& world) {
    for (const auto& scene : engine::ScenesOf(world)) {
        engine::SceneObject* found = nullptr;
        scene->ForEachObject([&](engine::SceneObject* o) {
            // An object already marked for destruction counts as gone, even if the scene still
            // lists it.
            if (!found && o->name == kObjectName && !o->destroyRequested()) found = o;
        });
        if (found) return found;
    }
    return nullptr;
}

void LoadErrorPanel::Show(engine::World& world, const std::string& message, std::function<void()> retry,
                          std::function<void()> quit) {
    // The old panel goes at once, not later, so two objects of the same name never stand side by
    // side.
    if (engine::SceneObject* old = Find(world)) engine::DestroyImmediate(old);
    engine::SceneObject* root = engine::CreateObject(world, kObjectName);
    root->SetActive(false);  // everything wakes together once the tree is built
    auto* rootRt = root->AddComponent<engine::RectTransform>();
    // Anchors at opposite corners with a zero size delta make the root fill the whole canvas at
    // any window size.
    rootRt->SetAnchors({0, 0}, {1, 1});
    rootRt->SetSizeDelta({0, 0});
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas->referenceResolution = {1280, 720};
    canvas->matchWidthOrHeight = 0.5f;
    // A dimmed screen that takes every press, so nothing behind the panel can be used.
    auto* dim = root->AddComponent<engine::Image>();
    dim->color = {0.02f, 0.04f, 0.10f, 0.82f};

    auto* box = Element("Box", root->transform(), {980, 470}, {0, 0});
    box->sceneObject().AddComponent<engine::Image>()->color = {0.11f, 0.16f, 0.27f, 1.0f};
    Label(box->transform(), "This level could not be loaded", {900, 60}, {0, 180}, 40, engine::FontStyle::Bold);
    Label(box->transform(), Wrapped(message, 70), {900, 220}, {0, 40}, 22, engine::FontStyle::Normal);
    // The button's callback holds a Ref and tests it before use, because the panel may have been
    // replaced or destroyed by other code.
    engine::Ref<engine::SceneObject> self = root;
    AddButton(box->transform(), "TryAgain", "Try again", {-150, -160}, {0.16f, 0.55f, 0.30f, 1.0f}, [self, retry] {
        // The panel is given up before retry runs, so if the retry fails and calls Show again, the
        // new panel is not the one being removed.
        if (engine::SceneObject* o = self.get()) engine::Destroy(o);
        if (retry) retry();
    });
    AddButton(box->transform(), "Quit", "Quit", {150, -160}, {0.62f, 0.20f, 0.18f, 1.0f}, [quit] {
        if (quit) quit();
    });
    root->SetActive(true);
}

}  // namespace app
