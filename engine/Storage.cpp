/*
 * Reads and writes whole files, confines file names to a private folder, and keeps typed values
 * under text keys in a JSON file. A write goes to a temporary file first and replaces the target
 * by a rename, so a failure before the rename leaves the old content in place. KeyValueStore loads
 * its file in the constructor, changes values in memory while m_dirty records that they differ,
 * and encodes the full map again in Save. Damaged content found by the load is copied aside first;
 * if that fails, m_keepFile blocks later saves.
 */
#include "engine/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Closes a POSIX file descriptor when it goes out of scope unless closed explicitly before.
class FileDescriptor {
public:
    // Takes ownership of the descriptor. The -1 of a failed open is accepted too: IsOpen is then
    // false and Close does nothing.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    // A copy would close the same number twice, and by the second time the number may belong to
    // another open file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

    // False when closing reported an error (for a written file: the data may not have landed).
    bool Close() {
        if (m_fd < 0) {
            return true;
        }
        const int result = ::close(m_fd);
        // Cleared whatever close returned, so the destructor doesn't close again. On Linux the
        // descriptor is released even when close reports an error, so a retry could hit another
        // file.
        m_fd = -1;
        return result == 0;
    }

private:
    int m_fd;
};

// write may take fewer bytes than asked, so the view shrinks by what was taken: of 10 bytes with 4
// written, the next pass offers the last 6. Empty data succeeds without a call.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            // A signal arrived before any byte was written; the same bytes are offered again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Flushes a folder's entries (a rename) to disk. Filesystems that can't sync folders count as
// success.
bool SyncFolder(const fs::path& folder) {
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen()) {
        return false;
    }
    // errno is looked at only after fsync has failed, so a stale value from an earlier call can't
    // decide the result.
    return ::fsync(dir.Get()) == 0 || errno == EINVAL;
}

// Returns false in every case, so that callers can return its result directly. The result of
// unlink is ignored because the temporary file may not exist, as when opening it failed. Meant for
// failures up to and including the rename.
bool FailWrite(const fs::path& target, const fs::path& temp) {
    ::unlink(temp.c_str());
    Log::Warning("Can't write to file! " + target.string());
    return false;
}

// The order matters: write, flush, close, rename, flush the folder. Were the rename to reach the
// disk before the data, a power loss could leave an empty or partial file under the target's name.
bool WriteAtomicUnguarded(const fs::path& target, const fs::path& temp, std::string_view data) {
    // O_TRUNC empties a temporary file left by an interrupted write, so none of its old bytes end
    // up after shorter new data.
    FileDescriptor file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.IsOpen()) {
        return FailWrite(target, temp);
    }
    bool written = !WriteFaults::afterOpen || WriteFaults::afterOpen(temp);
    written = written && WriteAll(file.Get(), data) && ::fsync(file.Get()) == 0;
    // Close stands first so that it runs even when writing has failed; with the operands swapped,
    // the && would skip it. A close error also counts as a failed write.
    written = file.Close() && written;
    if (!written) {
        return FailWrite(target, temp);
    }

    if (WriteFaults::beforeRename && !WriteFaults::beforeRename(temp)) {
        return false;  // Simulated crash: leave everything as it is.
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        return FailWrite(target, temp);
    }

    // A bare name such as "prefs.json" has no parent path; its folder is the current one.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // FailWrite is not used here: after the rename there is no temporary file left to remove.
    if (!SyncFolder(folder)) {
        Log::Warning("Can't write to file! " + target.string());
        return false;
    }
    return true;
}

