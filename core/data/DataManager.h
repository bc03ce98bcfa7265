#pragma once

#include <memory>

#include "core/data/ReferencesManager.h"
#include "core/io/SettingsManager.h"
#include "core/services/GameErrorsManager.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Rendering.h"

namespace game {

class AssetManager;
class GameManager;
class SaveLoadManager;
class ShopController;

// The game-data documents of the references manager, by file name.
class ArchiveDocuments : public IGameDataDocuments {
public:
    explicit ArchiveDocuments(const ReferencesManager& references) : m_references(references) {}
    std::optional<std::string> GetDocument(std::string_view fileName) const override;

private:
    const ReferencesManager& m_references;
};

// The toolkit's shared localisation, reading its tables from the runtime's resources.
class SharedLocalization : public ILocalizationLanguage {
public:
    std::string CurrentLanguage() const override;
    void SetCurrentLanguage(const std::string& language) override;
};

// Where applied settings reach the running level and the game camera.
class GameSettingsTargets : public ISettingsTargets {
public:
    void UpdateGrass(int amount) override;
    void ApplyImprovedGraphics(int level) override;
    void SetLookSensitivity(float sensitivity) override;
};

// Opens the data archive and owns what is read from it: documents, resource paths, settings.
class ResourcesManager : public engine::Component {
public:
    // References (the archive opens at once), catalogue, resource paths, then settings.
    void Init();

    game::ReferencesManager& ReferencesManager() const { return *m_references; }
    game::AssetManager* AssetManager() const { return m_assetManager.Get(); }
    game::SettingsManager& SettingsManager() const { return *m_settings; }
    // The run's rendering state that the settings apply to.
    engine::Graphics& Graphics() { return m_graphics; }

private:
    std::unique_ptr<game::ReferencesManager> m_references;
    engine::Handle<game::AssetManager> m_assetManager;
    std::unique_ptr<ArchiveDocuments> m_documents;
    SharedLocalization m_localization;
    GameSettingsTargets m_targets;
    engine::Graphics m_graphics;
    std::unique_ptr<game::SettingsManager> m_settings;
};

// Owns the game-errors log and the per-run masking key.
class GameUtilitiesManager : public engine::Component {
public:
    // The masking key of every MaskedInt of this run, drawn once at start-up.
    static int RandomInt();
    static void DrawRandomInt();

    void Init();
    game::GameErrorsManager& GameErrorsManager() const { return *m_errors; }

private:
    std::unique_ptr<game::GameErrorsManager> m_errors;
};

// Holds the owner of the shop catalogue.
class ShopManager : public engine::Component {
public:
    // Uses the scene's shop controller, or makes one, then loads the catalogue.
    void Init();
    game::ShopController* ShopController() const { return m_controller.Get(); }

private:
    engine::Handle<game::ShopController> m_controller;
};

// Builds the data services in their fixed order, each on a child object of its own.
class DataManager : public engine::Component {
public:
    void Init(GameManager& gameManager);

    game::ResourcesManager* ResourcesManager() const { return m_resources.Get(); }
    GameUtilitiesManager* Utilities() const { return m_utilities.Get(); }
    game::ShopManager* ShopManager() const { return m_shop.Get(); }
    game::SaveLoadManager* SaveLoadManager() const { return m_saveLoad.Get(); }

private:
    engine::Handle<game::ResourcesManager> m_resources;
    engine::Handle<GameUtilitiesManager> m_utilities;
    engine::Handle<game::ShopManager> m_shop;
    engine::Handle<game::SaveLoadManager> m_saveLoad;
};

}  // namespace game
