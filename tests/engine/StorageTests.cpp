/*
 * Tests storage on real files, from whole-file reads and atomic writes, through the rules that
 * turn a name into a path inside a private folder, up to a typed key-value store saved as JSON.
 * Each test gets its own temporary folder and a record of the log, so it can check what is left on
 * disk as well as what was reported. Crashes, failed writes and denied reads are simulated through
 * static hooks, which are shared by the whole process and therefore cleared after each test. The
 * store's tests often open a second store on the same file, since that shows what reached the disk
 * and not just what is in memory.
 */
#include "engine/Storage.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh temporary folder per test, a record of the log, and fault hooks reset afterwards.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetSinkEnabled(false);
        // The test's name and the process id give each test its own folder, so parallel runs don't
        // disturb each other.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_folder = fs::temp_directory_path() /
                   ("renovation-storage-" + std::to_string(::getpid()) + "-" + test);
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_listener =
            Log::AddListener([this](const LogMessage& message) { m_log.push_back(message); });
    }

    void TearDown() override {
        // The hooks are static: one left set would make writes or reads fail in tests that come
        // later.
        WriteFaults::beforeRename = nullptr;
        WriteFaults::afterOpen = nullptr;
        ReadFaults::denied = nullptr;
        Log::RemoveListener(m_listener);
        Log::SetSinkEnabled(true);
        // With an error code the removal reports failure instead of throwing, so a cleanup problem
        // doesn't fail the test.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    const fs::path& Folder() const { return m_folder; }

    // Writes without going through Files, so the fault hooks don't affect the preparation and
    // broken content can be put in place as it is. The stream closes at the end of the statement.
    static void WriteRaw(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Severity and text must match in the same message. The text may be any part of it, and the
    // search goes back to SetUp or the last ClearLog.
    bool Logged(LogSeverity severity, const std::string& text) const {
        for (const LogMessage& message : m_log) {
            if (message.severity == severity && message.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    bool LoggedAnything() const { return !m_log.empty(); }
    // Table tests call this before each row, so that a message from one row can't satisfy a check
    // in the next.
    void ClearLog() { m_log.clear(); }

private:
    fs::path m_folder;
    Log::ListenerId m_listener = 0;
    std::vector<LogMessage> m_log;
};

// Sets or unsets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    // A null value unsets the variable, which is not the same as setting it to an empty string.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied, because the text getenv points to may change once the variable is set again.
            m_old = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        // A variable that was unset before is unset again, not left empty.
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the callers pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

// ---------------------------------------------------------------------------------------------
// Files

TEST_F(StorageTest, AtomicWriteTable) {
    enum class Setup {
        None,
        OldFile,
        CrashBeforeRename,
        FailAfterOpen,
        MissingFolder,
        TargetIsFolder
    };
    // One way a write can go, with what must be found afterwards at the target, at the temporary
    // path and in the log.
    struct Case {
        const char* name;
        Setup setup;
        bool succeeds;
        std::optional<std::string> targetAfter;  // nothing: no readable file
        std::optional<std::string> tempAfter;    // nothing: no temporary file left
        bool warns;
    };
    // In every row that fails, an old file keeps its content. Only the crash leaves the temporary
    // file behind, and only the crash gives no warning, as a process that has died can neither
    // clean up nor log.
    const Case cases[] = {
        {"new file", Setup::None, true, "new", std::nullopt, false},
        {"replaces old file", Setup::OldFile, true, "new", std::nullopt, false},
        {"crash between write and rename", Setup::CrashBeforeRename, false, "old", "new", false},
        {"input/output failure after open", Setup::FailAfterOpen, false, "old", std::nullopt, true},
        {"folder missing", Setup::MissingFolder, false, std::nullopt, std::nullopt, true},
        {"target is a folder", Setup::TargetIsFolder, false, std::nullopt, std::nullopt, true},
    };
    int index = 0;
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        ClearLog();
        // A hook set by one row would otherwise still be active in the next.
        WriteFaults::beforeRename = nullptr;
        WriteFaults::afterOpen = nullptr;
        // A separate target for each row keeps files of earlier rows out of the checks.
        fs::path target = Folder() / ("case" + std::to_string(index++) + ".txt");
        switch (entry.setup) {
            case Setup::None:
                break;
            case Setup::OldFile:
                WriteRaw(target, "old");
                break;
            case Setup::CrashBeforeRename:
                WriteRaw(target, "old");
                // Returning false stops the write after the temporary file is complete but before
                // it takes the target's place, so "new" is found in the temporary file.
                WriteFaults::beforeRename = [](const fs::path&) { return false; };
                break;
            case Setup::FailAfterOpen:
                WriteRaw(target, "old");
                // Returning false here counts as an input/output error: the write is given up, the
                // temporary file removed and a warning logged.
                WriteFaults::afterOpen = [](const fs::path&) { return false; };
                break;
            case Setup::MissingFolder:
                // WriteAtomic doesn't create missing folders; that is left to EnsureDirectory.
                target = Folder() / "missing" / "file.txt";
                break;
            case Setup::TargetIsFolder:
                // A folder can't be replaced by renaming a file onto it, and the one inside keeps
                // it from being empty.
                fs::create_directories(target / "inside");
                break;
        }
        fs::path temp = target;
        // The suffix is added to the whole name, giving case0.txt.tmp, rather than replacing the
        // extension.
        temp += ".tmp";

        EXPECT_EQ(Files::WriteAtomic(target, "new"), entry.succeeds);

        EXPECT_EQ(Files::ReadText(target), entry.targetAfter);
        EXPECT_EQ(Files::ReadText(temp), entry.tempAfter);
        // Compared in both directions: rows that expect no warning fail if one is logged. The
        // message has to name the target, not the temporary file.
        EXPECT_EQ(Logged(LogSeverity::Warning, "Can't write to file! " + target.string()),
                  entry.warns);
    }
}

TEST_F(StorageTest, BytesRoundTripIncludingZeros) {
    // Zeros would cut the data short if it were handled as a C string, and 10 and 13 would change
    // under newline translation.
    const std::vector<std::uint8_t> bytes = {0, 1, 0xff, 0, 0x80, 10, 13};
    const fs::path path = Folder() / "bytes.bin";
    // The length is passed explicitly: the first byte is zero, so a view built from the pointer
    // alone would be empty.
    ASSERT_TRUE(Files::WriteAtomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    EXPECT_EQ(Files::ReadBytes(path), bytes);
    EXPECT_EQ(Files::ReadText(path)->size(), bytes.size());
}

TEST_F(StorageTest, FilesOfEverySizeReadWhole) {
    // Around the read chunk's size, and files whose listed length is not their content.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535},
                                   std::size_t{65536}, std::size_t{65537}, std::size_t{200000}}) {
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            // The alphabet doesn't divide the chunk size: 65536 % 26 is 16, so text shifted by one
            // chunk is 16 letters off and can't pass as equal.
            text[i] = static_cast<char>('a' + i % 26);
        }
        const fs::path path = Folder() / ("size_" + std::to_string(size) + ".txt");
        ASSERT_TRUE(Files::WriteAtomic(path, text));
        EXPECT_EQ(Files::ReadText(path), text) << size;
    }
    // A reader that sized its buffer from the listed length would return an empty text here; it
    // has to read until the end of the file.
    const std::optional<std::string> status = Files::ReadText("/proc/self/status");
    ASSERT_TRUE(status.has_value());  // Listed with length 0.
    EXPECT_NE(status->find("Name:"), std::string::npos);
}

TEST_F(StorageTest, ReadingMissingFileGivesNothingQuietlyAndAFolderWarns) {
    EXPECT_FALSE(Files::ReadText(Folder() / "absent.txt"));
    EXPECT_FALSE(Files::ReadBytes(Folder() / "absent" / "deeper.bin"));
    EXPECT_FALSE(Files::Exists(Folder() / "absent.txt"));
    // Has to come before the folder is read, which does log. A missing file is an ordinary result,
    // even when its parent folder is missing too.
    EXPECT_FALSE(LoggedAnything());

    EXPECT_FALSE(Files::ReadText(Folder()));
    EXPECT_TRUE(Logged(LogSeverity::Warning, "Can't read file!"));
}

TEST_F(StorageTest, DeleteAndEnsureDirectory) {
    const fs::path file = Folder() / "file.txt";
    WriteRaw(file, "x");
    EXPECT_TRUE(Files::Delete(file));
    EXPECT_FALSE(Files::Exists(file));
    // True means that the file isn't there afterwards, not that this call removed it.
    EXPECT_TRUE(Files::Delete(file));  // Already gone.

    const fs::path nested = Folder() / "a" / "b" / "c";
    EXPECT_TRUE(Files::EnsureDirectory(nested));
    EXPECT_TRUE(fs::is_directory(nested));
    EXPECT_TRUE(Files::EnsureDirectory(nested));  // Already there.

    // Delete doesn't descend into folders: "a" still holds "b", so it stays and a warning is
    // logged.
    EXPECT_FALSE(Files::Delete(Folder() / "a"));  // Not empty.
    EXPECT_TRUE(Logged(LogSeverity::Warning, "Can't delete file!"));

    WriteRaw(file, "x");
    // A regular file in the way is a failure, both at the path itself and as a parent of it.
    EXPECT_FALSE(Files::EnsureDirectory(file));
    EXPECT_FALSE(Files::EnsureDirectory(file / "below"));
}

TEST_F(StorageTest, WritingToARefusedPathTouchesNoFile) {
    const fs::path before = fs::current_path();
    // A refused path is empty, and adding ".tmp" to it would name a file in the working directory.
    // Moving there makes such a stray file land where the checks below look for it.
    fs::current_path(Folder());
    const PrivateStorage storage(Folder() / "private");
    // From the private folder this name would lead to outside.txt in the test's folder, the second
    // place checked.
    const fs::path refused = storage.PathFor("../outside.txt");
    EXPECT_TRUE(refused.empty());
    EXPECT_FALSE(Files::WriteAtomic(refused, "data"));
    EXPECT_FALSE(fs::exists(Folder() / ".tmp"));
    EXPECT_FALSE(fs::exists(Folder() / "outside.txt"));
    // The working directory belongs to the whole process, so it is put back before TearDown
    // removes the folder.
    fs::current_path(before);
}

// ---------------------------------------------------------------------------------------------
// PrivateStorage

TEST_F(StorageTest, DefaultFolderFollowsTheEnvironment) {
    struct Case {
        const char* dataHome;
        const char* home;
        fs::path expected;
    };
    // An absolute XDG_DATA_HOME wins. An empty, relative or unset one is passed over in favour of
    // .local/share below HOME, and with neither variable the folder is relative to the working
    // directory.
    const Case cases[] = {
        {"/data/home", "/users/ann", "/data/home/renovation"},
        {"", "/users/ann", "/users/ann/.local/share/renovation"},
        {"relative/ignored", "/users/ann", "/users/ann/.local/share/renovation"},
        {nullptr, "/users/ann", "/users/ann/.local/share/renovation"},
        {nullptr, nullptr, "./renovation-data"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.expected.string());
        // Both variables are set or unset for one pass and restored at its end. DefaultFolder has
        // to read them on each call, or later rows would see the first row's answer.
        const ScopedEnv dataHome("XDG_DATA_HOME", entry.dataHome);
        const ScopedEnv home("HOME", entry.home);
        EXPECT_EQ(PrivateStorage::DefaultFolder(), entry.expected);
    }
}

TEST_F(StorageTest, PrivateStorageCreatesItsFolderAndKeepsNamesInside) {
    // Neither level exists yet, so the constructor has to create the parent as well.
    const PrivateStorage storage(Folder() / "private" / "nested");
    EXPECT_TRUE(fs::is_directory(storage.Folder()));

    EXPECT_EQ(storage.PathFor("prefs.json"), storage.Folder() / "prefs.json");
    // Subfolders are allowed as long as the path stays inside.
    EXPECT_EQ(storage.PathFor("saves/slot1"), storage.Folder() / "saves" / "slot1");
    // "a/../../b" starts out inside but climbs above the folder on its second "..", so the path
    // has to be judged as a whole.
    for (const char* refused : {"", "../outside", "/etc/passwd", "a/../../b", ".."}) {
        SCOPED_TRACE(refused);
        // An empty path is how a refusal is reported; callers have to check for it.
        EXPECT_TRUE(storage.PathFor(refused).empty());
    }
    // The error quotes the refused name, so the caller that asked for it can be found.
    EXPECT_TRUE(Logged(LogSeverity::Error, "../outside"));
}

// ---------------------------------------------------------------------------------------------
// KeyValueStore

TEST_F(StorageTest, ValuesRoundTripAcrossInstances) {
    const fs::path file = Folder() / "prefs.json";
    {
        KeyValueStore store(file);
        EXPECT_FALSE(store.IsDirty());
        store.SetString("name", "Ann \"the builder\"\n\xc3\xa9");
        // An empty string is a stored value. It must come back as "" later even when a default is
        // given.
        store.SetString("empty", "");
        store.SetInt("smallest", std::numeric_limits<int>::min());
        store.SetInt("largest", std::numeric_limits<int>::max());
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("huge", std::numeric_limits<float>::max());
        // Without a stored type, a whole number such as 2.0 could come back from the file as an
        // int.
        store.SetFloat("whole", 2.0f);
        store.SetInt("key with spaces \xe2\x82\xac", 7);
        EXPECT_TRUE(store.IsDirty());
        ASSERT_TRUE(store.Save());
        // A successful save clears the flag.
        EXPECT_FALSE(store.IsDirty());
    }
    EXPECT_FALSE(Files::Exists(Folder() / "prefs.json.tmp"));

    const KeyValueStore loaded(file);
    EXPECT_FALSE(loaded.IsDirty());
    EXPECT_EQ(loaded.GetString("name"), "Ann \"the builder\"\n\xc3\xa9");
    EXPECT_TRUE(loaded.HasKey("empty"));
    EXPECT_EQ(loaded.GetString("empty", "default"), "");
    EXPECT_EQ(loaded.GetInt("smallest"), std::numeric_limits<int>::min());
    EXPECT_EQ(loaded.GetInt("largest"), std::numeric_limits<int>::max());
    // Compared exactly: the text form in the file must keep enough digits to give back the same
    // float.
    EXPECT_EQ(loaded.GetFloat("tenth"), 0.1f);
    EXPECT_EQ(loaded.GetFloat("huge"), std::numeric_limits<float>::max());
    EXPECT_EQ(loaded.GetInt("key with spaces \xe2\x82\xac"), 7);

    // Each value keeps its type in the file.
    const auto document = nlohmann::ordered_json::parse(*Files::ReadText(file));
    EXPECT_EQ(document["whole"]["type"], "float");
    EXPECT_EQ(document["largest"]["type"], "int");
    EXPECT_EQ(document["empty"]["type"], "string");
}

TEST_F(StorageTest, TypeConversionTable) {
    struct Case {
        const char* name;
        // Puts the row's value under the key "k"; the row for a missing key stores nothing.
        std::function<void(KeyValueStore&)> store;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // The defaults differ from every converted number in the table, so a fallback can't be
    // mistaken for a conversion.
    constexpr int kIntDefault = -7;
    constexpr float kFloatDefault = -7.5f;
    const std::string kStringDefault = "none";
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    // Floats read as ints are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, and are held to
    // the int range, so 3e9 gives the largest int. The largest int read as a float gives
    // 2147483648, because a float has 24 bits of precision and rounds 2147483647 up. Strings and
    // numbers are never converted into each other: "12" read as an int gives the default.
    const Case cases[] = {
        {"int", [](KeyValueStore& s) { s.SetInt("k", 5); }, 5, 5.0f, kStringDefault},
        {"largest int", [](KeyValueStore& s) { s.SetInt("k", kMax); }, kMax, 2147483648.0f,
         kStringDefault},
        {"float", [](KeyValueStore& s) { s.SetFloat("k", 2.9f); }, 2, 2.9f, kStringDefault},
        {"negative float", [](KeyValueStore& s) { s.SetFloat("k", -2.9f); }, -2, -2.9f,
         kStringDefault},
        {"float above int range", [](KeyValueStore& s) { s.SetFloat("k", 3e9f); }, kMax, 3e9f,
         kStringDefault},
        {"float below int range", [](KeyValueStore& s) { s.SetFloat("k", -3e9f); }, kMin, -3e9f,
         kStringDefault},
        {"numeric string", [](KeyValueStore& s) { s.SetString("k", "12"); }, kIntDefault,
         kFloatDefault, "12"},
        {"missing", [](KeyValueStore&) {}, kIntDefault, kFloatDefault, kStringDefault},
        {"retyped",
         [](KeyValueStore& s) {
             // The second call replaces the type along with the value, so the string is no longer
             // readable.
             s.SetString("k", "x");
             s.SetInt("k", 3);
         },
         3, 3.0f, kStringDefault},
    };
    const fs::path file = Folder() / "prefs.json";
    for (const Case& entry : cases) {
        KeyValueStore store(file);
        // All rows share one file, so the store opens with the previous row's value, which would
        // spoil the row that expects a missing key.
        store.DeleteAll();
        entry.store(store);
        ASSERT_TRUE(store.Save());
        const KeyValueStore& inMemory = store;
        const KeyValueStore reloaded(file);
        // The same expectations hold for the live store and for one read back from the file, so
        // saving must not change how a value converts.
        for (const KeyValueStore* read : {&inMemory, &reloaded}) {
            SCOPED_TRACE(std::string(entry.name) +
                         (read == &inMemory ? " in memory" : " reloaded"));
            EXPECT_EQ(read->GetInt("k", kIntDefault), entry.asInt);
            EXPECT_EQ(read->GetFloat("k", kFloatDefault), entry.asFloat);
            EXPECT_EQ(read->GetString("k", kStringDefault), entry.asString);
        }
    }
}

TEST_F(StorageTest, NonFiniteFloatIsRefused) {
    KeyValueStore store(Folder() / "prefs.json");
    store.SetFloat("k", 1.5f);
    // The refused value leaves the earlier 1.5 in place; a refused value for a new key doesn't
    // create the key. JSON has no number for NaN or infinity.
    store.SetFloat("k", std::numeric_limits<float>::quiet_NaN());
    store.SetFloat("other", std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.GetFloat("k"), 1.5f);
    EXPECT_FALSE(store.HasKey("other"));
    EXPECT_TRUE(Logged(LogSeverity::Error, "non-finite"));
}

TEST_F(StorageTest, DirtyFlagAndDeletion) {
    const fs::path file = Folder() / "prefs.json";
    KeyValueStore store(file);
    EXPECT_FALSE(Files::Exists(file));  // Nothing is written before Save.

    store.SetInt("a", 1);
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Save());
    // Writing an equal value or deleting an absent key changes nothing, so neither asks for a
    // save.
    store.SetInt("a", 1);  // Same value.
    store.DeleteKey("missing");
    EXPECT_FALSE(store.IsDirty());

    store.DeleteKey("a");
    EXPECT_TRUE(store.IsDirty());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));
    ASSERT_TRUE(store.Save());
    // A temporary store reads the file afresh, which shows that the deletion was saved and not
    // only made in memory.
    EXPECT_FALSE(KeyValueStore(file).HasKey("a"));

    store.DeleteAll();
    // Deleting everything is a change like any other and reaches the file only with the next Save.
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(KeyValueStore(file).HasKey("b"));
}