// ENOTDIR counts as missing too: it is what opening "a/b" gives when "a" is a plain file.
bool IsMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// Buffer is a string or a byte vector; the loop needs just data, size and resize. For a 100-byte
// file the buffer starts at 101 bytes, the first read returns 100, and the next asks for the one
// free byte and gets 0, which marks the end.
template <class Buffer>
std::optional<Buffer> ReadAll(const fs::path& path) {
    if (ReadFaults::denied && ReadFaults::denied(path)) {
        Log::Warning("Can't read file! " + path.string());  // As a permission failure is.
        return std::nullopt;
    }
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen()) {
        // errno still holds the error of open here, as nothing called in between changes it.
        if (!IsMissing(errno)) {
            Log::Warning("Can't read file! " + path.string());
        }
        return std::nullopt;
    }
    // Sized by the file's length (one byte more, to see the end in the same pass), so that a small
    // file is not read into a large zero-filled buffer; a file that grows meanwhile still reads.
    constexpr std::size_t kChunk = 64 * 1024;
    struct stat info {};
    std::size_t expected = kChunk;
    // Only a regular file's length is used; for something like a pipe the first buffer stays at 64
    // KiB.
    if (::fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
        expected = static_cast<std::size_t>(info.st_size) + 1;
    }
    Buffer content;
    std::size_t size = 0;
    for (;;) {
        // The buffer must have room before each read: a read of zero bytes returns 0, which would
        // look like the end of the file.
        if (size == content.size()) {
            content.resize(size + (size == 0 ? expected : kChunk));
        }
        const ssize_t got = ::read(file.Get(), content.data() + size, content.size() - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            Log::Warning("Can't read file! " + path.string());
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    // Cuts off the zero-filled tail that was never read into.
    content.resize(size);
    return content;
}

}  // namespace

namespace Files {

// With the error_code overload nothing is thrown, and a path that can't be examined gives false,
// like a missing one.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::optional<std::string> ReadText(const fs::path& path) {
    return ReadAll<std::string>(path);
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const fs::path& path) {
    return ReadAll<std::vector<std::uint8_t>>(path);
}

bool WriteAtomic(const fs::path& target, std::string_view data) {
    if (target.empty() || !target.has_filename()) {
        Log::Warning("Can't write to file! (no file name)");
        return false;
    }
    fs::path temp = target;
    temp += ".tmp";
    // A std::exception, from a hook or an allocation for instance, becomes a logged failure, and
    // the temporary file is removed as on the other failure paths.
    try {
        return WriteAtomicUnguarded(target, temp, data);
    } catch (const std::exception& error) {
        ::unlink(temp.c_str());
        Log::Error(error.what());
        return false;
    }
}

bool Delete(const fs::path& path) {
    std::error_code error;
    // The returned bool is not used, since it is false for a missing path as well; the error code
    // tells a real failure apart.
    fs::remove(path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        Log::Warning("Can't delete file! " + path.string());
        return false;
    }
    return true;
}

bool EnsureDirectory(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    // The outcome is judged by what is there now, not by the error above: an existing folder
    // passes, a plain file of that name fails.
    if (!fs::is_directory(path, error)) {
        Log::Warning("Can't create folder! " + path.string());
        return false;
    }
    return true;
}

}  // namespace Files

fs::path PrivateStorage::DefaultFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for this variable and are ignored.
    if (dataHome != nullptr && *dataHome != '\0' && fs::path(dataHome).is_absolute()) {
        return fs::path(dataHome) / "renovation";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "renovation";
    }
    return fs::path(".") / "renovation-data";
}

PrivateStorage::PrivateStorage(fs::path folder) : m_folder(std::move(folder)) {
    Files::EnsureDirectory(m_folder);
}

// "saves/a.json" is accepted. "../a" is refused, and so is "a/../b", although it would resolve to
// a place inside.
fs::path PrivateStorage::PathFor(std::string_view fileName) const {
    const fs::path relative{std::string(fileName)};
    // The root check is needed because joining a folder with an absolute path by / drops the
    // folder and keeps the absolute path.
    bool inside = !relative.empty() && !relative.has_root_path();
    for (const fs::path& part : relative) {
        inside = inside && part != "..";
    }
    if (!inside) {
        Log::Error("File name leaves the private folder: " + std::string(fileName));
        return {};
    }
    return m_folder / relative;
}

