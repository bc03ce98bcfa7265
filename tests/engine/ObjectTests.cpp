/*
 * Drives a Runtime from the outside to pin down how scene objects and components live and die. A
 * typical test creates objects, attaches small probe components, advances frames with Step, and
 * then reads what the probes left behind: a journal of hook names, counters, handles or search
 * results. Destroy queues work that a Step carries out near its end, while DestroyImmediate acts
 * on the spot, and many tests mix the two. Later groups cover worker completions, passes of queued
 * destroys, and lookups by final component types. Raw pointers are read after a Destroy but not
 * once the object is freed, so the order of Step calls and checks matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Workers.h"

using namespace engine;

namespace {

// Records every hook it receives into a shared journal.
class Recorder : public Component {
public:
    // The journal is borrowed and must live as long as hooks can still fire, teardown of the
    // runtime included. Null turns recording off. The tag tells several recorders in one journal
    // apart: the default gives entries such as "c:Awake".
    explicit Recorder(std::vector<std::string>* journal, std::string tag = "c")
        : m_journal(journal), m_tag(std::move(tag)) {}

    // Counted even when the journal is null, so a test with many objects can check calls without
    // collecting strings.
    int updates = 0;
    // Runs last in Update, after the call is counted and noted, so a test can destroy or create
    // objects in the middle of the update walk and still find this call on record.
    std::function<void()> onUpdate;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update(float) override {
        ++updates;
        Note("Update");
        if (onUpdate) {
            onUpdate();
        }
    }
    void LateUpdate(float) override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) {
        if (m_journal != nullptr) {
            m_journal->push_back(m_tag + ":" + hook);
        }
    }
    std::vector<std::string>* m_journal;
    std::string m_tag;
};

// Has no tie to Component, so reaching it from a Component pointer takes a cast across the class
// hierarchy. The handle and search tests use it to show that interfaces work as lookup types.
struct IWidgetLike {
    virtual ~IWidgetLike() = default;
    virtual int Kind() const = 0;
};

// The fixed 7 lets a test see that a call made through the interface reached this object.
class Implementer : public Component, public IWidgetLike {
public:
    int Kind() const override { return 7; }
};

// Overrides no hook, which makes it both the negative case for the update walk and a neutral
// component to remove beside others.
class Plain : public Component {};

// GoogleTest builds a new fixture for each test, so every test here starts with an empty journal
// and a fresh runtime.
class ObjectTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;  // Outlives the runtime, whose teardown runs hooks.
    Runtime runtime;
};

// Awake and OnEnable fire inside AddComponent, while Start waits for the first Step. Switching the
// object off and on repeats OnDisable and OnEnable but neither Awake nor Start, which is why the
// second frame has no "c:Start".
TEST_F(ObjectTest, HooksRunInLifeOrder) {
    SceneObject* object = runtime.CreateObject("A");
    object->AddComponent<Recorder>(&journal);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));

    runtime.Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:Awake", "c:OnEnable", "c:Start", "c:Update",
                                                 "c:LateUpdate"}));
    journal.clear();
    object->SetActive(false);
    object->SetActive(true);
    runtime.Step(0.1f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"c:OnDisable", "c:OnEnable", "c:Update", "c:LateUpdate"}));
    journal.clear();
    runtime.Destroy(object);
    EXPECT_TRUE(journal.empty());  // Hooks wait for the end of the frame.
    runtime.Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy"}));
}

// A component added to an inactive object stays silent through a whole frame. Activation then
// wakes it, and the component's own enabled flag decides separately whether OnEnable follows.
TEST_F(ObjectTest, InactiveObjectDefersAwakeUntilActivated) {
    SceneObject* object = runtime.CreateObject("A");
    object->SetActive(false);
    auto* recorder = object->AddComponent<Recorder>(&journal);
    runtime.Step(0.1f);
    EXPECT_TRUE(journal.empty());
    recorder->SetEnabled(false);
    object->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:Awake"}));  // Disabled: no OnEnable.
    recorder->SetEnabled(true);
    runtime.Step(0.1f);
    EXPECT_EQ(journal.back(), "c:LateUpdate");
    // One update, since the Step made while the object was inactive must not have counted.
    EXPECT_EQ(recorder->updates, 1);
}

// Destroy changes what handles and searches report before anything is freed. The raw pointers may
// still be read up to the next Step; after it, the test goes through the handle and the scene.
TEST_F(ObjectTest, DestroyedObjectReadsAsGoneAtOnce) {
    SceneObject* object = runtime.CreateObject("Target");
    auto* recorder = object->AddComponent<Recorder>(&journal);
    SceneObject* child = runtime.CreateObject("Child", &object->GetTransform());
    Handle<Recorder> handle(recorder);
    Handle<SceneObject> childHandle(child);

    runtime.Destroy(object);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(childHandle);
    EXPECT_TRUE(child->IsDestroyed());
    // The true argument admits inactive objects to the search, so a null result here shows that
    // the target is left out for being destroyed and not merely for being inactive.
    EXPECT_EQ(runtime.FindObject("Target", true), nullptr);
    EXPECT_EQ(runtime.FindObject("Child", true), nullptr);
    EXPECT_EQ(runtime.FindObjectOfType<Recorder>(true), nullptr);
    EXPECT_FALSE(object->ActiveInHierarchy());

    runtime.Step(0.1f);
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 0u);
}

// The first Step gives each recorder one update. In the second, recorder 0 destroys entries at its
// own position, ahead of the walk and at its end, and recorder 1 then makes the list grow.
TEST_F(ObjectTest, DestroyInsideUpdateWalkSkipsTheVictimAndStaysInBounds) {
    std::vector<Recorder*> recorders;
    for (int i = 0; i < 6; ++i) {
        recorders.push_back(
            runtime.CreateObject("O" + std::to_string(i))->AddComponent<Recorder>(nullptr));
    }
    runtime.Step(0.1f);
    // The first destroys itself, the last and another one; the second adds new objects.
    recorders[0]->onUpdate = [&] {
        runtime.Destroy(&recorders[0]->Object());
        runtime.Destroy(&recorders[5]->Object());
        // This takes the component and leaves its object alive, unlike the two calls before it, so
        // both kinds of removal happen during one walk.
        runtime.Destroy(recorders[3]);
    };
    int created = 0;
    recorders[1]->onUpdate = [&] {
        // Fifty additions in mid-walk would expose a walk that keeps iterators or references into
        // a container that reallocates as it grows.
        for (int i = 0; i < 50; ++i) {
            runtime.CreateObject("New")->AddComponent<Recorder>(nullptr);
            ++created;
        }
        recorders[1]->onUpdate = nullptr;
    };
    runtime.Step(0.1f);
    // Two updates, one for each Step. Recorders 0, 3 and 5 are freed by now, so their pointers
    // must not be read here.
    EXPECT_EQ(recorders[1]->updates, 2);
    EXPECT_EQ(recorders[2]->updates, 2);
    EXPECT_EQ(recorders[4]->updates, 2);
    EXPECT_EQ(created, 50);
    // Six recorders less the three destroyed leave 1, 2 and 4, and the fifty new ones bring the
    // total to 53.
    EXPECT_EQ(runtime.FindObjectsOfType<Recorder>().size(), 3u + 50u);
    runtime.Step(0.1f);
    EXPECT_EQ(runtime.UpdatableCount(), 53u);
}

class LateOnly : public Component {
public:
    int lateUpdates = 0;

protected:
    void LateUpdate(float) override { ++lateUpdates; }
};

class DerivedRecorder : public Recorder {
public:
    DerivedRecorder() : Recorder(nullptr) {}
};

// The override is private, so code outside the class can't name it to test for it. That is why the
// type has no static_assert below and is checked at run time instead.
class PrivateUpdater : public Component {
public:
    int updates = 0;

private:
    void Update(float) override { ++updates; }
};

// These settle at compile time which walks a component type joins. A type that overrides neither
// hook belongs to neither walk.
static_assert(!OverridesUpdate<Plain>() && !OverridesLateUpdate<Plain>());
static_assert(!OverridesUpdate<LateOnly>() && OverridesLateUpdate<LateOnly>());
// The overrides come from Recorder, as DerivedRecorder declares none itself: an inherited override
// must count too, or subclasses would silently stop updating.
static_assert(OverridesUpdate<DerivedRecorder>() && OverridesLateUpdate<DerivedRecorder>());

// The update walk holds DerivedRecorder and PrivateUpdater, and the late walk holds LateOnly and
// DerivedRecorder, so both counts are 2. The ten Plain components add nothing. The counts are
// right as soon as the components are added, before a Step.
TEST_F(ObjectTest, OnlyComponentsOverridingAnUpdateHookAreWalkedEachFrame) {
    for (int i = 0; i < 10; ++i) {
        runtime.CreateObject("Plain")->AddComponent<Plain>();
    }
    SceneObject* object = runtime.CreateObject("Mixed");
    auto* late = object->AddComponent<LateOnly>();
    auto* derived = object->AddComponent<DerivedRecorder>();
    auto* hidden = object->AddComponent<PrivateUpdater>();  // Can't be probed: walked.
    EXPECT_EQ(runtime.UpdatableCount(), 2u);
    EXPECT_EQ(runtime.LateUpdatableCount(), 2u);

    runtime.Step(0.1f);
    EXPECT_EQ(late->lateUpdates, 1);
    EXPECT_EQ(derived->updates, 1);
    EXPECT_EQ(hidden->updates, 1);

    // Two ways out of the walks are combined: one component disabled by itself, then the whole
    // object made inactive. Reactivating the object doesn't bring back the disabled component, so
    // it needs its own SetEnabled before the late count is 2 again.
    late->SetEnabled(false);
    object->SetActive(false);
    EXPECT_EQ(runtime.UpdatableCount(), 0u);
    EXPECT_EQ(runtime.LateUpdatableCount(), 0u);
    object->SetActive(true);
    late->SetEnabled(true);
    EXPECT_EQ(runtime.LateUpdatableCount(), 2u);
}

// Many siblings and components destroyed during one update walk, one object after one of its
// components: every hook runs once, the survivors keep their order and other components.
TEST_F(ObjectTest, ManyDestroysInOneFrameFreeEachOnceAndKeepTheSurvivorsInOrder) {
    SceneObject* parent = runtime.CreateObject("Parent");
    std::vector<SceneObject*> children;
    for (int i = 0; i < 40; ++i) {
        SceneObject* child = runtime.CreateObject("C" + std::to_string(i), &parent->GetTransform());
        child->AddComponent<Recorder>(&journal, "c" + std::to_string(i));
        child->AddComponent<Plain>();
        children.push_back(child);
    }
    SceneObject* late = runtime.CreateObject("Late", &parent->GetTransform());
    late->AddComponent<Recorder>(&journal, "late");
    runtime.Step(0.1f);
    // Drops the entries of the first frame, so the counts below cover the frame of the destroys
    // alone.
    journal.clear();

    Recorder* trigger = children[0]->GetComponent<Recorder>();
    trigger->onUpdate = [&] {
        // Index 0 comes first, so the trigger's own object is queued while its Update is still
        // running. It must stay usable until the lambda returns.
        for (int i = 0; i < 40; i += 2) {
            runtime.Destroy(children[static_cast<std::size_t>(i)]);
        }
        // The odd children lose just their Plain. Their recorders stay, so "c3:OnDestroy" is
        // expected zero times.
        for (int i = 1; i < 40; i += 2) {
            runtime.Destroy(children[static_cast<std::size_t>(i)]->GetComponent<Plain>());
        }
        runtime.Destroy(children[1]);  // Its Plain is already queued.
    };
    runtime.Step(0.1f);

    const auto count = [&](const std::string& entry) {
        return std::count(journal.begin(), journal.end(), entry);
    };
    EXPECT_EQ(count("c0:OnDestroy"), 1);
    EXPECT_EQ(count("c1:OnDestroy"), 1);
    EXPECT_EQ(count("c3:OnDestroy"), 0);
    Transform& under = parent->GetTransform();
    // Of 40 children the 20 even ones go, and so does number 1, which leaves 19. "Late" makes it
    // 20. The check is an ASSERT because the loop below indexes by this count.
    ASSERT_EQ(under.ChildCount(), 19u + 1u);
    for (std::size_t i = 0; i < 19; ++i) {
        SceneObject& child = under.GetChild(i)->Object();
        // The survivors are the odd numbers from 3 up: i = 0 gives C3 and i = 18 gives C39.
        EXPECT_EQ(child.Name(), "C" + std::to_string(2 * i + 3));
        // The Recorder is left and the Plain is gone.
        EXPECT_EQ(child.ComponentCount(), 1u);
    }
    EXPECT_EQ(under.GetChild(19)->Object().Name(), "Late");
}

// A handle typed by an interface or a base class must follow the same component as one typed by
// its own class, and must read empty as soon as Destroy is called, before the memory goes.
TEST_F(ObjectTest, HandlesReadEmptyAfterDestroyAndWorkThroughInterfaces) {
    SceneObject* object = runtime.CreateObject("A");
    auto* implementer = object->AddComponent<Implementer>();
    Handle<IWidgetLike> byInterface(object->GetComponent<IWidgetLike>());
    Handle<Component> byBase(implementer);
    ASSERT_TRUE(byInterface);
    EXPECT_EQ(byInterface->Kind(), 7);
    // One handle was made from a searched interface pointer and the other from the concrete
    // pointer. They compare equal because both refer to the same component.
    EXPECT_TRUE(byInterface == Handle<IWidgetLike>(implementer));

    // Destroys the component alone. Its object lives on and can still be queried after the Step.
    runtime.Destroy(implementer);
    EXPECT_FALSE(byInterface);
    EXPECT_FALSE(byBase);
    EXPECT_EQ(object->GetComponent<IWidgetLike>(), nullptr);
    runtime.Step(0.1f);
    EXPECT_EQ(object->ComponentCount(), 0u);
    EXPECT_FALSE(byInterface);
}

// The inactive middle object splits the tree: the leaf is active by its own flag but not in the
// hierarchy. Searches skip that branch unless told to include inactive objects.
TEST_F(ObjectTest, FindsComponentsInChildrenParentsAndScene) {
    SceneObject* root = runtime.CreateObject("Root");
    SceneObject* middle = runtime.CreateObject("Middle", &root->GetTransform());
    SceneObject* leaf = runtime.CreateObject("Leaf", &middle->GetTransform());
    leaf->AddComponent<Implementer>();
    middle->AddComponent<Plain>();
    middle->SetActive(false);

    EXPECT_EQ(root->GetComponentInChildren<IWidgetLike>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<IWidgetLike>(true), nullptr);
    // Nothing is found, because the root has no component and the two that exist sit at or below
    // the inactive object. With the flag set, Plain and Implementer give 2.
    EXPECT_EQ(root->GetComponentsInChildren<Component>().size(), 0u);
    EXPECT_EQ(root->GetComponentsInChildren<Component>(true).size(), 2u);
    // A search on the object itself doesn't look at whether it is active, unlike the searches that
    // cross the hierarchy.
    EXPECT_EQ(middle->GetComponents<Plain>().size(), 1u);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    EXPECT_TRUE(leaf->ActiveSelf());
    EXPECT_EQ(leaf->GetComponentInParent<Plain>(), nullptr);
    EXPECT_NE(leaf->GetComponentInParent<Plain>(true), nullptr);
    EXPECT_EQ(runtime.FindObjectOfType<Implementer>(), nullptr);
    EXPECT_NE(runtime.FindObjectOfType<Implementer>(true), nullptr);
    EXPECT_EQ(runtime.FindObject("Leaf"), nullptr);
    EXPECT_EQ(runtime.FindObject("Leaf", true), leaf);
    // The path starts below the transform it is called on, so "Root" isn't part of it. Activity
    // plays no role: the leaf is found while its parent is inactive.
    EXPECT_EQ(root->GetTransform().Find("Middle/Leaf"), &leaf->GetTransform());
    EXPECT_EQ(root->GetTransform().Find("Middle/None"), nullptr);

    middle->SetActive(true);
    EXPECT_TRUE(leaf->ActiveInHierarchy());
    EXPECT_NE(runtime.FindObjectOfType<IWidgetLike>(), nullptr);
}

// Values outside the range are refused, not clamped: the last valid layer, 31, stays in place and
// each refusal logs one error.
TEST_F(ObjectTest, LayersAreZeroToThirtyOne) {
    SceneObject* object = runtime.CreateObject("A");
    int errors = 0;
    // The listener holds a reference to the local counter, so it has to be removed before the test
    // returns. The comparison adds 1 for an error and 0 for other severities.
    const auto id = Log::AddListener(
        [&](const LogMessage& message) { errors += message.severity == LogSeverity::Error; });
    for (int layer : {0, 9, 31}) {
        object->SetLayer(layer);
        EXPECT_EQ(object->Layer(), layer);
    }
    object->SetLayer(32);
    object->SetLayer(-1);
    EXPECT_EQ(object->Layer(), 31);
    EXPECT_EQ(errors, 2);
    Log::RemoveListener(id);
}

// One way of reparenting and the pose it must give. The name becomes part of the test's name, so
// it may hold only letters, digits and underscores.
struct ReparentCase {
    const char* name;
    bool worldPositionStays;
    Vector3 expectedLocalPosition;
    Vector3 expectedWorldPosition;
};

class ReparentTest : public ::testing::TestWithParam<ReparentCase> {};

TEST_P(ReparentTest, KeepsWorldOrLocalPose) {
    Runtime runtime;
    SceneObject* parent = runtime.CreateObject("Parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    SceneObject* child = runtime.CreateObject("Child");
    child->GetTransform().SetLocalPosition({0, 0, 1});

    // The flag chooses which pose survives: with true the local position is recomputed so that the
    // world position holds, with false the local numbers stay and the object moves in the world.
    child->GetTransform().SetParent(&parent->GetTransform(), GetParam().worldPositionStays);
    const Transform& transform = child->GetTransform();
    EXPECT_TRUE(transform.LocalPosition() == GetParam().expectedLocalPosition)
        << transform.LocalPosition().x << "," << transform.LocalPosition().z;
    EXPECT_TRUE(transform.Position() == GetParam().expectedWorldPosition)
        << transform.Position().x << "," << transform.Position().z;
    // The child leaves the list of roots when it gets a parent, and returns to it when the parent
    // is cleared below.
    EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 1u);

    // Detaching with the world pose kept must end at the same point in both cases, whichever flag
    // was used to attach.
    child->GetTransform().SetParent(nullptr, true);
    EXPECT_TRUE(child->GetTransform().Position() == GetParam().expectedWorldPosition);
    EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 2u);
}

// For WorldStays, (0,0,1) less the parent's (10,0,0) is (-10,0,1). Undoing the quarter turn gives
// (-1,0,-10), and halving for the scale gives (-0.5,0,-5).
INSTANTIATE_TEST_SUITE_P(
    Poses, ReparentTest,
    ::testing::Values(
        // A point 1 forward of the origin, seen from a parent at x=10 turned 90 degrees, scale 2.
        ReparentCase{"WorldStays", true, {-0.5f, 0, -5}, {0, 0, 1}},
        // Local (0,0,1) under the parent: forward turns to +x, doubled, moved by 10.
        ReparentCase{"LocalStays", false, {0, 0, 1}, {12, 0, 0}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Accepting this would close a loop in the tree, with each object the ancestor of the other. The
// refused call must leave both links as they were.
TEST_F(ObjectTest, ParentingUnderOwnChildIsRefused) {
    SceneObject* root = runtime.CreateObject("Root");
    SceneObject* child = runtime.CreateObject("Child", &root->GetTransform());
    root->GetTransform().SetParent(&child->GetTransform());
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(child->Parent(), root);
}

// Reparenting alone changes whether the object is active in the hierarchy, so OnDisable fires
// inside SetParent without waiting for a Step.
TEST_F(ObjectTest, MovingUnderInactiveParentDisablesComponents) {
    SceneObject* parent = runtime.CreateObject("Parent");
    parent->SetActive(false);
    SceneObject* object = runtime.CreateObject("A");
    object->AddComponent<Recorder>(&journal);
    journal.clear();
    object->GetTransform().SetParent(&parent->GetTransform());
    EXPECT_EQ(journal, (std::vector<std::string>{"c:OnDisable"}));
}

TEST_F(ObjectTest, StepPhasesRunInFrameOrder) {
    std::vector<std::string> order;
    // The order vector is local to the test while the runtime belongs to the fixture and outlives
    // it. The probe therefore must not write to it from a hook that runs at teardown.
    struct Probe : Component {
        std::vector<std::string>* order;
        explicit Probe(std::vector<std::string>* o) : order(o) {}
        void Start() override {
            order->push_back("start");
            StartRoutine(Loop());
        }
        void Update(float) override { order->push_back("update"); }
        void LateUpdate(float) override { order->push_back("late"); }
        Routine Loop() {
            // Each turn of the loop spans one frame: it resumes after Update, notes itself, then
            // sleeps until the late updates are over.
            while (true) {
                co_await NextFrame{};
                order->push_back("routine");
                co_await WaitEndOfFrame{};
                order->push_back("end-of-frame");
            }
        }
    };
    runtime.AddPhaseHook(FramePhase::Input, [&](float) { order.push_back("input"); });
    runtime.AddPhaseHook(FramePhase::Tweens, [&](float) { order.push_back("tweens"); });
    runtime.CreateObject("P")->AddComponent<Probe>(&order);
    runtime.Step(0.1f);
    // The first frame holds the "start" entry and the routine's launch, so it is dropped and the
    // second frame shows the steady order.
    order.clear();
    runtime.Step(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "update", "routine", "tweens", "late",
                                               "end-of-frame"}));
}

// Two steps of 0.2 at half speed give a scaled delta of 0.1, a scaled clock of 0.2 and an unscaled
// clock of 0.4. A negative scale becomes zero, so scaled time can't run backwards.
TEST_F(ObjectTest, TimeKeepsScaledAndUnscaledClocks) {
    runtime.SetTimeScale(0.5f);
    runtime.Step(0.2f);
    runtime.Step(0.2f);
    const Time& time = runtime.GetTime();
    EXPECT_EQ(time.FrameCount(), 2u);
    EXPECT_FLOAT_EQ(time.DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 0.2f);
    EXPECT_NEAR(time.TimeSinceStart(), 0.2, 1e-6);
    EXPECT_NEAR(time.UnscaledTime(), 0.4, 1e-6);
    runtime.SetTimeScale(-3.0f);
    EXPECT_EQ(time.TimeScale(), 0.0f);
}

// Each frame moves the smoothed value a fifth of the way to the new one: 0.1 + 0.2 * (1.1 - 0.1) =
// 0.3. With time stopped the target is 0, so 0.3 falls to 0.24.
TEST_F(ObjectTest, SmoothedFrameTimeFollowsALongFramePartOfTheWay) {
    const Time& time = runtime.GetTime();
    runtime.Step(0.1f);
    EXPECT_FLOAT_EQ(time.SmoothDeltaTime(), 0.1f);  // The first frame as it is.
    runtime.Step(0.1f);
    EXPECT_FLOAT_EQ(time.SmoothDeltaTime(), 0.1f);
    runtime.Step(1.1f);
    EXPECT_FLOAT_EQ(time.SmoothDeltaTime(), 0.3f);
    runtime.SetTimeScale(0.0f);  // Scaled, like the frame time it smooths.
    runtime.Step(0.1f);
    EXPECT_FLOAT_EQ(time.SmoothDeltaTime(), 0.24f);
}

// The hook of the first object queues the second while destroys are being carried out, and the
// same Step must pick that up. An object created in the hook isn't swept away with them, so it is
// the one root left.
TEST_F(ObjectTest, DestroyHooksThatDestroyMoreAreFlushedInTheSameFrame) {
    SceneObject* first = runtime.CreateObject("First");
    SceneObject* second = runtime.CreateObject("Second");
    struct Chain : Component {
        Runtime* runtime;
        SceneObject* next;
        Chain(Runtime* r, SceneObject* n) : runtime(r), next(n) {}
        void OnDestroy() override {
            runtime->Destroy(next);
            runtime->CreateObject("BornInDestroy");
        }
    };
    first->AddComponent<Chain>(&runtime, second);
    second->AddComponent<Recorder>(&journal, "second");
    runtime.Destroy(first);
    runtime.Step(0.1f);
    EXPECT_EQ(journal.back(), "second:OnDestroy");
    EXPECT_NE(runtime.FindObject("BornInDestroy"), nullptr);
    EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 1u);
}

}  // namespace

namespace {

// Work and completion are split: the work runs on another thread, while its completion is held
// until a Step of the main thread. The second Step shows that it isn't delivered twice.
TEST(RuntimeWorkersTest, CompletionArrivesOnTheMainThreadDuringALaterStep) {
    Runtime runtime;
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> workDone{false};
    std::thread::id workThread;
    std::thread::id completionThread;
    int completions = 0;
    runtime.Workers().Run(
        [&](const CancelToken&) {
            // Written before the atomic flag, so once the main thread has read the flag as true,
            // this id is visible to it as well.
            workThread = std::this_thread::get_id();
            workDone = true;
        },
        [&](JobStatus status) {
            EXPECT_EQ(status, JobStatus::Completed);
            completionThread = std::this_thread::get_id();
            ++completions;
        });
    // Waits for the work but delivers nothing, which lets the next checks tell a finished job from
    // a completed one.
    runtime.Workers().WaitIdle();
    EXPECT_TRUE(workDone);
    EXPECT_EQ(completions, 0);  // Not before the frame loop delivers it.
    runtime.Step(0.1f);
    EXPECT_EQ(completions, 1);
    EXPECT_NE(workThread, mainThread);
    EXPECT_EQ(completionThread, mainThread);
    runtime.Step(0.1f);
    EXPECT_EQ(completions, 1);
}

// A completion must not arrive in the frame that queued its job, however fast the work is.
// Otherwise the frame of delivery would depend on thread timing.
TEST(RuntimeWorkersTest, AJobQueuedDuringAFrameCompletesInALaterFrame) {
    Runtime runtime;
    int completions = 0;
    std::uint64_t completedInFrame = 0;
    bool queued = false;
    runtime.AddPhaseHook(FramePhase::Input, [&](float) {
        // The hook runs in both frames, and the guard keeps it from queuing a second job.
        if (queued) {
            return;
        }
        queued = true;
        runtime.Workers().Run([](const CancelToken&) {},
                              [&](JobStatus) {
                                  ++completions;
                                  completedInFrame = runtime.GetTime().FrameCount();
                              });
        runtime.Workers().WaitIdle();  // The work is done well before this frame's drain.
    });
    runtime.Step(0.1f);
    EXPECT_EQ(completions, 0);
    runtime.Step(0.1f);
    EXPECT_EQ(completions, 1);
    // The job is queued in frame 1 and delivered in frame 2, by which time the frame counter has
    // already advanced.
    EXPECT_EQ(completedInFrame, 2u);
}

}  // namespace

namespace {

// The log sink is switched through static calls and so is shared between tests. The destructor
// turns it back on for those that follow, even when an expectation fails.
class DeferredDestroyTest : public ::testing::Test {
protected:
    DeferredDestroyTest() { Log::SetSinkEnabled(false); }
    ~DeferredDestroyTest() override { Log::SetSinkEnabled(true); }
};

// Frees another object from within a destroy hook, while the runtime is still working through its
// queue. The target must be set before the hook can run.
class DestroysOtherNow : public Component {
public:
    SceneObject* other = nullptr;

protected:
    void OnDestroy() override { GetRuntime().DestroyImmediate(other); }
};

// The counter is borrowed and is written without a null check, so a test has to set it before the
// component can be destroyed.
class CountsDestroy : public Component {
public:
    int* destroyed = nullptr;

protected:
    void OnDestroy() override { ++*destroyed; }
};

// Both objects are queued, and the hook of the first frees the second at once. The entry still
// waiting for the second must then be dropped: a count of 2 or a crash would mean that it was used
// after the free.
TEST_F(DeferredDestroyTest, AnObjectFreedNowByAnotherObjectsDestroyHookIsNotTouchedAgain) {
    Runtime runtime;
    int destroyed = 0;
    SceneObject* first = runtime.CreateObject("First");
    SceneObject* second = runtime.CreateObject("Second");
    first->AddComponent<DestroysOtherNow>()->other = second;
    second->AddComponent<CountsDestroy>()->destroyed = &destroyed;
    runtime.Destroy(first);
    runtime.Destroy(second);
    runtime.Step(0.1f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(runtime.FindObject("Second", true), nullptr);
}

// Here the queue holds components, and the victim goes because its whole object is freed. The
// first object loses only its killer component and stays in the scene.
TEST_F(DeferredDestroyTest, AComponentFreedNowByAnotherComponentsDestroyHookIsNotTouchedAgain) {
    Runtime runtime;
    int destroyed = 0;
    SceneObject* first = runtime.CreateObject("First");
    SceneObject* second = runtime.CreateObject("Second");
    auto* killer = first->AddComponent<DestroysOtherNow>();
    killer->other = second;
    auto* victim = second->AddComponent<CountsDestroy>();
    victim->destroyed = &destroyed;
    runtime.Destroy(killer);
    runtime.Destroy(victim);
    runtime.Step(0.1f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(runtime.FindObject("Second", true), nullptr);
    EXPECT_EQ(first->ComponentCount(), 0u);
}

}  // namespace

namespace {

// Runs a script from its destroy hook and notes the hook in a journal.
class DestroyScript : public Component {
public:
    DestroyScript(std::vector<std::string>* journal, std::string tag)
        : m_journal(journal), m_tag(std::move(tag)) {}
    // Called after the entry is written, so whatever it destroys on the spot appears in the
    // journal after this component.
    std::function<void()> onDestroy;

protected:
    void OnDestroy() override {
        m_journal->push_back(m_tag + ":OnDestroy");
        if (onDestroy) {
            onDestroy();
        }
    }

private:
    std::vector<std::string>* m_journal;
    std::string m_tag;
};

// The destructor body runs before the members are destroyed, so the sink is already on again when
// the runtime is torn down.
class DestroyBatchTest : public ::testing::Test {
protected:
    DestroyBatchTest() { Log::SetSinkEnabled(false); }
    ~DestroyBatchTest() override { Log::SetSinkEnabled(true); }

    std::vector<std::string> journal;
    Runtime runtime;
};

// A parent and its child destroyed in the same frame, in either order and from destroy hooks:
// every hook runs once, a child queued before its parent runs its hooks with the parent's subtree
// unless its own pass had already begun.
TEST_F(DestroyBatchTest, AParentAndItsChildInOneFrameRunEachHookOnceInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&, SceneObject&, DestroyScript&)> request;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"child then parent",
         [&](SceneObject& parent, SceneObject& child, DestroyScript&) {
             runtime.Destroy(&child);
             runtime.Destroy(&parent);
         },
         {"parent:OnDisable", "parent:OnDestroy", "child:OnDisable", "child:OnDestroy"}},
        {"parent then child",
         [&](SceneObject& parent, SceneObject& child, DestroyScript&) {
             runtime.Destroy(&parent);
             runtime.Destroy(&child);
         },
         {"parent:OnDisable", "parent:OnDestroy", "child:OnDisable", "child:OnDestroy"}},
        // The child's pass has begun when the parent is queued: the child goes in that pass.
        {"child, then parent from an earlier hook of the same pass",
         [&](SceneObject& parent, SceneObject& child, DestroyScript& trigger) {
             // The hook fires in a later Step, after this lambda has returned, so it keeps plain
             // pointers and no references to the parameters. The trigger and the child share the
             // first pass, and the parent queued here follows in the next one.
             trigger.onDestroy = [this, up = &parent] { runtime.Destroy(up); };
             runtime.Destroy(&trigger.Object());
             runtime.Destroy(&child);
         },
         {"trigger:OnDestroy", "child:OnDisable", "child:OnDestroy", "parent:OnDisable",
          "parent:OnDestroy"}},
        {"child and then parent queued by one hook",
         [&](SceneObject& parent, SceneObject& child, DestroyScript& trigger) {
             // Both requests land in a pass that hasn't begun, so the parent takes the child along
             // although the child was queued first.
             trigger.onDestroy = [this, up = &parent, down = &child] {
                 runtime.Destroy(down);
                 runtime.Destroy(up);
             };
             runtime.Destroy(&trigger.Object());
         },
         {"trigger:OnDestroy", "parent:OnDisable", "parent:OnDestroy", "child:OnDisable",
          "child:OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        SceneObject* parent = runtime.CreateObject("Parent");
        parent->AddComponent<Recorder>(&journal, "parent");
        SceneObject* child = runtime.CreateObject("Child", &parent->GetTransform());
        child->AddComponent<Recorder>(&journal, "child");
        auto* trigger =
            runtime.CreateObject("Trigger")->AddComponent<DestroyScript>(&journal, "trigger");
        runtime.Step(0.1f);
        journal.clear();

        c.request(*parent, *child, *trigger);
        runtime.Step(0.1f);
        // A parent that is queued from a destroy hook still gets its Update and LateUpdate earlier
        // in that Step. Those entries are dropped to leave the destroy hooks alone.
        std::erase_if(journal, [](const std::string& entry) {
            return entry.find("OnDestroy") == std::string::npos &&
                   entry.find("OnDisable") == std::string::npos;
        });
        EXPECT_EQ(journal, c.expected);
        // The trigger survives the cases that don't use it. Removing it gives the next case an
        // empty scene.
        if (runtime.FindObject("Trigger") != nullptr) {
            runtime.Destroy(runtime.FindObject("Trigger"));
            runtime.Step(0.1f);
        }
        EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 0u);
    }
}

// Every third object of a list destroyed in one frame, one of them freed at once by another's
// destroy hook: the rest keep their order, as children of one parent and as roots.
TEST_F(DestroyBatchTest, DestroyingPartOfAListInOneFrameKeepsTheRestInOrder) {
    for (const bool underParent : {true, false}) {
        SCOPED_TRACE(underParent ? "children" : "roots");
        journal.clear();
        SceneObject* parent = underParent ? runtime.CreateObject("Parent") : nullptr;
        Transform* under = parent != nullptr ? &parent->GetTransform() : nullptr;
        std::vector<SceneObject*> objects;
        std::vector<DestroyScript*> scripts;
        for (int i = 0; i < 30; ++i) {
            objects.push_back(runtime.CreateObject("O" + std::to_string(i), under));
            scripts.push_back(
                objects.back()->AddComponent<DestroyScript>(&journal, std::to_string(i)));
        }
        runtime.Step(0.1f);
        // Object 9 is also queued by the loop below, so its pending entry goes stale while the
        // queue is being worked through.
        scripts[3]->onDestroy = [&] { runtime.DestroyImmediate(objects[9]); };
        for (std::size_t i = 0; i < objects.size(); i += 3) {
            runtime.Destroy(objects[i]);
        }
        runtime.Step(0.1f);

        // 9 is freed from within the hook of 3.
        std::vector<std::string> expectedJournal{"0:OnDestroy", "3:OnDestroy", "9:OnDestroy"};
        std::vector<std::string> expectedNames;
        for (int i = 0; i < 30; ++i) {
            if (i % 3 != 0) {
                // 0, 3 and 9 are already listed, so the expected order runs 0, 3, 9, 6, 12 and on
                // to 27. Number 9 comes ahead of 6 and must not appear a second time.
                expectedNames.push_back("O" + std::to_string(i));
            } else if (i != 0 && i != 3 && i != 9) {
                expectedJournal.push_back(std::to_string(i) + ":OnDestroy");
            }
        }
        EXPECT_EQ(journal, expectedJournal);
        std::vector<std::string> names;
        if (parent != nullptr) {
            for (std::size_t i = 0; i < parent->GetTransform().ChildCount(); ++i) {
                names.push_back(parent->GetTransform().GetChild(i)->Object().Name());
            }
            // Takes the remaining children with it. In the other round there is no parent, so the
            // roots are destroyed one by one.
            runtime.Destroy(parent);
        } else {
            runtime.ForEachRoot([&](SceneObject& root) { names.push_back(root.Name()); });
            for (const std::string& name : expectedNames) {
                runtime.Destroy(runtime.FindObject(name));
            }
        }
        EXPECT_EQ(names, expectedNames);
        runtime.Step(0.1f);
        EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 0u);
    }
}

// A requested destroy whose target is freed before the frame ends by other means is never
// touched again; one whose target is not in any scene leaves it to its owner, before or after
// the runtime is gone.
TEST_F(DestroyBatchTest, ATargetFreedBeforeTheFrameEndsIsNotTouchedAgain) {
    int destroyed = 0;
    SceneObject* object = runtime.CreateObject("Object");
    object->AddComponent<CountsDestroy>()->destroyed = &destroyed;
    SceneObject* holder = runtime.CreateObject("Holder");
    auto* component = holder->AddComponent<CountsDestroy>();
    component->destroyed = &destroyed;
    runtime.Step(0.1f);

    runtime.Destroy(object);
    runtime.DestroyImmediate(object);  // Its hooks run here, once.
    // The component is queued by itself and then freed together with its holder, so its request
    // has to vanish with it.
    runtime.Destroy(component);
    runtime.DestroyImmediate(holder);
    std::unique_ptr<SceneObject> assembled = runtime.CreateDetachedObject("Assembled");
    // A detached object belongs to the unique_ptr. Resetting that before the Step frees the object
    // while a request for it is pending.
    runtime.Destroy(assembled.get());
    assembled.reset();
    runtime.Step(0.1f);
    // One hook call for the object and one for the holder's component.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 0u);

    std::unique_ptr<SceneObject> kept = runtime.CreateDetachedObject("Kept");
    kept->AddComponent<Plain>();
    runtime.Destroy(kept.get());
    // The Step marks nothing as freed here: the object reads as destroyed but stays whole,
    // component included, because its owner still holds it.
    runtime.Step(0.1f);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->IsDestroyed());
    EXPECT_EQ(kept->ComponentCount(), 1u);

    // Declared outside the block so that the object survives the runtime that made it, with
    // requests for it and its component still queued when that runtime goes.
    std::unique_ptr<SceneObject> outlives;
    {
        Runtime other;
        outlives = other.CreateDetachedObject("Outlives");
        Plain* plain = outlives->AddComponent<Plain>();
        other.Destroy(plain);
        other.Destroy(outlives.get());
    }
    outlives.reset();  // Nothing of the runtime is left to clear.
}

// Destroy hooks that queue more than the passes of one frame take: the rest wait for the next
// frame, and one of them freed at once meanwhile is not touched again.
TEST_F(DestroyBatchTest, DestroysBeyondOneFramesPassesWaitForTheNextFrame) {
    std::vector<SceneObject*> chain;
    std::vector<DestroyScript*> scripts;
    for (int i = 0; i < 16; ++i) {
        chain.push_back(runtime.CreateObject("C" + std::to_string(i)));
        scripts.push_back(chain.back()->AddComponent<DestroyScript>(&journal, std::to_string(i)));
    }
    SceneObject* first = runtime.CreateObject("A");
    first->AddComponent<DestroyScript>(&journal, "A");
    SceneObject* second = runtime.CreateObject("B");
    second->AddComponent<DestroyScript>(&journal, "B");
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        // The index is captured by value because the hook runs long after the loop has ended.
        scripts[i]->onDestroy = [&, i] { runtime.Destroy(chain[i + 1]); };
    }
    scripts.back()->onDestroy = [&] {
        runtime.Destroy(first);
        runtime.Destroy(second);
    };
    runtime.Step(0.1f);
    journal.clear();

    runtime.Destroy(chain.front());
    runtime.Step(0.1f);
    ASSERT_EQ(journal.size(), 16u);
    EXPECT_EQ(journal.back(), "15:OnDestroy");
    EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 2u);

    // Frees one of the two waiting objects between frames. The next Step must then run the hook of
    // B alone, which takes the journal from 17 entries to 18.
    runtime.DestroyImmediate(first);
    EXPECT_EQ(journal.back(), "A:OnDestroy");
    EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 1u);
    runtime.Step(0.1f);
    EXPECT_EQ(journal.size(), 18u);
    EXPECT_EQ(journal.back(), "B:OnDestroy");
    EXPECT_EQ(runtime.Scenes().ActiveScene().RootCount(), 0u);
}

}  // namespace

namespace {

// Lookups by a final component type match by exact type; they give the components the cast
// gives, in the same order, beside non-final types, subclasses and other final types.
class LookupBase : public Component {};
// Being final, it can have no subclasses, so comparing the exact type finds the same components as
// a cast would.
class LookupDerived final : public LookupBase {};
class LookupOther final : public Component {};
class LookupPlain : public Component {};

// The yardstick for the lookups: it tries dynamic_cast on each component in turn and keeps the
// order of the list.
template <class T>
std::vector<T*> CastAll(const std::vector<Component*>& components) {
    std::vector<T*> found;
    for (Component* component : components) {
        if (auto* match = dynamic_cast<T*>(component)) {
            found.push_back(match);
        }
    }
    return found;
}

TEST(ComponentLookup, FinalTypesFindWhatTheCastFinds) {
    Runtime runtime;
    SceneObject* root = runtime.CreateObject("Root");
    SceneObject* child = runtime.CreateObject("Child", &root->GetTransform());
    std::vector<Component*> all;
    all.push_back(root->AddComponent<LookupPlain>());
    all.push_back(root->AddComponent<LookupDerived>());
    all.push_back(root->AddComponent<LookupBase>());
    all.push_back(root->AddComponent<LookupOther>());
    all.push_back(root->AddComponent<LookupDerived>());
    // The root's components come first and the child's after them, the order in which the searches
    // through children and scene must report them.
    std::vector<Component*> below = all;
    below.push_back(child->AddComponent<LookupOther>());
    below.push_back(child->AddComponent<LookupDerived>());

    EXPECT_EQ(root->GetComponent<LookupDerived>(), CastAll<LookupDerived>(all).front());
    EXPECT_EQ(root->GetComponent<LookupOther>(), CastAll<LookupOther>(all).front());
    // The base type isn't final, so subclasses match as well: the answer is the LookupDerived
    // added second, ahead of the real LookupBase added third.
    EXPECT_EQ(root->GetComponent<LookupBase>(), CastAll<LookupBase>(all).front());
    EXPECT_EQ(root->GetComponents<LookupDerived>(), CastAll<LookupDerived>(all));
    EXPECT_EQ(root->GetComponents<LookupOther>(), CastAll<LookupOther>(all));
    EXPECT_EQ(root->GetComponentsInChildren<LookupDerived>(), CastAll<LookupDerived>(below));
    EXPECT_EQ(runtime.FindObjectsOfType<LookupOther>(), CastAll<LookupOther>(below));
    // The child has no LookupBase of its own, so its LookupDerived, the last component added, is
    // the match.
    EXPECT_EQ(child->GetComponent<LookupBase>(), below.back());
    EXPECT_EQ(child->GetComponent<LookupPlain>(), nullptr);
}

}  // namespace
