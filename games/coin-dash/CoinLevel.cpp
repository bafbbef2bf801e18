/*
 * Runs a level as a small state machine: Waiting until the start event, Playing while Update
 * passes the frame time to Play, then Won or Lost. OnSceneLoadComplete must come first, as it
 * gathers the coins and mines, resets the counts and registers for the events. Play applies the
 * rules; Win and Lose set the state before they raise their event, so this level's own handlers
 * find the result already settled.
 */
#include "games/coin-dash/CoinLevel.h"

#include <algorithm>
#include <string>

#include "economy/CurrencyDropManager.h"
#include "engine/core/Find.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "games/coin-dash/CoinDash.h"
#include "games/coin-dash/Pickups.h"
#include "games/coin-dash/Roller.h"
#include "services/Feedback.h"

namespace coindash {
namespace {

using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::EventTypes;
using Tandrix::Managers::Events::IntArgs;

// The bonus travels as a few icons, not one per coin.
constexpr int32_t kMostBonusIcons = 5;

// Distance over the ground alone: both heights are zeroed in the copies, so a coin floating above
// the ball is as near as one beside it at the same x and z.
float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
    a.y = b.y = 0.0f;
    return engine::Vector3::Distance(a, b);
}

}  // namespace

void CoinLevel::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("coinsToWin", coinsToWin);
    v.Field("timeLimit", timeLimit);
    v.Field("currencyId", currencyId);
    v.Field("winBonus", winBonus);
    v.Field("pickupRadius", pickupRadius);
    v.Field("player", player);
    v.Field("clockBar", clockBar);
}

CoinLevel* CoinLevel::Current() {
    return engine::FindObjectOfType<CoinLevel>();
}

void CoinLevel::OnSceneLoadComplete() {
    coins_ = engine::FindObjectsOfType<Coin>(true);
    mines_ = engine::FindObjectsOfType<Mine>(true);
    state_ = State::Waiting;
    collected_ = 0;
    playSeconds_ = 0.0f;
    const std::string where = "CoinLevel on \"" + sceneObject().name + "\": ";
    if (!player) engine::LogError(where + "no player ball is set; the level cannot be played");
    // A goal the level cannot reach would leave the player stuck: play to what is there.
    const int32_t available = static_cast<int32_t>(coins_.size());
    // With 8 coins, a goal of 0 or of 12 becomes 8. With no coins it becomes 1, so that Play does
    // not win at once with 0 collected.
    if (coinsToWin <= 0 || coinsToWin > available) {
        engine::LogError(where + "coinsToWin is " + std::to_string(coinsToWin) + " but the level holds " +
                         std::to_string(available) + " coins; playing to " + std::to_string(available));
        coinsToWin = std::max<int32_t>(available, 1);
    }
    if (auto* bus = EventRunner::Bus()) {
        bus->Register(EventTypes::LevelStart, EventHandler::Of(this, &CoinLevel::OnLevelStart), true);
        bus->Register(EventTypes::LevelSuccess, EventHandler::Of(this, &CoinLevel::OnLevelSuccess), true);
        bus->Register(EventTypes::LevelFail, EventHandler::Of(this, &CoinLevel::OnLevelFail), true);
    }
    ReportProgress();
    ShowClock();
}

void CoinLevel::OnLevelStart(EventArgs*) {
    // A start event that arrives during play or after a result changes nothing.
    if (state_ != State::Waiting) return;
    state_ = State::Playing;
    if (player) player->SetPlaying(true);
}

// A result raised elsewhere (the debug keys) ends play the same way as the rules' own.
void CoinLevel::OnLevelSuccess(EventArgs*) {
    // The first result stands: a success raised after a loss leaves the state at Lost.
    if (state_ == State::Playing || state_ == State::Waiting) state_ = State::Won;
    if (player) player->SetPlaying(false);
}

void CoinLevel::OnLevelFail(EventArgs*) {
    if (state_ == State::Playing || state_ == State::Waiting) state_ = State::Lost;
    if (player) player->SetPlaying(false);
}

void CoinLevel::Update() {
    if (state_ == State::Playing) Play(engine::Time::deltaTime());
}

