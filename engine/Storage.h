#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// Plain file access. Failures are logged and reported by the return value; nothing throws.
namespace Files {

bool Exists(const std::filesystem::path& path);

// The whole file; nothing when it can't be read (a missing file is not logged, other
// failures are logged as warnings).
std::optional<std::string> ReadText(const std::filesystem::path& path);
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);

// Replaces the target's content all at once: the data is written to target + ".tmp" in the same
// folder, flushed to disk, renamed over the target, and the folder is flushed. Readers see the
// old file or the new one, never a part. On failure the temporary file is removed, the old
// target is kept, the warning "Can't write to file! <target>" is logged and false is returned.
// (If only the final folder flush fails, the target already holds the new data but it may not
// survive a power loss; that is reported as a failure too.)
bool WriteAtomic(const std::filesystem::path& target, std::string_view data);

// Removes a file or an empty folder. True when the path no longer exists (also when it never
// did); false, with a warning, when it could not be removed.
bool Delete(const std::filesystem::path& path);

// Creates the folder and its parents as needed. True when it exists as a folder afterwards.
bool EnsureDirectory(const std::filesystem::path& path);

}  // namespace Files

// Test hooks for WriteAtomic, to simulate failures that are hard to provoke for real. Unset in
// normal use; set them only from tests, and only while no other thread is writing.
struct WriteFaults {
    // Called after the temporary file is written and flushed, before it is renamed over the
    // target. Returning false stops the write there, as a crash would: the temporary file stays,
    // the target is untouched, WriteAtomic returns false.
    static inline std::function<bool(const std::filesystem::path& tempFile)> beforeRename;
    // Called right after the temporary file is opened. Returning false makes the write fail as
    // an input/output error would: the temporary file is removed, the target is untouched.
    static inline std::function<bool(const std::filesystem::path& tempFile)> afterOpen;
};

// Test hook for ReadText and ReadBytes: a file the process may not read, for tests that run with
// rights that read everything. Unset in normal use; set it only from tests.
struct ReadFaults {
    // Returning true makes the read of that path fail as a permission failure would.
    static inline std::function<bool(const std::filesystem::path& file)> denied;
};

// The application's private folder, where its saves and preferences live.
class PrivateStorage {
public:
    // $XDG_DATA_HOME/renovation, else $HOME/.local/share/renovation, else ./renovation-data.
    static std::filesystem::path DefaultFolder();

    // Creates the folder when missing (a failure is logged; later writes then fail).
    explicit PrivateStorage(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return m_folder; }

    // The path of a file inside the folder. The name may hold subfolders but must stay inside:
    // an empty name, an absolute one or one with ".." is refused with an error and gives an
    // empty path (on which every file operation fails).
    std::filesystem::path PathFor(std::string_view fileName) const;

private:
    std::filesystem::path m_folder;
};

// Persistent string, integer and float values under text keys, kept in one JSON file
// (by convention "prefs.json" in the private folder). Changes stay in memory until Save().
//
// File format: one JSON object, one member per key (sorted by key), each holding its type and
// value: {"volume": {"type": "float", "value": 0.5}, "runs": {"type": "int", "value": 3},
// "name": {"type": "string", "value": "Ann"}}.
//
// Reading a value stored under another type: an int read as float converts; a float read as int
// truncates toward zero, saturating at the int range (NaN can't be stored); a string read as a
// number, or a number read as a string, gives the default.
//
// Not thread-safe: use one store from one thread (the main thread).
class KeyValueStore {
public:
    // Loads the file. A missing file is an empty store; a corrupt or unreadable file is logged as
    // an error and read as empty (a corrupt entry alone is logged and skipped). Before a save
    // can replace damaged content, a byte-identical copy is kept beside it (file + ".unreadable",
    // then ".unreadable.2" and so on; an earlier copy is never replaced); when no copy can be
    // made (an unreadable file), Save refuses to write over it. A leftover temporary file from
    // an interrupted save is ignored.
    explicit KeyValueStore(std::filesystem::path file);

    const std::filesystem::path& File() const { return m_file; }

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    // A non-finite value can't be kept in JSON: it is refused with an error.
    void SetFloat(std::string_view key, float value);

    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes every value to the file atomically. True on success; on failure (also when a
    // damaged file could not be copied) the store stays dirty and the file keeps its content.
    bool Save();
    // True when a value was changed since the load or the last successful save.
    bool IsDirty() const { return m_dirty; }

private:
    using Value = std::variant<std::string, int, float>;

    void Load();
    void KeepDamagedCopy(const std::optional<std::string>& content);
    void Set(std::string_view key, Value value);

    std::filesystem::path m_file;
    std::map<std::string, Value, std::less<>> m_values;
    bool m_dirty = false;
    bool m_keepFile = false;  // Its damaged content could not be copied: never written over.
};

}  // namespace engine
