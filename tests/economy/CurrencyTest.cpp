/*
 * Checks the currency table from event to stored value. Tests post earnings and payments through
 * EventRunner, the table's handlers change the amounts and store them under "Currency" plus the
 * id, and the tests compare the live amount with the stored one. The fixture's event log registers
 * after the table, so its entries carry balances that have already changed. Tests that use the
 * table fill it before StartRoot, because the root manager's first frame starts the currencies.
 */
#include <limits>
#include <stdexcept>

#include "EconomyFixture.h"

using namespace Tandrix::Managers::Events;

namespace {

class CurrencyTest : public test::EconomyTest {};

TEST_F(CurrencyTest, EarningIsStoredAndReadBackByTheNextRun) {
    currencies->currencies = {MakeCurrency(), MakeCurrency()};
    StartRoot();
    EXPECT_EQ(currencies->At(0).currencyAmount, 0);
    EventRunner::EarnCurrency(0, 15, false);
    EventRunner::EarnCurrency(1, 3, true);
    EXPECT_EQ(currencies->At(0).currencyAmount, 15);
    EXPECT_EQ(engine::Prefs::GetInt("Currency0"), 15);
    EXPECT_EQ(engine::Prefs::GetInt("Currency1"), 3);
    // Handlers after the table's see the new amount.
    ASSERT_EQ(eventLog.entries.size(), 2u);
    EXPECT_EQ(eventLog.entries[0].balanceAfter, 15);
    // The store opened below reads the profile folder, so the amounts must have been written there
    // first.
    ASSERT_TRUE(engine::Prefs::Save());

    // The next run: a new table read from disk.
    engine::PrefsStore disk(folder);
    EXPECT_EQ(disk.GetInt("Currency0"), 15);
    CurrencyManager next;
    next.currencies = {MakeCurrency(99)};
    // The index becomes the currency's id and so selects the key Currency0.
    next.currencies[0].Initialize(0);
    EXPECT_EQ(next.currencies[0].currencyAmount, 15) << "the stored amount replaces the authored one";
}

TEST_F(CurrencyTest, ResettableCurrencyKeepsItsAuthoredAmountUntilALevelLoads) {
    engine::Prefs::SetInt("Currency0", 40);  // never read for a resettable currency
    currencies->currencies = {MakeCurrency(7, true)};
    StartRoot();
    Currency& c = currencies->At(0);
    EXPECT_EQ(c.CurrencyId(), 0);
    EXPECT_EQ(c.currencyAmount, 7);
    EventRunner::EarnCurrency(0, 5, false);
    EXPECT_EQ(c.currencyAmount, 12);
    EXPECT_EQ(engine::Prefs::GetInt("Currency0"), 12) << "every change is stored, resettable or not";

    Tandrix::Managers::Events::LevelLoadedArgs args(0, 3, false, false, false);
    Bus().InvokeEvent(EventTypes::LevelLoaded, &args);
    EXPECT_EQ(c.currencyAmount, 0);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(engine::Prefs::GetInt("Currency0", -1), 0);
}

TEST_F(CurrencyTest, AmountsSaturateAtThe32BitLimits) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t start;
        bool earn;
        int32_t change;
        int32_t expected;
    } cases[] = {
        {kMax - 1, true, 5, kMax},  {kMin + 1, false, 5, kMin}, {0, true, -5, -5},
        {10, false, 10, 0},         {kMax, false, kMin, kMax},  {kMin, true, kMin, kMin},
        {-3, false, -kMax, kMax - 3},
    };
    // A negative change reverses direction: 0 + -5 gives -5. kMax - kMin is 2^32 - 1 and clamps to
    // kMax, while -3 - -kMax fits as kMax - 3 and must stay exact. Simply negating the change
    // before adding it would overflow for kMin.
    for (const Case& k : cases) {
        // Resettable, so Initialize keeps k.start instead of loading what the previous case stored
        // under Currency2.
        Currency c = MakeCurrency(k.start, true);
        c.Initialize(2);
        if (k.earn)
            c.Earn(k.change);
        else
            c.Spend(k.change);
        EXPECT_EQ(c.currencyAmount, k.expected) << k.start << (k.earn ? " + " : " - ") << k.change;
        EXPECT_EQ(engine::Prefs::GetInt("Currency2"), k.expected);
    }
}

