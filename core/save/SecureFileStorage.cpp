/*
 * Keeps each save record as one enciphered, length-prefixed file and writes it either at once or
 * through a queue served by workers. A queued write goes from the captured list to its key's
 * queue, where one write per key runs at a time, then into a batch that the writers drain. Its
 * outcome returns to the pump, which starts the key's next write and runs the callback. Store and
 * writers share one block under its mutex, and a per-key gate guards the file itself. The gate's
 * epoch makes older texts give way to a synchronous save or a delete.
 */
#include "core/save/SecureFileStorage.h"

#include <algorithm>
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
// Five bytes of seven bits carry 35 bits, enough for any 32-bit length, so a longer prefix can
// only be damage.
constexpr std::size_t kMaxPrefixBytes = 5;

// The key becomes a file name, so path separators, spaces and non-ASCII bytes are left out.
// Explicit ranges keep the answer independent of the locale.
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

// The life token travels with the raw owner pointer because the outcome may arrive after the owner
// is gone; the pointer is used only while the token says alive.
SaveDone SaveDone::DirtyOnLoss(std::shared_ptr<engine::LifeToken> life, void* owner,
                               MarkDirty markDirty) {
    SaveDone done;
    done.m_life = std::move(life);
    done.m_owner = owner;
    done.m_markDirty = markDirty;
    return done;
}

void SaveDone::operator()(SaveOutcome outcome) const {
    if (m_callback) {
        m_callback(outcome);
    }
    // Runs after the callback, so an owner whose token the callback ended is not touched.
    // Superseded does not mark the owner dirty: a newer save or a delete has taken that text's
    // place.
    if (m_markDirty != nullptr && m_life && m_life->alive &&
        (outcome == SaveOutcome::Failed || outcome == SaveOutcome::Dropped)) {
        m_markDirty(m_owner);
    }
}

// Folder and constants are copied into the shared block so that a writer needs nothing from the
// store object, which may be destroyed while a write runs.
SecureFileStorage::SecureFileStorage(std::filesystem::path folder, engine::WorkerPool& workers,
                                     CipherConstants constants)
    : m_folder(std::move(folder)),
      m_workers(workers),
      m_constants(std::move(constants)),
      m_shared(std::make_shared<Shared>()) {
    engine::Files::EnsureDirectory(m_folder);
    m_shared->folder = m_folder;
    m_shared->constants = m_constants;
}

SecureFileStorage::~SecureFileStorage() {
    // Writes not started yet go with the store, as their outcomes would; a running one ends.
    std::lock_guard lock(m_shared->mutex);
    m_shared->batches.clear();
    // A writer in the middle of a write finds zero here when it takes the lock again and ends. It
    // holds its own reference to the shared block, so the block outlives the store until then.
    m_shared->queued = 0;
}

// One store exists per runtime, created on first use. With no current runtime a detached registry
// holds it, on a single fallback worker.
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
    // Dots are allowed singly, so "a.b" is a key while "a..b" is refused, which rules out a
    // parent-folder name.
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

// An invalid key gives an empty path, so callers check the key first.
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

// Counts from m_routed on, because the entries before it have already been moved into their queues
// and only their husks remain.
std::size_t SecureFileStorage::CapturedCount(std::string_view key) const {
    return static_cast<std::size_t>(
        std::count_if(m_captured.begin() + static_cast<std::ptrdiff_t>(m_routed), m_captured.end(),
                      [key](const CapturedSave& save) { return save.key == key; }));
}

// Both count the captured writes as routed: the first one of an idle key would start.
bool SecureFileStorage::IsBusy(std::string_view key) const {
    const KeyQueue* queue = FindQueue(key);
    return (queue != nullptr && queue->busy) || CapturedCount(key) > 0;
}

// Counts writes that would wait behind a running one. An idle key with three captured writes gives
// 2, since the first would start; a busy key with one waiting and three captured gives 4.
std::size_t SecureFileStorage::QueuedCount(std::string_view key) const {
    const KeyQueue* queue = FindQueue(key);
    const bool busy = queue != nullptr && queue->busy;
    const std::size_t waiting = queue == nullptr ? 0 : queue->waiting.size();
    const std::size_t captured = CapturedCount(key);
    return waiting + (busy || captured == 0 ? captured : captured - 1);
}

