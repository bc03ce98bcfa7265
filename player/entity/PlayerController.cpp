/*
 * Loads, applies, builds and saves the player's record, and sets up a new game when there is none.
 * Control enters at EntityManager::StartGame, which loads the record and then the location state.
 * Load sends the stored text down one of three paths: a new game, recovery from a record that
 * can't be used, or applying the parsed model to the player entity. Saving runs the other way:
 * Serialize calls BuildSaveModel, which reads the entity back into a model. The paths share the
 * player entity, its inventory and the MoneyWallet singleton, and a damaged record is copied
 * before any of them goes on to use the player.
 */
#include "player/entity/PlayerController.h"

#include "core/data/ReferencesManager.h"
#include "core/flow/GameRoot.h"
#include "core/save/MoneyWallet.h"
#include "core/save/SecureFileStorage.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"

namespace game {

namespace {

using JE = JsonExtensions;

// Looked up anew at each use, since the save manager may be missing or come and go during the life
// of the player. A caller has to handle nullptr.
CommonComponentSaver* Saver() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves != nullptr ? &saves->GetCommonComponentSaver() : nullptr;
}

// The separator goes in only once there is text, so "PlayerRotation" and "LocalPosition" give
// "PlayerRotation, LocalPosition", and an empty list gives "".
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

}  // namespace

// --- PlayerDataSerializationController ---

PlayerDataSerializationController::PlayerDataSerializationController(PlayerController& player)
    : m_player(player) {
    if (CommonComponentSaver* saver = Saver()) {
        saver->Register(this);
        // Remembered because the save manager may be absent now and present at destruction; the
        // destructor must not unregister what was never registered.
        m_registered = true;
    }
}

PlayerDataSerializationController::~PlayerDataSerializationController() {
    if (CommonComponentSaver* saver = Saver(); saver != nullptr && m_registered) {
        saver->Unregister(this);
    }
}

void PlayerDataSerializationController::Load() {
    CommonComponentSaver* saver = Saver();
    if (saver == nullptr) {
        engine::Log::Error("No save system: the player starts a new game that is not saved");
        StartNewGame();
        return;
    }
    // Absent and Unreadable must stay apart: only Absent may lead to StartNewGame, which resets
    // the money and writes a new record.
    const RecordLoad record = saver->LoadRecord(*this);
    switch (record.status) {
        case RecordStatus::Absent:
            StartNewGame();
            return;
        case RecordStatus::Unreadable:
            // The store has kept the file's bytes aside already.
            RecoverFromDamagedRecord();
            ReportDamage("can't be read");
            return;
        case RecordStatus::Read:
            break;
    }
    // With exceptions off, malformed or empty text gives a discarded value instead of throwing.
    // That value is no object, so the next test catches it together with valid JSON of another
    // kind, such as an array.
    const engine::Json json = engine::Json::parse(record.text, nullptr, false);
    if (!json.is_object()) {
        // The next save writes over it: its copy comes first.
        saver->KeepUnparsable(*this);
        RecoverFromDamagedRecord();
        ReportDamage(record.text.empty() ? "is empty" : "can't be parsed");
        return;
    }
    const PlayerSaveModel model(json);
    // Some members are usable here, so the model is still applied. The copy is made first because
    // a later save writes the record from the entity, without the damaged values.
    if (!model.DamagedMembers.empty()) {
        saver->KeepUnparsable(*this);
    }
    ApplySaveModel(model);
    // Needed wherever a game already exists, here and in RecoverFromDamagedRecord. StartNewGame
    // does without it because it sets the money itself.
    MoneyWallet::Instance().RequireStoredParts();
    if (!model.DamagedMembers.empty()) {
        ReportDamage("holds values of the wrong kind in " + Joined(model.DamagedMembers));
        return;
    }
    // Still nullptr when neither the saved location nor the start location was found, so the log
    // line has a text for that case.
    const GameLocationData* location = m_player.CurrentLocation();
    engine::Log::Info("Continued the saved game in " +
                      SecureFileStorage::Instance().Folder().string() + " at " +
                      (location != nullptr ? location->Name() : std::string("no location")));
}

// The argument completes the sentence "The player record ...", as in "is empty". The log entry is
// written even without a save manager; only the report needs one.
void PlayerDataSerializationController::ReportDamage(const std::string& what) {
    engine::Log::Error("The player record " + what + "; its copy is kept and the game goes on");
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->ReportDamagedSave();
    }
}

void PlayerDataSerializationController::RecoverFromDamagedRecord() {
    // A game exists: the money and every other record stay as they are. The inventory was in
    // this record; its copy keeps it, and the player goes on with the new-game tools.
    if (m_player.InventoryController().Inventory().Equipment() == nullptr) {
        m_player.InventoryController().NewGame();
    }
    MoneyWallet::Instance().RequireStoredParts();
    PlaceAtStart();
}

