/*
 * Decides how the player enters the game and turns the player's state into a record.
 * EntityManager::StartGame calls Load, which sets up a new game when there is no record, restores
 * one that can be read, and recovers when reading or restoring fails. Each way tries to place the
 * player and sees that there is an inventory, after which the location state is loaded. The
 * serialization controller registers itself with the common component saver, through which Load
 * fetches the record and SetUpNewGame writes the first one.
 */
#include "player/PlayerEntity.h"

#include "core/data/ReferencesManager.h"
#include "core/flow/GameRoot.h"
#include "core/save/MoneyWallet.h"
#include "core/save/SecureFileStorage.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"

namespace game {

namespace {

using JE = JsonExtensions;

// Looked up at every call rather than kept, so a save manager that is gone by the time of the
// destructor gives null there.
CommonComponentSaver* Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetCommonComponentSaver() : nullptr;
}

// A missing root gives null just as an unknown name does, so callers handle both as an unknown
// location.
const GameLocationData* FindLocation(const std::string& key) {
    GameRoot* root = GameRoot::Instance();
    return root != nullptr ? root->GameLocationManager().FindLocation(key) : nullptr;
}

}  // namespace

// --- GlobalEntityController ---

void GlobalEntityController::PlaceAt(const GameLocationData& location,
                                     const engine::Vector3& position, float rotationY) {
    m_location = location;
    SetPose(position, rotationY);
}

void GlobalEntityController::SetPose(const engine::Vector3& position, float rotationY) {
    m_position = position;
    m_rotationY = rotationY;
}

void GlobalEntityController::ManualUpdate(float dt) {
    // The entity's own update runs before the broadcast, so listeners see its result, and a pose
    // they report back is not overwritten by it in the same update.
    OnManualUpdate(dt);
    m_broadcaster.Broadcast(kManualUpdate, EventPayload(dt));
}

// --- DataSerializationController ---

DataSerializationController::DataSerializationController(PlayerController& player)
    : m_player(player) {
    if (CommonComponentSaver* saver = Saver()) {
        saver->Register(this);
        m_registered = true;
    }
}

DataSerializationController::~DataSerializationController() {
    // The flag covers a saver that appeared after construction: this object was not added to it
    // and must not be removed from it.
    if (CommonComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
}

// Restore reads these same keys, so a key renamed here must be renamed there too, or records
// already stored lose that value.
std::string DataSerializationController::Serialize() {
    engine::Json record = engine::Json::object();
    const GameLocationData* location = m_player.CurrentLocation();
    record["location"] = location != nullptr ? location->Name() : std::string();
    JE::SetVector3(record, m_player.Position(), "position");
    record["rotation_y"] = m_player.RotationY();
    record["PlayerInventory"] = m_player.InventoryController().Inventory().ToSaveModel().ToJson();
    return record.dump();
}

void DataSerializationController::Load() {
    CommonComponentSaver* saver = Saver();
    if (saver == nullptr) {
        engine::Log::Error("No save system: the player starts a new game that is not saved");
        SetUpNewGame();
        return;
    }
    const RecordLoad record = saver->LoadRecord(*this);
    switch (record.status) {
        // An absent record is the one status that starts a new game. An unreadable one shows that
        // a game exists, so its money must not be replaced by the starting sum.
        case RecordStatus::Absent:
            SetUpNewGame();
            return;
        case RecordStatus::Unreadable:
            engine::Log::Error("The player record can't be read; the player starts at " +
                               std::string(kStartLocation));
            RecoverFromDamagedRecord();
            return;
        case RecordStatus::Read:
            break;
    }
    switch (Restore(record.text)) {
        case RestoreResult::Restored:
            MoneyWallet::Instance().RequireStoredParts();
            // Restore returns Restored after PlaceAt has set a location, which is why
            // CurrentLocation is used without a null check.
            engine::Log::Info("Continued the saved game in " +
                              SecureFileStorage::Instance().Folder().string() + " at " +
                              m_player.CurrentLocation()->Name());
            return;
        case RestoreResult::Unparsable:
            engine::Log::Error("The player record can't be parsed; the player starts at " +
                               std::string(kStartLocation));
            break;
        case RestoreResult::UnknownLocation:
            engine::Log::Error("The player record names no known location; the player starts at " +
                               std::string(kStartLocation));
            break;
    }
    // The next save writes over it: its copy comes first.
    saver->KeepUnparsable(*this);
    RecoverFromDamagedRecord();
}

// Load comes here both with and without an inventory already filled by Restore; null equipment is
// what tells the two cases apart.
void DataSerializationController::RecoverFromDamagedRecord() {
    // A game exists: money and every other record stay as they are. The inventory was in this
    // record: it is read when the record parsed, else it is the new-game equipment (the damaged
    // record's copy keeps what was there).
    if (m_player.InventoryController().Inventory().Equipment() == nullptr) {
        m_player.InventoryController().NewGame();
    }
    MoneyWallet::Instance().RequireStoredParts();
    PlaceAtStart();
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->ReportDamagedSave();
    }
}

