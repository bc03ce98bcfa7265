#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ListenerList.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Services.h"

namespace engine {

class KeyValueStore;
class NavigationWorld;
class PhysicsWorld;
class PrivateStorage;
class Resources;
class SceneManager;
class WorkerPool;

// The clocks of the frame loop.
class Time {
public:
    float DeltaTime() const { return m_deltaTime; }
    float UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    // The scaled frame time smoothed over recent frames (an exponential average that gives the
    // newest frame a fifth of the weight), so that one long frame moves it only part of the way.
    // The first frame's time on the first frame.
    float SmoothDeltaTime() const { return m_smoothDeltaTime; }
    double TimeSinceStart() const { return m_clock.scaledTime; }
    double UnscaledTime() const { return m_clock.unscaledTime; }
    float TimeScale() const { return m_timeScale; }
    std::uint64_t FrameCount() const { return m_clock.frame; }
    // Wall-clock seconds since the runtime was created.
    double RealtimeSinceStartup() const;

private:
    friend class Runtime;
    RoutineScheduler::Clock m_clock;
    float m_deltaTime = 0;
    float m_unscaledDeltaTime = 0;
    float m_smoothDeltaTime = 0;
    float m_timeScale = 1;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Points of the frame where subsystems of the platform layer hook in.
enum class FramePhase {
    Input,      // Before anything else: the input backend publishes this frame's input.
    PreUpdate,  // After input: scene loads advance.
    Tweens,     // After the timed routines.
    PostLate,   // After late updates, before the end-of-frame routines.
};

struct RuntimeOptions {
    std::string resourceRoot;   // Folder of the game's data; empty: the built-in data folder.
    std::string privateFolder;  // The application's private folder; empty: the user default.
    unsigned workerThreads = 0;
};

// One world of scene objects with its frame loop, scenes, resources, workers, services, physics
// and navigation. Nothing of one runtime is seen by another. Trackable, so services kept outside
// it can tell when it is gone.
class Runtime : public Trackable {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime that static accessors (X::Instance(), Physics::Raycast, NavMesh queries) use:
    // the one stepping or being torn down, otherwise the one last created or made current that
    // is still alive; nullptr when none is.
    static Runtime* Current();
    // Makes this the current runtime until another is created or made current.
    void MakeCurrent();

    // Makes a runtime current for a scope and restores the previous current one after it (if
    // that one is still alive).
    class Scope {
    public:
        explicit Scope(Runtime& runtime);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Handle<Runtime> m_previous;
    };

    // One frame: input, starts, updates, routines, tweens, late updates, end-of-frame routines,
    // deferred destroys, then completions of background jobs.
    void Step(float dt);

    const Time& GetTime() const { return m_time; }
    void SetTimeScale(float scale);

    // A new active object: a root of the active scene, or the last child of parent.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Requests destruction: the object reads as gone at once; hooks and freeing happen at the end
    // of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    // Destroys now. Not for use inside the object's own hooks.
    void DestroyImmediate(SceneObject* object);

