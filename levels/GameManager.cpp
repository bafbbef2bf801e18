/*
 * Takes the game from level to level on bus events. A finish or restart loads the level loader
 * scene; when a level reports that it is loaded, its counts are copied here and play starts, at
 * once without a controller or else on the first hold. A success raises the stored level number
 * and, at the end of a pass, saves the list for the next one. The event bus must exist before
 * Initialize runs.
 */
#include "levels/GameManager.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Prefs.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/QXMonoBehaviour.h"
#include "levels/LevelManager.h"
#include "levels/LevelSeed.h"
#include "tools/ListExtension.h"
#include "framework/GameDescription.h"

using Tandrix::Managers::MainManager;
using namespace Tandrix::Managers::Events;

namespace {

// Fails with the caller's name in the message instead of handing back a null bus.
EventManager& BusOf(MainManager& root, const char* who) {
    EventManager* bus = root.EventManager();
    if (!bus) throw std::logic_error(std::string(who) + ": the event bus does not exist yet");
    return *bus;
}

}  // namespace

void GameManager::Reflect(engine::FieldVisitor& v) {
    v.Field("tutorialLevelCount", tutorialLevelCount);
    v.Field("totalLevelCount", totalLevelCount);
    v.Field("shuffle", shuffle);
}

void GameManager::Initialize() {
    EventManager& bus = BusOf(*MainManager::Instance(), "GameManager.Initialize");
    bus.Register(EventTypes::LevelRestart, EventHandler::Of(this, &GameManager::LoadLevel), false);
    bus.Register(EventTypes::LevelFinish, EventHandler::Of(this, &GameManager::LoadLevel), false);
    bus.Register(EventTypes::LevelSuccess, EventHandler::Of(this, &GameManager::LevelSuccess), false);
    bus.Register(EventTypes::LevelLoaded, EventHandler::Of(this, &GameManager::LevelLoaded), false);
}

void GameManager::LoadLevel(EventArgs*) {
    // Additive loading leaves the scenes that are already loaded in place.
    engine::SceneManager::Get().LoadScene(Tandrix::Game().levelLoaderScene, engine::LoadSceneMode::Additive);
}

void GameManager::LevelLoaded(EventArgs* args) {
    MainManager& root = *MainManager::Instance();
    // Null or another argument type leaves the counts and the active scene as they were; the level
    // still starts.
    if (auto* loaded = dynamic_cast<LevelLoadedArgs*>(args)) {
        if (!loaded->useManagerSceneLightSettings && !root.LastLoadedScene().empty())
            if (engine::Scene* level = engine::FindScene(engine::CurrentWorld(), root.LastLoadedScene()))
                engine::SceneManager::Get().SetActiveScene(*level);
        tutorialLevelCount = loaded->tutorialLevelCount;
        totalLevelCount = loaded->totalLevelCount;
        shuffle = loaded->shuffle;
    }
    Tandrix::Utility::QXMonoBehaviour::Initialize();
    Tandrix::Managers::EditorGameSettings* settings = root.EditorGameSettings();
    if (!settings)
        throw engine::MissingReference("GameManager: the root manager's editorGameSettings is not set");
    if (settings->controllerType == ControllerType::None) {
        LevelSeed::Get().Reseed(LevelSeed::Phase::Start);
        EventRunner::LevelStart();
        return;
    }
    // A level reloaded before its first touch still has the earlier registration; one is enough.
    EventManager& bus = BusOf(root, "GameManager.LevelLoaded");
    const EventHandler start = EventHandler::Of(this, &GameManager::StartGame);
    bus.Unregister(EventTypes::OnHoldStart, start);
    bus.Register(EventTypes::OnHoldStart, start, false);
}

void GameManager::StartGame(EventArgs*) {
    engine::AnalyticsSdk::Get().LevelStarted(engine::Prefs::GetInt(LevelManager::kLevelKey, 0), std::nullopt,
                                             "");
    // Reseeding comes before the event, so the handlers of LevelStart run with the new seed in
    // place.
    LevelSeed::Get().Reseed(LevelSeed::Phase::Start);
    EventRunner::LevelStart();
    // Makes the start one-shot: left registered, the next hold during play would start the level
    // again.
    if (EventManager* bus = EventRunner::Bus())
        bus->Unregister(EventTypes::OnHoldStart, EventHandler::Of(this, &GameManager::StartGame));
}

LevelList GameManager::CreateLevelList() const {
    LevelList list;
    for (int32_t i = 0; i < totalLevelCount; ++i) list.levels.push_back(i);
    return list;
}

void GameManager::LevelSuccess(EventArgs*) {
    // 64 bits: the rule's differences must not overflow for any stored value.
    const int64_t completed = static_cast<int64_t>(engine::Prefs::GetInt(LevelManager::kLevelKey, 0)) + 1;
    // The number stays at INT32_MAX once it gets there instead of wrapping to a negative one.
    const int32_t stored = static_cast<int32_t>(std::min<int64_t>(completed, INT32_MAX));
    engine::Prefs::SetInt(LevelManager::kLevelKey, stored);
    const int64_t L = stored;

    std::string problem;
    std::optional<LevelList> list = LevelList::Load(&problem);
    if (!list && !problem.empty())
        engine::Log("LevelList: the stored value is not a level list (" + problem + ")");
    // A missing, unreadable or empty list gives 0, which the next step must keep away from the
    // division.
    const int64_t n = list ? static_cast<int64_t>(list->levels.size()) : 0;
    // Truncating remainder; with no list the remainder is the difference itself.
    const int64_t remainder = n == 0 ? L - totalLevelCount : (L - totalLevelCount) % n;
    // With 10 levels, 2 of them tutorials, and no list yet, the 10th win gives remainder 0 and
    // saves a list of 8. The next lists then follow at 18 and 26 wins.
    if (!(L == n || (L >= 1 && remainder == 0))) return;

    LevelList next = CreateLevelList();
    // The tutorials are the first entries and are left out of later passes. The clamp keeps the
    // erase in range: a count of 12 with 10 levels drops all 10 and leaves an empty list.
    const auto drop = static_cast<std::ptrdiff_t>(
        std::clamp<int64_t>(tutorialLevelCount, 0, static_cast<int64_t>(next.levels.size())));
    next.levels.erase(next.levels.begin(), next.levels.begin() + drop);
    // Must follow the erase, which finds the tutorials by their place at the front.
    if (shuffle) Tandrix::Utility::ListExtension::Shuffle(next.levels);
    next.Save();
}
