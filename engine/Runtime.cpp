/*
 * Drives a world of scene objects frame by frame and carries its components from Awake to
 * OnDestroy. Step sets the frame's clocks, then runs phase hooks, starts, updates and routines in
 * a fixed order and ends by freeing what was destroyed. OnComponentActivated fills the lists that
 * RunStarts and RunUpdates walk; OnComponentDeactivated and ForgetComponent take components out of
 * the update lists again. Destroy only marks and queues its target, and FlushDestroys later runs
 * the destroy hooks and frees it. Flags on each component are set before the hook they guard, so a
 * call made from inside that hook does not run it again.
 */
#include "engine/Runtime.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Storage.h"
#include "engine/Workers.h"

namespace engine {

namespace {
// One pointer for the whole process, null until the first runtime is constructed. It does not own
// the runtime.
Runtime* g_current = nullptr;
// Every live runtime, oldest first: when the current one goes, the newest other one is current.
std::vector<Runtime*>& LiveRuntimes() {
    // Built on the first call, so a runtime constructed during static initialization already finds
    // the list ready.
    static std::vector<Runtime*> runtimes;
    return runtimes;
}

// Logs the exception being handled, which escaped a hook of component, with its own severity.
// Out of line and cold, so that the guard around every hook call stays small.
[[gnu::cold, gnu::noinline]] void LogHookException(const Component& component,
                                                   const char* hookName) {
    const char* what = "an unknown exception";
    try {
        // Rethrows the exception now being handled to learn its type, so this may run only inside
        // a catch block; with no exception in flight a bare throw ends the program.
        throw;
    } catch (const std::exception& error) {
        Log::Exception(std::string("Exception in ") + hookName + " of " + component.Name() + ": " +
                       error.what() + "; the component is disabled");
        return;
    } catch (...) {
    }
    Log::Exception(std::string("Exception in ") + hookName + " of " + component.Name() + ": " +
                   what + "; the component is disabled");
}

// Runs one hook of a component; an exception that escapes it is logged with its own severity
// and false is returned, so that the frame goes on. Nothing crosses a component boundary.
template <class Hook>
bool Guarded(const Component& component, const char* hookName, Hook&& hook) {
    // The result matters to callers that switch the component off after a failure; the disable and
    // destroy hooks ignore it, since the component is already on its way out.
    try {
        hook();
        return true;
    } catch (...) {
        LogHookException(component, hookName);
    }
    return false;
}
// Destroy hooks may destroy further objects; this many passes per frame, the rest next frame.
constexpr int kMaxDestroyPasses = 16;
}  // namespace

double Time::RealtimeSinceStartup() const {
    // A steady clock never goes backwards when the system time is changed, and neither the time
    // scale nor the dt given to Step affects this value.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

Runtime::Runtime(RuntimeOptions options) : m_privateFolder(std::move(options.privateFolder)) {
    std::vector<std::filesystem::path> roots;
    roots.emplace_back(options.resourceRoot.empty() ? std::string(RENOVATION_DATA_DIR)
                                                    : options.resourceRoot);
    m_resources = std::make_unique<Resources>(std::move(roots));
    m_workers = std::make_unique<WorkerPool>(options.workerThreads);
    m_scenes = std::make_unique<SceneManager>(*this);
    // Registered only once everything above is built: if a constructor there throws, this
    // destructor does not run, and an earlier entry would be left pointing at a dead runtime.
    LiveRuntimes().push_back(this);
    g_current = this;
}

Runtime::~Runtime() {
    // Kept so that destroying a runtime that is not current leaves the current one in place
    // afterwards.
    Runtime* const previous = g_current;
    // The hooks of the objects and services going now find this runtime's services.
    g_current = this;
    // From here OnComponentActivated returns at once, so objects that destroy hooks create or
    // activate get no Awake or OnEnable.
    m_tearingDown = true;
    m_workers.reset();  // Joins the threads; undelivered completions are dropped.
    // Routines go before the scenes, so their coroutine frames are destroyed while the components
    // they may refer to still exist.
    m_routines.Clear();
    m_scenes->ClearAll();
    m_scenes.reset();
    m_services.Clear();
    // What is still listed is not in any scene (assembled objects); its owner frees it later.
    for (SceneObject* object : m_pendingObjectDestroys) {
        // A null entry belongs to a target that was freed earlier. Resetting the slot of the
        // others keeps ForgetPendingDestroy from indexing this runtime's lists once they are gone.
        if (object != nullptr) {
            object->m_destroySlot = kNoDestroySlot;
        }
    }
    for (Component* component : m_pendingComponentDestroys) {
        if (component != nullptr) {
            component->m_destroySlot = kNoDestroySlot;
        }
    }
    // Reset here rather than left to member destruction, which would come after g_current has
    // moved on to another runtime.
    m_navigation.reset();
    m_physics.reset();
    auto& live = LiveRuntimes();
    // Erased before the search, so this runtime can't be chosen again. With A, B and C alive and C
    // current, destroying C makes B current, while destroying A leaves C current.
    std::erase(live, this);
    const bool previousAlive = std::find(live.begin(), live.end(), previous) != live.end();
    g_current = previousAlive ? previous : (live.empty() ? nullptr : live.back());
}

Runtime* Runtime::Current() {
    return g_current;
}

void Runtime::MakeCurrent() {
    g_current = this;
}

// The previous runtime is captured in the initializer, before the body replaces it. It is held by
// a handle because it may be destroyed within the scope.
Runtime::Scope::Scope(Runtime& runtime) : m_previous(Runtime::Current()) {
    runtime.MakeCurrent();
}

Runtime::Scope::~Scope() {
    // If there was no previous runtime or it is gone, the current one is left as it stands.
    if (Runtime* previous = m_previous.Get()) {
        previous->MakeCurrent();
    }
}

PrivateStorage& Runtime::Storage() {
    if (!m_storage) {
        m_storage = std::make_unique<PrivateStorage>(m_privateFolder.empty()
                                                         ? PrivateStorage::DefaultFolder()
                                                         : std::filesystem::path(m_privateFolder));
    }
    return *m_storage;
}

KeyValueStore& Runtime::Prefs() {
    if (!m_prefs) {
        // Going through Storage() creates the private storage first if nothing has asked for it
        // yet.
        m_prefs = std::make_unique<KeyValueStore>(Storage().PathFor("prefs.json"));
    }
    return *m_prefs;
}

void Runtime::SetTimeScale(float scale) {
    // The argument order matters: std::max returns its first argument when the comparison is
    // false, so a NaN scale becomes 0 just as a negative one does.
    m_time.m_timeScale = std::max(0.0f, scale);
}

void Runtime::Step(float dt) {
    const Scope current(*this);
    // Written as a negated comparison so that NaN is caught along with negative values; either
    // would spoil the accumulated clocks for good.
    if (!(dt >= 0.0f)) {
        dt = 0.0f;
    }
    // Computed once per step, so a hook that changes the time scale affects the next frame and not
    // the rest of this one.
    const float scaled = dt * m_time.m_timeScale;
    m_time.m_unscaledDeltaTime = dt;
    m_time.m_deltaTime = scaled;
    constexpr float kNewestFrameWeight = 0.2f;
    // The frame counter is still 0 on the first step because it is raised below. Later, a smoothed
    // 0.010 s followed by a 0.060 s frame gives 0.010 + 0.050 * 0.2 = 0.020 s.
    m_time.m_smoothDeltaTime =
        m_time.m_clock.frame == 0
            ? scaled
            : m_time.m_smoothDeltaTime + (scaled - m_time.m_smoothDeltaTime) * kNewestFrameWeight;
    // The clocks advance before any hook runs, so hooks of the first step see frame 1 and times
    // that already include this dt.
    m_time.m_clock.frame += 1;
    m_time.m_clock.unscaledTime += dt;
    m_time.m_clock.scaledTime += scaled;
    m_workers->BeginFrame(m_time.m_clock.frame);

    RunPhase(FramePhase::Input, scaled);
    m_scenes->Advance();
    RunPhase(FramePhase::PreUpdate, scaled);
    // Starts come before updates, so a component activated earlier, even in this frame's input or
    // pre-update phase, gets Start and its first Update in the same frame.
    RunStarts();
    RunUpdates(false, scaled);
    m_routines.RunFrameRoutines();
    RunPhase(FramePhase::Tweens, scaled);
    RunUpdates(true, scaled);
    RunPhase(FramePhase::PostLate, scaled);
    m_routines.RunEndOfFrameRoutines();
    // Comes after all the hooks of the frame, so an object passed to Destroy during it keeps its
    // memory until here.
    FlushDestroys();
    m_workers->DrainCompletionsOfEarlierFrames();
}

Runtime::HookId Runtime::AddPhaseHook(FramePhase phase, std::function<void(float)> hook) {
    // An empty function is refused, because calling one later would throw. The id 0 tells the
    // caller that nothing was added.
    if (!hook) {
        return 0;
    }
    return m_hooks.Add(PhaseHook{phase, std::move(hook)});
}

void Runtime::RemovePhaseHook(HookId id) {
    m_hooks.Remove(id);
}

void Runtime::RunPhase(FramePhase phase, float dt) {
    // Hooks of all phases share one list; each phase walks it whole and picks its own.
    m_hooks.ForEach([phase, dt](const PhaseHook& hook) {
        if (hook.phase == phase) {
            hook.hook(dt);
        }
    });
}

void Runtime::RunStarts() {
    // The queue is taken whole, so a component activated by a Start below joins a fresh queue for
    // the next frame and can't disturb this loop.
    auto pending = std::move(m_pendingStarts);
    m_pendingStarts.clear();
    for (const auto& handle : pending) {
        Component* component = handle.Get();
        if (component == nullptr) {
            continue;
        }
        // Cleared even if Start is not run now: a component that is disabled at this moment can
        // then be queued again when it is next activated.
        component->m_startQueued = false;
        if (!component->m_started && component->m_enabledHookRan &&
            component->IsActiveAndEnabled()) {
            // Set before the call, so Start is tried once only. If it throws and the component is
            // enabled again later, it gets updates without a second Start.
            component->m_started = true;
            if (!Guarded(*component, "Start", [component] { component->Start(); })) {
                component->SetEnabled(false);
            }
        }
    }
}

void Runtime::RunUpdates(bool late, float dt) {
    // One walk per hook, so that the choice of hook is made once per walk, not per component.
    if (late) {
        m_lateUpdates.ForEach([dt](Component* component) {
            if (component->m_started &&  // Not: joined after this frame's starts.
                !Guarded(*component, "LateUpdate",
                         [component, dt] { component->LateUpdate(dt); })) {
                component->SetEnabled(false);
            }
        });
    } else {
        m_updates.ForEach([dt](Component* component) {
            // A component joins the list as soon as it is activated, so one activated during this
            // walk may already be in it; it waits here until its Start has run.
            if (component->m_started &&
                !Guarded(*component, "Update", [component, dt] { component->Update(dt); })) {
                component->SetEnabled(false);
            }
        });
    }
}

void Runtime::OnComponentActivated(Component& component) {
    // During teardown, or once the component is dead, activation has no effect.
    if (!component.IsAlive() || m_tearingDown) {
        return;
    }
    if (!component.m_awake) {
        // Awake runs once in a component's life and does not depend on m_enabled; everything after
        // it does.
        component.m_awake = true;
        if (!Guarded(component, "Awake", [&component] { component.Awake(); })) {
            component.m_enabled = false;  // No enable hook ran: nothing to undo.
            return;
        }
        // Awake may have destroyed the component or deactivated its object, and then it must not
        // be enabled.
        if (!component.IsAlive() || !component.m_object->ActiveInHierarchy()) {
            return;
        }
    }
    if (!component.m_enabled || component.m_enabledHookRan) {
        return;
    }
    // Records that an OnDisable is owed. It is set before OnEnable, so if OnEnable itself leads to
    // deactivation, OnComponentDeactivated finds the flag and undoes the entries made below.
    component.m_enabledHookRan = true;
    // An entry id of 0 means not listed, which keeps a component from being added twice.
    if (component.m_hasUpdate && component.m_updateEntry == 0) {
        component.m_updateEntry = m_updates.Add(&component);
    }
    if (component.m_hasLateUpdate && component.m_lateUpdateEntry == 0) {
        component.m_lateUpdateEntry = m_lateUpdates.Add(&component);
    }
    // Disabling a component leaves its queue entry in place, so enabling it again before the next
    // RunStarts adds no second one.
    if (!component.m_started && !component.m_startQueued) {
        component.m_startQueued = true;
        m_pendingStarts.emplace_back(&component);
    }
    if (!Guarded(component, "OnEnable", [&component] { component.OnEnable(); })) {
        component.SetEnabled(false);
    }
}

void Runtime::OnComponentDeactivated(Component& component) {
    if (component.m_enabledHookRan) {
        // Cleared before the hook, so a further deactivation from inside OnDisable does not call
        // it again.
        component.m_enabledHookRan = false;
        RemoveFromUpdates(component);
        Guarded(component, "OnDisable", [&component] { component.OnDisable(); });
    }
    // Routines stop only when the object is inactive; those of a component that is merely disabled
    // keep running.
    if (!component.m_object->ActiveInHierarchy()) {
        m_routines.StopAllOf(&component);
    }
}

void Runtime::RemoveFromUpdates(Component& component) {
    if (component.m_updateEntry != 0) {
        // The exchange zeroes the stored id before the removal, so calling this again does
        // nothing.
        m_updates.Remove(std::exchange(component.m_updateEntry, 0));
    }
    if (component.m_lateUpdateEntry != 0) {
        m_lateUpdates.Remove(std::exchange(component.m_lateUpdateEntry, 0));
    }
}

// Runs when destruction is requested and again before the destroy hooks, which also stops routines
// started in between.
void Runtime::ForgetComponent(Component& component) {
    RemoveFromUpdates(component);
    m_routines.StopAllOf(&component);
}

void Runtime::RunDestroyHooks(Component& component) {
    // A component may be reached twice, through its own request and through its destroyed object;
    // its hooks still run once.
    if (component.m_destroyHookRan) {
        return;
    }
    component.m_destroyHookRan = true;
    ForgetComponent(component);
    if (component.m_enabledHookRan) {
        component.m_enabledHookRan = false;
        Guarded(component, "OnDisable", [&component] { component.OnDisable(); });
    }
    // A component that never woke, for example because its object was never active, gets no
    // OnDestroy.
    if (component.m_awake) {
        Guarded(component, "OnDestroy", [&component] { component.OnDestroy(); });
    }
}

void Runtime::RunDestroyHooks(SceneObject& object) {
    // Loops by index and rereads the size at each step, since a hook may add components or
    // children and so move the vectors. An object's own components come before its children's.
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        RunDestroyHooks(*object.m_components[i]);
    }
    for (std::size_t i = 0; i < object.m_transform.m_children.size(); ++i) {
        RunDestroyHooks(*object.m_transform.m_children[i]);
    }
}

SceneObject* Runtime::CreateObject(std::string name, Transform* parent) {
    return AttachObject(CreateDetachedObject(std::move(name)), parent);
}

std::unique_ptr<SceneObject> Runtime::CreateDetachedObject(std::string name) {
    return std::make_unique<SceneObject>(*this, std::move(name));
}

SceneObject* Runtime::AttachObject(std::unique_ptr<SceneObject> object, Transform* parent,
                                   Scene* scene) {
    // Ownership is taken in any case: if the parent is destroyed, the object is freed on return. A
    // given parent takes precedence over scene.
    if (!object) {
        return nullptr;
    }
    if (parent != nullptr && parent->Object().IsDestroyed()) {
        Log::Warning("Can't create an object under a destroyed parent: " + object->Name());
        return nullptr;
    }
    SceneObject* raw = object.get();
    if (parent != nullptr) {
        raw->m_transform.m_parent = parent;
        parent->m_children.push_back(std::move(object));
    } else {
        Scene* target = scene != nullptr ? scene : &m_scenes->ActiveScene();
        // Only the root branch sets m_scene. Detach and FreeMarkedSiblings rely on either the
        // parent or the scene to find the list that owns an object.
        raw->m_scene = target;
        target->m_roots.push_back(std::move(object));
    }
    // The whole subtree is marked as in the world before any activation, so a hook of one object
    // finds the others already joined. The explicit stack spares deep hierarchies the recursion.
    std::vector<SceneObject*> stack{raw};
    while (!stack.empty()) {
        SceneObject* next = stack.back();
        stack.pop_back();
        next->m_inWorld = true;
        for (const auto& child : next->m_transform.m_children) {
            stack.push_back(child.get());
        }
    }
    raw->RefreshActiveInHierarchy();
    // A hook may have called Destroy on the new object. That only defers the freeing, so raw can
    // still be read here, but the caller gets null.
    return raw->IsDestroyed() ? nullptr : raw;
}

std::unique_ptr<SceneObject> Runtime::Detach(SceneObject& object) {
    // Stays null for an object with neither parent nor scene, because then no list here owns it.
    std::unique_ptr<SceneObject> owned;
    auto takeFrom = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& entry) { return entry.get() == &object; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
    };
    if (Transform* parent = object.m_transform.m_parent) {
        takeFrom(parent->m_children);
        object.m_transform.m_parent = nullptr;
    } else if (object.m_scene != nullptr) {
        takeFrom(object.m_scene->m_roots);
        object.m_scene = nullptr;
    }
    return owned;
}