TEST_F(CurrencyTest, SpendCurrencyChecksTheBalanceAndTheTableChangesIt) {
    currencies->currencies = {MakeCurrency()};
    StartRoot();
    EventRunner::EarnCurrency(0, 20, false);
    // Drops the entry for the earning above, so the counts below cover payments alone.
    eventLog.entries.clear();

    EXPECT_FALSE(EventRunner::SpendCurrency(0, 21, true));
    EXPECT_EQ(eventLog.entries.size(), 0u) << "a refused payment raises nothing";
    EXPECT_EQ(currencies->At(0).currencyAmount, 20);

    EXPECT_TRUE(EventRunner::SpendCurrency(0, 20, true)) << "an equal balance may be spent";
    ASSERT_EQ(eventLog.entries.size(), 1u);
    EXPECT_EQ(eventLog.entries[0].type, EventTypes::CurrencySpent);
    EXPECT_EQ(eventLog.entries[0].amount, 20);
    EXPECT_TRUE(eventLog.entries[0].incremental);
    EXPECT_EQ(eventLog.entries[0].balanceAfter, 0);
    EXPECT_EQ(engine::Prefs::GetInt("Currency0", -1), 0);

    // The table holds id 0 alone. An unknown id throws, unlike a low balance, which returns false.
    EXPECT_THROW(EventRunner::SpendCurrency(3, 1, false), std::out_of_range);
    try {
        EventRunner::EarnCurrency(5, 1, false);
        ADD_FAILURE() << "an unknown currency id must not pass unnoticed";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("no currency with id 5"), std::string::npos) << e.what();
    }
}

TEST_F(CurrencyTest, SpendCurrencyWithoutATableOrBusRefuses) {
    // A price of 0 fits any empty balance, so the refusal must come from the missing manager.
    EXPECT_FALSE(EventRunner::SpendCurrency(0, 0, false)) << "no root manager";
    // The callback runs before the root object is activated, so the managers start without a
    // table.
    StartRoot([](Tandrix::Managers::MainManager* m) { m->currencyManager.Reset(); });
    EXPECT_FALSE(EventRunner::SpendCurrency(0, 0, false)) << "no currency table";
    EXPECT_EQ(eventLog.entries.size(), 0u);
}

TEST_F(CurrencyTest, RecordsOfAnotherTypeAreIgnored) {
    currencies->currencies = {MakeCurrency(4)};
    StartRoot();
    // Not a CurrencyArgs, so the handlers must drop it rather than read an id and an amount from
    // it. The null record below gets the same treatment.
    IntArgs wrong(50);
    Bus().InvokeEvent(EventTypes::CurrencyEarned, &wrong);
    Bus().InvokeEvent(EventTypes::CurrencySpent, nullptr);
    EXPECT_EQ(currencies->At(0).currencyAmount, 0);  // stored key missing: 0
    EXPECT_FALSE(engine::Prefs::HasKey("Currency0"));
}

TEST_F(CurrencyTest, StartingTwiceDoesNotDoubleTheHandlers) {
    currencies->currencies = {MakeCurrency(0, true)};
    StartRoot();
    // StartRoot has already started the table once, so these calls make three starts in all.
    currencies->Initialize();
    currencies->Initialize();
    auto count = [&](EventTypes t) {
        int n = 0;
        // Each event type is expected to hold just one of these three handlers, so one counter
        // serves all of them.
        for (auto& h : Bus().Handlers(t)) n += h == EventHandler::Of(currencies.get(), &CurrencyManager::EarnMoney) ||
                                              h == EventHandler::Of(currencies.get(), &CurrencyManager::SpendMoney) ||
                                              h == EventHandler::Of(&currencies->currencies[0], &Currency::Reset);
        return n;
    };
    EXPECT_EQ(count(EventTypes::CurrencyEarned), 1);
    EXPECT_EQ(count(EventTypes::CurrencySpent), 1);
    EXPECT_EQ(count(EventTypes::LevelLoaded), 1);
    EventRunner::EarnCurrency(0, 5, false);
    // Three registrations of EarnMoney would give 15.
    EXPECT_EQ(currencies->At(0).currencyAmount, 5);
}

}  // namespace
