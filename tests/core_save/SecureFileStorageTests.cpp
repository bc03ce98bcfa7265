/*
 * Checks an encrypted record store from outside: the bytes it puts on disk, which of several
 * competing writes wins, and what becomes of records that can't be read. All tests but the last
 * share a fixture with a two-thread worker pool. There a queued write advances when WaitIdle,
 * which lets background work finish, alternates with DrainCompletions, which hands writes to the
 * workers and delivers outcomes into m_outcomes. Global fault hooks make file access fail or
 * observe it, and have to be cleared again. The last test uses whole runtimes instead, to check
 * that each gets its own store.
 */
#include "core/save/SecureFileStorage.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "SaveTestSupport.h"
#include "engine/Runtime.h"
#include "engine/Storage.h"
#include "engine/Workers.h"

namespace game {
namespace {

// Both strings are 16 characters long, the salt length and AES block size that DecodeIndependently
// hands to OpenSSL. That helper repeats the 1000 as a literal, so a change here has to be made
// there too.
const CipherConstants kConstants{"0123456789abcdef", "fedcba9876543210", 1000};
constexpr const char* kPassword = "fourteen-chars";

// A file that can't be opened gives the same empty string as an empty file, so a test that must
// tell them apart has to check existence itself.
std::string ReadRaw(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteRaw(const std::filesystem::path& path, const std::string& content) {
    // The temporary stream is flushed and closed at the end of this statement, so a read that
    // follows sees the whole content. Any earlier content is truncated.
    std::ofstream(path, std::ios::binary) << content;
}

// Reads a record file with OpenSSL directly, as another program would.
std::string DecodeIndependently(const std::string& file) {
    std::size_t length = 0;
    std::size_t at = 0;
    // The length prefix holds seven bits per byte, lowest first, and a set top bit means another
    // byte follows. A length of 428 is stored as AC 03: 0x2C gives 44, then 3 << 7 adds 384. A
    // prefix that is cut short makes at() throw, which fails the test.
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(file.at(at++));
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            break;
        }
    }
    EXPECT_EQ(file.size(), at + length);
    const std::string base64 = file.substr(at, length);
    std::vector<unsigned char> cipher(base64.size());
    int decoded =
        EVP_DecodeBlock(cipher.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                        static_cast<int>(base64.size()));
    // EVP_DecodeBlock counts the '=' padding as decoded zero bytes, so those are taken off again.
    // For 428 characters ending in one '=' it returns 321, and 320 remain, which is 20 whole
    // blocks. The text must have at least two characters here, so this helper is not meant for the
    // record of an empty text.
    decoded -= static_cast<int>(std::count(base64.end() - 2, base64.end(), '='));
    EXPECT_EQ(decoded % 16, 0);

    std::array<unsigned char, 16> key{};
    const std::string password = kPassword;
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(kConstants.salt.data()), 16, 1000,
                      EVP_sha1(), 16, key.data());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(),
                       reinterpret_cast<const unsigned char*>(kConstants.initVector.data()));
    // With padding on, OpenSSL would expect PKCS#7 bytes at the end and fail on a last block
    // filled up with zeros. With it off, the filler comes out as plain data and is stripped below.
    EVP_CIPHER_CTX_set_padding(context, 0);
    // The spare block is there because EVP_DecryptUpdate may in general write up to one block more
    // than its input length.
    std::vector<unsigned char> plain(static_cast<std::size_t>(decoded) + 16);
    int written = 0;
    int last = 0;
    EVP_DecryptUpdate(context, plain.data(), &written, cipher.data(), decoded);
    EVP_DecryptFinal_ex(context, plain.data() + written, &last);
    EVP_CIPHER_CTX_free(context);
    std::string text(plain.begin(), plain.begin() + written + last);
    // A text of 319 bytes in 320 decrypted bytes leaves one zero to remove. A text that itself
    // ended in a zero byte could not be told from filler.
    while (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return text;
}

class SecureFileStorageTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The hooks are global, so one left set by a test that stopped at an ASSERT would carry
        // over into the next test. Waiting afterwards keeps jobs from running on while the members
        // are destroyed.
        engine::WriteFaults::afterOpen = nullptr;
        engine::ReadFaults::denied = nullptr;
        m_workers.WaitIdle();
    }

    // Runs every background job and completion, as frames of the game would.
    void Settle() {
        // One round is not enough, because a completion can start more work: the hand-over of
        // queued writes, or the next job of the same key. WaitIdle alone runs no completions.
        while (m_workers.PendingCount() > 0) {
            m_workers.WaitIdle();
            m_workers.DrainCompletions();
        }
    }
    // Queues a write that records how it ended.
    void Queue(const std::string& key, const std::string& text) {
        // The text doubles as the job's label in m_outcomes, whose order is that in which outcomes
        // were delivered, not that in which the jobs were queued.
        m_store.SaveAsync(key, text, kPassword, [this, text](SaveOutcome outcome) {
            m_outcomes.push_back({text, outcome});
        });
    }
    std::optional<std::string> Load(const std::string& key) {
        return m_store.LoadSync(key, kPassword);
    }
    std::filesystem::path PathOf(const std::string& key) { return m_store.GetFilePath(key); }

    testing::LogCapture m_log;
    testing::TempFolder m_folder;
    engine::WorkerPool m_workers{2};
    // The store is built from the folder and the workers, so it must be declared after both.
    // Destruction runs in reverse: the store goes before its workers, and the workers before the
    // folder is removed.
    SecureFileStorage m_store{m_folder.Path() / "pFiles", m_workers, kConstants};
    std::vector<std::pair<std::string, SaveOutcome>> m_outcomes;
};

TEST_F(SecureFileStorageTest, FileDecodesWithPlainOpenSsl) {
    // Long enough to need a two-byte length prefix: 319 bytes in UTF-8 fill 20 blocks, whose 320
    // bytes become 428 Base64 characters, more than the 127 that one prefix byte can hold.
    const std::string text = "{\"house\":\"" + std::string(300, 'a') + "\",\"ü\":1}";
    ASSERT_TRUE(m_store.SaveSync("player", text, kPassword));
    EXPECT_EQ(PathOf("player"), m_folder.Path() / "pFiles" / "player.kgs");
    EXPECT_EQ(DecodeIndependently(ReadRaw(PathOf("player"))), text);
    EXPECT_EQ(Load("player"), text);
}

TEST_F(SecureFileStorageTest, EmptyTextIsOneZeroByteAndMissingRecordIsEmpty) {
    // LoadSync gives an empty string for a missing record, the same as for a stored empty text,
    // and creates no file. LoadRecord is the call that tells the two apart.
    EXPECT_EQ(Load("never_saved"), "");
    EXPECT_FALSE(std::filesystem::exists(PathOf("never_saved")));
    ASSERT_TRUE(m_store.SaveSync("empty", "", kPassword));
    EXPECT_EQ(ReadRaw(PathOf("empty")), std::string(1, '\0'));
    EXPECT_EQ(Load("empty"), "");
}

TEST_F(SecureFileStorageTest, QueuedSavesOfOneKeyLandInOrder) {
    Queue("player", "first");
    Queue("player", "second");
    Queue("player", "third");
    EXPECT_TRUE(m_store.IsBusy("player"));
    // The first write counts as started as soon as it is queued, so three saves leave two in the
    // queue.
    EXPECT_EQ(m_store.QueuedCount("player"), 2u);
    Settle();
    const std::vector<std::pair<std::string, SaveOutcome>> expected{
        {"first", SaveOutcome::Written},
        {"second", SaveOutcome::Written},
        {"third", SaveOutcome::Written}};
    EXPECT_EQ(m_outcomes, expected);
    EXPECT_EQ(Load("player"), "third");
}

TEST_F(SecureFileStorageTest, KeysAreWrittenIndependently) {
    Queue("a", "text of a");
    Queue("b", "text of b");
    EXPECT_TRUE(m_store.IsBusy("a"));
    EXPECT_TRUE(m_store.IsBusy("b"));
    Settle();
    EXPECT_EQ(Load("a"), "text of a");
    EXPECT_EQ(Load("b"), "text of b");
}

TEST_F(SecureFileStorageTest, CancelDropsQueuedJobsButTheRunningOneWrites) {
    // Cancelling a key that has no queue must be harmless.
    m_store.Cancel("no_queue_yet");
    Queue("player", "running");
    Queue("player", "queued");
    m_store.Cancel("player");
    EXPECT_EQ(m_store.QueuedCount("player"), 0u);
    Settle();
    // The dropped job is reported first, since the running one has no outcome until its write is
    // done.
    const std::vector<std::pair<std::string, SaveOutcome>> expected{
        {"queued", SaveOutcome::Dropped}, {"running", SaveOutcome::Written}};
    EXPECT_EQ(m_outcomes, expected);
    EXPECT_EQ(Load("player"), "running");
}