void Runtime::Destroy(SceneObject* object) {
    if (object == nullptr || object->IsDestroyed()) {
        return;
    }
    // Lets FlushDestroys recognize, when it walks up from another entry, that this object's
    // subtree will be freed from here.
    object->m_destroyQueued = true;
    object->MarkDestroyedRecursively();
    // The slot is the index the entry is about to get: with three entries pending it is 3.
    object->m_destroySlot = static_cast<std::uint32_t>(m_pendingObjectDestroys.size());
    m_pendingObjectDestroys.push_back(object);
}

void Runtime::Destroy(Component* component) {
    if (component == nullptr || !component->IsAlive()) {
        return;
    }
    component->MarkDead();
    // Updates and routines stop at the request, while OnDisable and OnDestroy wait for the flush.
    ForgetComponent(*component);
    component->m_destroySlot = static_cast<std::uint32_t>(m_pendingComponentDestroys.size());
    m_pendingComponentDestroys.push_back(component);
}

void Runtime::ForgetPendingDestroy(SceneObject& object) {
    if (object.m_destroySlot != kNoDestroySlot) {
        // The entry is nulled, not erased, so the slots held by other targets stay right.
        m_pendingObjectDestroys[std::exchange(object.m_destroySlot, kNoDestroySlot)] = nullptr;
    }
}