namespace {

// Sorted by key, as the file is; an ordered document would look every key up linearly, and a
// file of many keys would load in time that grows with the square of their count.
using Json = nlohmann::json;

constexpr const char* kType = "type";
constexpr const char* kValue = "value";

// The unsigned case comes first because is_number_integer is true for unsigned values as well.
// 3000000000 is above 2147483647 and gives nothing, -5 takes the signed branch, and 1.0 is no
// integer and gives nothing.
std::optional<int> DecodeInt(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return static_cast<int>(number);
        }
        return std::nullopt;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    return std::nullopt;
}

// A whole JSON number is accepted, so 1 reads as 1.0f, while 1e39 is beyond the float range and
// gives nothing.
std::optional<float> DecodeFloat(const Json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    const auto number = value.get<double>();
    // Outside the float range the conversion itself would be undefined.
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(number);
}

// Value is a template parameter because the store's variant type is private to it. Nothing is
// returned for a missing member, an unknown type name, or a value that doesn't fit its type.
template <class Value>
std::optional<Value> DecodeEntry(const Json& entry) {
    // The contains checks must come before the lookups: on a const JSON object, operator[]
    // requires the key to exist.
    if (!entry.is_object() || !entry.contains(kType) || !entry.contains(kValue) ||
        !entry[kType].is_string()) {
        return std::nullopt;
    }
    const auto& type = entry[kType].get_ref<const std::string&>();
    const Json& value = entry[kValue];
    if (type == "string" && value.is_string()) {
        return Value(value.get<std::string>());
    }
    if (type == "int") {
        if (auto number = DecodeInt(value)) {
            return Value(*number);
        }
    }
    if (type == "float") {
        if (auto number = DecodeFloat(value)) {
            return Value(*number);
        }
    }
    return std::nullopt;
}

Json EncodeEntry(const std::variant<std::string, int, float>& value) {
    Json entry = Json::object();
    if (const auto* text = std::get_if<std::string>(&value)) {
        entry[kType] = "string";
        entry[kValue] = *text;
    } else if (const auto* integer = std::get_if<int>(&value)) {
        entry[kType] = "int";
        entry[kValue] = *integer;
    } else {
        entry[kType] = "float";
        // Widening to double is exact, so the value survives a save and load: 0.1f is written as
        // 0.10000000149011612 and converts back to the same float.
        entry[kValue] = static_cast<double>(std::get<float>(value));
    }
    return entry;
}

// 2.9 gives 2, -2.9 gives -2 and 3e9 gives the largest int. The limits are tested before the cast
// because casting an out-of-range float is undefined.
int TruncateToInt(float value, int fallback) {
    constexpr float kLimit = 2147483648.0f;  // 2^31, exactly representable.
    if (std::isnan(value)) {
        return fallback;
    }
    if (value >= kLimit) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace

KeyValueStore::KeyValueStore(fs::path file) : m_file(std::move(file)) {
    Load();
}

// Loading leaves m_dirty false even when entries were skipped; those stay in the file until the
// next successful Save.
void KeyValueStore::Load() {
    if (!Files::Exists(m_file)) {
        return;
    }
    const std::optional<std::string> text = Files::ReadText(m_file);
    if (!text) {
        Log::Error("Key-value file can't be read, starting empty: " + m_file.string());
        // Without the bytes there is nothing to copy, so this call sets m_keepFile.
        KeepDamagedCopy(std::nullopt);
        return;
    }
    const Json document = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Error("Key-value file is corrupt, starting empty: " + m_file.string());
        KeepDamagedCopy(text);
        return;
    }
    bool damaged = false;
    for (const auto& [key, entry] : document.items()) {
        if (auto value = DecodeEntry<Value>(entry)) {
            m_values.insert_or_assign(key, std::move(*value));
        } else {
            Log::Error("Key-value file has a corrupt entry, skipped: " + key);
            damaged = true;
        }
    }
    // One copy of the full text is enough, however many entries were skipped.
    if (damaged) {
        KeepDamagedCopy(text);
    }
}

