/*
 * Exercises a wallet that keeps money in two parts, earned and purchased, each stored as a record
 * with its own key and password. Tests change the wallet, then look at the announced totals, the
 * change still waiting to be saved, and the stored records. Writes may be queued, so Settle comes
 * before such a record is read, and RestartRuntime forces a fresh load. A part that cannot be read
 * makes the whole wallet unknown, which blocks spending and protects the stored file.
 */
#include "core/save/MoneyWallet.h"

#include <fstream>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "SaveRuntimeFixture.h"

namespace game {
namespace {

class FakeDialogs : public engine::Trackable, public IDialogOpener {
public:
    void ShowDialog(std::string_view viewName, const ViewParameters& parameters) override {
        names.emplace_back(viewName);
        last = parameters;
    }
    std::vector<std::string> names;
    ViewParameters last;
};

// Collects the totals announced as "money_changed".
class MoneyListener : public engine::Trackable, public IGameEventListener {
public:
    MoneyListener() {
        GameEventsManager::Instance().Subscribe(GameEventChannel::MoneyEvents, this);
    }
    ~MoneyListener() override {
        GameEventsManager::Instance().Unsubscribe(GameEventChannel::MoneyEvents, this);
    }
    void OnGameEvent(const GameEventMessage& message) override {
        if (message.Is("money_changed")) {
            totals.push_back(*EventPayloadAs<int>(message.CustomData));
        }
    }
    std::vector<int> totals;
};

class MoneyWalletTest : public testing::SaveRuntimeTest {
protected:
    // The opener is static and points into this fixture, so it is cleared before m_dialogs is
    // destroyed.
    MoneyWalletTest() { MoneyWallet::SetDialogOpener(&m_dialogs); }
    ~MoneyWalletTest() override { MoneyWallet::SetDialogOpener(nullptr); }

    // Stores both parts as a previous run would have left them.
    void StoreParts(const std::string& earned, const std::string& purchased) {
        ASSERT_TRUE(
            Store().SaveSync(Secrets().walletEarnedKey, earned, Secrets().walletEarnedPassword));
        ASSERT_TRUE(Store().SaveSync(Secrets().walletPurchasedKey, purchased,
                                     Secrets().walletPurchasedPassword));
    }
    std::optional<std::string> StoredEarned() {
        return Record(Secrets().walletEarnedKey, Secrets().walletEarnedPassword);
    }
    static const GameSecrets& Secrets() { return GameSecrets::Current(); }