void Runtime::ForgetPendingDestroy(Component& component) {
    if (component.m_destroySlot != kNoDestroySlot) {
        m_pendingComponentDestroys[std::exchange(component.m_destroySlot, kNoDestroySlot)] =
            nullptr;
    }
}

void Runtime::DropFlushedDestroys() {
    // The taken entries are all cleared; the slots of the rest are renumbered.
    auto dropTaken = [](auto& list, std::size_t& taken) {
        // Entries beyond the taken ones remain when the pass limit was reached. With two taken of
        // three, the third moves to the front and its slot changes from 2 to 0.
        if (taken == list.size()) {
            list.clear();
        } else {
            list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(taken));
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i] != nullptr) {
                    list[i]->m_destroySlot = static_cast<std::uint32_t>(i);
                }
            }
        }
        taken = 0;
    };
    dropTaken(m_pendingObjectDestroys, m_objectDestroysTaken);
    dropTaken(m_pendingComponentDestroys, m_componentDestroysTaken);
}

void Runtime::FreeImmediately(SceneObject& object) {
    // Taken out of its list first, so the destructors run with the hierarchy already consistent.
    std::unique_ptr<SceneObject> owned = Detach(object);
    owned.reset();
}

void Runtime::DestroyImmediate(SceneObject* object) {
    if (object == nullptr) {
        return;
    }
    // The object may already be waiting for the flush. Hooks that have run are not repeated, and
    // freeing it clears its pending entry.
    if (!object->IsDestroyed()) {
        object->MarkDestroyedRecursively();
    }
    RunDestroyHooks(*object);
    FreeImmediately(*object);
}