    // Scene-wide searches over every loaded scene; destroyed objects are never found.
    SceneObject* FindObject(std::string_view name, bool includeInactive = false) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachRoot([&](SceneObject& root) {
            if (found == nullptr) {
                found = root.GetComponentInChildren<T>(includeInactive);
            }
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> result;
        ForEachRoot([&](SceneObject& root) {
            auto part = root.GetComponentsInChildren<T>(includeInactive);
            result.insert(result.end(), part.begin(), part.end());
        });
        return result;
    }
    void ForEachRoot(const std::function<void(SceneObject&)>& visit) const;

    SceneManager& Scenes() { return *m_scenes; }
    Resources& GetResources() { return *m_resources; }
    WorkerPool& Workers() { return *m_workers; }
    RoutineScheduler& Routines() { return m_routines; }
    // The services of this runtime; they are destroyed after its scenes.
    ServiceRegistry& Services() { return m_services; }
    // This runtime's physics and navigation worlds, made on first use (platform-internal).
    PhysicsWorld& Physics();
    PhysicsWorld* FindPhysics() const { return m_physics.get(); }
    NavigationWorld& Navigation();
    // The private folder and the key-value store in it ("prefs.json"), made on first use.
    PrivateStorage& Storage();
    KeyValueStore& Prefs();

    using HookId = ListenerId;
    HookId AddPhaseHook(FramePhase phase, std::function<void(float dt)> hook);
    void RemovePhaseHook(HookId id);

    // Objects assembled outside the world (blueprints) join it here and run their hooks.
    std::unique_ptr<SceneObject> CreateDetachedObject(std::string name);
    SceneObject* AttachObject(std::unique_ptr<SceneObject> object, Transform* parent,
                              Scene* scene = nullptr);

    // Components in the per-frame update and late-update walks: enabled, active, and overriding
    // that hook.
    std::size_t UpdatableCount() const { return m_updates.Count(); }
    std::size_t LateUpdatableCount() const { return m_lateUpdates.Count(); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    void RunPhase(FramePhase phase, float dt);
    void RunStarts();
    void RunUpdates(bool late, float dt);
    void FlushDestroys();

    // Component life: called by SceneObject and Component when states change.
    void OnComponentActivated(Component& component);
    void OnComponentDeactivated(Component& component);
    void RunDestroyHooks(SceneObject& object);
    void RunDestroyHooks(Component& component);
    void ForgetComponent(Component& component);
    void RemoveFromUpdates(Component& component);
    // Takes an object out of its parent's children or its scene's roots.
    std::unique_ptr<SceneObject> Detach(SceneObject& object);
    void FreeImmediately(SceneObject& object);
    // Called by a destroy target when it is freed: clears its pending entry, if it has one.
    void ForgetPendingDestroy(SceneObject& object);
    void ForgetPendingDestroy(Component& component);
    // Drops the entries taken by finished passes; the rest move to the front.
    void DropFlushedDestroys();
    // Frees, in one pass over their owner's list, every component of object marked to be freed.
    void FreeMarkedComponents(SceneObject& object);
    // Frees, in one pass over the list that holds object, it and every sibling marked to be freed.
    void FreeMarkedSiblings(SceneObject& object);

    // The worlds are defined with their libraries; their destructors live there too.
    struct WorldDeleter {
        void operator()(PhysicsWorld* world) const;
        void operator()(NavigationWorld* world) const;
    };

    struct PhaseHook {
        FramePhase phase;
        std::function<void(float)> hook;
    };

    Time m_time;
    RoutineScheduler m_routines{m_time.m_clock};
    std::unique_ptr<Resources> m_resources;
    std::unique_ptr<WorkerPool> m_workers;
    std::unique_ptr<SceneManager> m_scenes;
    std::string m_privateFolder;
    std::unique_ptr<PrivateStorage> m_storage;
    std::unique_ptr<KeyValueStore> m_prefs;
    ListenerList<PhaseHook> m_hooks;
    // Components by the hooks they override; entries are removed by the component's id.
    ListenerList<Component*> m_updates;
    ListenerList<Component*> m_lateUpdates;
    std::vector<Handle<Component>> m_pendingStarts;
    // Requested destroys, looked up when the frame ends. Each target keeps the index of its
    // entry (m_destroySlot), and freeing it clears the entry (a destroy hook may free others at
    // once), so no list is scrubbed and a freed target is never read. A pass of FlushDestroys
    // takes the entries from ...Taken to the end; the taken ones are all cleared by the end of
    // their pass and dropped when the outermost flush ends.
    std::vector<SceneObject*> m_pendingObjectDestroys;
    std::vector<Component*> m_pendingComponentDestroys;
    std::size_t m_objectDestroysTaken = 0;
    std::size_t m_componentDestroysTaken = 0;
    int m_flushDepth = 0;
    // Requested object destroys whose ancestor's destruction was requested later, since the
    // last pass looked: while none is, a pass has no entry to leave to an ancestor.
    std::size_t m_coveredDestroys = 0;
    std::vector<std::unique_ptr<SceneObject>> m_freedSiblings;  // Scratch of FreeMarkedSiblings.
    ServiceRegistry m_services;
    std::unique_ptr<PhysicsWorld, WorldDeleter> m_physics;
    std::unique_ptr<NavigationWorld, WorldDeleter> m_navigation;
    bool m_tearingDown = false;
};

}  // namespace engine
