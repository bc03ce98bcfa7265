#pragma once

#include <concepts>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/save/RecordLoad.h"
#include "core/save/StoredValueCipher.h"
#include "engine/Handle.h"

namespace engine {
class CancelToken;
class Runtime;
class WorkerPool;
}  // namespace engine

namespace game {

// How a queued write ended, as told to the caller's callback on the main thread.
enum class SaveOutcome {
    Written,     // The text is in the file.
    Failed,      // Enciphering or writing failed; the file keeps its previous content.
    Dropped,     // Cancelled before it started: the text was never written.
    Superseded,  // A newer synchronous write or a delete of the key made it obsolete.
};

// Who hears how a queued write ended: any callback, or (without an allocation or a cast per
// write, for a saver's pass over many records) a weakly held owner that is marked dirty again
// when the text never reached the file (Failed or Dropped).
class SaveDone {
public:
    using MarkDirty = void (*)(void* owner);

    SaveDone() = default;
    template <class Callback>
    requires std::invocable<Callback&, SaveOutcome> &&
        (!std::same_as<std::remove_cvref_t<Callback>, SaveDone>)SaveDone(Callback callback)
        : m_callback(std::move(callback)) {}

    // owner stays valid while life is alive; markDirty(owner) sets its dirty flag.
    static SaveDone DirtyOnLoss(std::shared_ptr<engine::LifeToken> life, void* owner,
                                MarkDirty markDirty);

    explicit operator bool() const { return m_callback || m_markDirty != nullptr; }
    void operator()(SaveOutcome outcome) const;

private:
    std::function<void(SaveOutcome)> m_callback;
    std::shared_ptr<engine::LifeToken> m_life;
    void* m_owner = nullptr;
    MarkDirty m_markDirty = nullptr;
};

// One enciphered text per record key, in the file key + ".kgs" of the private folder "pFiles".
//
// File layout: the length of the text in 7-bit groups (least significant first, the high bit
// set on every byte but the last), then the text: the Base64 cipher text of StoredValueCipher.
//
// Writes replace a file atomically (temporary file, flush, rename), so a failed write keeps the
// previous record. Queued writes are enciphered and written on background workers, in request
// order per key; keys run in parallel. The main thread only queues the texts (a pass of many
// records costs it little more than their texts); when the completions of the next frames run,
// at most kMaxRoutedPerFrame of them are put in their keys' queues, those started go to the
// workers as one batch per frame, and at most kMaxResultsPerFrame outcomes are taken. A synchronous
// write or a delete of a key supersedes every older queued or running write of that key: a worker
// writes a key only under the key's lock and only while no newer synchronous write or delete of it
// has happened.
//
// Record keys become file names, so only letters, digits, "_", "-" and "." are accepted, and not
// "..": anything else is refused with an error.
//
// Main thread only; the workers encipher, decipher and write their own copies.
class SecureFileStorage : public engine::Trackable {
public:
    using LoadDone = std::function<void(std::optional<std::string>)>;

    // Outcomes of queued writes taken per frame; the rest wait for the next frames.
    static constexpr std::size_t kMaxResultsPerFrame = 128;
    // Queued writes put in their keys' queues per frame; the rest wait for the next frames.
    static constexpr std::size_t kMaxRoutedPerFrame = 256;
    // Workers writing queued records at once.
    static constexpr unsigned kMaxWriters = 2;

    // folder: where the files go (created when missing); workers: whose completions the caller's
    // frame loop drains.
    SecureFileStorage(std::filesystem::path folder, engine::WorkerPool& workers,
                      CipherConstants constants = CipherConstants::FromSecrets());
    ~SecureFileStorage() override;
    SecureFileStorage(const SecureFileStorage&) = delete;
    SecureFileStorage& operator=(const SecureFileStorage&) = delete;

    // The store of the current runtime, made on first use in its private folder, on its workers;
    // it goes with the runtime (with its queued writes).
    static SecureFileStorage& Instance();

    static bool IsValidKey(std::string_view key);

    const std::filesystem::path& Folder() const { return m_folder; }
    // Folder / key + ".kgs"; an empty path for a refused key.
    std::filesystem::path GetFilePath(std::string_view key) const;

