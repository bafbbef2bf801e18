#pragma once
// The window's title follows the level: "Brick Isles - level N" while level N is played and
// "Brick Isles - level N won" (or "lost") at its end. In a browser this is the page's title, so
// a test, or a person looking at the tab, can see the state of play from outside.

#include <functional>
#include <string>

#include "framework/events/EventArgs.h"

namespace app {

class LevelTitle {
public:
    explicit LevelTitle(std::function<void(const std::string&)> setTitle);
    ~LevelTitle();
    LevelTitle(const LevelTitle&) = delete;
    LevelTitle& operator=(const LevelTitle&) = delete;

    // Once a frame: listens on the event bus as soon as the root manager has made it.
    void Update();
    const std::string& title() const { return title_; }

private:
    void OnLevelStart(Tandrix::Managers::Events::IntArgs* args);
    void OnLevelSuccess(Tandrix::Managers::Events::EventArgs* args);
    void OnLevelFail(Tandrix::Managers::Events::EventArgs* args);
    void Set(std::string title);

    std::function<void(const std::string&)> setTitle_;
    void* bus_ = nullptr;
    std::string title_;
    int level_ = 0;
    bool ended_ = true;
};

}  // namespace app