void SecureFileStorage::DropWaiting(KeyQueue& queue, SaveOutcome outcome) {
    // The list is emptied before the callbacks run, so one that saves the same key again can't
    // disturb the loop or have its new write dropped with the old ones.
    std::list<SaveJob> dropped = std::exchange(queue.waiting, {});
    for (SaveJob& job : dropped) {
        if (job.done) {
            job.done(outcome);
        }
    }
}

// The order matters: older writes are made stale first, the text is enciphered without the lock,
// and only then is the gate taken for the guard check and the write. False covers a refused key, a
// guarded record, a failed encipherment and a failed write.
bool SecureFileStorage::SaveSync(std::string_view key, std::string_view text,
                                 std::string_view password) {
    if (!CheckKey(key)) {
        return false;
    }
    // Older texts must not land after this one.
    Supersede(key);
    const auto cipherText = StoredValueCipher::EncryptString(text, password, m_constants);
    // Under the key's lock: a worker still writing an older text finishes first.
    const std::unique_lock lock = LockGate(key);
    if (!CheckWritable(key)) {
        return false;
    }
    return cipherText && WriteFile(GetFilePath(key), *cipherText);
}

// A key without a queue has no gate, and no worker can be writing it, so an unlocked guard is
// enough. The mutex is not recursive: code that holds this lock must not ask for it again.
std::unique_lock<std::mutex> SecureFileStorage::LockGate(std::string_view key) {
    KeyQueue* queue = FindQueue(key);
    return queue == nullptr ? std::unique_lock<std::mutex>()
                            : std::unique_lock<std::mutex>(queue->gate->mutex);
}

// Makes the writes of the key asked for so far obsolete. A job that started under epoch 4 finds
// the gate at 5 and ends as Superseded without touching the file, while jobs still waiting are
// dropped here.
void SecureFileStorage::Supersede(std::string_view key) {
    // Captured writes must get their place first; one routed after the epoch has moved on would
    // count as new and could overwrite the newer record.
    Route(m_captured.size());
    KeyQueue* queue = FindQueue(key);
    if (queue == nullptr) {
        return;
    }
    {
        std::lock_guard lock(queue->gate->mutex);
        // The gate's epoch is what workers compare under the lock; the queue's copy lets Start
        // stamp new tasks without taking it.
        queue->epoch = ++queue->gate->epoch;
    }
    // The callbacks run without the lock: they may save the key again.
    DropWaiting(*queue, SaveOutcome::Superseded);
}

// Only records the request; the pump routes it in a later frame. A refused key is answered with
// Failed before this call returns, so the callback must cope with running inside it.
void SecureFileStorage::SaveAsync(std::string key, std::string text, std::string password,
                                  SaveDone done) {
    if (!CheckKey(key)) {
        if (done) {
            done(SaveOutcome::Failed);
        }
        return;
    }
    m_captured.push_back({std::move(key), {std::move(text), std::move(password), std::move(done)}});
    SchedulePump();
}

// The addresses of both the queue and its gate travel with the tasks, so entries must stay where
// they are while writes are out.
SecureFileStorage::KeyQueue& SecureFileStorage::QueueFor(const std::string& key) {
    auto entry = m_queues.find(key);
    if (entry == m_queues.end()) {
        entry = m_queues.try_emplace(key).first;
        // No worker knows the gate yet.
        KeyGate& gate = m_shared->gates.emplace_back();
        gate.key = key;
        // The key may have been guarded by a load before its first queued write, when there was no
        // gate to carry the flag.
        gate.guarded = IsGuarded(key);
        entry->second.gate = &gate;
    }
    return entry->second;
}

// Moves at most limit captured writes, oldest first, so texts of one key keep their order. No
// callbacks run here.
void SecureFileStorage::Route(std::size_t limit) {
    // Taking the minimum against what is left avoids running past the end: with 10 captured, 4
    // routed and a limit of 3 it stops at 7, and with a limit of 10 it stops at 10.
    const std::size_t end = m_routed + std::min(limit, m_captured.size() - m_routed);
    for (; m_routed < end; ++m_routed) {
        CapturedSave& save = m_captured[m_routed];
        KeyQueue& queue = QueueFor(save.key);
        if (queue.busy) {
            queue.waiting.push_back(std::move(save.job));
        } else {
            Start(queue, std::move(save.job));
        }
    }
    if (m_routed == m_captured.size()) {
        m_captured.clear();  // The capacity stays for the next pass.
        m_routed = 0;
    }
}

