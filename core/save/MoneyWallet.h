#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/events/EventMessages.h"
#include "core/util/MaskedInt.h"
#include "engine/Handle.h"

namespace game {

// Opens a dialog view by name (the display manager does so in the game). Implementers derive
// from engine::Trackable: the wallet holds it weakly.
class IDialogOpener {
public:
    virtual ~IDialogOpener() = default;
    virtual void ShowDialog(std::string_view viewName, const ViewParameters& parameters) = 0;
};

// The player's money: an earned and a purchased part, masked in memory, each stored as the
// decimal text of its value in a record of its own. Every change is announced as
// "money_changed" on the money channel with the new total; the parts are written once more than
// 700 has moved since the last save, and when the save system flushes.
//
// A part whose record exists but can't be read or parsed is unknown: the store keeps a copy of
// the record, the wallet never writes that part and refuses every spend until a new game
// (StartNewGame) sets the money afresh. A missing part is 0, unless the game is known to exist
// (RequireStoredParts): then it too is unknown, reported as an error.
//
// Sums are worked out in 64 bits and clamped to the 32-bit range that is stored, so they cannot
// wrap. Main thread only.
class MoneyWallet : public engine::Trackable {
public:
    static constexpr std::int64_t kSaveThreshold = 700;

    // The current runtime's wallet, made on first use: reads both parts from their records.
    static MoneyWallet& Instance();
    // Where the current runtime's "not enough money" warning goes; without one it is only logged.
    static void SetDialogOpener(IDialogOpener* opener);
    // The dialog opener set above, or nullptr.
    static IDialogOpener* GetDialogOpener();

    MoneyWallet();

    int GetTotal() const;
    int GetEarned() const { return m_earned.Value(); }
    int GetPurchased() const { return m_purchased.Value(); }
    std::int64_t PendingChange() const { return m_pendingChange; }
    // False while a part is unknown: the total is then not the player's money and displays
    // show it as unknown.
    bool IsKnown() const { return m_earnedKnown && m_purchasedKnown; }

    // A game exists (its player record is there): a part with no record is then damage, not 0.
    void RequireStoredParts();
    // The new-game set-up: unknown parts become 0 and may be written again; earned is then set
    // to 0 and raised to startMoney as two changes. The purchased part keeps a known value.
    void StartNewGame(int startMoney);
    // Writes both parts now, on the calling thread (the first save of a new game). False when a
    // part could not be written or is unknown.
    bool SaveSync();

    // Sets the part, adds |delta| to the pending change, then announces the change.
    void SetEarned(std::int64_t value, std::int64_t delta);
    void SetPurchased(std::int64_t value, std::int64_t delta);

    // Pays from the earned part first, then from the purchased part. False for a negative price,
    // when the total is too small (with the warning dialog when showDialog), or while the
    // wallet is not known (logged).
    bool TrySpend(std::int64_t price, bool showDialog);

    // Saves when anything changed since the last save; true when it did.
    bool Flush(bool sync);
    // A part whose write failed or was dropped waits to be saved again (after the writes landed:
    // the last save did not reach the disk).
    bool HasUnsavedChange() const { return m_pendingChange > 0; }
    // Whether the wallet was made in this run (Instance() would make it).
    static bool Exists();
    // Queues writes of both parts; sync first drops older queued writes of them.
    void Save(bool sync);

private:
    void Set(MaskedInt& part, std::int64_t value, std::int64_t delta);
    void AnnounceChange();
    // A write that failed or was dropped leaves the wallet to be saved again.
    void QueueWrite(const std::string& key, int value, const std::string& password);
    // The warning dialog of the save system, once per run.
    static void ReportUnknown();
    enum class PartState { Absent, Known, Unknown };
    static PartState ReadPart(const std::string& key, const std::string& password, int& value);

    MaskedInt m_earned;
    MaskedInt m_purchased;
    std::int64_t m_pendingChange = 0;
    std::string m_earnedKey;
    std::string m_earnedPassword;
    std::string m_purchasedKey;
    std::string m_purchasedPassword;
    bool m_earnedKnown = true;
    bool m_purchasedKnown = true;
    bool m_earnedAbsent = false;
    bool m_purchasedAbsent = false;
};

}  // namespace game
