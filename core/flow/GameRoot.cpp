/*
 * Ties the location table, the player entity and the level manager together and runs a level from
 * start to end. Init builds the three, StartLevel creates the level's managers, loads them and
 * then announces the level, Tick advances it, and EndLevel saves before unloading. The root also
 * serves as a go-between: scene requests from the location table pass through it to MainGameLogic,
 * and deletions of saves to the save system.
 */
#include "core/flow/GameRoot.h"

#include "core/events/GameEvents.h"
#include "core/flow/LevelManager.h"
#include "core/flow/MainGameLogic.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace game {

namespace {

void Dispatch(GameEventChannel channel, const char* name) {
    GameEventsManager::Instance().Dispatch(channel, GameEventMessage(channel, std::string(name)));
}

}  // namespace

GameRoot::~GameRoot() {
    if (m_locations) {
        // The location manager holds a plain pointer to this root, so it is cleared before the
        // root's members go.
        m_locations->SetServices(nullptr);
    }
}

void GameRoot::Init() {
    // The locations first: the player entity places itself in one of them.
    m_locations = std::make_unique<game::GameLocationManager>();
    // Set before the entity manager is created, so a location switch made from then on can reach
    // LoadScene.
    m_locations->SetServices(this);
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->GetSceneComponentSaver().SetLocations(this);
    }
    if (const auto& create = GameModules::Current().createEntityManager) {
        m_entityManager = create(*this);
    }
    m_levelManager.Reset(Object().AddComponent<game::LevelManager>());
    m_levelManager->MakeInstance();
    GetRuntime().Services().Register(*this);
    m_initialized = true;
}

const GameLocationData* GameRoot::CurrentLocation() const {
    return m_entityManager ? m_entityManager->PlayerController().CurrentLocation() : nullptr;
}

void GameRoot::StartLevel() {
    if (!m_entityManager || !m_levelManager) {
        return;
    }
    const GameLocationData* location = CurrentLocation();
    // Copied by name because the player entity may change location while the level runs;
    // CurrentLocationName() returns this copy until the level is unloaded.
    m_levelLocation =
        location != nullptr ? std::optional<std::string>(location->Name()) : std::nullopt;
    ICurrentLocationManager& locationState = m_entityManager->PlayerController().LocationState();
    m_levelManager->StartLevel();
    // Must come before LoadManagers, so that records of a dropped location are gone by the time
    // the managers load.
    locationState.ClearPendingSceneSave();
    if (locationState.CurrentLocationType() == LocationType::Work) {
        locationState.LoadQuest();
    }
    m_levelManager->GameplayManager()->LoadManagers();
    locationState.BindLoadedLocation();

    IGameDisplay* display = MainGameLogic::Display();
    engine::Component* panel = display != nullptr ? display->OpenPanel(kControlsPanel) : nullptr;
    // The cast gives nullptr for a missing panel as well as for one of another type, and EndLevel
    // then has nothing to close.
    m_controlsPanel.Reset(dynamic_cast<IPlayerControlsPanel*>(panel));

    Dispatch(GameEventChannel::LevelStateEvents, "OnLoadFinished");
    Dispatch(GameEventChannel::SaveGame, "EnableAutoSave");
    engine::Log::Info("Level started at " + m_levelLocation.value_or("no location"));
}

void GameRoot::Tick(float dt) {
    if (!m_initialized) {
        return;
    }
    m_levelManager->Tick(dt);
    if (m_entityManager) {
        m_entityManager->PlayerController().ManualUpdate(dt);
    }
}

void GameRoot::EndLevel() {
    if (IPlayerControlsPanel* panel = m_controlsPanel.Get()) {
        // The handle is emptied first, so ControlsPanel() already returns nullptr while the panel
        // closes.
        m_controlsPanel.Reset();
        panel->Close();
    }
    Dispatch(GameEventChannel::SaveGame, "DisableAutoSave");
    // Sent before UnloadLevel: the managers still exist, and the level still counts as running, so
    // the records go under the location it started at.
    Dispatch(GameEventChannel::SaveGame, "SaveGameSync");
    if (m_levelManager) {
        m_levelManager->UnloadLevel();
    }
    engine::Log::Info("Level ended");
}

std::optional<std::string> GameRoot::CurrentLocationName() const {
    // If a level starts in the house and the entity then moves to a work location, this still
    // names the house. A level started without a location gives nullopt here, even if the entity
    // has one by now.
    if (m_levelManager && m_levelManager->IsRunning()) {
        return m_levelLocation;
    }
    const GameLocationData* location = CurrentLocation();
    return location != nullptr ? std::optional<std::string>(location->Name()) : std::nullopt;
}

std::vector<std::string> GameRoot::LocationKeys() const {
    std::vector<std::string> keys;
    if (m_locations) {
        for (const auto& [key, location] : m_locations->Locations()) {
            keys.push_back(key);
        }
    }
    return keys;
}

void GameRoot::LoadScene(const std::string& sceneName) {
    // With no game flow registered the request is dropped.
    if (MainGameLogic* logic = MainGameLogic::Instance()) {
        logic->LoadScene(sceneName);
    }
}

void GameRoot::DeleteLocationSaves(const std::string& locationName) {
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) {
        saves->GetSceneComponentSaver().DeleteLocationSaves(locationName);
    }
}

}  // namespace game