// The caller makes sure the key has no running write. The callback stays in the queue and does not
// go to the worker, so it runs on the pump's side.
void SecureFileStorage::Start(KeyQueue& queue, SaveJob job) {
    queue.busy = true;
    queue.runningDone = std::move(job.done);
    // Handing a batch over leaves the outbox without capacity, which marks the first write after a
    // handover.
    if (m_outbox.capacity() == 0) {
        // The first write of this frame: reuse an emptied batch rather than grow a new one.
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->spare.empty()) {
            m_outbox = std::move(m_shared->spare.back());
            m_shared->spare.pop_back();
        }
    }
    m_outbox.push_back(
        {queue.gate, queue.epoch, &queue, std::move(job.text), std::move(job.password)});
    ++m_inFlight;
    SchedulePump();
}

// The flag folds any number of requests into one pump, so a burst of saves costs one empty job.
void SecureFileStorage::SchedulePump() {
    if (m_pumpScheduled) {
        return;
    }
    m_pumpScheduled = true;
    // An empty job: its completion comes in a later frame, after this frame's writes were
    // queued, and hands them over together.
    m_workers.Run([](const engine::CancelToken&) {},
                  [self = engine::Handle<SecureFileStorage>(this)](engine::JobStatus) {
                      if (SecureFileStorage* store = self.Get()) {
                          store->Pump();
                      }
                  });
}

// One round of the queue: route, hand over, collect outcomes, then report them. The callbacks run
// after the shared lock is released, because starting a key's next write may take that lock
// itself.
void SecureFileStorage::Pump() {
    // Cleared first, so that routing and the callbacks below can ask for another pump.
    m_pumpScheduled = false;
    Route(kMaxRoutedPerFrame);
    std::vector<WriteResult> taken;
    unsigned newWriters = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_outbox.empty()) {
            // The frame's writes go over as one batch, whatever their number.
            m_shared->queued += m_outbox.size();
            m_shared->batches.push_back({std::exchange(m_outbox, {}), 0});
        }
        // The writer count never exceeds kMaxWriters, so this can't wrap. With two places free and
        // five tasks queued two writers start; with one task queued only one does. They are
        // counted here, before they run, so the next pump does not start them again.
        const std::size_t idle = kMaxWriters - m_shared->writers;
        newWriters = static_cast<unsigned>(std::min(idle, m_shared->queued));
        m_shared->writers += newWriters;
        // Outcomes beyond the frame's limit stay in the shared list and still count as in flight,
        // which keeps the pump coming back for them.
        const std::size_t count = std::min(kMaxResultsPerFrame, m_shared->results.size());
        taken.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            taken.push_back(std::move(m_shared->results.front()));
            m_shared->results.pop_front();
        }
    }
    for (unsigned i = 0; i < newWriters; ++i) {
        m_workers.Run(
            [shared = m_shared](const engine::CancelToken& token) { RunWriter(*shared, token); });
    }
    m_inFlight -= taken.size();
    for (const WriteResult& result : taken) {
        OnJobDone(*result.queue, result.outcome);
    }
    // Again next frame while writes are out or their outcomes wait.
    if (m_inFlight > 0 || !m_outbox.empty() || m_routed < m_captured.size()) {
        SchedulePump();
    }
}

// Takes tasks until none are queued or it is cancelled. The lock is held except during the write
// itself.
void SecureFileStorage::RunWriter(Shared& shared, const engine::CancelToken& token) {
    std::unique_lock lock(shared.mutex);
    while (shared.queued > 0 && !token.IsCancellationRequested()) {
        WriteBatch& batch = shared.batches.front();
        // The task is moved out because the batch may be recycled or removed before the write
        // begins; next marks how far the batch has been consumed.
        WriteTask task = std::move(batch.tasks[batch.next++]);
        --shared.queued;
        if (batch.next == batch.tasks.size()) {
            // The emptied vector keeps its capacity for a later outbox, up to kSpareBatches of
            // them.
            if (shared.spare.size() < kSpareBatches) {
                batch.tasks.clear();
                shared.spare.push_back(std::move(batch.tasks));
            }
            shared.batches.pop_front();
        }
        lock.unlock();
        const SaveOutcome outcome = Write(shared, task);
        lock.lock();
        shared.results.push_back({task.queue, outcome});
    }
    // Still under the lock that saw the queue empty, so a pump that adds a batch afterwards finds
    // this place free and starts a new writer.
    --shared.writers;
}