void Runtime::FreeMarkedComponents(SceneObject& object) {
    auto& list = object.m_components;
    // A stable partition keeps the remaining components in order, which is also the order their
    // destroy hooks run in.
    const auto kept = std::stable_partition(list.begin(), list.end(),
                                            [](const auto& entry) { return !entry->m_freeQueued; });
    std::vector<std::unique_ptr<Component>> freed(std::make_move_iterator(kept),
                                                  std::make_move_iterator(list.end()));
    list.erase(kept, list.end());
    freed.clear();  // Destructors run with the object's list already consistent.
}

void Runtime::FreeMarkedSiblings(SceneObject& object) {
    Transform* parent = object.m_transform.m_parent;
    Scene* scene = object.m_scene;
    if (parent == nullptr && scene == nullptr) {
        return;
    }
    auto& list = parent != nullptr ? parent->m_children : scene->m_roots;
    // One pass: the kept entries close up in order, the marked ones leave the hierarchy.
    std::vector<std::unique_ptr<SceneObject>> freed = std::move(m_freedSiblings);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::unique_ptr<SceneObject>& entry = list[i];
        if (entry->m_freeQueued) {
            entry->m_transform.m_parent = nullptr;
            entry->m_scene = nullptr;
            freed.push_back(std::move(entry));
        } else {
            // With the middle one of three entries marked, the third moves from index 2 to 1 and
            // kept ends at 2.
            if (kept != i) {
                list[kept] = std::move(entry);
            }
            ++kept;
        }
    }
    // The entries cut off here are null after the moves, so shrinking the list frees no object.
    list.resize(kept);
    freed.clear();                       // Destructors run with the list already consistent.
    m_freedSiblings = std::move(freed);  // Its storage serves the next pass.
}