TEST_F(SecureFileStorageTest, SyncWriteSupersedesRunningAndQueuedJobs) {
    Queue("player", "old running");
    Queue("player", "old queued");
    // Both older jobs are still unfinished here. If either wrote its text after this call
    // returned, an old state would replace the newest one.
    ASSERT_TRUE(m_store.SaveSync("player", "newest", kPassword));
    Settle();
    EXPECT_EQ(Load("player"), "newest");
    const std::vector<std::pair<std::string, SaveOutcome>> expected{
        {"old queued", SaveOutcome::Superseded}, {"old running", SaveOutcome::Superseded}};
    EXPECT_EQ(m_outcomes, expected);

    // Jobs queued after the synchronous write are newer and still land.
    Queue("player", "later");
    Settle();
    EXPECT_EQ(Load("player"), "later");
}

TEST_F(SecureFileStorageTest, DeleteKeepsARunningJobFromRecreatingTheFile) {
    ASSERT_TRUE(m_store.SaveSync("quest_manager", "saved", kPassword));
    Queue("quest_manager", "running");
    Queue("quest_manager", "queued");
    // Deleting supersedes unfinished writes just as a synchronous save does; otherwise the running
    // job would bring the file back after its removal.
    m_store.Delete("quest_manager");
    Settle();
    EXPECT_FALSE(std::filesystem::exists(PathOf("quest_manager")));
    EXPECT_EQ(Load("quest_manager"), "");
    m_store.Delete("quest_manager");  // No file: nothing happens.
    EXPECT_TRUE(m_log.Messages().empty());
}

TEST_F(SecureFileStorageTest, FailedWriteKeepsTheOldFileAndTheQueueMoving) {
    ASSERT_TRUE(m_store.SaveSync("player", "old", kPassword));
    // Returning false makes the write fail after its file was opened. The old record must survive
    // even then, so a save may not destroy the existing content before the new one is complete.
    engine::WriteFaults::afterOpen = [](const std::filesystem::path&) { return false; };
    EXPECT_FALSE(m_store.SaveSync("player", "lost", kPassword));
    EXPECT_TRUE(m_log.Contains("Can't write to file!"));
    EXPECT_EQ(Load("player"), "old");

    Queue("player", "fails");
    Queue("player", "after the failure");
    // Stopping at the first outcome lifts the fault between the two jobs. With Settle here the
    // second write would meet the fault as well and fail.
    while (m_outcomes.empty()) {  // The first job's write fails...
        m_workers.WaitIdle();
        m_workers.DrainCompletions();
    }
    engine::WriteFaults::afterOpen = nullptr;
    Settle();  // ...and the next one still runs.
    const std::vector<std::pair<std::string, SaveOutcome>> expected{
        {"fails", SaveOutcome::Failed}, {"after the failure", SaveOutcome::Written}};
    EXPECT_EQ(m_outcomes, expected);
    EXPECT_EQ(Load("player"), "after the failure");
}

TEST_F(SecureFileStorageTest, QueuedWritesRunOnTheWorkersAfterTheFrameThatQueuedThem) {
    std::vector<std::thread::id> writers;
    std::mutex mutex;
    engine::WriteFaults::afterOpen = [&](const std::filesystem::path&) {
        // The two writes may run on both workers at once, so the hook can be entered by two
        // threads.
        std::lock_guard lock(mutex);
        writers.push_back(std::this_thread::get_id());
        return true;
    };
    Queue("a", "text of a");
    Queue("b", "text of b");
    m_workers.WaitIdle();
    EXPECT_TRUE(writers.empty());  // Handed over when the frame's completions run.
    Settle();
    // The hook refers to locals of this test, so it is cleared before they go out of scope.
    engine::WriteFaults::afterOpen = nullptr;
    ASSERT_EQ(writers.size(), 2u);
    for (const std::thread::id id : writers) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
    EXPECT_EQ(Load("a"), "text of a");
    EXPECT_EQ(Load("b"), "text of b");
}

