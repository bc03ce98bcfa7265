#include "core/save/SecureFileStorage.h"

#include <limits>
#include <memory>
#include <utility>

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"
#include "engine/Workers.h"

namespace game {

namespace {

constexpr std::string_view kExtension = ".kgs";
constexpr std::size_t kMaxPrefixBytes = 5;

bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// The application's folder "pFiles"; the private folder itself when it can't be made.
std::filesystem::path ChooseFolder(engine::PrivateStorage& storage) {
    std::filesystem::path folder = storage.PathFor("pFiles");
    if (folder.empty() || !engine::Files::EnsureDirectory(folder)) {
        engine::Log::Warning("Can't create the save folder " + folder.string() + "; saving to " +
                             storage.Folder().string());
        return storage.Folder();
    }
    return folder;
}

}  // namespace

SecureFileStorage::SecureFileStorage(std::filesystem::path folder, engine::WorkerPool& workers,
                                     CipherConstants constants)
    : m_folder(std::move(folder)), m_workers(workers), m_constants(std::move(constants)) {
    engine::Files::EnsureDirectory(m_folder);
}

SecureFileStorage::~SecureFileStorage() = default;

SecureFileStorage& SecureFileStorage::Instance() {
    engine::Runtime* runtime = engine::Runtime::Current();
    if (runtime == nullptr) {
        // Without a frame loop the completions of queued writes are never drained.
        return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("SecureFileStorage")
            .GetOrCreate<SecureFileStorage>([] {
                static engine::WorkerPool fallbackWorkers(1);
                return std::make_unique<SecureFileStorage>(
                    engine::PrivateStorage::DefaultFolder() / "pFiles", fallbackWorkers);
            });
    }
    // The store runs on its runtime's workers and goes with it.
    return runtime->Services().GetOrCreate<SecureFileStorage>([runtime] {
        return std::make_unique<SecureFileStorage>(ChooseFolder(runtime->Storage()),
                                                   runtime->Workers());
    });
}

bool SecureFileStorage::IsValidKey(std::string_view key) {
    if (key.empty() || key.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : key) {
        if (!IsKeyChar(c)) {
            return false;
        }
    }
    return true;
}

bool SecureFileStorage::CheckKey(std::string_view key) {
    if (IsValidKey(key)) {
        return true;
    }
    engine::Log::Error("Refused save record key \"" + std::string(key) + "\"");
    return false;
}

std::filesystem::path SecureFileStorage::GetFilePath(std::string_view key) const {
    if (!IsValidKey(key)) {
        return {};
    }
    std::string name(key);
    name += kExtension;
    return m_folder / name;
}

SecureFileStorage::KeyQueue* SecureFileStorage::FindQueue(std::string_view key) {
    auto found = m_queues.find(key);
    return found == m_queues.end() ? nullptr : &found->second;
}

const SecureFileStorage::KeyQueue* SecureFileStorage::FindQueue(std::string_view key) const {
    auto found = m_queues.find(key);
    return found == m_queues.end() ? nullptr : &found->second;
}

bool SecureFileStorage::IsBusy(std::string_view key) const {
    const KeyQueue* queue = FindQueue(key);
    return queue != nullptr && queue->busy;
}

std::size_t SecureFileStorage::QueuedCount(std::string_view key) const {
    const KeyQueue* queue = FindQueue(key);
    return queue == nullptr ? 0 : queue->waiting.size();
}

void SecureFileStorage::DropWaiting(KeyQueue& queue, SaveOutcome outcome) {
    std::deque<SaveJob> dropped = std::exchange(queue.waiting, {});
    for (SaveJob& job : dropped) {
        if (job.done) {
            job.done(outcome);
        }
    }
}

bool SecureFileStorage::SaveSync(std::string_view key, std::string_view text,
                                 std::string_view password) {
    if (!CheckKey(key)) {
        return false;
    }
    if (KeyQueue* queue = FindQueue(key)) {
        // Older texts must not land after this one.
        ++queue->epoch;
        DropWaiting(*queue, SaveOutcome::Superseded);
    }
    if (!CheckWritable(key)) {
        return false;
    }
    const auto cipherText = StoredValueCipher::EncryptString(text, password, m_constants);
    return cipherText && WriteFile(GetFilePath(key), *cipherText);
}

void SecureFileStorage::SaveAsync(std::string_view key, std::string text, std::string password,
                                  SaveDone done) {
    if (!CheckKey(key)) {
        if (done) {
            done(SaveOutcome::Failed);
        }
        return;
    }
    SaveJob job{std::move(text), std::move(password), GetFilePath(key), std::move(done)};
    auto [entry, created] = m_queues.try_emplace(std::string(key));
    KeyQueue& queue = entry->second;
    if (queue.busy) {
        queue.waiting.push_back(std::move(job));
    } else {
        Start(entry->first, queue, std::move(job));
    }
}

void SecureFileStorage::Start(const std::string& key, KeyQueue& queue, SaveJob job) {
    queue.busy = true;
    auto work = [text = std::move(job.text), password = std::move(job.password),
                 constants = m_constants](const engine::CancelToken&) {
        return StoredValueCipher::EncryptString(text, password, constants);
    };
    auto completion = [self = engine::Handle<SecureFileStorage>(this), key, epoch = queue.epoch,
                       path = std::move(job.path), done = std::move(job.done)](
                          engine::JobStatus status, std::optional<std::string> cipherText) {
        if (SecureFileStorage* store = self.Get()) {
            store->OnJobDone(key, epoch, path, done,
                             status == engine::JobStatus::Completed && cipherText.has_value(),
                             cipherText.value_or(std::string()));
        }
    };
    m_workers.Run(std::move(work), std::move(completion));
}

void SecureFileStorage::OnJobDone(const std::string& key, std::uint64_t epoch,
                                  const std::filesystem::path& path, const SaveDone& done,
                                  bool enciphered, const std::string& cipherText) {
    KeyQueue& queue = m_queues[key];
    queue.busy = false;
    SaveOutcome outcome = SaveOutcome::Superseded;
    if (epoch == queue.epoch) {
        outcome = enciphered && CheckWritable(key) && WriteFile(path, cipherText)
                      ? SaveOutcome::Written
                      : SaveOutcome::Failed;
    }
    // A failed job does not hold up the ones behind it.
    if (!queue.waiting.empty()) {
        SaveJob next = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        Start(key, queue, std::move(next));
    }
    if (done) {
        done(outcome);
    }
}

std::optional<std::string> SecureFileStorage::LoadSync(std::string_view key,
                                                       std::string_view password) {
    RecordLoad record = LoadRecord(key, password);
    switch (record.status) {
        case RecordStatus::Absent:
            return std::string();
        case RecordStatus::Read:
            return std::move(record.text);
        case RecordStatus::Unreadable:
            break;
    }
    return std::nullopt;
}

RecordLoad SecureFileStorage::LoadRecord(std::string_view key, std::string_view password) {
    if (!CheckKey(key)) {
        return {RecordStatus::Unreadable, {}};
    }
    const std::filesystem::path path = GetFilePath(key);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return {RecordStatus::Absent, {}};
    }
    // Anything else that is there, even when it can't be inspected, is a record of this key.
    const std::optional<std::string> cipherText = ReadFile(path);
    if (!cipherText) {
        engine::Log::Error("Can't read save record " + std::string(key));
        KeepUnreadableCopy(key);
        return {RecordStatus::Unreadable, {}};
    }
    std::optional<std::string> text =
        StoredValueCipher::DecryptString(*cipherText, password, m_constants);
    if (!text) {
        engine::Log::Error("Can't decipher save record " + std::string(key));
        KeepUnreadableCopy(key);
        return {RecordStatus::Unreadable, {}};
    }
    m_guarded.erase(std::string(key));  // It reads again: an owner that can't parse it copies it.
    return {RecordStatus::Read, std::move(*text)};
}