    // Enciphers and writes now. False when the key is refused or the write failed (logged).
    bool SaveSync(std::string_view key, std::string_view text, std::string_view password);
    // Queues an encipher-and-write job after the key's earlier jobs; done (optional) hears how it
    // ended. A refused key reports Failed at once. Only appends to a list: the per-key work
    // happens in the next frames.
    void SaveAsync(std::string key, std::string text, std::string password, SaveDone done = {});
    // Room for this many more queued writes, so a pass does not grow the queue as it goes.
    void ReserveQueued(std::size_t writes) { m_captured.reserve(m_captured.size() + writes); }
    // The three answers for a record. Absent: no file. Read: the deciphered text. Unreadable
    // (logged): a refused key, or a file that can't be read, is not exactly one length-prefixed
    // text, or can't be deciphered. An unreadable file is copied byte for byte beside it first
    // (see KeepUnparsable); if that copy can't be made, the key is never written or deleted in
    // this run, so the damaged bytes stay where they are.
    RecordLoad LoadRecord(std::string_view key, std::string_view password);
    // LoadRecord as text: the empty text when Absent; nothing when Unreadable.
    std::optional<std::string> LoadSync(std::string_view key, std::string_view password);
    // The owner read the text but can't parse it: logs an error and keeps a byte-identical copy
    // of the file, "<file>.unreadable", or "<file>.unreadable.2" and so on when an earlier copy
    // holds other bytes (an earlier copy is never replaced; the same bytes are kept only once).
    void KeepUnparsable(std::string_view key);
    // Reads now, deciphers on a worker, calls back on the main thread (at once for a missing
    // record). One load at a time: false, with an error, while another is running.
    bool LoadAsync(std::string_view key, std::string_view password, LoadDone callback);
    // Drops the key's queued jobs (they report Dropped); a running job still writes.
    void Cancel(std::string_view key);
    // Drops the key's queued jobs, keeps a running one from writing, and deletes the file.
    void Delete(std::string_view key);

    // Whether the key has a write started, and how many wait behind it. Both scan the writes
    // not yet put in their keys' queues: for tests and diagnostics, not for every frame.
    bool IsBusy(std::string_view key) const;
    std::size_t QueuedCount(std::string_view key) const;

    // The file content for a cipher text, and the cipher text of a file's content (nothing when
    // the length prefix is truncated or oversized, or the text does not fill the rest exactly).
    static std::string EncodeRecord(std::string_view cipherText);
    static std::optional<std::string> DecodeRecord(std::string_view content);

private:
    struct SaveJob {
        std::string text;
        std::string password;
        SaveDone done;
    };
    // Shared by the main thread and the workers writing one key. The main thread changes epoch
    // and guarded only under the mutex; a worker checks them and writes under it. Gates live in
    // Shared, so a running writer keeps them after the store is gone.
    struct KeyGate {
        std::string key;  // Set before any worker sees the gate.
        std::mutex mutex;
        // Bumped by a synchronous write or a delete: a running job of an older epoch is stale.
        std::uint64_t epoch = 0;
        // The key's damaged file could not be copied: it is never written over.
        bool guarded = false;
    };
    struct KeyQueue {
        std::list<SaveJob> waiting;  // A list: no allocation while empty, as nearly always.
        bool busy = false;
        // The gate's epoch as the main thread last set it, read without the gate's lock (the
        // workers touch the gate; a pass reads this for every record).
        std::uint64_t epoch = 0;
        SaveDone runningDone;  // Of the job handed to the workers.
        KeyGate* gate = nullptr;
    };
    // One queued write as the workers see it.
    struct WriteTask {
        KeyGate* gate = nullptr;
        std::uint64_t epoch = 0;
        KeyQueue* queue = nullptr;  // Main thread only; the queues are never erased.
        std::string text;
        std::string password;
    };
    struct WriteResult {
        KeyQueue* queue = nullptr;
        SaveOutcome outcome = SaveOutcome::Failed;
    };
    // The writes of one frame, handed over whole; the workers take them from next on.
    struct WriteBatch {
        std::vector<WriteTask> tasks;
        std::size_t next = 0;
    };
    // What the workers share with the store; kept alive by running writers.
    struct Shared {
        std::filesystem::path folder;
        CipherConstants constants;
        std::deque<KeyGate> gates;  // Main thread adds; never erased, so pointers stay valid.
        std::mutex mutex;
        std::deque<WriteBatch> batches;
        std::size_t queued = 0;                     // Tasks in batches not taken yet.
        std::vector<std::vector<WriteTask>> spare;  // Emptied batches, for the next frames.
        std::deque<WriteResult> results;
        unsigned writers = 0;
    };

