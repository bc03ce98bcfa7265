/*
 * Starts the game's long-lived services in a fixed order and connects the settings to the running
 * game. DataManager::Init draws the masking key, then gives resources, utilities, shop and saves a
 * child object each and initialises one fully before creating the next. The resources step loads
 * the reference files, fills the path tables and builds the settings manager on small adapters.
 * Those adapters look up the level, player or camera at each call and do nothing when there is
 * none.
 */
#include "core/data/DataManager.h"

#include "core/camera/GameCamera.h"
#include "core/data/AssetManager.h"
#include "core/data/GameDataCatalogue.h"
#include "core/data/ShopController.h"
#include "core/flow/GameManager.h"
#include "core/flow/GameModules.h"
#include "core/flow/LevelManager.h"
#include "core/save/SaveLoadManager.h"
#include "core/util/MaskedInt.h"
#include "engine/Localization.h"
#include "engine/Random.h"
#include "engine/Runtime.h"

namespace game {

namespace {

// The masking key is drawn from [4, 102).
constexpr int kRandomIntMin = 4;
constexpr int kRandomIntEnd = 102;

// The gameplay manager of the running level, or nullptr between levels.
const GameplayManager* RunningGameplay() {
    // Looked up on every call and not stored, since levels come and go. The result can be nullptr,
    // so each caller tests it before asking for the environment or the player.
    const LevelManager* level = LevelManager::Instance();
    return level != nullptr && level->IsRunning() ? level->GameplayManager() : nullptr;
}

}  // namespace

// --- settings services ---

std::optional<std::string> ArchiveDocuments::GetDocument(std::string_view fileName) const {
    // Relies on the GameDataFile values running from 0 to kGameDataFileCount - 1 without gaps. The
    // name must match exactly; an unknown one gives nullopt.
    for (int index = 0; index < kGameDataFileCount; ++index) {
        const auto file = static_cast<GameDataFile>(index);
        if (ReferencesManager::FileName(file) == fileName) {
            return m_references.GetFile(file);
        }
    }
    return std::nullopt;
}

std::string SharedLocalization::CurrentLanguage() const {
    return engine::Localization::Shared().Language();
}

void SharedLocalization::SetCurrentLanguage(const std::string& language) {
    engine::Runtime* runtime = engine::Runtime::Current();
    // The language is set even when no runtime is current; only the resources are then passed as
    // nullptr.
    engine::Localization::Shared().SetLanguage(
        language, runtime != nullptr ? &runtime->GetResources() : nullptr);
}

void GameSettingsTargets::UpdateGrass(int amount) {
    const GameplayManager* gameplay = RunningGameplay();
    if (IEnvironmentManager* environment =
            gameplay != nullptr ? gameplay->EnvironmentManager() : nullptr) {
        environment->UpdateGrass(amount);
    }
}

void GameSettingsTargets::ApplyImprovedGraphics(int level) {
    const IGameCameraRegistry* registry = CameraControllerBase::Registry();
    CameraControllerBase* current = registry != nullptr ? registry->CurrentGameCamera() : nullptr;
    // A null `current` stays null through the cast, and a controller of another type is ignored
    // too, so only a GameCameraController receives the level.
    if (auto* camera = dynamic_cast<GameCameraController*>(current)) {
        camera->ApplyImprovedGraphics(level);
    }
}

void GameSettingsTargets::SetLookSensitivity(float sensitivity) {
    const GameplayManager* gameplay = RunningGameplay();
    if (IPlayerView* player = gameplay != nullptr ? gameplay->Player() : nullptr) {
        player->SetLookSensitivity(sensitivity);
    }
}

// --- ResourcesManager ---

void ResourcesManager::Init() {
    // Must come first: the catalogue, the path tables and the documents below are all built from
    // these references.
    m_references = std::make_unique<game::ReferencesManager>();
    // The catalogue's registries are static: nothing of it is kept here.
    GameDataCatalogue catalogue(*m_references, GameModules::Current().colorSchemes);
    m_assetManager.Reset(Object().AddComponent<game::AssetManager>());
    AssetManager::Init(*m_references);
    m_documents = std::make_unique<ArchiveDocuments>(*m_references);
    // Built last because it is handed the documents made just above.
    m_settings = std::make_unique<game::SettingsManager>(
        SettingsServices{*m_documents, GetRuntime().Prefs(), m_localization, m_graphics, m_targets,
                         LanguageNameOfLocale(engine::DesktopLocale())});
}

// --- GameUtilitiesManager ---

int GameUtilitiesManager::RandomInt() {
    return MaskedIntKey::Get();
}

void GameUtilitiesManager::DrawRandomInt() {
    MaskedIntKey::Set(engine::Random::Range(kRandomIntMin, kRandomIntEnd));
}

void GameUtilitiesManager::Init() {
    m_errors = std::make_unique<game::GameErrorsManager>();
    AssetManager::CreateChildObject("UtilitiesManagerScripts", &GetTransform());
}

// --- ShopManager ---

void ShopManager::Init() {
    // A controller already in the scene is used in place of a new one, so that its own settings
    // are kept and there are not two. Either way it is initialised below.
    game::ShopController* controller = GetRuntime().FindObjectOfType<game::ShopController>();
    if (controller == nullptr) {
        engine::SceneObject* scripts =
            AssetManager::CreateChildObject("ShopManagerScripts", &GetTransform());
        controller = scripts->AddComponent<game::ShopController>();
    }
    m_controller.Reset(controller);
    controller->Init();
}

// --- DataManager ---

void DataManager::Init(GameManager& gameManager) {
    (void)gameManager;
    // Every masked value made from here on (prices, money) uses the run's key.
    GameUtilitiesManager::DrawRandomInt();

    // Must run while a runtime is current, because CreateChildObject gives nullptr otherwise and
    // the object is used at once.
    engine::SceneObject* resources =
        AssetManager::CreateChildObject("GameResourcesManagerScripts", &GetTransform());
    m_resources.Reset(resources->AddComponent<game::ResourcesManager>());
    // Fills the path tables, so the steps after this one can create objects by name.
    m_resources->Init();

    engine::SceneObject* utilities =
        AssetManager::CreateChildObject("GameUtilitiesManager", &GetTransform());
    m_utilities.Reset(utilities->AddComponent<GameUtilitiesManager>());
    m_utilities->Init();

    engine::SceneObject* shop = AssetManager::CreateChildObject("ShopManager", &GetTransform());
    m_shop.Reset(shop->AddComponent<game::ShopManager>());
    m_shop->Init();

    engine::SceneObject* saves =
        AssetManager::CreateChildObject("SaveLoadManager", &GetTransform());
    m_saveLoad.Reset(saves->AddComponent<game::SaveLoadManager>());
    // Runs last, when the resources, utilities and shop have finished their own Init.
    m_saveLoad->Init();
}

}  // namespace game