void KeyValueStore::KeepDamagedCopy(const std::optional<std::string>& content) {
    // The next save replaces the file: its damaged bytes are kept beside it first. An earlier
    // copy is never replaced; without a copy the file is never written over.
    if (!content) {
        m_keepFile = true;
        Log::Error("Can't keep a copy of the key-value file " + m_file.string() +
                   "; it will not be written over");
        return;
    }
    // Tries ".unreadable", then ".unreadable.2", ".unreadable.3" and so on until a name is free or
    // holds the same bytes.
    for (int index = 1;; ++index) {
        fs::path copy = m_file;
        copy += ".unreadable";
        if (index > 1) {
            copy += "." + std::to_string(index);
        }
        if (Files::Exists(copy)) {
            // The same damage was kept by an earlier load, so loading again adds no further copy.
            // A copy that can't be read compares unequal, and the next name is tried.
            if (Files::ReadText(copy) == content) {
                return;
            }
            continue;
        }
        if (Files::WriteAtomic(copy, *content)) {
            Log::Warning("Kept a copy of the damaged key-value file: " + copy.string());
        } else {
            m_keepFile = true;
            Log::Error("Can't keep a copy of the key-value file " + m_file.string() +
                       "; it will not be written over");
        }
        return;
    }
}

// Storing an equal value leaves the store as it was. The type is part of the comparison: int 1
// replaced by float 1.0 is a change and marks the store dirty.
void KeyValueStore::Set(std::string_view key, Value value) {
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        m_values.emplace(std::string(key), std::move(value));
        m_dirty = true;
    } else if (found->second != value) {
        found->second = std::move(value);
        m_dirty = true;
    }
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Set(key, Value(std::string(value)));
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    Set(key, Value(value));
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Error("Can't store a non-finite float under the key " + std::string(key));
        return;
    }
    Set(key, Value(value));
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = m_values.find(key);
    if (found != m_values.end()) {
        if (const auto* text = std::get_if<std::string>(&found->second)) {
            return *text;
        }
    }
    return std::string(defaultValue);
}

// A stored float is truncated by TruncateToInt; a missing key or a stored string gives the
// default.
int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return defaultValue;
    }
    if (const auto* integer = std::get_if<int>(&found->second)) {
        return *integer;
    }
    if (const auto* number = std::get_if<float>(&found->second)) {
        return TruncateToInt(*number, defaultValue);
    }
    return defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto found = m_values.find(key);
    if (found == m_values.end()) {
        return defaultValue;
    }
    if (const auto* number = std::get_if<float>(&found->second)) {
        return *number;
    }
    if (const auto* integer = std::get_if<int>(&found->second)) {
        // Above 2^24 not every int has a float of its own: 16777217 comes back as 16777216.
        return static_cast<float>(*integer);
    }
    return defaultValue;
}

// Ignores the type: true for a key holding text, although GetInt would return its default for it.
bool KeyValueStore::HasKey(std::string_view key) const {
    return m_values.contains(key);
}

void KeyValueStore::DeleteKey(std::string_view key) {
    const auto found = m_values.find(key);
    if (found != m_values.end()) {
        m_values.erase(found);
        m_dirty = true;
    }
}

void KeyValueStore::DeleteAll() {
    if (!m_values.empty()) {
        m_values.clear();
        m_dirty = true;
    }
}

// Writes even when nothing has changed; an empty store gives a file holding "{}".
bool KeyValueStore::Save() {
    if (m_keepFile) {
        Log::Error("Key-value file not saved: its damaged content could not be copied: " +
                   m_file.string());
        return false;
    }
    Json document = Json::object();
    for (const auto& [key, value] : m_values) {
        document[key] = EncodeEntry(value);
    }
    // Text that is not valid UTF-8 is written with replacement characters rather than failing.
    const std::string text = document.dump(2, ' ', false, Json::error_handler_t::replace);
    if (!Files::WriteAtomic(m_file, text + '\n')) {
        return false;
    }
    // Cleared only after the write succeeded, so a failed save can be tried again.
    m_dirty = false;
    return true;
}

}  // namespace engine
