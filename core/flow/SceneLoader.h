#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace game {

class ReferencesManager;

enum class SceneType : std::int32_t { Core = 0, GameLevel = 1, GlobalWorld = 2 };

// "Core", "GameLevel", "GlobalWorld"; any other text is GameLevel.
SceneType ParseSceneType(std::string_view text);

struct SceneData {
    std::string SceneName;
    game::SceneType SceneType = SceneType::GameLevel;

    bool operator==(const SceneData&) const = default;
};

// Keeps the scene list of "ScenesData.json" and loads scenes by name, reporting progress to
// the loader screen and the loaded scene's record to its subscribers.
class SceneLoader : public engine::Component {
public:
    using LoadCompleteCallback = std::function<void(const SceneData&)>;
    using ProgressSink = std::function<void(float progress)>;
    using FailureSink = std::function<void(const std::string& sceneName)>;

    ~SceneLoader() override;

    // The loader of the current runtime (the one initialised there and still alive), or nullptr.
    static SceneLoader* Instance();

    // Becomes its runtime's instance and reads the scene list from ReferencesManager::Instance().
    void Init();
    // Replaces the scene list with the one of the references' "ScenesData.json"; a later entry
    // of the same name replaces an earlier one.
    static void ReadSceneList(const ReferencesManager& references);

    // The record of that scene; nothing (logged "Scene is not in list - ") for a name that is
    // not listed.
    static std::optional<SceneData> GetSceneData(std::string_view sceneName);

    // Starts LoadSceneOperation on this component.
    void StartLoad(const std::string& sceneName);
    // Waits a frame, loads the scene in single mode while reporting its progress every frame,
    // then completes the load; a load that failed (no such scene, a scene file that is missing
    // or not valid JSON) is logged and goes to the failure sink instead, never to the
    // subscribers of a completed load.
    engine::Routine LoadSceneOperation(std::string sceneName);
    // Makes the scene's record current and tells the subscribers; an unlisted scene is logged
    // and changes nothing.
    void CompleteLoad(const std::string& sceneName);

    int AddOnSceneLoadComplete(LoadCompleteCallback callback);
    void RemoveOnSceneLoadComplete(int id);
    // Where the load's progress (0 to 1) goes: the loader screen.
    void SetProgressSink(ProgressSink sink) { m_progressSink = std::move(sink); }
    // Where a failed load goes: the game flow's scene-load-failed state.
    void SetFailureSink(FailureSink sink) { m_failureSink = std::move(sink); }

    const std::optional<SceneData>& CurrentSceneData() const { return m_currentSceneData; }

private:
    std::map<int, LoadCompleteCallback> m_onSceneLoadComplete;
    int m_nextCallbackId = 1;
    ProgressSink m_progressSink;
    FailureSink m_failureSink;
    std::optional<SceneData> m_currentSceneData;
};

}  // namespace game