// Expects a model whose damaged members already hold their defaults. A damaged inventory therefore
// arrives as none and leads to the new-game tools, and a damaged location arrives as "" and is
// looked up like any other name.
void PlayerDataSerializationController::ApplySaveModel(const PlayerSaveModel& model) {
    if (model.PlayerInventory) {
        m_player.InventoryController().Load(*model.PlayerInventory);
    } else {
        engine::Log::Info("The player record has no inventory; the player gets the new-game tools");
        m_player.InventoryController().NewGame();
    }
    game::GameRoot* root = m_player.GameRoot();
    // Without a game root no location can be found. PlaceAtStart then fails its own lookup too and
    // leaves the player's location as it is.
    const GameLocationData* location =
        root != nullptr ? root->GameLocationManager().FindLocation(model.PlayerGameLocation)
                        : nullptr;
    // Comes before the local pose, because setting that recomputes the global position through the
    // location. In the other order the saved global position would overwrite the recomputed one.
    m_player.SetGlobalPose(model.PlayerPosition, model.PlayerRotation);
    if (location != nullptr) {
        m_player.SetLocationAndLocalPose(location, model.LocalPosition, model.LocalRotation);
        return;
    }
    // The saved pose belongs to a scene the game no longer has; it is not carried over.
    engine::Log::Warning("The player record names no known location \"" + model.PlayerGameLocation +
                         "\"; the player starts at " + std::string(kStartLocation));
    PlaceAtStart();
}

PlayerSaveModel PlayerDataSerializationController::BuildSaveModel() const {
    PlayerSaveModel model;
    const GameLocationData* location = m_player.CurrentLocation();
    // The location last requested from the game root replaces the entity's own, which serves when
    // there is no root or no request. The poses below are read from the entity in either case.
    if (game::GameRoot* root = m_player.GameRoot()) {
        if (const auto& requested = root->GameLocationManager().CurrentLocation()) {
            location = &*requested;
        }
    }
    model.PlayerGameLocation = location != nullptr ? location->Name() : std::string();
    model.PlayerPosition = m_player.GlobalPosition();
    model.PlayerRotation = m_player.GlobalRotation();
    model.LocalPosition = m_player.LocalPosition();
    model.LocalRotation = m_player.LocalRotation();
    const PlayerInventory& inventory = m_player.InventoryController().Inventory();
    // There is no equipment until a new game or a load fills it. The member then stays out of the
    // record, and ApplySaveModel answers its absence with the new-game tools.
    if (inventory.Equipment() != nullptr) {
        model.PlayerInventory = inventory.ToSaveModel();
    }
    return model;
}

void PlayerDataSerializationController::PlaceAtStart() {
    // Starts as an empty object, so a missing configuration still gives a placement, with a
    // rotation of 0, instead of stopping the start.
    engine::Json start = engine::Json::object();
    if (const ReferencesManager* references = ReferencesManager::Instance()) {
        if (auto document = references->ReadJson(GameDataFile::StartGameConfiguration)) {
            start = JE::GetObject(*document, "player");
        }
    }
    game::GameRoot* root = m_player.GameRoot();
    const GameLocationData* location =
        root != nullptr ? root->GameLocationManager().FindLocation(kStartLocation) : nullptr;
    // Without the start location the player isn't moved at all: location and pose stay as they
    // were.
    if (location == nullptr) {
        engine::Log::Error(std::string(kStartLocation) + " not exist");
        return;
    }
    // Only the turn about the y axis is configurable: a "rotation_y" of 90 gives the Euler angles
    // (0, 90, 0).
    m_player.SetLocationAndLocalPose(
        location, JE::GetVector3(start, "position"),
        engine::Vector3(0.0f, JE::GetFloat(start, "rotation_y", 0.0f), 0.0f));
}

void PlayerDataSerializationController::StartNewGame() {
    m_player.InventoryController().NewGame();
    PlaceAtStart();
    MoneyWallet& wallet = MoneyWallet::Instance();
    wallet.StartNewGame(kStartMoney);
    // Written whole before play: the money first, then the player record that marks the game
    // as existing, so an interrupted first save leaves no game or a whole one.
    CommonComponentSaver* saver = Saver();
    // The || stops at the first failure: when the money can't be saved, the player record isn't
    // written either, and a later Load that finds no record starts a new game again. A failure is
    // only logged, and play goes on with the state in memory.
    if (saver != nullptr && (!wallet.SaveSync() || !saver->Save(*this, true))) {
        engine::Log::Error("The new game could not be saved");
    }
    engine::Log::Info("New game set up");
}

// --- PlayerController ---

PlayerController::PlayerController(game::GameRoot* root,
                                   const LocationStateFactory& makeLocationState)
    : GlobalEntityController(root),
      m_serialization(std::make_unique<PlayerDataSerializationController>(*this)),
      m_locationState(makeLocationState(*this)) {}

// Members are destroyed in reverse order: the location hub, then the record, which unregisters
// from the saver, then the inventory. The inventory that Serialize reads thus outlives the
// registration. Reordering the fields in the class would change this.
PlayerController::~PlayerController() = default;

void PlayerController::OnManualUpdate(float dt) {
    // The hub need not have a clock, so the cast asks the object itself. It gives nullptr for a
    // hub without one, which is then not ticked.
    if (auto* clock = dynamic_cast<ILocationHubClock*>(m_locationState.get())) {
        clock->Tick(dt);
    }
}

// --- EntityManager ---

EntityManager::EntityManager(game::GameRoot& root,
                             const PlayerController::LocationStateFactory& makeLocationState)
    : m_player(std::make_unique<game::PlayerController>(&root, makeLocationState)) {}

void EntityManager::StartGame() {
    // The record comes first, so that the location state is loaded for a player who already has
    // inventory, money and a place.
    m_player->DataSerializationController().Load();
    m_player->CurrentLocationManager().LoadLocationState();
}

}  // namespace game