// Enciphers before taking the gate, so a synchronous save or load of the key waits for the file
// write at most, not for the cipher.
SaveOutcome SecureFileStorage::Write(const Shared& shared, WriteTask& task) {
    const auto cipherText =
        StoredValueCipher::EncryptString(task.text, task.password, shared.constants);
    std::lock_guard lock(task.gate->mutex);
    // Tested before the cipher result, so an obsolete text that also failed to encipher reports
    // Superseded and does not mark its owner dirty.
    if (task.epoch != task.gate->epoch) {
        return SaveOutcome::Superseded;
    }
    if (!cipherText) {
        return SaveOutcome::Failed;
    }
    if (task.gate->guarded) {
        engine::Log::Error("Save record " + task.gate->key +
                           " is kept as it is: its damaged file could not be copied");
        return SaveOutcome::Failed;
    }
    return WriteFile(shared.folder / (task.gate->key + std::string(kExtension)), *cipherText)
               ? SaveOutcome::Written
               : SaveOutcome::Failed;
}

// The finished callback is taken out first, since Start puts the next job's callback in the same
// place. It runs last, when the queue is consistent again and may be saved to, cancelled or
// superseded.
void SecureFileStorage::OnJobDone(KeyQueue& queue, SaveOutcome outcome) {
    queue.busy = false;
    const SaveDone done = std::exchange(queue.runningDone, {});
    // A failed job does not hold up the ones behind it.
    if (!queue.waiting.empty()) {
        SaveJob next = std::move(queue.waiting.front());
        queue.waiting.pop_front();
        Start(queue, std::move(next));
    }
    if (done) {
        done(outcome);
    }
}

// Absent becomes an empty string and Unreadable becomes nothing, so a caller can tell a new game
// from a damaged record.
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

// Reads what is on disk, without regard to queued texts. Damage in the framing and damage found by
// the cipher both lead to a copy being kept before Unreadable is returned.
RecordLoad SecureFileStorage::LoadRecord(std::string_view key, std::string_view password) {
    if (!CheckKey(key)) {
        return {RecordStatus::Unreadable, {}};
    }
    const std::filesystem::path path = GetFilePath(key);
    std::error_code error;
    // The link itself is inspected, not its target, so a dangling link counts as present. An
    // inspection error gives a type other than not_found and falls through to the read.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return {RecordStatus::Absent, {}};
    }
    // A worker does not replace the file between the read and the copy of damaged bytes.
    const std::unique_lock lock = LockGate(key);
    // Anything else that is there, even when it can't be inspected, is a record of this key.
    std::optional<std::string> content = engine::Files::ReadText(path);
    const std::optional<std::string> cipherText =
        content ? DecodeRecord(*content) : std::optional<std::string>();
    if (!cipherText) {
        engine::Log::Error("Can't read save record " + std::string(key));
        KeepUnreadableCopy(key, content);
        return {RecordStatus::Unreadable, {}};
    }
    std::optional<std::string> text =
        StoredValueCipher::DecryptString(*cipherText, password, m_constants);
    if (!text) {
        engine::Log::Error("Can't decipher save record " + std::string(key));
        KeepUnreadableCopy(key, content);
        return {RecordStatus::Unreadable, {}};
    }
    SetGuarded(key, false);  // It reads again: an owner that can't parse it copies it.
    // Only the latest successful read is remembered, for an owner that reports right after loading
    // that it can't parse the text.
    m_lastReadKey = key;
    m_lastReadBytes = std::move(*content);
    return {RecordStatus::Read, std::move(*text)};
}

void SecureFileStorage::KeepUnparsable(std::string_view key) {
    if (!CheckKey(key)) {
        return;
    }
    engine::Log::Error("Save record " + std::string(key) + " can't be parsed");
    const std::unique_lock lock = LockGate(key);
    if (m_lastReadKey == key) {
        // The bytes the owner was given, even if a queued write has replaced the file since.
        KeepUnreadableCopy(key, m_lastReadBytes);
    } else {
        KeepUnreadableCopy(key);
    }
}