    FakeDialogs m_dialogs;
    MoneyListener m_listener;
};

struct SpendCase {
    const char* name;
    int earned;
    int purchased;
    int price;
    bool showDialog;
    bool paid;
    int earnedAfter;
    int purchasedAfter;
    // Totals in order of announcement. With 100 earned, 500 purchased and a price of 300, the
    // purchased part drops first to 300 (total 400), then the earned part to 0 (total 300). If the
    // earned part covers the price, there is one announcement.
    std::vector<int> announced;
    bool dialog;
};

class MoneyWalletSpendTest : public MoneyWalletTest,
                             public ::testing::WithParamInterface<SpendCase> {};

TEST_P(MoneyWalletSpendTest, SpendsEarnedFirstThenPurchased) {
    const SpendCase& c = GetParam();
    StoreParts(std::to_string(c.earned), std::to_string(c.purchased));
    MoneyWallet& wallet = MoneyWallet::Instance();
    EXPECT_EQ(wallet.GetTotal(), c.earned + c.purchased);

    EXPECT_EQ(wallet.TrySpend(c.price, c.showDialog), c.paid);
    EXPECT_EQ(wallet.GetEarned(), c.earnedAfter);
    EXPECT_EQ(wallet.GetPurchased(), c.purchasedAfter);
    EXPECT_EQ(m_listener.totals, c.announced);
    // The prices paid here stay below the amount that triggers a save, so the whole price is still
    // pending.
    EXPECT_EQ(wallet.PendingChange(), c.paid ? c.price : 0);
    ASSERT_EQ(m_dialogs.names.size(), c.dialog ? 1u : 0u);
    if (c.dialog) {
        EXPECT_EQ(m_dialogs.names[0], "WarningDialogView");
        EXPECT_EQ(std::any_cast<std::string>(m_dialogs.last.at("text")), "ui-not_enough_money");
        EXPECT_EQ(std::any_cast<std::string>(m_dialogs.last.at("title")), "ui-warning");
        EXPECT_EQ(std::any_cast<int>(m_dialogs.last.at("depth")), 5002);
    }
}

// 301 against 300 is the first unaffordable price. A negative price is refused without a dialog
// although showDialog is true, and a price of 0 counts as paid and announces the unchanged total.
// Row names become test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, MoneyWalletSpendTest,
    ::testing::Values(
        SpendCase{"EarnedPays", 1000, 0, 300, true, true, 700, 0, {700}, false},
        SpendCase{
            "EarnedFirstThenPurchased", 100, 500, 300, false, true, 0, 300, {400, 300}, false},
        SpendCase{"TooDearShowsTheDialog", 300, 0, 301, true, false, 300, 0, {}, true},
        SpendCase{"TooDearWithoutTheDialog", 300, 0, 301, false, false, 300, 0, {}, false},
        SpendCase{"NegativePriceRefused", 300, 0, -5, true, false, 300, 0, {}, false},
        SpendCase{"FreeItemPays", 300, 0, 0, true, true, 300, 0, {300}, false},
        SpendCase{"PurchasedPaysAll", 0, 300, 300, true, true, 0, 0, {0, 0}, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MoneyWalletTest, SavesOnceMoreThanSevenHundredHasMoved) {
    MoneyWallet& wallet = MoneyWallet::Instance();
    wallet.SetEarned(wallet.GetEarned() + 700, 700);
    Settle();
    EXPECT_FALSE(Exists(Secrets().walletEarnedKey));
    // The limit is strict: a change of exactly 700 stays pending, and one more makes 701 and
    // starts the save. The pending amount is already 0 before Settle has let the write finish.
    wallet.SetEarned(wallet.GetEarned() + 1, 1);
    EXPECT_EQ(wallet.PendingChange(), 0);
    Settle();
    EXPECT_EQ(StoredEarned(), "701");
    EXPECT_EQ(Record(Secrets().walletPurchasedKey, Secrets().walletPurchasedPassword), "0");

    RestartRuntime();
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 701);
}

TEST_F(MoneyWalletTest, FlushWritesOnlyAfterAChange) {
    MoneyWallet& wallet = MoneyWallet::Instance();
    wallet.Flush(true);
    Settle();
    EXPECT_FALSE(Exists(Secrets().walletEarnedKey));
    // The change counts by size, not sign, and a negative balance is stored as it is.
    wallet.SetEarned(-40, -40);
    wallet.Flush(true);
    Settle();
    EXPECT_EQ(StoredEarned(), "-40");
}

TEST_F(MoneyWalletTest, FailedWriteLeavesTheWalletToBeSavedAgain) {
    MoneyWallet& wallet = MoneyWallet::Instance();
    wallet.SetEarned(50, 50);
    engine::WriteFaults::afterOpen = [](const std::filesystem::path&) { return false; };
    wallet.Flush(false);
    Settle();
    // The failed write leaves a pending change again; without one the next Flush would have
    // nothing to write.
    EXPECT_GT(wallet.PendingChange(), 0);
    engine::WriteFaults::afterOpen = nullptr;
    wallet.Flush(false);
    Settle();
    EXPECT_EQ(StoredEarned(), "50");
}

TEST_F(MoneyWalletTest, DamagedPartIsUnknownKeptAndNeverWrittenOver) {
    const std::filesystem::path earnedFile = Store().GetFilePath(Secrets().walletEarnedKey);
    // The whole text must parse and fit an int: "12abc" merely starts with a number, and
    // 99999999999 exceeds 2147483647.
    const std::vector<std::string> damaged{"12abc", "", "99999999999", "not a number"};
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        StoreParts(damaged[i], "5");
        const std::string bytes = *engine::Files::ReadText(earnedFile);
        RestartRuntime();
        MoneyWallet& wallet = MoneyWallet::Instance();
        EXPECT_FALSE(wallet.IsKnown()) << damaged[i];
        // Even a free item, which a known wallet grants, is refused here, and without a dialog.
        EXPECT_FALSE(wallet.TrySpend(0, true)) << damaged[i];
        EXPECT_TRUE(m_dialogs.names.empty());
        wallet.SetEarned(5000, 5000);  // Saves the known part only.
        wallet.Flush(true);
        Settle();
        EXPECT_EQ(*engine::Files::ReadText(earnedFile), bytes) << damaged[i];
        std::filesystem::path copy = earnedFile;
        // Earlier copies are kept: the first is ".unreadable", the second (i = 1) ".unreadable.2",
        // the fourth ".unreadable.4".
        copy += i == 0 ? ".unreadable" : ".unreadable." + std::to_string(i + 1);
        EXPECT_EQ(engine::Files::ReadText(copy), bytes) << damaged[i];
    }
    // A file that is not a record at all.
    std::ofstream(earnedFile, std::ios::binary) << "\x7F";
    m_log.Clear();
    RestartRuntime();
    EXPECT_FALSE(MoneyWallet::Instance().IsKnown());
    EXPECT_TRUE(m_log.Contains("the money is unknown"));