TEST_F(SecureFileStorageTest, OutcomesAreTakenABoundedNumberPerFrame) {
    // Two full shares and five more: with at most kMaxResultsPerFrame outcomes per round, delivery
    // needs at least three rounds.
    constexpr std::size_t kKeys = SecureFileStorage::kMaxResultsPerFrame * 2 + 5;
    for (std::size_t i = 0; i < kKeys; ++i) {
        Queue("record_" + std::to_string(i), "text " + std::to_string(i));
    }
    std::size_t rounds = 0;
    while (m_workers.PendingCount() > 0) {
        const std::size_t before = m_outcomes.size();
        m_workers.WaitIdle();
        m_workers.DrainCompletions();
        EXPECT_LE(m_outcomes.size() - before, SecureFileStorage::kMaxResultsPerFrame);
        ++rounds;
    }
    EXPECT_GE(rounds, 3u);
    ASSERT_EQ(m_outcomes.size(), kKeys);
    for (std::size_t i = 0; i < kKeys; ++i) {
        EXPECT_EQ(m_outcomes[i].second, SaveOutcome::Written);
        EXPECT_EQ(Load("record_" + std::to_string(i)), "text " + std::to_string(i));
    }
}

TEST_F(SecureFileStorageTest, AFrameStartsABoundedNumberOfQueuedWrites) {
    constexpr std::size_t kKeys = SecureFileStorage::kMaxRoutedPerFrame * 2 + 5;
    std::size_t opened = 0;
    std::mutex mutex;
    engine::WriteFaults::afterOpen = [&](const std::filesystem::path&) {
        std::lock_guard lock(mutex);
        ++opened;
        return true;
    };
    for (std::size_t i = 0; i < kKeys; ++i) {
        Queue("record_" + std::to_string(i), "text " + std::to_string(i));
    }
    // Every queued write counts as started at once, though the first frame hands over only some.
    EXPECT_TRUE(m_store.IsBusy("record_" + std::to_string(kKeys - 1)));
    EXPECT_EQ(m_store.QueuedCount("record_" + std::to_string(kKeys - 1)), 0u);
    m_workers.WaitIdle();
    m_workers.DrainCompletions();
    // This lets the workers finish what the single drain handed over. Without a second drain no
    // further writes are started, so the count below is exactly one pass.
    m_workers.WaitIdle();
    {
        // The counter is raised on worker threads, so it is read under the same mutex.
        std::lock_guard lock(mutex);
        EXPECT_EQ(opened, SecureFileStorage::kMaxRoutedPerFrame);
    }
    Settle();
    engine::WriteFaults::afterOpen = nullptr;
    ASSERT_EQ(m_outcomes.size(), kKeys);
    for (std::size_t i = 0; i < kKeys; ++i) {
        EXPECT_EQ(m_outcomes[i].second, SaveOutcome::Written);
        EXPECT_EQ(Load("record_" + std::to_string(i)), "text " + std::to_string(i));
    }
}

// Writes queued behind a long pass and not handed to the workers yet follow the same rules as
// any queued write: per-key order, superseding, cancelling and deleting.
TEST_F(SecureFileStorageTest, WritesWaitingBehindAPassKeepTheRulesOfQueuedWrites) {
    // Ten more writes than one pass takes, so the keys queued after them are still waiting when
    // the first drain is over.
    for (std::size_t i = 0; i < SecureFileStorage::kMaxRoutedPerFrame + 10; ++i) {
        Queue("record_" + std::to_string(i), "text");
    }
    Queue("player", "first");
    Queue("player", "second");
    Queue("quest_manager", "running");
    Queue("quest_manager", "queued");
    Queue("work_controller", "running");
    Queue("work_controller", "dropped");
    m_workers.WaitIdle();
    m_workers.DrainCompletions();  // The first frame's share only.
    // "first" counts as started although no worker has it yet, which leaves only "second" in the
    // queue.
    EXPECT_EQ(m_store.QueuedCount("player"), 1u);
    ASSERT_TRUE(m_store.SaveSync("player", "newest", kPassword));
    m_store.Delete("quest_manager");
    m_store.Cancel("work_controller");
    Settle();
    EXPECT_EQ(Load("player"), "newest");
    EXPECT_FALSE(std::filesystem::exists(PathOf("quest_manager")));
    EXPECT_EQ(Load("work_controller"), "running");
    // Finds the first entry with the given text. "running" was queued for two keys with different
    // fates, so it can't be looked up this way; the files themselves are checked for those.
    const auto outcomeOf = [this](const std::string& text) {
        const auto found = std::find_if(m_outcomes.begin(), m_outcomes.end(),
                                        [&text](const auto& entry) { return entry.first == text; });
        return found == m_outcomes.end() ? std::optional<SaveOutcome>() : found->second;
    };
    EXPECT_EQ(outcomeOf("first"), SaveOutcome::Superseded);
    EXPECT_EQ(outcomeOf("second"), SaveOutcome::Superseded);
    EXPECT_EQ(outcomeOf("queued"), SaveOutcome::Superseded);
    EXPECT_EQ(outcomeOf("dropped"), SaveOutcome::Dropped);
    // Ten fillers beyond one pass and the six named writes make 16: every write ends in exactly
    // one outcome, whether it was written, superseded or dropped.
    EXPECT_EQ(m_outcomes.size(), SecureFileStorage::kMaxRoutedPerFrame + 16);
}