// The flag lives twice: m_guarded serves the store and outlasts a missing queue, the gate's copy
// serves the workers.
void SecureFileStorage::SetGuarded(std::string_view key, bool guarded) {
    if (guarded) {
        m_guarded.insert(std::string(key));
    } else if (const auto found = m_guarded.find(key); found != m_guarded.end()) {
        m_guarded.erase(found);
    }
    if (KeyQueue* queue = FindQueue(key)) {
        queue->gate->guarded = guarded;  // The caller holds the gate's lock.
    }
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

// The caller holds the key's gate if there is one. Say damaged bytes A were kept as
// "x.kgs.unreadable": different bytes B find that name taken and go to "x.kgs.unreadable.2", while
// A seen again matches the first copy and writes nothing.
void SecureFileStorage::KeepUnreadableCopy(std::string_view key,
                                           const std::optional<std::string>& read) {
    // The owner may write a fresh record over the damaged one; a byte-identical copy beside it
    // keeps the player's data for recovery. An earlier copy is never replaced: each different
    // damaged content gets its own name ("x.kgs.unreadable", then "x.kgs.unreadable.2", ...).
    const std::filesystem::path path = GetFilePath(key);
    const std::optional<std::string> bytes = read ? read : RawBytes(path);
    if (!bytes) {
        // Without a copy the file must stay as it is: writes and deletes of the key are refused.
        SetGuarded(key, true);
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
        // A copy that can't be read compares as different too, so its name is passed over and its
        // file left alone.
        if (!error && taken && RawBytes(copy) != bytes) {
            continue;
        }
        if (!error && taken) {
            SetGuarded(key, false);
            return;  // These damaged bytes are kept already.
        }
        // The copy is read back and compared; only then may the damaged record be written over.
        if (!error && engine::Files::WriteAtomic(copy, *bytes) && RawBytes(copy) == bytes) {
            SetGuarded(key, false);
            engine::Log::Warning("Kept a copy of the unreadable save record: " + copy.string());
            return;
        }
        SetGuarded(key, true);
        engine::Log::Error("Can't keep a copy of the unreadable save record " + path.string() +
                           "; it will not be written over");
        return;
    }
}

std::optional<std::string> SecureFileStorage::RawBytes(const std::filesystem::path& path) {
    return engine::Files::ReadText(path);
}

// False means the callback will not be called. For an absent record it runs inside this call with
// an empty string; otherwise it comes later, with nothing if deciphering failed, and not at all if
// the store is gone by then.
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
    std::optional<std::string> cipherText;
    {
        // The gate covers the read and the copy of damaged bytes; deciphering works on text
        // already in memory and needs no lock.
        const std::unique_lock lock = LockGate(key);
        cipherText = ReadFile(path);
        if (!cipherText) {
            engine::Log::Error("Can't read save record " + std::string(key));
            KeepUnreadableCopy(key);
            return false;
        }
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
            // Released before the callback, so the callback can start the next load.
            store->m_loadBusy = false;
            callback(status == engine::JobStatus::Completed ? std::move(text) : std::nullopt);
        }
    };
    m_workers.Run(std::move(work), std::move(completion));
    return true;
}

// Drops waiting writes but lets a started one finish, as the epoch stays the same. Of three
// captured writes of an idle key, routing starts the first and the other two end as Dropped, which
// marks their owners dirty again.
void SecureFileStorage::Cancel(std::string_view key) {
    Route(m_captured.size());
    if (KeyQueue* queue = FindQueue(key)) {
        DropWaiting(*queue, SaveOutcome::Dropped);
    }
}

void SecureFileStorage::Delete(std::string_view key) {
    if (!CheckKey(key)) {
        return;
    }
    // Without this a write still queued would bring the file back after the delete.
    Supersede(key);
    const std::unique_lock lock = LockGate(key);
    if (CheckWritable(key)) {
        engine::Files::Delete(GetFilePath(key));
    }
}

// Puts the length in front, seven bits per byte with the lowest first; the high bit says another
// byte follows. A length of 300 becomes AC 02: 300 & 7F is 2C, with 80 added AC, and 300 >> 7 is
// 2.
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
        // AC 02 gives 2C (44) plus 2 << 7 (256), that is 300. The fifth byte shifts by 28, well
        // within 64 bits.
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

// A failed read and a bad prefix give the same empty answer; the caller treats both as an
// unreadable record.
std::optional<std::string> SecureFileStorage::ReadFile(const std::filesystem::path& path) {
    const std::optional<std::string> content = engine::Files::ReadText(path);
    if (!content) {
        return std::nullopt;
    }
    return DecodeRecord(*content);
}

}  // namespace game
