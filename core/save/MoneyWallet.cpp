#include "core/save/MoneyWallet.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/events/GameEvents.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "engine/Log.h"
#include "engine/Services.h"

namespace game {

namespace {

// The dialog opener of a runtime.
struct DialogOpenerSlot {
    engine::Handle<IDialogOpener> opener;
};

IDialogOpener* DialogOpener() {
    const auto* slot = engine::CurrentService<DialogOpenerSlot>();
    return slot != nullptr ? slot->opener.Get() : nullptr;
}

int Clamp(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

std::int64_t SaturatingAdd(std::int64_t sum, std::int64_t amount) {
    return amount > std::numeric_limits<std::int64_t>::max() - sum
               ? std::numeric_limits<std::int64_t>::max()
               : sum + amount;
}

}  // namespace

MoneyWallet& MoneyWallet::Instance() {
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("MoneyWallet")
        .GetOrCreate<MoneyWallet>();
}

void MoneyWallet::SetDialogOpener(IDialogOpener* opener) {
    if (auto* slot = engine::CurrentOwnedService<DialogOpenerSlot>()) {
        slot->opener.Reset(opener);
    }
}

IDialogOpener* MoneyWallet::GetDialogOpener() {
    return DialogOpener();
}

MoneyWallet::MoneyWallet() {
    const GameSecrets& secrets = GameSecrets::Current();
    m_earnedKey = secrets.walletEarnedKey;
    m_earnedPassword = secrets.walletEarnedPassword;
    m_purchasedKey = secrets.walletPurchasedKey;
    m_purchasedPassword = secrets.walletPurchasedPassword;
    int earned = 0;
    int purchased = 0;
    const PartState earnedState = ReadPart(m_earnedKey, m_earnedPassword, earned);
    const PartState purchasedState = ReadPart(m_purchasedKey, m_purchasedPassword, purchased);
    m_earned.SetValue(earned);
    m_purchased.SetValue(purchased);
    m_earnedKnown = earnedState != PartState::Unknown;
    m_purchasedKnown = purchasedState != PartState::Unknown;
    m_earnedAbsent = earnedState == PartState::Absent;
    m_purchasedAbsent = purchasedState == PartState::Absent;
    if (!IsKnown()) {
        ReportUnknown();
    }
}

void MoneyWallet::ReportUnknown() {
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->ReportDamagedSave();
    }
}

MoneyWallet::PartState MoneyWallet::ReadPart(const std::string& key, const std::string& password,
                                             int& value) {
    SecureFileStorage& store = SecureFileStorage::Instance();
    const RecordLoad record = store.LoadRecord(key, password);
    if (record.status == RecordStatus::Absent) {
        return PartState::Absent;
    }
    if (record.status == RecordStatus::Unreadable) {
        // The store logged it and kept a copy.
        engine::Log::Error("Money record " + key + " can't be read; the money is unknown");
        return PartState::Unknown;
    }
    const std::string& text = record.text;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        value = 0;
        store.KeepUnparsable(key);
        engine::Log::Error("Money record " + key + " is damaged; the money is unknown");
        return PartState::Unknown;
    }
    return PartState::Known;
}

void MoneyWallet::RequireStoredParts() {
    if (m_earnedAbsent) {
        engine::Log::Error("Money record " + m_earnedKey +
                           " is missing from a saved game; the money is unknown");
        m_earnedKnown = false;
        m_earnedAbsent = false;
    }
    if (m_purchasedAbsent) {
        engine::Log::Error("Money record " + m_purchasedKey +
                           " is missing from a saved game; the money is unknown");
        m_purchasedKnown = false;
        m_purchasedAbsent = false;
    }
    if (!IsKnown()) {
        ReportUnknown();
    }
}

void MoneyWallet::StartNewGame(int startMoney) {
    if (!m_purchasedKnown) {
        m_purchased.SetValue(0);
    }
    m_earnedKnown = true;
    m_purchasedKnown = true;
    m_earnedAbsent = false;
    m_purchasedAbsent = false;
    SetEarned(0, GetEarned());
    SetEarned(startMoney, startMoney);
}