void Runtime::FlushDestroys() {
    // A flush started from inside a hook must not drop or renumber entries, since the outer one
    // still addresses them by index.
    ++m_flushDepth;
    // The limit keeps hooks that destroy something new on every pass from holding the frame
    // forever.
    for (int pass = 0; pass < kMaxDestroyPasses; ++pass) {
        if (m_componentDestroysTaken == m_pendingComponentDestroys.size() &&
            m_objectDestroysTaken == m_pendingObjectDestroys.size()) {
            break;
        }
        // Entries are read anew at each step: hooks may free entries of the batch at once, which
        // clears them, and may add entries (for the next pass), which can move the list.
        auto& components = m_pendingComponentDestroys;
        const std::size_t componentsBegin = m_componentDestroysTaken;
        const std::size_t componentsEnd = components.size();
        // Advanced before any hook runs, so new requests fall into the next pass and a nested
        // flush does not take this batch again.
        m_componentDestroysTaken = componentsEnd;
        // Each entry is marked to be freed right after its hooks; only the frees below read the
        // mark, so this is the same as marking the batch after all its hooks.
        for (std::size_t i = componentsBegin; i < componentsEnd; ++i) {
            if (Component* component = components[i]) {
                RunDestroyHooks(*component);
            }
            if (Component* component = components[i]) {
                component->m_freeQueued = true;
            }
        }
        // Freeing starts only after the hooks of the whole component batch have run. The first
        // call for an object frees all its marked components, so their other entries are null when
        // reached.
        for (std::size_t i = componentsBegin; i < componentsEnd; ++i) {
            if (Component* component = components[i]) {
                FreeMarkedComponents(*component->m_object);
                if (components[i] != nullptr) {
                    ForgetPendingDestroy(*component);  // Defensive: it left its object's list.
                }
            }
        }

        // Only the topmost destroyed objects are freed; their subtrees go with them. An entry
        // whose ancestor was queued after it is left to that ancestor's subtree.
        auto& objects = m_pendingObjectDestroys;
        const std::size_t objectsBegin = m_objectDestroysTaken;
        const std::size_t objectsEnd = objects.size();
        m_objectDestroysTaken = objectsEnd;
        // If a child was queued at index 0 and its parent at index 1, the child's entry is cleared
        // here; the parent's entry then runs the child's hooks and frees it.
        if (m_coveredDestroys > 0) {
            m_coveredDestroys = 0;
            for (std::size_t i = objectsBegin; i < objectsEnd; ++i) {
                SceneObject* object = objects[i];
                if (object == nullptr) {
                    continue;
                }
                for (const SceneObject* up = object->Parent(); up != nullptr; up = up->Parent()) {
                    if (up->m_destroyQueued) {
                        ForgetPendingDestroy(*object);
                        break;
                    }
                }
            }
        }
        // Component requests of the pass are already done here. Hooks run for every object of the
        // batch before the loop below frees one, so they can still reach each other.
        for (std::size_t i = objectsBegin; i < objectsEnd; ++i) {
            if (SceneObject* object = objects[i]) {
                RunDestroyHooks(*object);
            }
            if (SceneObject* object = objects[i]) {
                object->m_freeQueued = true;
            }
        }
        for (std::size_t i = objectsBegin; i < objectsEnd; ++i) {
            if (SceneObject* object = objects[i]) {
                FreeMarkedSiblings(*object);
                if (objects[i] != nullptr) {
                    ForgetPendingDestroy(*object);  // Not in the world: its owner frees it.
                }
            }
        }
    }
    if (--m_flushDepth == 0) {
        DropFlushedDestroys();
    }
}

