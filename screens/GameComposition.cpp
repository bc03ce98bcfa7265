/*
 * Joins the display manager and the game logic to the interfaces the game flow calls, and puts
 * together the set of factories that create the game's parts. The bridge keeps no state but a
 * handle to the display manager; each display call checks that handle, and the intro calls look up
 * the logic singleton afresh, so a call whose target is absent does nothing or returns null or
 * false. DefaultGameModules ties in through createDisplay, which builds the bridge.
 */
#include "screens/GameComposition.h"

#include "core/data/DataManager.h"
#include "core/flow/GameManager.h"
#include "core/flow/GameRoot.h"
#include "core/flow/MainGameLogic.h"
#include "house/LevelItemsManagers.h"
#include "player/PlayerEntity.h"
#include "player/view/PlayerView.h"
#include "screens/PlayerControlsPanel.h"
#include "ui/ColorSchemes.h"
#include "ui/DisplayManager.h"
#include "ui/RegisterUiViews.h"
#include "ui/WidgetComponents.h"
#include "world/LevelEnvironment.h"
#include "world/LocationState.h"

namespace game {

GameDisplayBridge* GameDisplayBridge::Create(engine::SceneObject& object) {
    // The display is initialised before the loader and the wallet are pointed at the bridge, so
    // calls they make through it find the display ready.
    auto* display = object.AddComponent<game::DisplayManager>();
    display->Init();
    auto* bridge = object.AddComponent<GameDisplayBridge>();
    bridge->m_display.Reset(display);
    LoaderScreen::SetIntroFlow(bridge);
    MoneyWallet::SetDialogOpener(bridge);
    return bridge;
}

GameDisplayBridge::~GameDisplayBridge() = default;

void GameDisplayBridge::UpdateView(float dt) {
    if (game::DisplayManager* display = m_display.Get()) {
        display->UpdateView(dt);
    }
}

void GameDisplayBridge::ShowLoader(bool showButtons) {
    if (game::DisplayManager* display = m_display.Get()) {
        display->ShowLoader(showButtons);
    }
}

void GameDisplayBridge::HideLoader() {
    if (game::DisplayManager* display = m_display.Get()) {
        display->HideLoader();
    }
}

void GameDisplayBridge::SetLoaderProgress(float progress) {
    if (game::DisplayManager* display = m_display.Get()) {
        display->SetLoaderProgress(progress);
    }
}

engine::Component* GameDisplayBridge::OpenPanel(std::string_view name) {
    game::DisplayManager* display = m_display.Get();
    return display != nullptr ? display->OpenPanel(name) : nullptr;
}

bool GameDisplayBridge::TryChooseIntroAction() {
    MainGameLogic* logic = MainGameLogic::Instance();
    return logic != nullptr && logic->TryChooseIntroAction();
}

void GameDisplayBridge::ContinueGame() {
    if (MainGameLogic* logic = MainGameLogic::Instance()) {
        logic->ContinueGame();
    }
}

void GameDisplayBridge::StartNewGame() {
    if (MainGameLogic* logic = MainGameLogic::Instance()) {
        logic->StartNewGame();
    }
}

void GameDisplayBridge::ResetGraphicsSettings() {
    const GameManager* manager = GameManager::Instance();
    if (manager == nullptr || manager->DataManager() == nullptr) {
        return;
    }
    SettingsManager& settings = manager->DataManager()->ResourcesManager()->SettingsManager();
    // The reset touches only the Graphics member of the current preset and comes before Save, so
    // that what is saved includes it.
    settings.CurrentPreset.Graphics.Reset();
    settings.Save();
}

void GameDisplayBridge::ShowDialog(std::string_view viewName, const ViewParameters& parameters) {
    if (game::DisplayManager* display = m_display.Get()) {
        display->OpenDialog(viewName, &parameters);
    }
}

GameModules DefaultGameModules() {
    // Static because the returned modules carry only its address: a plain local would be gone by
    // the time they're used. Every call therefore hands out the same registry.
    static ColorSchemesRegistry colorSchemes;
    GameModules modules;
    // Building the modules runs none of these functions; registration and creation happen when the
    // holder of the modules calls them.
    modules.registerComponents = [] {
        RegisterUiViewComponents();
        RegisterWidgetComponents();
        RegisterHouseComponents();
        RegisterPlayerComponents();
        RegisterWorldComponents();
        RegisterScreenComponents();
    };
    modules.createDisplay = [](engine::SceneObject& object) -> IGameDisplay* {
        return GameDisplayBridge::Create(object);
    };
    modules.createEntityManager = [](GameRoot& root) -> std::unique_ptr<IEntityManager> {
        // The entity manager receives a factory, so each location manager is made for the player
        // passed in at that moment.
        return std::make_unique<EntityManager>(root, [](PlayerController& player) {
            return std::make_unique<CurrentLocationManager>(player);
        });
    };
    modules.createPets = []() -> std::unique_ptr<ILevelPets> {
        return std::make_unique<LocationPlayerPetsManager>();
    };
    modules.colorSchemes = &colorSchemes;
    return modules;
}

}  // namespace game
