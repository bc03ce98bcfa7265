#include <new>

#include "core/flow/LocalUpdateService.h"
#include "core_flow/GameFlowFixture.h"
#include "screens/GameComposition.h"

namespace game::testing {
namespace {

// Money earned after the last autosave is written by the level end's flush, whose writes are
// queued: the quit must land them before the store goes away.
TEST_F(GameFlowTest, QuitWritesTheMoneyOfTheLevelEndFlush) {
    {
        auto run = Boot(DefaultGameModules());
        ASSERT_TRUE(run->booted);
        ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
        run->Settle();
        // Below the wallet's own save threshold: only the level end writes it.
        MoneyWallet::Instance().SetEarned(400, 100);
        run->Step();
    }
    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 400) << "the money of the last frames was lost";
}

class CountingUpdatable : public engine::Trackable, public IUpdatable {
public:
    void Tick(float) override { ++ticks; }
    int ticks = 0;
};

// An object destroyed without leaving the service keeps its entry until a tick passes it; a new
// object built at its address that registers and then leaves must not be ticked.
TEST(LocalUpdateServiceReuse, UnregisterReachesTheLiveObjectAtAGoneOnesAddress) {
    LocalUpdateService service;
    alignas(CountingUpdatable) unsigned char bytes[sizeof(CountingUpdatable)];
    auto* first = new (bytes) CountingUpdatable();
    service.Register(first);
    first->~CountingUpdatable();
    auto* second = new (bytes) CountingUpdatable();
    service.Register(second);
    service.Unregister(second);

    service.Tick(0.1f);
    EXPECT_EQ(second->ticks, 0);
    EXPECT_EQ(service.Count(), 0u);
    second->~CountingUpdatable();
}

}  // namespace
}  // namespace game::testing