void SecureFileStorage::KeepUnparsable(std::string_view key) {
    if (!CheckKey(key)) {
        return;
    }
    engine::Log::Error("Save record " + std::string(key) + " can't be parsed");
    KeepUnreadableCopy(key);
}

bool SecureFileStorage::IsGuarded(std::string_view key) const {
    return m_guarded.find(key) != m_guarded.end();
}

bool SecureFileStorage::CheckWritable(std::string_view key) const {
    if (!IsGuarded(key)) {
        return true;
    }
    engine::Log::Error("Save record " + std::string(key) +
                       " is kept as it is: its damaged file could not be copied");
    return false;
}

void SecureFileStorage::KeepUnreadableCopy(std::string_view key) {
    // The owner may write a fresh record over the damaged one; a byte-identical copy beside it
    // keeps the player's data for recovery. An earlier copy is never replaced: each different
    // damaged content gets its own name ("x.kgs.unreadable", then "x.kgs.unreadable.2", ...).
    const std::filesystem::path path = GetFilePath(key);
    const std::optional<std::string> bytes = RawBytes(path);
    if (!bytes) {
        // Without a copy the file must stay as it is: writes and deletes of the key are refused.
        m_guarded.insert(std::string(key));
        engine::Log::Error("Can't keep a copy of the unreadable save record " + path.string() +
                           "; it will not be written over");
        return;
    }
    for (int index = 1;; ++index) {
        std::filesystem::path copy = path;
        copy += ".unreadable";
        if (index > 1) {
            copy += "." + std::to_string(index);
        }
        std::error_code error;
        const bool taken = std::filesystem::exists(copy, error);
        if (!error && taken && RawBytes(copy) != bytes) {
            continue;
        }
        if (!error && taken) {
            m_guarded.erase(std::string(key));
            return;  // These damaged bytes are kept already.
        }
        if (!error && engine::Files::WriteAtomic(copy, *bytes) && RawBytes(copy) == bytes) {
            m_guarded.erase(std::string(key));
            engine::Log::Warning("Kept a copy of the unreadable save record: " + copy.string());
            return;
        }
        m_guarded.insert(std::string(key));
        engine::Log::Error("Can't keep a copy of the unreadable save record " + path.string() +
                           "; it will not be written over");
        return;
    }
}

