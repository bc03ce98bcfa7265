/*
 * Owns the game's scenes and carries out loading, replacing and unloading them by name. A load
 * runs at once or as a queued operation that is moved on one stage per frame; both ways end in the
 * same build step, which fills the new scene from a registered builder or a JSON file. A scene
 * owns its root objects, but their destruction goes through the runtime so that destroy hooks run
 * while the scene still exists. The scene at index 0 is the persistent one, and the loops that
 * destroy or unload scenes start at index 1 to spare it.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace engine {

namespace {
constexpr const char* kPersistentSceneName = "Persistent";
constexpr const char* kFirstSceneName = "Main";
// Progress shown after each frame of an asynchronous load.
constexpr float kStageProgress[] = {0.3f, 0.6f, 0.9f, 1.0f};
// Destroy hooks may create objects in a scene being cleared; give up after this many rounds.
constexpr int kMaxClearRounds = 8;

std::string SceneFilePath(const std::string& name) {
    return "scenes/" + name + ".json";
}
}  // namespace

// Roots that are no longer alive can still sit in the list, so the result may be shorter than
// RootCount(). The pointers are borrowed; the scene keeps ownership.
std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> roots;
    for (const auto& root : m_roots) {
        if (root->IsAlive()) {
            roots.push_back(root.get());
        }
    }
    return roots;
}

// On a finished operation the callback runs inside this call. That covers a load refused by
// LoadSceneAsync, which is done before the caller ever sees it.
void SceneLoadOperation::OnCompleted(std::function<void(SceneLoadOperation&)> callback) {
    if (m_done) {
        callback(*this);
    } else {
        m_callbacks.push_back(std::move(callback));
    }
}

SceneManager::SceneManager(Runtime& runtime) : m_runtime(runtime) {
    m_scenes.push_back(std::make_unique<Scene>(runtime, kPersistentSceneName));
    m_scenes.push_back(std::make_unique<Scene>(runtime, kFirstSceneName));
    m_persistent = m_scenes[0].get();
    m_active = m_scenes[1].get();
    m_persistent->m_loaded = true;
    m_active->m_loaded = true;
}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterBuilder(std::string name, Builder builder) {
    // Registering a name again replaces its earlier builder.
    m_builders[std::move(name)] = std::move(builder);
}

bool SceneManager::CanLoad(const std::string& name) const {
    return m_builders.contains(name) || m_runtime.GetResources().Exists(SceneFilePath(name));
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name,
                                                                 LoadSceneMode mode) {
    auto operation = std::make_shared<SceneLoadOperation>();
    operation->m_sceneName = name;
    operation->m_mode = mode;
    if (!CanLoad(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded: no builder and no scene file");
        // A refused load is never queued: it comes back done and failed, with progress still 0.
        operation->m_failed = true;
        operation->m_done = true;
        return operation;
    }
    m_loads.push_back(operation);
    return operation;
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (!CanLoad(name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded: no builder and no scene file");
        return false;
    }
    return Build(name, mode);
}

void SceneManager::Advance() {
    if (m_loads.empty()) {
        return;
    }
    // Loads run one after another, one stage per frame.
    std::shared_ptr<SceneLoadOperation> operation = m_loads.front();
    // Stages 0 and 1 only raise the progress to 0.3 and 0.6, stage 2 builds the scene and shows
    // 0.9, and stage 3 shows 1.0 and finishes.
    const int stage = operation->m_stage++;
    if (stage == 2) {
        operation->m_failed = !Build(operation->m_sceneName, operation->m_mode);
    }
    operation->m_progress = kStageProgress[std::min(stage, 3)];
    if (stage < 3) {
        return;
    }
    // The local shared_ptr keeps the operation alive from here, even if the caller has dropped its
    // own. Leaving the queue before the callbacks run lets a callback queue another load.
    m_loads.erase(m_loads.begin());
    operation->m_done = true;
    auto callbacks = std::move(operation->m_callbacks);
    operation->m_callbacks.clear();
    for (auto& callback : callbacks) {
        callback(*operation);
    }
}

// The new scene joins the list before the old ones are cleared, so there is an active scene
// throughout.
bool SceneManager::Build(const std::string& name, LoadSceneMode mode) {
    Scene* previous = m_active;
    m_scenes.push_back(std::make_unique<Scene>(m_runtime, name));
    Scene& scene = *m_scenes.back();
    // Objects made from here on, also by destroy hooks of the scenes a single load replaces,
    // go into the new scene.
    m_active = &scene;
    if (mode == LoadSceneMode::Single) {
        DestroyScenesForSingleLoad(scene);
    }
    bool built = true;
    // A builder takes precedence over a scene file of the same name.
    if (auto builder = m_builders.find(name); builder != m_builders.end()) {
        builder->second(scene);
    } else {
        const std::string path = SceneFilePath(name);
        const auto text = m_runtime.GetResources().LoadText(path);
        // A file that cannot be read becomes a discarded document, so it takes the same error path
        // as malformed JSON. An object without an "objects" array is accepted and gives an empty
        // scene.
        const Json document = text ? ParseJson(*text) : Json(Json::value_t::discarded);
        if (document.is_discarded() || !document.is_object()) {
            Log::Error("Scene file is not valid JSON: " + path);
            built = false;
        } else if (const auto objects = document.find("objects");
                   objects != document.end() && objects->is_array()) {
            for (const Json& node : *objects) {
                m_runtime.AttachObject(Resources::BuildObject(m_runtime, node, path), nullptr,
                                       &scene);
            }
        }
    }
    scene.m_loaded = true;
    // Only an additive load may use previous here, because a single load can already have freed
    // that scene.
    if (mode == LoadSceneMode::Additive && previous != nullptr) {
        m_active = previous;
    }
    return built;
}

void SceneManager::DestroyScenesForSingleLoad(const Scene& keep) {
    for (int round = 0; round < kMaxClearRounds && m_scenes.size() > 2; ++round) {
        for (std::size_t i = 1; i < m_scenes.size(); ++i) {
            Scene& scene = *m_scenes[i];
            if (&scene == &keep) {
                continue;
            }
            for (std::size_t r = 0; r < scene.m_roots.size();) {
                SceneObject& root = *scene.m_roots[r];
                // A surviving root changes owner without being copied or moved in memory, so
                // pointers to it stay valid. One whose destruction has already begun is destroyed
                // with the others.
                if (root.SurvivesLoads() && root.IsAlive()) {
                    auto owned = std::move(scene.m_roots[r]);
                    scene.m_roots.erase(scene.m_roots.begin() + static_cast<std::ptrdiff_t>(r));
                    owned->m_scene = m_persistent;
                    m_persistent->m_roots.push_back(std::move(owned));
                } else {
                    m_runtime.DestroyImmediate(&root);
                }
            }
        }
        // Only emptied scenes are dropped, since erasing one with roots would free them without
        // their hooks. A scene refilled by another scene's hooks waits for the next round. With
        // the persistent scene, one old scene and the new one, a single round normally brings the
        // list from three to two and ends the loop.
        std::erase_if(m_scenes, [&](const auto& scene) {
            return scene.get() != m_persistent && scene.get() != &keep && scene->m_roots.empty();
        });
    }
}

bool SceneManager::UnloadScene(const std::string& name) {
    for (std::size_t i = 1; i < m_scenes.size(); ++i) {
        Scene& scene = *m_scenes[i];
        if (scene.Name() != name) {
            continue;
        }
        // Destroy hooks may create objects in the scene again; give up after a few rounds.
        for (int round = 0; round < kMaxClearRounds && !scene.m_roots.empty(); ++round) {
            // The count is fixed when the round starts: with three roots, at most three are
            // destroyed, and what is left over waits for the next round. The check for empty
            // covers hooks that remove other roots themselves.
            for (std::size_t count = scene.m_roots.size(); count > 0 && !scene.m_roots.empty();
                 --count) {
                m_runtime.DestroyImmediate(scene.m_roots.back().get());
            }
        }
        if (!scene.m_roots.empty()) {
            // Kept loaded rather than freeing objects whose hooks have not run.
            Log::Warning("Objects kept being created while unloading scene: " + name);
            return false;
        }
        // The replacement is picked before the erase, while the index still fits and m_active is
        // valid. With scenes persistent, A, B, unloading A (index 1) picks B at index 2, and
        // unloading B picks A at index 1. With A alone, the persistent scene becomes active.
        if (m_active == &scene) {
            m_active = m_scenes.size() > 2 ? m_scenes[i == 1 ? 2 : 1].get() : m_persistent;
        }
        m_scenes.erase(m_scenes.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    Log::Warning("Scene to unload is not loaded: " + name);
    return false;
}

// With several scenes of one name, the one loaded first is returned.
Scene* SceneManager::GetScene(const std::string& name) const {
    for (const auto& scene : m_scenes) {
        if (scene->Name() == name) {
            return scene.get();
        }
    }
    return nullptr;
}

// Includes the persistent scene, and a scene still being built, whose IsLoaded() is false.
std::vector<Scene*> SceneManager::LoadedScenes() const {
    std::vector<Scene*> scenes;
    for (const auto& scene : m_scenes) {
        scenes.push_back(scene.get());
    }
    return scenes;
}

void SceneManager::ClearAll() {
    // Queued loads are dropped without calling their completion callbacks.
    m_loads.clear();
    m_active = m_persistent;
    for (auto& scene : m_scenes) {
        // Walked by index because a hook may add roots and reallocate the vector. No scene is
        // freed until this pass over all of them has ended.
        for (std::size_t i = 0; i < scene->m_roots.size(); ++i) {
            m_runtime.RunDestroyHooks(*scene->m_roots[i]);
        }
    }
    m_scenes.clear();
    // ActiveScene() and PersistentScene() dereference these pointers, so neither may be called
    // after this.
    m_persistent = nullptr;
    m_active = nullptr;
}

}  // namespace engine
