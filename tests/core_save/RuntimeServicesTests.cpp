/*
 * Runs two games side by side and checks that the static Instance() calls resolve to the services
 * of whichever runtime is current. The first game's wallet is changed inside a Scope and written,
 * then the second becomes current and must see its own empty store, wallet and event bus.
 * Switching back shows the first game's money still in memory and on disk.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SaveTestSupport.h"
#include "core/events/GameEvents.h"
#include "core/save/GameSecrets.h"
#include "core/save/MoneyWallet.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"

namespace game {
namespace {

// Counts the "money_changed" announcements of the bus current when it was made.
class MoneyCounter : public engine::Trackable, public IGameEventListener {
public:
    // Keeps the bus it subscribed to, since Instance() may give another bus by the time the
    // destructor unsubscribes.
    MoneyCounter() : m_bus(GameEventsManager::Instance()) {
        m_bus.Subscribe(GameEventChannel::MoneyEvents, this);
    }
    ~MoneyCounter() override { m_bus.Unsubscribe(GameEventChannel::MoneyEvents, this); }
    void OnGameEvent(const GameEventMessage& message) override {
        count += message.Is("money_changed") ? 1 : 0;
    }
    int count = 0;

private:
    GameEventsManager& m_bus;
};

// A game's save services in a folder of its own.
struct Game {
    Game() {
        manager = runtime.CreateObject("SaveLoadManager")->AddComponent<SaveLoadManager>();
        manager->Init();
    }
    void Settle() {
        // At least one frame runs even with nothing pending; a step may queue more work, so the
        // count is checked after it.
        do {
            runtime.Workers().WaitIdle();
            runtime.Step(0);
        } while (runtime.Workers().PendingCount() > 0);
    }

    // Must precede runtime, whose options use its path; members are destroyed in reverse, so the
    // runtime ends before its folder.
    testing::TempFolder folder;
    engine::Runtime runtime{engine::RuntimeOptions{"", folder.Path().string(), 1}};
    SaveLoadManager* manager = nullptr;
};

TEST(TwoGameRuntimes, KeepTheirOwnSaveSystemStoreWalletAndEventBus) {
    testing::LogCapture log;
    Game first;
    Game second;
    const GameSecrets& secrets = GameSecrets::Current();

    std::unique_ptr<MoneyCounter> firstMoney;
    {
        const engine::Runtime::Scope scope(first.runtime);
        EXPECT_EQ(SaveLoadManager::Instance(), first.manager);
        EXPECT_EQ(SecureFileStorage::Instance().Folder().parent_path(), first.folder.Path());
        firstMoney = std::make_unique<MoneyCounter>();
        MoneyWallet::Instance().SetEarned(1000, 1000);  // Past the save threshold: written.
    }
    first.Settle();

    const engine::Runtime::Scope scope(second.runtime);
    EXPECT_EQ(SaveLoadManager::Instance(), second.manager);
    EXPECT_EQ(SecureFileStorage::Instance().Folder().parent_path(), second.folder.Path());
    EXPECT_FALSE(std::filesystem::exists(
        SecureFileStorage::Instance().GetFilePath(secrets.walletEarnedKey)));
    MoneyCounter secondMoney;
    // The first wallet already holds 1000, so a total of 0 shows that the two are separate.
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 0);
    MoneyWallet::Instance().SetEarned(5, 5);
    EXPECT_EQ(secondMoney.count, 1);
    EXPECT_EQ(firstMoney->count, 1);  // Only its own wallet's change.

    first.runtime.MakeCurrent();
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 1000);
    EXPECT_EQ(SecureFileStorage::Instance()
                  .LoadSync(secrets.walletEarnedKey, secrets.walletEarnedPassword)
                  .value_or(""),
              "1000");
    EXPECT_FALSE(log.Contains("used without a running game runtime"));
}

}  // namespace
}  // namespace game