TEST_F(StorageTest, CrashDuringSaveKeepsTheOldValues) {
    const fs::path file = Folder() / "prefs.json";
    KeyValueStore store(file);
    store.SetInt("coins", 10);
    ASSERT_TRUE(store.Save());

    store.SetInt("coins", 20);
    // From here a save writes the temporary file but never renames it, as if the process had died
    // in between.
    WriteFaults::beforeRename = [](const fs::path&) { return false; };
    EXPECT_FALSE(store.Save());
    // The values haven't reached the file, so the flag stays set and a later Save tries again.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_TRUE(Files::Exists(Folder() / "prefs.json.tmp"));

    // A restart after the crash reads the old file and ignores the leftover.
    EXPECT_EQ(KeyValueStore(file).GetInt("coins"), 10);

    WriteFaults::beforeRename = nullptr;
    // The leftover temporary file must not get in the way: this save writes over it and renames
    // it, so it is gone afterwards.
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(Files::Exists(Folder() / "prefs.json.tmp"));
    EXPECT_EQ(KeyValueStore(file).GetInt("coins"), 20);
}

TEST_F(StorageTest, FailedSaveAfterOpenKeepsTheOldValues) {
    const fs::path file = Folder() / "prefs.json";
    KeyValueStore store(file);
    store.SetString("name", "old");
    ASSERT_TRUE(store.Save());

    store.SetString("name", "new");
    // Unlike the crash, this failure is met by a process that goes on running, so a warning is
    // expected as well as the false result.
    WriteFaults::afterOpen = [](const fs::path&) { return false; };
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty());
    EXPECT_TRUE(Logged(LogSeverity::Warning, "Can't write to file! " + file.string()));
    EXPECT_EQ(KeyValueStore(file).GetString("name"), "old");
}

