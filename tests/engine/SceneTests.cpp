/*
 * Drives scene loading, blueprint instantiation and resource lookup through a live Runtime. The
 * fixture registers a small component under a name, so scene and blueprint JSON can ask for it,
 * and points the resource root at a folder of fixture files. A test then loads a scene by name,
 * built either by a function it registered or from a file such as Yard, and finds objects by name
 * to see what was built, kept or destroyed. The later tests use in-memory texts or temporary roots
 * of their own to check which file a resource path resolves to.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

// Makes two steps of a component's life visible separately: value shows that its JSON fields were
// read, awoken that it was woken. An object that is loaded but inactive has the first without the
// second.
class TestCounter : public Component {
public:
    int value = 0;
    bool awoken = false;
    // An absent "start" gives 0, the same as the initial value, so only a nonzero start proves
    // that the fields were read. The tests expect 5 for Shed and 2 for Lamp.
    void ReadFields(const Json& fields) override { value = fields.value("start", 0); }

protected:
    void Awake() override { awoken = true; }
};

// RENOVATION_TEST_DIR is a macro the build has to define as a string. The fixtures are found
// through it whatever the working directory is.
RuntimeOptions FixtureOptions() {
    RuntimeOptions options;
    options.resourceRoot = std::string(RENOVATION_TEST_DIR) + "/engine/fixtures";
    return options;
}

class SceneTest : public ::testing::Test {
protected:
    // Runs after the runtime member is built but before the test body, so the name is known by the
    // time a scene or blueprint is loaded. The registration is static and is repeated for each
    // test of the fixture.
    SceneTest() { ComponentRegistry::Register<TestCounter>("TestCounter"); }
    // GoogleTest makes a new fixture object for each test, so scenes, builders and objects don't
    // carry over from one test to the next.
    Runtime runtime{FixtureOptions()};
};

TEST_F(SceneTest, SingleLoadKeepsOnlyObjectsMarkedToSurvive) {
    runtime.Scenes().RegisterBuilder("Level", [this](Scene&) { runtime.CreateObject("Level"); });
    SceneObject* keeper = runtime.CreateObject("Keeper");
    keeper->SetSurvivesLoads(true);
    // Not marked itself: it must survive because its parent does.
    SceneObject* child = runtime.CreateObject("KeeperChild", &keeper->GetTransform());
    SceneObject* doomed = runtime.CreateObject("Doomed");
    // The load destroys this object, so the test keeps a handle, which turns false, rather than
    // compare through a dead pointer.
    Handle<SceneObject> doomedHandle(doomed);

    ASSERT_TRUE(runtime.Scenes().LoadScene("Level"));
    EXPECT_FALSE(doomedHandle);
    // Passing true also finds inactive objects, as with Door further down, so a null here means
    // gone and not merely switched off.
    EXPECT_EQ(runtime.FindObject("Doomed", true), nullptr);
    EXPECT_EQ(runtime.FindObject("Keeper"), keeper);
    EXPECT_EQ(runtime.FindObject("KeeperChild"), child);
    // Survivors don't move into the new scene; they belong to the persistent one.
    EXPECT_EQ(keeper->GetScene(), &runtime.Scenes().PersistentScene());
    EXPECT_EQ(runtime.Scenes().ActiveScene().Name(), "Level");
    EXPECT_NE(runtime.FindObject("Level"), nullptr);

    // An additive load leaves Level's objects alone and doesn't change which scene is active.
    ASSERT_TRUE(runtime.Scenes().LoadScene("Yard", LoadSceneMode::Additive));
    EXPECT_NE(runtime.FindObject("Level"), nullptr);
    EXPECT_NE(runtime.FindObject("Shed"), nullptr);
    EXPECT_EQ(runtime.Scenes().ActiveScene().Name(), "Level");
}

TEST_F(SceneTest, AsyncLoadAdvancesOverSeveralFramesThenCompletes) {
    int built = 0;
    runtime.Scenes().RegisterBuilder("Level", [&](Scene&) { ++built; });
    auto operation = runtime.Scenes().LoadSceneAsync("Level");
    std::vector<float> progress;
    int completions = 0;
    // Added after the load has been started, and still expected to run exactly once, with the
    // operation already done and not failed.
    operation->OnCompleted([&](SceneLoadOperation& done) {
        ++completions;
        EXPECT_TRUE(done.IsDone());
        EXPECT_FALSE(done.Failed());
    });
    // The cap of ten steps turns a load that never finishes into a failed expectation instead of
    // an endless loop.
    while (!operation->IsDone() && progress.size() < 10) {
        runtime.Step(0.1f);
        progress.push_back(operation->Progress());
    }
    EXPECT_GE(progress.size(), 3u);
    // Sorted allows equal neighbours: progress may stand still for a frame but must not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(completions, 1);
}

// No Step is called, so the failure has to be settled inside LoadSceneAsync itself. IsDone means
// finished, not succeeded; Failed tells the two apart.
TEST_F(SceneTest, UnknownSceneFailsAtOnce) {
    auto operation = runtime.Scenes().LoadSceneAsync("Nowhere");
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(operation->Failed());
    EXPECT_FALSE(runtime.Scenes().LoadScene("Nowhere"));
}

TEST_F(SceneTest, SceneFileBuildsObjectsComponentsAndFields) {
    std::vector<std::string> errors;
    const auto id = Log::AddListener([&](const LogMessage& message) {
        // Only errors are kept, so the exact count at the end isn't upset by messages of other
        // severities.
        if (message.severity == LogSeverity::Error) {
            errors.push_back(message.message);
        }
    });
    ASSERT_TRUE(runtime.Scenes().LoadScene("Yard"));
    Log::RemoveListener(id);

    SceneObject* shed = runtime.FindObject("Shed");
    ASSERT_NE(shed, nullptr);
    EXPECT_EQ(shed->Layer(), 9);
    EXPECT_TRUE(shed->GetTransform().Position() == Vector3(1, 2, 3));
    EXPECT_TRUE(shed->GetTransform().Forward() == Vector3(1, 0, 0));
    auto* counter = shed->GetComponent<TestCounter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->value, 5);
    EXPECT_TRUE(counter->awoken);

    // Door is inactive, so the lookup needs the true. Its component exists, but Awake is held
    // back.
    SceneObject* door = runtime.FindObject("Door", true);
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->ActiveSelf());
    EXPECT_FALSE(door->GetComponent<TestCounter>()->awoken);

    // The unknown type and the bad field are logged; the rest of the object still loads.
    SceneObject* broken = runtime.FindObject("Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_NE(broken->GetComponent<TestCounter>(), nullptr);
    // The exact count also shows that Shed and Door loaded without an error of their own.
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(SceneTest, BlueprintsInstantiateUnderAParent) {
    SceneObject* holder = runtime.CreateObject("Holder");
    // Holder has an offset but keeps its default scale. Lamp's world position of (5, 0, 0)
    // therefore comes from the parent and its scale of 2 from the blueprint.
    holder->GetTransform().SetLocalPosition({5, 0, 0});
    SceneObject* lamp =
        runtime.GetResources().Instantiate(runtime, "Lamp", &holder->GetTransform());
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->Parent(), holder);
    EXPECT_TRUE(lamp->GetTransform().LossyScale() == Vector3(2, 2, 2));
    EXPECT_TRUE(lamp->GetTransform().Position() == Vector3(5, 0, 0));
    auto* counter = lamp->GetComponent<TestCounter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(counter->Enabled());
    EXPECT_EQ(counter->value, 2);
    EXPECT_NE(lamp->GetTransform().Find("Bulb"), nullptr);

    SceneObject* second = runtime.GetResources().Instantiate(runtime, "Lamp", nullptr);
    ASSERT_NE(second, nullptr);
    // Each call builds a new object, even from a blueprint that was used before.
    EXPECT_NE(second, lamp);
    EXPECT_EQ(runtime.GetResources().Instantiate(runtime, "Missing", nullptr), nullptr);
}

TEST_F(SceneTest, ResourcePathsCannotLeaveTheRoots) {
    Resources& resources = runtime.GetResources();
    // A path that must work comes first; otherwise a wrong root would make the refusals below pass
    // for the wrong reason.
    EXPECT_TRUE(resources.LoadText("scenes/Yard.json").has_value());
    // The second path enters scenes, returns to the root and then climbs one above it, so looking
    // at the first part of a path isn't enough to refuse it.
    for (const char* path :
         {"../engine/ObjectTests.cpp", "scenes/../../SceneTests.cpp", "/etc/passwd", ""}) {
        EXPECT_FALSE(resources.LoadText(path).has_value()) << path;
    }
    // Added texts and bytes are found by path with no file behind them.
    resources.AddText("virtual/note.txt", "hello");
    EXPECT_EQ(resources.LoadText("virtual/note.txt").value_or(""), "hello");
    resources.AddBytes("virtual/blob.bin", {1, 2, 3});
    EXPECT_EQ(resources.LoadBytes("virtual/blob.bin")->size(), 3u);
}

// Files are read whole from the first root that holds a regular file of that name: a folder or a
// pipe of that name in an earlier root is passed over (a pipe without waiting on it).
TEST(ResourceFilesTest, TheFirstRootWithARegularFileGivesItWhole) {
    Log::SetSinkEnabled(false);
    namespace fs = std::filesystem;
    // The process id keeps parallel runs apart; the removal below clears what an earlier run with
    // the same id may have left.
    const fs::path base =
        fs::temp_directory_path() / ("resource_roots_" + std::to_string(::getpid()));
    fs::remove_all(base);
    const fs::path first = base / "first";
    const fs::path second = base / "second";
    fs::create_directories(first / "data" / "folder.txt");
    fs::create_directories(second / "data");
    // Opening a pipe for reading blocks until a writer appears, and none ever does here, so a
    // loader that opened it in the ordinary way would hang the test.
    ASSERT_EQ(::mkfifo((first / "data" / "pipe.txt").c_str(), 0600), 0);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // anything reads it.
    const auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    std::string large(200 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        // The pattern repeats every 251 bytes, a prime, so a block of a power-of-two size that is
        // skipped or read twice shifts it and shows up. It includes zero bytes and values above
        // 127.
        large[i] = static_cast<char>(i * 31 % 251);
    }
    write(first / "data" / "large.bin", large);
    write(first / "data" / "empty.txt", "");
    write(first / "data" / "both.txt", "first");
    write(second / "data" / "both.txt", "second");
    write(second / "data" / "folder.txt", "second folder");
    write(second / "data" / "pipe.txt", "second pipe");

    // The order is the priority: both.txt is in both roots and must come from the first.
    Resources resources({first, second});
    struct Case {
        const char* path;
        // Nothing means not found, which differs from the empty text of a file that exists but
        // holds no bytes.
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"data/both.txt", "first"},
        {"data/folder.txt", "second folder"},
        {"data/pipe.txt", "second pipe"},
        {"data/empty.txt", ""},
        {"data/large.bin", large},
        {"data/missing.txt", std::nullopt},
        {"data/both.txt/inner", std::nullopt},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(resources.LoadText(entry.path), entry.text) << entry.path;
        const auto bytes = resources.LoadBytes(entry.path);
        // Must stop the test on a mismatch, because the comparison below dereferences both
        // optionals.
        ASSERT_EQ(bytes.has_value(), entry.text.has_value()) << entry.path;
        if (bytes) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *entry.text) << entry.path;
        }
        // Exists has to agree with the loaders, also for the folder and the pipe.
        EXPECT_EQ(resources.Exists(entry.path), entry.text.has_value()) << entry.path;
    }
    fs::remove_all(base);
    Log::SetSinkEnabled(true);
}

TEST_F(SceneTest, ObjectsMadeByDestroyHooksDuringASingleLoadJoinTheNewScene) {
    struct MakesAnObjectWhenDestroyed : Component {
        // Runs while the load of Second tears down First, so the new object appears in the middle
        // of a scene change.
        void OnDestroy() override { GetRuntime().CreateObject("Orphan"); }
    };
    runtime.Scenes().RegisterBuilder("First", [this](Scene&) {
        runtime.CreateObject("Old")->AddComponent<MakesAnObjectWhenDestroyed>();
    });
    runtime.Scenes().RegisterBuilder("Second", [](Scene&) {});
    runtime.Scenes().RegisterBuilder("Third", [](Scene&) {});
    ASSERT_TRUE(runtime.Scenes().LoadScene("First"));
    ASSERT_TRUE(runtime.Scenes().LoadScene("Second"));
    SceneObject* orphan = runtime.FindObject("Orphan");
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->GetScene(), &runtime.Scenes().ActiveScene());
    EXPECT_EQ(runtime.Scenes().ActiveScene().Name(), "Second");
    // Orphan has no destroy hook of its own, so its removal leaves nothing new behind.
    ASSERT_TRUE(runtime.Scenes().LoadScene("Third"));
    EXPECT_EQ(runtime.FindObject("Orphan", true), nullptr);  // Not kept unless marked.
}

}  // namespace

namespace {

TEST(BlueprintTest, ReplacingABlueprintsTextIsSeenByTheNextInstantiate) {
    Log::SetSinkEnabled(false);
    Runtime runtime;
    Resources& resources = runtime.GetResources();
    // The blueprint name "props/crate" stands for this path: "resources/" goes in front and
    // ".json" at the end.
    resources.AddText("resources/props/crate.json", R"({"name": "Old"})");
    SceneObject* first = resources.Instantiate(runtime, "props/crate", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "Old");
    // The old text has already been used once, so a parsed blueprint kept from it would give "Old"
    // again.
    resources.AddText("resources/props/crate.json", R"({"name": "New"})");
    SceneObject* second = resources.Instantiate(runtime, "props/crate", nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name(), "New");
    Log::SetSinkEnabled(true);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// A root folder of this test's own, removed afterwards.
struct TempRoot {
    // Needs a running test, since current_test_info() is null outside one. The test's name and the
    // process id together make the folder unique.
    fs::path path = fs::temp_directory_path() /
                    ("resource_files_" + std::to_string(::getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempRoot() {
        fs::remove_all(path);
        // Write doesn't create folders, so "resources" has to exist before the first call.
        fs::create_directories(path / "resources");
    }
    ~TempRoot() { fs::remove_all(path); }
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(path / relative, std::ios::binary | std::ios::trunc) << text;
    }
};

// Every runtime reads the files as they are: a rewrite of the same length between runtimes, within
// the same clock tick, is seen.
TEST(ResourceFilesTest, AFileRewrittenBetweenRuntimesGivesItsNewContent) {
    Log::SetSinkEnabled(false);
    TempRoot root;
    // The three texts have equal length and may get equal timestamps, so neither size nor time
    // tells them apart.
    const std::string names[] = {R"({"name": "Aaa"})", R"({"name": "Bbb"})", R"({"name": "Ccc"})"};
    for (const std::string& text : names) {
        root.Write("resources/crate.json", text);
        // A new runtime for each pass, destroyed at its end: stale content could only come from
        // state that outlives a runtime.
        Runtime runtime{RuntimeOptions{root.path.string(), "", 0}};
        EXPECT_EQ(runtime.GetResources().LoadText("resources/crate.json"), text);
        SceneObject* crate = runtime.GetResources().Instantiate(runtime, "crate", nullptr);
        ASSERT_NE(crate, nullptr);
        EXPECT_EQ(Json::parse(text)["name"], crate->Name());
    }
    Log::SetSinkEnabled(true);
}

}  // namespace