TEST_F(SecureFileStorageTest, WritesNotStartedWhenTheStoreGoesAreDropped) {
    // Declared outside the block so that it outlives the store: a callback arriving late would
    // still have a valid vector to add to, and the final check would notice it.
    std::vector<SaveOutcome> outcomes;
    {
        SecureFileStorage store(m_folder.Path() / "other", m_workers, kConstants);
        for (int i = 0; i < 50; ++i) {
            store.SaveAsync("record_" + std::to_string(i), "text", kPassword,
                            [&outcomes](SaveOutcome outcome) { outcomes.push_back(outcome); });
        }
        m_workers.WaitIdle();
        m_workers.DrainCompletions();  // Handed over; the writers may be running.
    }
    Settle();
    // Settle drains the shared pool after the store is gone. The callbacks must not run at all,
    // not even with SaveOutcome::Dropped.
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(SecureFileStorageTest, UnparsableBytesAreKeptEvenWhenAQueuedWriteReplacedThem) {
    ASSERT_TRUE(m_store.SaveSync("player", "not json", kPassword));
    const std::string damaged = ReadRaw(PathOf("player"));
    Queue("player", "{\"newer\":1}");
    // The load does not wait for the queued write; it returns what is on disk now.
    ASSERT_EQ(m_store.LoadRecord("player", kPassword).text, "not json");
    Settle();  // The queued write lands before the owner reports the text it could not parse.
    ASSERT_NE(ReadRaw(PathOf("player")), damaged);
    // The file already holds the newer record, so the copy has to come from the bytes that
    // LoadRecord read, and the newer record must stay in place.
    m_store.KeepUnparsable("player");
    std::filesystem::path copy = PathOf("player");
    copy += ".unreadable";
    EXPECT_EQ(ReadRaw(copy), damaged);
    EXPECT_EQ(Load("player"), "{\"newer\":1}");
}

TEST_F(SecureFileStorageTest, DamagedRecordsAreUnreadableAndKeptByteForByte) {
    // The comma operator saves the record before its path is read. Seven bytes of text fill one
    // block, 16 bytes become 24 Base64 characters, and so the prefix is a single byte, which
    // substr(1) below relies on.
    const std::string good =
        ReadRaw((m_store.SaveSync("good", "{\"a\":1}", kPassword), PathOf("good")));
    const std::string cipher = good.substr(1);
    // The entries must differ from one another, because the copy numbers checked below grow by one
    // for each new content. The four-character case is valid Base64 but holds just three bytes, so
    // it gets as far as the block size check.
    const std::vector<std::string> damaged{
        std::string(),                                    // no prefix at all
        std::string("\x80\x80", 2),                       // prefix cut short
        std::string("\xFF\xFF\xFF\xFF\x7F", 5),           // length beyond 32 bits
        std::string("\x80\x80\x80\x80\x80\x01", 6),       // prefix longer than five bytes
        std::string("\xFF\xFF\xFF\xFF\x07", 5) + cipher,  // 2 GB claimed, a few bytes there
        static_cast<char>(cipher.size() + 1) + cipher,    // one byte short
        std::string(1, '\x05') + "!!!!!",                 // not Base64
        std::string(1, '\x04') + "QUJD",                  // not whole blocks
        good + "x",                                       // trailing bytes
        std::string(1, '\0') + cipher,                    // zero length before content
        std::string(64, '\0'),                            // a file of zeros
        good.substr(0, good.size() - 3),                  // truncated
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        WriteRaw(PathOf("damaged"), damaged[i]);
        m_log.Clear();
        const RecordLoad record = m_store.LoadRecord("damaged", kPassword);
        EXPECT_EQ(record.status, RecordStatus::Unreadable) << "case " << i;
        // This second read meets the same bytes and must add no copy, or the numbering would run
        // ahead of the loop.
        EXPECT_FALSE(Load("damaged").has_value()) << "case " << i;
        EXPECT_TRUE(m_log.Contains("save record damaged")) << "case " << i;
        // Every different damaged content gets its own copy; none replaces an earlier one.
        std::filesystem::path copy = PathOf("damaged");
        // The first copy has no number and the second is number 2, so index 1 maps to
        // ".unreadable.2" and index 11 to ".unreadable.12".
        copy += i == 0 ? ".unreadable" : ".unreadable." + std::to_string(i + 1);
        EXPECT_EQ(ReadRaw(copy), damaged[i]) << "case " << i;
    }
    std::filesystem::path first = PathOf("damaged");
    first += ".unreadable";
    EXPECT_EQ(ReadRaw(first), damaged[0]);
    // The same bytes read again are not copied again.
    std::filesystem::path next = PathOf("damaged");
    next += ".unreadable." + std::to_string(damaged.size() + 1);
    EXPECT_EQ(m_store.LoadRecord("damaged", kPassword).status, RecordStatus::Unreadable);
    EXPECT_FALSE(std::filesystem::exists(next));
}

TEST_F(SecureFileStorageTest, RecordsAreAbsentReadOrUnreadable) {
    EXPECT_EQ(m_store.LoadRecord("never", kPassword).status, RecordStatus::Absent);
    ASSERT_TRUE(m_store.SaveSync("empty", "", kPassword));
    const RecordLoad empty = m_store.LoadRecord("empty", kPassword);
    EXPECT_EQ(empty.status, RecordStatus::Read);
    EXPECT_EQ(empty.text, "");
    ASSERT_TRUE(m_store.SaveSync("player", "{\"money\":5}", kPassword));
    const RecordLoad player = m_store.LoadRecord("player", kPassword);
    EXPECT_EQ(player.status, RecordStatus::Read);
    EXPECT_EQ(player.text, "{\"money\":5}");
    // A refused key is reported as Unreadable, not as Absent, so it does not look like a record
    // that was simply never saved.
    EXPECT_EQ(m_store.LoadRecord("../player", kPassword).status, RecordStatus::Unreadable);
    EXPECT_FALSE(std::filesystem::exists(PathOf("never")));
}

TEST_F(SecureFileStorageTest, UnparsableRecordIsCopiedBeforeItIsWrittenOver) {
    ASSERT_TRUE(m_store.SaveSync("player", "not json", kPassword));
    const std::string damaged = ReadRaw(PathOf("player"));
    m_log.Clear();
    // Decryption succeeds for this record, so only the owner of the text can tell that it is
    // damaged and has to report it. Nothing was loaded beforehand, and the copy must still match
    // the file.
    m_store.KeepUnparsable("player");
    EXPECT_TRUE(m_log.Contains("Save record player can't be parsed"));
    ASSERT_TRUE(m_store.SaveSync("player", "{}", kPassword));
    std::filesystem::path copy = PathOf("player");
    copy += ".unreadable";
    EXPECT_EQ(ReadRaw(copy), damaged);
    EXPECT_EQ(Load("player"), "{}");
}

TEST_F(SecureFileStorageTest, RecordThatCannotBeCopiedIsNeverWrittenOver) {
    ASSERT_TRUE(m_store.SaveSync("player", "{\"money\":5}", kPassword));
    const std::string original = ReadRaw(PathOf("player"));
    const std::filesystem::path denied = PathOf("player");
    // Captures the path by value, so the hook needs nothing from the fixture when a worker calls
    // it, and blocks reads of this one file.
    engine::ReadFaults::denied = [denied](const std::filesystem::path& file) {
        return file == denied;
    };
    m_log.Clear();
    EXPECT_EQ(m_store.LoadRecord("player", kPassword).status, RecordStatus::Unreadable);
    EXPECT_TRUE(m_log.Contains("Can't keep a copy of the unreadable save record"));
    // With no copy to fall back on, the file holds the last trace of the record. The synchronous
    // save, the queued save and the delete must therefore all leave it as it is.
    EXPECT_FALSE(m_store.SaveSync("player", "{}", kPassword));
    Queue("player", "{\"queued\":1}");
    Settle();
    m_store.Delete("player");
    engine::ReadFaults::denied = nullptr;
    EXPECT_EQ(ReadRaw(PathOf("player")), original);
    ASSERT_EQ(m_outcomes.size(), 1U);
    EXPECT_EQ(m_outcomes[0].second, SaveOutcome::Failed);
    // Once the file reads again, it is a record like any other.
    EXPECT_EQ(Load("player"), "{\"money\":5}");
    EXPECT_TRUE(m_store.SaveSync("player", "{}", kPassword));
}

TEST_F(SecureFileStorageTest, RefusesKeysThatAreNotPlainFileNames) {
    for (const std::string key : {"", "..", "../escape", "a/b", "a\\b", "/tmp/abs", "a b",
                                  "caf\xC3\xA9", "x..y", "new\nline"}) {
        m_log.Clear();
        EXPECT_FALSE(m_store.SaveSync(key, "text", kPassword)) << key;
        EXPECT_FALSE(Load(key).has_value()) << key;
        Queue(key, "text");
        EXPECT_TRUE(m_store.GetFilePath(key).empty()) << key;
        EXPECT_TRUE(m_log.Contains("Refused save record key")) << key;
    }
    // From inside pFiles the key "../escape" would lead to this path, one level above the store's
    // folder.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "escape.kgs"));
    EXPECT_TRUE(std::all_of(m_outcomes.begin(), m_outcomes.end(),
                            [](const auto& entry) { return entry.second == SaveOutcome::Failed; }));
    // Letters, digits, '-', '_' and single dots are accepted; "x..y" above shows that two dots in
    // a row are not.
    EXPECT_TRUE(SecureFileStorage::IsValidKey("My-House_2.v1_house_manager"));
}

TEST_F(SecureFileStorageTest, LoadAsyncServesOneRequestAtATime) {
    ASSERT_TRUE(m_store.SaveSync("player", "stored", kPassword));
    std::vector<std::optional<std::string>> results;
    auto collect = [&results](std::optional<std::string> text) { results.push_back(text); };
    EXPECT_TRUE(m_store.LoadAsync("missing", kPassword, collect));
    EXPECT_TRUE(m_store.LoadAsync("player", kPassword, collect));
    // The request for the missing record did not take up the one slot, but the one for "player"
    // does until it is delivered. A refused request returns false and its callback is not run,
    // hence two results below.
    EXPECT_FALSE(m_store.LoadAsync("player", kPassword, collect));
    Settle();
    const std::vector<std::optional<std::string>> expected{std::string(), std::string("stored")};
    EXPECT_EQ(results, expected);
}

}  // namespace
}  // namespace game

