/*
 * Brings up the game's services under one root object and then drives them frame by frame. Awake
 * admits a single instance per runtime, and that one runs Build. Build goes from analytics and
 * data through display, sound and input to the game flow; the saved volumes, for example, need
 * both the data and the sound manager in place. Unusable game data ends the build before the flow
 * exists, and Update then ticks input and display alone.
 */
#include "core/flow/GameManager.h"

#include "core/data/AssetManager.h"
#include "core/data/DataManager.h"
#include "core/flow/MainGameLogic.h"
#include "core/io/InputManager.h"
#include "core/io/SoundManager.h"
#include "core/save/MoneyWallet.h"
#include "core/services/Analytics.h"
#include "engine/Analytics.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"

namespace game {

GameManager::~GameManager() = default;

void GameManager::Awake() {
    engine::ServiceRegistry& services = GetRuntime().Services();
    if (services.Find<GameManager>() != nullptr) {
        engine::Log::Error(kSecondInstance);
        GetRuntime().Destroy(&Object());
        return;
    }
    // Registered before Build so that Instance() already answers while the services are built;
    // MainGameLogic::Display() relies on it during MainGameLogic::Init.
    services.Register(*this);
    Build();
}

void GameManager::Build() {
    AnalyticsManager::Instance().SetClient(
        std::make_shared<engine::FileAnalyticsClient>(GetRuntime().Storage().Folder()));

    engine::SceneObject* data =
        AssetManager::CreateChildObject("DataManagerScripts", &GetTransform());
    m_dataManager.Reset(data->AddComponent<game::DataManager>());
    m_dataManager->Init(*this);

    engine::SceneObject* scripts =
        AssetManager::CreateChildObject("GameManagerScripts", &GetTransform());
    // Without a factory the handle stays empty, DisplayManager() returns nullptr and Update skips
    // the display.
    if (const auto& createDisplay = GameModules::Current().createDisplay) {
        m_display.Reset(createDisplay(*scripts));
    }
    m_soundManager.Reset(scripts->AddComponent<game::SoundManager>());
    m_soundManager->Init(AssetManager::Sounds());
    ApplySavedVolumes();

    m_input = std::make_unique<engine::Input>(GetRuntime());
    // Holds a raw pointer to m_input, which is declared earlier in the class and therefore
    // destroyed later.
    m_inputManager = std::make_unique<game::InputManager>(m_input.get());

    // Without its data the game can't run: say so, and start no flow that would wait behind the
    // loader for good.
    const game::ResourcesManager* resources = m_dataManager->ResourcesManager();
    if (resources != nullptr && !resources->ReferencesManager().Problem().empty()) {
        m_startupProblem =
            "The game data can't be used: " + resources->ReferencesManager().Problem();
        engine::Log::Error(m_startupProblem);
        if (IDialogOpener* opener = MoneyWallet::GetDialogOpener()) {
            opener->ShowDialog("WarningDialogView", {{"text", m_startupProblem},
                                                     {"title", std::string("ui-warning")},
                                                     {"depth", 5002}});
        }
        // Counts as started even without a game flow, so Update keeps input and display running
        // for the warning dialog.
        m_started = true;
        return;
    }

    engine::SceneObject* logic = AssetManager::CreateChildObject("MainGameLogic", &GetTransform());
    m_mainGameLogic.Reset(logic->AddComponent<game::MainGameLogic>());
    m_mainGameLogic->Init();

    m_started = true;
    engine::Log::Info("Game services built");
}

void GameManager::ApplySavedVolumes() {
    const SettingsPreset& preset =
        m_dataManager->ResourcesManager()->SettingsManager().CurrentPreset;
    // The preset holds mute flags, not levels, so a volume is either 0 or 1.
    m_soundManager->SetSoundVolume(preset.MuteSounds ? 0.0f : 1.0f);
    m_soundManager->SetMusicVolume(preset.MuteMusic ? 0.0f : 1.0f);
}

void GameManager::Update(float dt) {
    if (!m_started) {
        return;
    }
    if (m_inputManager) {
        m_inputManager->Tick(dt);
    }
    if (IGameDisplay* display = m_display.Get()) {
        display->UpdateView(dt);
    }
    if (game::MainGameLogic* logic = m_mainGameLogic.Get()) {
        logic->Tick(dt);
    }
}

void GameManager::OnDestroy() {
    // A rejected second instance was never registered, so its destruction must not detach the
    // analytics client of the first.
    if (GetRuntime().Services().IsRegistered(*this)) {
        AnalyticsManager::Instance().SetClient(nullptr);
    }
}

}  // namespace game
