#pragma once
// The rules of a level: the ball collects a coin by rolling over it, and each coin flies to the
// currency counter, which credits it on arrival. Collecting `coinsToWin` coins wins the level;
// touching a mine or running out of time (when the level has a limit) loses it. The game panel's
// progress bar follows the coins collected.
//
// Play starts with the level (LevelStart, after the first touch) and stops at its result.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/QXMonoBehaviour.h"

namespace coindash {

class Coin;
class Mine;
class Roller;

class CoinLevel : public Tandrix::Utility::QXMonoBehaviour {
public:
    using EventArgs = Tandrix::Managers::Events::EventArgs;
    enum class State { Waiting, Playing, Won, Lost };

    int32_t coinsToWin = 10;
    float timeLimit = 0.0f;        // seconds of play; 0: no limit
    int32_t currencyId = 0;        // the currency the coins are worth
    int32_t winBonus = 0;          // currency flown from the ball on a win (the win panel shows it)
    float pickupRadius = 0.9f;     // from the ball's centre to a coin's
    engine::Ref<Roller> player;
    // Optional: a bar that shrinks along x as the clock runs down (levels with a limit).
    engine::Ref<engine::Transform> clockBar;

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;
    void Update() override;

    // Level handlers (level-scoped).
    void OnLevelStart(EventArgs* args);
    void OnLevelSuccess(EventArgs* args);
    void OnLevelFail(EventArgs* args);

    State state() const { return state_; }
    int32_t collected() const { return collected_; }
    float playSeconds() const { return playSeconds_; }
    // Seconds of play left, or a negative number without a limit.
    float secondsLeft() const { return timeLimit > 0.0f ? timeLimit - playSeconds_ : -1.0f; }
    const std::vector<Coin*>& coins() const { return coins_; }
    const std::vector<Mine*>& mines() const { return mines_; }
    // The level being played, or nullptr.
    static CoinLevel* Current();

    // One moment of play: coins under the ball are collected, then the result is decided (a
    // mine first: a ball that takes the last coin on a mine has still touched the mine).
    void Play(float dt);

private:
    void Collect(Coin& coin);
    void Win();
    void Lose();
    void ReportProgress() const;
    void ShowClock();

    std::vector<Coin*> coins_;
    std::vector<Mine*> mines_;
    State state_ = State::Waiting;
    int32_t collected_ = 0;
    float playSeconds_ = 0.0f;
    float clockBarLength_ = -1.0f;  // its authored length, read on first use
};

}  // namespace coindash