namespace game {

// The store works on its runtime's workers; a later runtime must get a store of its own even when
// nobody reset the old one.
TEST(FileStoreRuntimeTest, ALaterRuntimeGetsAFreshStoreInItsOwnFolder) {
    testing::TempFolder first;
    testing::TempFolder second;
    {
        engine::RuntimeOptions options;
        options.privateFolder = first.Path().string();
        engine::Runtime runtime(options);
        // Using the store while the first runtime lives creates the instance that the second
        // runtime must not inherit.
        EXPECT_TRUE(SecureFileStorage::Instance().SaveSync("record", "one", "password"));
    }
    engine::RuntimeOptions options;
    options.privateFolder = second.Path().string();
    engine::Runtime runtime(options);
    bool written = false;
    SecureFileStorage::Instance().SaveAsync("record", "two", "password", [&](SaveOutcome outcome) {
        written = outcome == SaveOutcome::Written;
    });
    // The limit turns an outcome that never arrives into a failed test instead of an endless loop.
    for (int frame = 0; frame < 100 && !written; ++frame) {
        runtime.Workers().WaitIdle();
        runtime.Step(0.1f);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(SecureFileStorage::Instance().LoadSync("record", "password").value_or(""), "two");
    EXPECT_TRUE(std::filesystem::exists(SecureFileStorage::Instance().GetFilePath("record")));
    // The record lies in a subfolder of the private folder, so two steps up from the file lead to
    // the runtime's own folder.
    EXPECT_EQ(SecureFileStorage::Instance().GetFilePath("record").parent_path().parent_path(),
              second.Path());
}

}  // namespace game