DataSerializationController::RestoreResult DataSerializationController::Restore(
    const std::string& text) {
    // The last argument turns parse exceptions off: broken text gives a discarded value, which is
    // not an object, so it takes the same branch as valid JSON of another kind, such as an array.
    const engine::Json record = engine::Json::parse(text, nullptr, false);
    if (!record.is_object()) {
        return RestoreResult::Unparsable;
    }
    // The inventory is handled before the location is checked, so a record that names an unknown
    // location still gives the player the stored inventory.
    if (const auto inventory = record.find("PlayerInventory"); inventory != record.end()) {
        m_player.InventoryController().Load(PlayerInventorySaveModel(*inventory));
    } else {
        engine::Log::Info("The player record has no inventory; the player gets the new-game tools");
        m_player.InventoryController().NewGame();
    }
    const GameLocationData* location = FindLocation(JE::GetString(record, "location", ""));
    if (location == nullptr) {
        return RestoreResult::UnknownLocation;
    }
    m_player.PlaceAt(*location, JE::GetVector3(record, "position"),
                     JE::GetFloat(record, "rotation_y", 0.0f));
    return RestoreResult::Restored;
}

void DataSerializationController::PlaceAtStart() {
    // Stays an empty object when the references or the configuration document are missing; the
    // rotation is then 0 and the start location is still used.
    engine::Json start = engine::Json::object();
    if (const ReferencesManager* references = ReferencesManager::Instance()) {
        if (auto document = references->ReadJson(GameDataFile::StartGameConfiguration)) {
            start = JE::GetObject(*document, "player");
        }
    }
    if (const GameLocationData* location = FindLocation(kStartLocation)) {
        m_player.PlaceAt(*location, JE::GetVector3(start, "position"),
                         JE::GetFloat(start, "rotation_y", 0.0f));
    } else {
        // The player's location and pose stay as they were, and the caller carries on with its
        // remaining steps.
        engine::Log::Error(std::string(kStartLocation) + " not exist");
    }
}

void DataSerializationController::SetUpNewGame() {
    // The place and the equipment must be set before the save below, since Serialize reads both.
    PlaceAtStart();
    m_player.InventoryController().NewGame();
    MoneyWallet& wallet = MoneyWallet::Instance();
    wallet.StartNewGame(kStartMoney);
    // Written whole before play: the money first, then the player record that marks the game
    // as existing, so an interrupted first save leaves no game or a whole one.
    CommonComponentSaver* saver = Saver();
    // The test stops at a failed money save, so the player record is then not written. A failure
    // is logged and play goes on with the state in memory; without a saver neither part is
    // written.
    if (saver != nullptr && (!wallet.SaveSync() || !saver->Save(*this, true))) {
        engine::Log::Error("The new game could not be saved");
    }
    engine::Log::Info("New game set up");
}

// --- PlayerController ---

PlayerController::PlayerController(const LocationStateFactory& makeLocationState)
    : m_locationState(makeLocationState(*this)),
      m_serialization(std::make_unique<game::DataSerializationController>(*this)) {}

PlayerController::~PlayerController() = default;

// --- EntityManager ---

EntityManager::EntityManager(GameRoot& root,
                             const PlayerController::LocationStateFactory& makeLocationState)
    : m_player(std::make_unique<game::PlayerController>(makeLocationState)) {
    (void)root;
}

void EntityManager::StartGame() {
    // Load comes first because it chooses the location whose state the next call loads.
    m_player->DataSerializationController().Load();
    m_player->CurrentLocationManager().LoadLocationState();
}

}  // namespace game
