#pragma once

#include <string_view>

#include "core/flow/GameModules.h"
#include "core/save/MoneyWallet.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "ui/LoaderScreen.h"

namespace game {

class DisplayManager;

// The display manager as the game flow, the loader's buttons and the wallet's warning reach it.
// Sits next to the display manager on its object.
class GameDisplayBridge : public engine::Component,
                          public IGameDisplay,
                          public ILoaderIntroFlow,
                          public IDialogOpener {
public:
    // Adds and initialises the display manager on the object, then the bridge beside it.
    static GameDisplayBridge* Create(engine::SceneObject& object);
    ~GameDisplayBridge() override;

    void UpdateView(float dt) override;
    void ShowLoader(bool showButtons) override;
    void HideLoader() override;
    void SetLoaderProgress(float progress) override;
    engine::Component* OpenPanel(std::string_view name) override;

    bool TryChooseIntroAction() override;
    void ContinueGame() override;
    void StartNewGame() override;
    void ResetGraphicsSettings() override;

    void ShowDialog(std::string_view viewName, const ViewParameters& parameters) override;

private:
    engine::Handle<game::DisplayManager> m_display;
};

// Every later folder's part of the game, for RegisterGame.
GameModules DefaultGameModules();

}  // namespace game
