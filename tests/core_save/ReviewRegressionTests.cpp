/*
 * Covers two cases of something new taking the place of something gone: a component built in a
 * destroyed one's memory, and a file store used in a later runtime. Both leave the stale state in
 * place until the successor is used, then check that the successor's data is what gets stored.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "SaveRuntimeFixture.h"
#include "core/save/SaveLoadManager.h"
#include "core/save/SecureFileStorage.h"
#include "engine/Runtime.h"

namespace game {
namespace {

class PlayerRecord : public engine::Trackable, public ISaveableComponent {
public:
    explicit PlayerRecord(std::string text) : m_text(std::move(text)) {}
    std::string SaveKey() const override { return "player"; }
    std::string Serialize() override { return m_text; }
    bool IsDirty() const override { return m_dirty; }
    void SetDirty(bool dirty) override { m_dirty = dirty; }

private:
    std::string m_text;
    bool m_dirty = true;
};

using ReviewSaveTest = testing::SaveRuntimeTest;

// A component destroyed without unregistering leaves a gone entry; a new component built at the
// same address must still be registered, and saved.
TEST_F(ReviewSaveTest, SaverRegistersANewComponentAtAGoneOnesAddress) {
    CommonComponentSaver saver;
    // Building both records in one buffer guarantees equal addresses, which separate allocations
    // would not. Their lifetimes are ended by hand, so the second must be unregistered before its
    // destructor runs.
    alignas(PlayerRecord) unsigned char bytes[sizeof(PlayerRecord)];
    auto* first = new (bytes) PlayerRecord("{\"run\":1}");
    saver.Register(first);
    first->~PlayerRecord();
    auto* second = new (bytes) PlayerRecord("{\"run\":2}");
    saver.Register(second);

    EXPECT_FALSE(m_log.Contains("Component already exists in list"));
    EXPECT_TRUE(saver.SaveAll(true));
    EXPECT_EQ(Record("common_component_player").value_or("<unreadable>"), "{\"run\":2}");
    saver.Unregister(second);
    EXPECT_EQ(saver.Count(), 0u);
    second->~PlayerRecord();
}

}  // namespace

// The store works on its runtime's workers; a later runtime must get a store of its own even when
// nobody reset the old one.
TEST(FileStoreRuntimeTest, ALaterRuntimeGetsAFreshStoreInItsOwnFolder) {
    testing::TempFolder first;
    testing::TempFolder second;
    SecureFileStorage::ResetInstance();
    {
        // The inner block ends the first runtime without resetting the store, leaving the old
        // instance for the next runtime to meet.
        engine::RuntimeOptions options;
        options.privateFolder = first.Path().string();
        engine::Runtime runtime(options);
        EXPECT_TRUE(SecureFileStorage::Instance().SaveSync("record", "one", "password"));
    }
    engine::RuntimeOptions options;
    options.privateFolder = second.Path().string();
    engine::Runtime runtime(options);
    bool written = false;
    SecureFileStorage::Instance().SaveAsync("record", "two", "password", [&](SaveOutcome outcome) {
        written = outcome == SaveOutcome::Written;
    });
    // The outcome is delivered while frames run; the loop stops once the write is reported and
    // gives up after 100 frames.
    for (int frame = 0; frame < 100 && !written; ++frame) {
        runtime.Workers().WaitIdle();
        runtime.Step(0.1f);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(SecureFileStorage::Instance().LoadSync("record", "password").value_or(""), "two");
    EXPECT_TRUE(std::filesystem::exists(SecureFileStorage::Instance().GetFilePath("record")));
    // The record sits one folder below the private folder, hence two parent_path calls.
    EXPECT_EQ(SecureFileStorage::Instance().GetFilePath("record").parent_path().parent_path(),
              second.Path());
    SecureFileStorage::ResetInstance();
}

}  // namespace game