TEST_F(StorageTest, CorruptFileReadsAsEmptyWithAnError) {
    struct Case {
        const char* name;
        std::string content;
        // The keys that are still readable; each of them holds the int 1.
        std::vector<std::string> survivingKeys;
    };
    // The first four rows spoil the whole document, so nothing is left. In the others only the bad
    // entry is dropped and its neighbours stay. 4294967296 is 2 to the power 32 and would wrap to
    // 0 in a 32-bit int, and 1e300 is far above the largest float, about 3.4e38; both must be
    // refused rather than stored altered. The binary content is given its length because it begins
    // with a zero byte.
    const Case cases[] = {
        {"truncated", R"({"a": {"type": "int", "va)", {}},
        {"empty", "", {}},
        {"binary", std::string("\0\xff\xfe\x01", 4), {}},
        {"not an object", "[1, 2, 3]", {}},
        {"unknown type",
         R"({"good": {"type": "int", "value": 1}, "bad": {"type": "blob", "value": 1}})",
         {"good"}},
        {"untyped value", R"({"good": {"type": "int", "value": 1}, "bad": 5})", {"good"}},
        {"int out of range", R"({"bad": {"type": "int", "value": 4294967296}})", {}},
        {"float out of range", R"({"bad": {"type": "float", "value": 1e300}})", {}},
        {"value of the wrong kind", R"({"bad": {"type": "string", "value": 5}})", {}},
    };
    const fs::path file = Folder() / "prefs.json";
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        ClearLog();
        WriteRaw(file, entry.content);

        KeyValueStore store(file);

        // Each kind of damage is reported, including a single bad entry among good ones.
        EXPECT_TRUE(Logged(LogSeverity::Error, "corrupt"));
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_FALSE(store.HasKey("bad"));
        for (const std::string& key : entry.survivingKeys) {
            EXPECT_EQ(store.GetInt(key), 1);
        }
        // The store stays usable and replaces the corrupt file.
        store.SetInt("fresh", 3);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(KeyValueStore(file).GetInt("fresh"), 3);
    }
}

