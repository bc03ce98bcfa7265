#include "core/flow/Boot.h"

#include "core/camera/ControlTopDownCameraByTouch.h"
#include "core/camera/GameCamera.h"
#include "core/flow/GameManager.h"
#include "core/flow/MainGameLogic.h"
#include "core/io/SoundManager.h"
#include "core/save/MoneyWallet.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/Workers.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Register.h"

namespace game {

namespace {

// The modules installed in one runtime.
struct InstalledModules {
    GameModules modules;
};

void RegisterCoreComponents() {
    engine::ComponentRegistry::Register<GameManager>("GameManager");
    engine::ComponentRegistry::Register<SoundSources>("SoundSources");
    engine::ComponentRegistry::Register<SoundSourceController>("SoundSourceController");
    engine::ComponentRegistry::Register<SoundListenerHolder>("SoundListenerHolder");
    RegisterGameCameraComponents();
    RegisterTopDownCameraComponents();
}

}  // namespace

const GameModules& GameModules::Current() {
    static const GameModules none;
    const auto* installed = engine::CurrentService<InstalledModules>();
    return installed != nullptr ? installed->modules : none;
}

void GameModules::Install(GameModules modules) {
    if (auto* installed = engine::CurrentOwnedService<InstalledModules>()) {
        installed->modules = std::move(modules);
    } else {
        engine::Log::Error("Game modules installed without a running game runtime");
    }
}

void RegisterGame(engine::Runtime& runtime, GameModules modules) {
    runtime.Services().GetOrCreate<InstalledModules>().modules = std::move(modules);
    // The data archive is generated at build time next to the build, not in the data folder.
    runtime.GetResources().AddRoot(RENOVATION_GENERATED_DIR);

    engine::ui::RegisterUiComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterNavigationComponents();
    engine::RegisterAudioComponents();
    engine::RegisterRenderingComponents();
    RegisterCoreComponents();
    if (const auto& registerComponents = GameModules::Current().registerComponents) {
        registerComponents();
    }
}

std::string StartupProblem() {
    const GameManager* manager = GameManager::Instance();
    return manager != nullptr ? manager->StartupProblem() : std::string();
}

bool QuitGame(engine::Runtime& runtime) {
    if (MainGameLogic* logic = MainGameLogic::Instance()) {
        logic->EnterIdleState();
    }
    // Queued writes (the wallet's flush queues its parts) are written by their completions, and a
    // completion may start the key's next job: run them all before the store goes away. Each
    // round lands at least one job per busy key; the bound only guards against a job that keeps
    // queueing others.
    constexpr int kMaxDrainRounds = 1000;
    engine::WorkerPool& workers = runtime.Workers();
    for (int round = 0; round < kMaxDrainRounds; ++round) {
        workers.WaitIdle();
        workers.DrainCompletions();
        if (workers.PendingCount() == 0) {
            break;
        }
    }
    const SaveLoadManager* saves = SaveLoadManager::Instance();
    const bool saved = (saves == nullptr || saves->LastSyncSaveSucceeded()) &&
                       !(MoneyWallet::Exists() && MoneyWallet::Instance().HasUnsavedChange());
    if (!saved) {
        engine::Log::Error("The final save failed; the records on disk were kept as they were");
    }
    engine::Log::Info("Game ended");
    return saved;
}

}  // namespace game
