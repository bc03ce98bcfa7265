#include "core/save/MoneyWallet.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/events/GameEvents.h"
#include "core/save/GameSecrets.h"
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

MoneyWallet::MoneyWallet() {
    const GameSecrets& secrets = GameSecrets::Current();
    m_earnedKey = secrets.walletEarnedKey;
    m_earnedPassword = secrets.walletEarnedPassword;
    m_purchasedKey = secrets.walletPurchasedKey;
    m_purchasedPassword = secrets.walletPurchasedPassword;
    m_earned.SetValue(ReadPart(m_earnedKey, m_earnedPassword));
    m_purchased.SetValue(ReadPart(m_purchasedKey, m_purchasedPassword));
}

int MoneyWallet::ReadPart(const std::string& key, const std::string& password) {
    const std::optional<std::string> text = SecureFileStorage::Instance().LoadSync(key, password);
    if (!text || text->empty()) {
        return 0;  // No record, or one that can't be read (the store logged it).
    }
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || stop != end) {
        engine::Log::Error("Money record " + key + " is damaged; read as 0");
        return 0;
    }
    return value;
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

void MoneyWallet::Flush(bool sync) {
    if (m_pendingChange > 0) {
        Save(sync);
    }
}

void MoneyWallet::Save(bool sync) {
    SecureFileStorage& store = SecureFileStorage::Instance();
    if (sync) {
        store.Cancel(m_earnedKey);
        store.Cancel(m_purchasedKey);
    }
    QueueWrite(m_earnedKey, GetEarned(), m_earnedPassword);
    QueueWrite(m_purchasedKey, GetPurchased(), m_purchasedPassword);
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