void CoinLevel::Play(float dt) {
    if (state_ != State::Playing || !player) return;
    playSeconds_ += dt;
    ShowClock();
    // Mines are placed from the total play time, before the hit test below, so it sees where they
    // are this frame.
    for (Mine* m : mines_) m->MoveTo(playSeconds_);
    const engine::Vector3 ball = player->transform().position();
    for (Coin* c : coins_)
        if (!c->collected() && FlatDistance(c->transform().position(), ball) <= pickupRadius) Collect(*c);
    // The order decides a frame in which several things happen. Coins are already collected and
    // paid, but touching a mine loses even if the last coin was among them. The goal is tested
    // before the clock, so reaching it as time runs out still wins.
    for (Mine* m : mines_)
        if (FlatDistance(m->transform().position(), ball) <= m->radius + player->radius) return Lose();
    if (collected_ >= coinsToWin) return Win();
    if (timeLimit > 0.0f && playSeconds_ >= timeLimit) Lose();
}

void CoinLevel::Collect(Coin& coin) {
    const engine::Vector3 at = coin.transform().position();
    // A coin that refuses is neither counted nor paid.
    if (!coin.Collect()) return;
    ++collected_;
    Feedback::Sound(kCoinSound);
    if (coin.value > 0) {
        // Owed from now on: the counter credits it when its icon lands, or at once when the run
        // moves on (or quits) first, so no coin in the air is lost. Without a drop manager, at once.
        if (CurrencyDropManager* drops = CurrencyDropManager::Current()) {
            drops->Promise(currencyId, coin.value);
            drops->FlyPromised(at, coin.value, currencyId);
        } else
            EventRunner::EarnCurrency(currencyId, coin.value, false);
    }
    ReportProgress();
}

void CoinLevel::Win() {
    state_ = State::Won;
    if (player) player->SetPlaying(false);
    if (winBonus > 0) {
        const engine::Vector3 at = player ? player->transform().position() : engine::Vector3{};
        if (CurrencyDropManager* drops = CurrencyDropManager::Current()) {
            // The whole bonus is promised once, and the flights below split that sum, so their
            // shares must add up to winBonus.
            drops->Promise(currencyId, winBonus);
            // A bonus of 12 flies as 5 icons worth 3, 3, 2, 2 and 2; a bonus of 3 as three icons
            // worth 1.
            const int32_t icons = std::min(kMostBonusIcons, winBonus);
            for (int32_t i = 0; i < icons; ++i) {
                // The share of each icon; the first ones carry the remainder.
                const int32_t share = winBonus / icons + (i < winBonus % icons ? 1 : 0);
                drops->FlyPromised(at, share, currencyId);
            }
        } else {
            EventRunner::EarnCurrency(currencyId, winBonus, false);
        }
    }
    EventRunner::LevelSuccess();
}

void CoinLevel::Lose() {
    state_ = State::Lost;
    if (player) player->SetPlaying(false);
    EventRunner::LevelFail();
}

void CoinLevel::ShowClock() {
    if (!clockBar) return;
    engine::Vector3 scale = clockBar->localScale();
    // A negative length means not measured yet. The full length is kept from the first call, since
    // later ones read a bar that is already shortened.
    if (clockBarLength_ < 0.0f) clockBarLength_ = scale.x;
    // With a limit of 60 and 15 seconds left the bar shows 0.25 of its length; without a limit it
    // stays full.
    const float left = timeLimit > 0.0f ? std::clamp(secondsLeft() / timeLimit, 0.0f, 1.0f) : 1.0f;
    scale.x = clockBarLength_ * left;
    clockBar->SetLocalScale(scale);
}

void CoinLevel::ReportProgress() const {
    // Progress in thousandths of the goal, rounded down: 3 of 8 coins give 375. Several coins
    // taken in one frame can pass the goal, hence the cap at 1000.
    IntArgs progress(coinsToWin > 0 ? std::min<int32_t>(1000, collected_ * 1000 / coinsToWin) : 0);
    EventRunner::ProgressChange(&progress);
}

}  // namespace coindash