    // Emptied batches kept for reuse.
    static constexpr std::size_t kSpareBatches = 2;

    // A queued write not yet in its key's queue.
    struct CapturedSave {
        std::string key;
        SaveJob job;
    };

    // Logs and returns false for a refused key.
    static bool CheckKey(std::string_view key);
    // Puts up to limit captured writes, oldest first, in their keys' queues.
    void Route(std::size_t limit);
    KeyQueue& QueueFor(const std::string& key);
    // Captured writes of the key not routed yet.
    std::size_t CapturedCount(std::string_view key) const;
    KeyQueue* FindQueue(std::string_view key);
    const KeyQueue* FindQueue(std::string_view key) const;
    // The key's gate lock when it has a queue (so a worker may be writing it); none otherwise.
    std::unique_lock<std::mutex> LockGate(std::string_view key);
    // Makes every running or queued write of the key stale and drops the queued ones.
    void Supersede(std::string_view key);
    static void DropWaiting(KeyQueue& queue, SaveOutcome outcome);
    void Start(KeyQueue& queue, SaveJob job);
    // Runs at the end of a frame: hands the frame's writes over and takes finished ones.
    void SchedulePump();
    void Pump();
    static void RunWriter(Shared& shared, const engine::CancelToken& token);
    static SaveOutcome Write(const Shared& shared, WriteTask& task);
    void OnJobDone(KeyQueue& queue, SaveOutcome outcome);
    static bool WriteFile(const std::filesystem::path& path, std::string_view cipherText);
    static std::optional<std::string> ReadFile(const std::filesystem::path& path);
    // Copies the key's damaged file (or the given bytes read from it) aside; when no copy can be
    // made the key is guarded. The caller holds the key's gate lock.
    void KeepUnreadableCopy(std::string_view key,
                            const std::optional<std::string>& bytes = std::nullopt);
    static std::optional<std::string> RawBytes(const std::filesystem::path& path);
    bool IsGuarded(std::string_view key) const;
    void SetGuarded(std::string_view key, bool guarded);
    // Logs and returns false for a guarded key.
    bool CheckWritable(std::string_view key) const;

    std::filesystem::path m_folder;
    engine::WorkerPool& m_workers;
    CipherConstants m_constants;
    std::shared_ptr<Shared> m_shared;
    // Hashed: an autosave pass looks up every record's key. Nodes are never erased, so tasks and
    // results may point at their queue.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>()(key);
        }
    };
    std::unordered_map<std::string, KeyQueue, KeyHash, std::equal_to<>> m_queues;
    // Queued writes in request order, routed from m_routed on: a pass only appends its texts
    // here, and the frames after it do the per-key work a bounded number at a time. Every keyed
    // operation routes them all first, so it sees the queues as if each write had been routed
    // when it was queued.
    std::vector<CapturedSave> m_captured;
    std::size_t m_routed = 0;
    std::vector<WriteTask> m_outbox;  // Started this frame, not handed over yet.
    std::size_t m_inFlight = 0;       // Started writes whose outcome has not been taken.
    bool m_pumpScheduled = false;
    // The raw bytes of the last record read, for KeepUnparsable: a queued write may replace the
    // file before its owner finds it can't parse the text.
    std::string m_lastReadKey;
    std::string m_lastReadBytes;
    bool m_loadBusy = false;
    // Keys whose damaged file could not be copied: never written over or deleted in this run.
    std::set<std::string, std::less<>> m_guarded;
};

}  // namespace game
