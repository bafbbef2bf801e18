/*
 * Runs the fixture alone for two frames and reports each logged error separately.
 */
#include "ArenaFixture.h"

using test::ArenaTest;

TEST_F(ArenaTest, FixtureBootsWithoutErrors) {
    Frames(2);
    EXPECT_NE(bus, nullptr);
    EXPECT_EQ(pool->QueuedCount(Tandrix::Managers::PoolID::Collectable), 2u);
    for (auto& e : log.errors()) ADD_FAILURE() << e;
}
