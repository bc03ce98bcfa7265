#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class Runtime;

// A loaded scene: a named set of root objects.
class Scene {
public:
    Scene(Runtime& runtime, std::string name) : m_runtime(runtime), m_name(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_name; }
    bool IsLoaded() const { return m_loaded; }
    std::vector<SceneObject*> RootObjects() const;
    std::size_t RootCount() const { return m_roots.size(); }

private:
    friend class Runtime;
    friend class SceneManager;
    friend class Transform;

    Runtime& m_runtime;
    std::string m_name;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
    bool m_loaded = false;
};

enum class LoadSceneMode { Single, Additive };

// The progress of an asynchronous scene load. Progress goes from 0 to 1 over several frames. The
// scene is built and made active in one frame; in the next, the load is done and its completion
// callbacks run (by then the scene's objects have had their first update).
class SceneLoadOperation {
public:
    const std::string& SceneName() const { return m_sceneName; }
    float Progress() const { return m_progress; }
    bool IsDone() const { return m_done; }
    bool Failed() const { return m_failed; }
    void OnCompleted(std::function<void(SceneLoadOperation&)> callback);

private:
    friend class SceneManager;
    std::string m_sceneName;
    LoadSceneMode m_mode = LoadSceneMode::Single;
    int m_stage = 0;
    float m_progress = 0;
    bool m_done = false;
    bool m_failed = false;
    std::vector<std::function<void(SceneLoadOperation&)>> m_callbacks;
};

// Scenes by name: built by a registered builder, or read from "scenes/<name>.json" of the
// resources. Objects marked to survive loads live in the persistent scene.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    void RegisterBuilder(std::string name, Builder builder);
    // True when a builder or a scene file exists for the name.
    bool CanLoad(const std::string& name) const;

    // Loads over several frames, advanced by the frame loop. Unknown scenes fail with an error.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name,
                                                       LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at once. Returns false when the scene cannot be built.
    bool LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Destroys a loaded scene's objects and forgets it.
    bool UnloadScene(const std::string& name);

    Scene& ActiveScene() { return *m_active; }
    void SetActiveScene(Scene& scene) { m_active = &scene; }
    Scene* GetScene(const std::string& name) const;
    Scene& PersistentScene() { return *m_persistent; }
    std::vector<Scene*> LoadedScenes() const;

    // Called by the frame loop once per frame.
    void Advance();

private:
    friend class Runtime;
    bool Build(const std::string& name, LoadSceneMode mode);
    void DestroyScenesForSingleLoad(const Scene& keep);
    void ClearAll();

    Runtime& m_runtime;
    std::map<std::string, Builder> m_builders;
    std::vector<std::unique_ptr<Scene>> m_scenes;  // Front: the persistent scene.
    Scene* m_persistent = nullptr;
    Scene* m_active = nullptr;
    std::vector<std::shared_ptr<SceneLoadOperation>> m_loads;
};

}  // namespace engine