bool MoneyWallet::SaveSync() {
    if (!IsKnown()) {
        engine::Log::Error("The money is unknown; its records are not written");
        return false;
    }
    SecureFileStorage& store = SecureFileStorage::Instance();
    store.Cancel(m_earnedKey);
    store.Cancel(m_purchasedKey);
    const bool earned = store.SaveSync(m_earnedKey, std::to_string(GetEarned()), m_earnedPassword);
    const bool purchased =
        store.SaveSync(m_purchasedKey, std::to_string(GetPurchased()), m_purchasedPassword);
    if (earned && purchased) {
        m_earnedAbsent = m_purchasedAbsent = false;
        m_pendingChange = 0;
    }
    return earned && purchased;
}

int MoneyWallet::GetTotal() const {
    return Clamp(static_cast<std::int64_t>(GetEarned()) + GetPurchased());
}

void MoneyWallet::SetEarned(std::int64_t value, std::int64_t delta) {
    Set(m_earned, value, delta);
}

void MoneyWallet::SetPurchased(std::int64_t value, std::int64_t delta) {
    Set(m_purchased, value, delta);
}

void MoneyWallet::Set(MaskedInt& part, std::int64_t value, std::int64_t delta) {
    part.SetValue(Clamp(value));
    const std::int64_t magnitude = delta < 0 ? (delta == std::numeric_limits<std::int64_t>::min()
                                                    ? std::numeric_limits<std::int64_t>::max()
                                                    : -delta)
                                             : delta;
    m_pendingChange = SaturatingAdd(m_pendingChange, magnitude);
    AnnounceChange();
}

void MoneyWallet::AnnounceChange() {
    GameEventsManager::Instance().Dispatch(
        GameEventChannel::MoneyEvents,
        GameEventMessage(GameEventChannel::MoneyEvents, "money_changed", GetTotal()));
    if (m_pendingChange > kSaveThreshold) {
        Save(false);
    }
}

bool MoneyWallet::TrySpend(std::int64_t price, bool showDialog) {
    if (price < 0) {
        return false;
    }
    if (!IsKnown()) {
        engine::Log::Warning("The money is unknown; nothing can be bought");
        return false;
    }
    const std::int64_t earned = GetEarned();
    const std::int64_t purchased = GetPurchased();
    if (earned + purchased >= price) {
        std::int64_t rest = earned - price;
        if (rest < 0) {
            SetPurchased(earned + purchased - price, rest);
            rest = 0;
        }
        SetEarned(rest, GetEarned() - rest);
        return true;
    }
    if (showDialog) {
        if (IDialogOpener* opener = DialogOpener()) {
            opener->ShowDialog("WarningDialogView", {{"text", std::string("ui-not_enough_money")},
                                                     {"title", std::string("ui-warning")},
                                                     {"depth", 5002}});
        } else {
            engine::Log::Warning("Not enough money, and no dialog to say so");
        }
    }
    return false;
}

bool MoneyWallet::Flush(bool sync) {
    if (m_pendingChange > 0) {
        Save(sync);
        return true;
    }
    return false;
}

bool MoneyWallet::Exists() {
    return engine::CurrentService<MoneyWallet>() != nullptr;
}

void MoneyWallet::Save(bool sync) {
    SecureFileStorage& store = SecureFileStorage::Instance();
    if (sync) {
        store.Cancel(m_earnedKey);
        store.Cancel(m_purchasedKey);
    }
    // An unknown part is never written: its record stays as the damaged file it is.
    if (m_earnedKnown) {
        QueueWrite(m_earnedKey, GetEarned(), m_earnedPassword);
    }
    if (m_purchasedKnown) {
        QueueWrite(m_purchasedKey, GetPurchased(), m_purchasedPassword);
    }
    m_earnedAbsent = m_purchasedAbsent = false;
    m_pendingChange = 0;
}

void MoneyWallet::QueueWrite(const std::string& key, int value, const std::string& password) {
    SecureFileStorage::Instance().SaveAsync(
        key, std::to_string(value), password,
        [self = engine::Handle<MoneyWallet>(this)](SaveOutcome outcome) {
            MoneyWallet* wallet = self.Get();
            if (wallet != nullptr &&
                (outcome == SaveOutcome::Failed || outcome == SaveOutcome::Dropped)) {
                wallet->m_pendingChange = std::max<std::int64_t>(wallet->m_pendingChange, 1);
            }
        });
}

}  // namespace game