void Runtime::ForEachRoot(const std::function<void(SceneObject&)>& visit) const {
    for (Scene* scene : m_scenes->LoadedScenes()) {
        // Going by index with the size reread lets visit add roots. The reference stays valid when
        // the vector grows, because each root is held by pointer.
        for (std::size_t i = 0; i < scene->m_roots.size(); ++i) {
            SceneObject& root = *scene->m_roots[i];
            if (root.IsAlive()) {
                visit(root);
            }
        }
    }
}

namespace {
SceneObject* FindIn(SceneObject& object, std::string_view name, bool includeInactive) {
    // Skipping an object skips its whole subtree, since nothing below an inactive object is active
    // in the hierarchy.
    if (object.IsDestroyed() || (!includeInactive && !object.ActiveInHierarchy())) {
        return nullptr;
    }
    // Tested before the children, so of several objects with the same name the one found first in
    // depth-first order wins.
    if (object.Name() == name) {
        return &object;
    }
    Transform& transform = object.GetTransform();
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
        if (SceneObject* found = FindIn(transform.GetChild(i)->Object(), name, includeInactive)) {
            return found;
        }
    }
    return nullptr;
}
}  // namespace

SceneObject* Runtime::FindObject(std::string_view name, bool includeInactive) const {
    SceneObject* found = nullptr;
    ForEachRoot([&](SceneObject& root) {
        // ForEachRoot can't be stopped early, so the remaining roots are visited but no longer
        // searched.
        if (found == nullptr) {
            found = FindIn(root, name, includeInactive);
        }
    });
    return found;
}

}  // namespace engine