    // A new game sets the money afresh and writes it again.
    MoneyWallet& wallet = MoneyWallet::Instance();
    wallet.StartNewGame(300);
    EXPECT_TRUE(wallet.IsKnown());
    // 300 of new earned money plus the 5 purchased, whose record stayed readable.
    EXPECT_EQ(wallet.GetTotal(), 305);
    ASSERT_TRUE(wallet.SaveSync());
    EXPECT_EQ(StoredEarned(), "300");
}

TEST_F(MoneyWalletTest, MissingPartOfASavedGameIsUnknown) {
    ASSERT_TRUE(
        Store().SaveSync(Secrets().walletPurchasedKey, "5", Secrets().walletPurchasedPassword));
    MoneyWallet& wallet = MoneyWallet::Instance();
    EXPECT_TRUE(wallet.IsKnown()) << "no game is known to exist yet";
    m_log.Clear();
    // Until this call an absent part is no obstacle to a known wallet; the call states that a
    // saved game exists, so the gap makes the wallet unknown.
    wallet.RequireStoredParts();
    EXPECT_FALSE(wallet.IsKnown());
    EXPECT_TRUE(m_log.Contains("is missing from a saved game"));
    wallet.Flush(true);
    Settle();
    EXPECT_FALSE(Exists(Secrets().walletEarnedKey));

    RestartRuntime();
    MoneyWallet& complete = MoneyWallet::Instance();
    complete.SetEarned(20, 20);
    ASSERT_TRUE(complete.SaveSync());
    complete.RequireStoredParts();
    EXPECT_TRUE(complete.IsKnown()) << "both parts are stored now";
}

TEST_F(MoneyWalletTest, SumsClampInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    MoneyWallet& wallet = MoneyWallet::Instance();
    wallet.SetEarned(static_cast<std::int64_t>(kMax) + 500, 500);
    EXPECT_EQ(wallet.GetEarned(), kMax);
    wallet.SetPurchased(kMax, kMax);
    EXPECT_EQ(wallet.GetTotal(), kMax);
    EXPECT_EQ(m_listener.totals.back(), kMax);
    // The price is compared with the real sum, 2 x kMax, not the clamped total that GetTotal
    // reports. Earned pays kMax and purchased the remaining 10.
    EXPECT_TRUE(wallet.TrySpend(static_cast<std::int64_t>(kMax) + 10, false));
    EXPECT_EQ(wallet.GetEarned(), 0);
    EXPECT_EQ(wallet.GetPurchased(), kMax - 10);
    // The smallest int64 has no positive counterpart, so the size of this change cannot be had by
    // plain negation.
    wallet.SetEarned(std::numeric_limits<int>::min(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(wallet.PendingChange(), 0);  // Saved at once: the change was huge.
}

}  // namespace
}  // namespace game