std::optional<std::string> SecureFileStorage::RawBytes(const std::filesystem::path& path) {
    return engine::Files::ReadText(path);
}

bool SecureFileStorage::LoadAsync(std::string_view key, std::string_view password,
                                  LoadDone callback) {
    if (!CheckKey(key)) {
        return false;
    }
    if (m_loadBusy) {
        engine::Log::Error("A save record is already being loaded");
        return false;
    }
    const std::filesystem::path path = GetFilePath(key);
    if (!engine::Files::Exists(path)) {
        callback(std::string());
        return true;
    }
    std::optional<std::string> cipherText = ReadFile(path);
    if (!cipherText) {
        engine::Log::Error("Can't read save record " + std::string(key));
        KeepUnreadableCopy(key);
        return false;
    }
    m_loadBusy = true;
    auto work = [cipherText = std::move(*cipherText), password = std::string(password),
                 constants = m_constants](const engine::CancelToken&) {
        return StoredValueCipher::DecryptString(cipherText, password, constants);
    };
    auto completion = [self = engine::Handle<SecureFileStorage>(this),
                       callback = std::move(callback)](engine::JobStatus status,
                                                       std::optional<std::string> text) {
        if (SecureFileStorage* store = self.Get()) {
            store->m_loadBusy = false;
            callback(status == engine::JobStatus::Completed ? std::move(text) : std::nullopt);
        }
    };
    m_workers.Run(std::move(work), std::move(completion));
    return true;
}

void SecureFileStorage::Cancel(std::string_view key) {
    if (KeyQueue* queue = FindQueue(key)) {
        DropWaiting(*queue, SaveOutcome::Dropped);
    }
}

void SecureFileStorage::Delete(std::string_view key) {
    if (!CheckKey(key)) {
        return;
    }
    if (KeyQueue* queue = FindQueue(key)) {
        ++queue->epoch;
        DropWaiting(*queue, SaveOutcome::Superseded);
    }
    if (CheckWritable(key)) {
        engine::Files::Delete(GetFilePath(key));
    }
}

std::string SecureFileStorage::EncodeRecord(std::string_view cipherText) {
    std::string content;
    auto length = static_cast<std::uint32_t>(cipherText.size());
    while (length >= 0x80) {
        content += static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    content += static_cast<char>(length);
    content += cipherText;
    return content;
}

std::optional<std::string> SecureFileStorage::DecodeRecord(std::string_view content) {
    std::uint64_t length = 0;
    std::size_t used = 0;
    for (;;) {
        if (used == content.size() || used == kMaxPrefixBytes) {
            return std::nullopt;  // Truncated or overlong prefix.
        }
        const auto byte = static_cast<unsigned char>(content[used]);
        length |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * used);
        ++used;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    // Checked against what the file holds before anything is copied.
    // The text must fill the rest of the file exactly: trailing bytes, or a zero length before
    // content (a file of zeros, as a crash can leave), are damage, not a record.
    if (length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
        length != content.size() - used) {
        return std::nullopt;
    }
    return std::string(content.substr(used, static_cast<std::size_t>(length)));
}

bool SecureFileStorage::WriteFile(const std::filesystem::path& path, std::string_view cipherText) {
    // WriteAtomic logs "Can't write to file!" on failure and keeps the old file.
    return engine::Files::WriteAtomic(path, EncodeRecord(cipherText));
}

std::optional<std::string> SecureFileStorage::ReadFile(const std::filesystem::path& path) {
    const std::optional<std::string> content = engine::Files::ReadText(path);
    if (!content) {
        return std::nullopt;
    }
    return DecodeRecord(*content);
}

}  // namespace game