TEST_F(StorageTest, DamagedFileIsCopiedBeforeASaveReplacesIt) {
    const fs::path file = Folder() / "prefs.json";
    const fs::path copy = Folder() / "prefs.json.unreadable";
    const std::string first = R"({"volume": {"type": "float", "va)";
    const std::string second = R"({"good": {"type": "int", "value": 1}, "bad": 5})";
    // The first two passes damage the file with the same bytes and must share one copy; the third
    // has different bytes and gets the copy numbered 2. Its content is partly readable, but saving
    // would lose the bad entry, so it is kept too.
    for (const std::string& content : {first, first, second}) {
        // The save of the previous pass left a valid file, so the damage is put back each time.
        WriteRaw(file, content);
        KeyValueStore store(file);
        store.SetInt("fresh", 3);
        ASSERT_TRUE(store.Save());
    }
    EXPECT_EQ(Files::ReadText(copy), first);
    EXPECT_EQ(Files::ReadText(Folder() / "prefs.json.unreadable.2"), second);
    EXPECT_FALSE(Files::Exists(Folder() / "prefs.json.unreadable.3")) << "the same bytes once";

    // A file that can't be read can't be copied: it is never written over.
    WriteRaw(file, "{}");
    // Denies this one path only. The path is captured by value, so the hook doesn't depend on the
    // local variable.
    ReadFaults::denied = [file](const fs::path& path) { return path == file; };
    KeyValueStore unreadable(file);
    // Cleared before the save on purpose: the file could be read again by then, so the refusal has
    // to come from what the store remembers of its failed load.
    ReadFaults::denied = nullptr;
    unreadable.SetInt("fresh", 4);
    EXPECT_FALSE(unreadable.Save());
    EXPECT_TRUE(Logged(LogSeverity::Error, "it will not be written over"));
    // The file was valid all along; a denied read must not be taken for an empty store and saved
    // over it.
    EXPECT_EQ(Files::ReadText(file), "{}");
}

}  // namespace
}  // namespace engine
