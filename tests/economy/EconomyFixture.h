#pragma once
// A runtime with a temporary profile, the economy types registered, and a root manager whose
// start-up has made the bus and started the currency table (and the pool, when one is given).

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "economy/CurrencyManager.h"
#include "economy/EconomyTypes.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace test {

using EconomyProfile = ::test::TempProfile;

// Records the currency events that reach the bus after the currency table's handlers.
struct CurrencyEventLog {
    struct Entry {
        Tandrix::Managers::Events::EventTypes type;
        int32_t id, amount;
        bool incremental;
        int32_t balanceAfter;
        double time;
    };
    std::vector<Entry> entries;
    CurrencyManager* table = nullptr;
    void OnEarned(Tandrix::Managers::Events::CurrencyArgs* a) { Add(Tandrix::Managers::Events::EventTypes::CurrencyEarned, a); }
    void OnSpent(Tandrix::Managers::Events::CurrencyArgs* a) { Add(Tandrix::Managers::Events::EventTypes::CurrencySpent, a); }
    void Add(Tandrix::Managers::Events::EventTypes t, Tandrix::Managers::Events::CurrencyArgs* a) {
        int32_t bal = table && table->Has(a->currencyId) ? table->At(a->currencyId).currencyAmount : 0;
        entries.push_back({t, a->currencyId, a->changeAmount, a->addIncrementally, bal, engine::Time::State().time});
    }
    int Count(Tandrix::Managers::Events::EventTypes t) const {
        int n = 0;
        for (auto& e : entries) n += e.type == t;
        return n;
    }
};

class EconomyTest : public EconomyProfile, public WorldTest {
protected:
    using EventTypes = Tandrix::Managers::Events::EventTypes;
    using EventHandler = Tandrix::Managers::Events::EventHandler;

    EconomyTest() {
        Tandrix::RegisterFrameworkTypes();
        RegisterEconomyTypes();
        currencies = std::make_unique<CurrencyManager>();
        currencies->SetTypeInfo(&engine::TypeInfoOf<CurrencyManager>());
        currencies->name = "Currencies";
        world.CreateScene("ManagerScene");
    }

    // The root manager, started as a loaded manager scene starts it (the SDK is ready at once).
    Tandrix::Managers::MainManager* StartRoot(const std::function<void(Tandrix::Managers::MainManager*)>& setUp = {}) {
        engine::SceneObject* o = Make("Main");
        o->SetActive(false);
        root = o->AddComponent<Tandrix::Managers::MainManager>();
        root->currencyManager.Set(currencies.get());
        if (setUp) setUp(root);
        o->SetActive(true);
        Frames(1);  // the managers start from the root manager's first frame
        eventLog.table = currencies.get();
        Bus().Register(EventTypes::CurrencyEarned, EventHandler::Of(&eventLog, &CurrencyEventLog::OnEarned));
        Bus().Register(EventTypes::CurrencySpent, EventHandler::Of(&eventLog, &CurrencyEventLog::OnSpent));
        return root;
    }
    Tandrix::Managers::Events::EventManager& Bus() { return *root->EventManager(); }

    static Currency MakeCurrency(int32_t amount = 0, bool reset = false, std::string sign = "") {
        Currency c;
        c.currencyAmount = amount;
        c.resetOnLevelChange = reset;
        c.currencySign = std::move(sign);
        return c;
    }

    std::unique_ptr<CurrencyManager> currencies;
    Tandrix::Managers::MainManager* root = nullptr;
    CurrencyEventLog eventLog;
};

}  // namespace test
