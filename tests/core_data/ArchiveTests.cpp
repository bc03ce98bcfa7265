/*
 * Checks how the game data archive is read, at two levels: engine::Archive opens zip bytes and
 * extracts single entries with a password, and ReferencesManager loads all documents when it is
 * constructed and then hands them out by GameDataFile. The tests use the packed archive of the
 * game or small ones built on the spot. Since loading errors are logged during construction, a
 * LogCapture has to exist before the manager it watches. Bad input is expected to give empty
 * results, a log message and a Problem() text.
 */
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

#include "DataFixtures.h"
#include "core/save/StoredValueCipher.h"
#include "engine/Archive.h"
#include "engine/Resources.h"

namespace game::test {
namespace {

const std::string& Password() {
    return GameSecrets::Current().archivePassword;
}

// Walks the enum by casting 0 to kGameDataFileCount - 1, so the GameDataFile values have to be
// contiguous from 0. The empty log at the end shows that loading and parsing raised no message.
TEST(DataArchive, PackedArchiveHoldsAllTwelveDocumentsAsJson) {
    LogCapture log;
    ReferencesManager references(PackedArchiveBytes(), Password());
    EXPECT_EQ(references.DocumentCount(), static_cast<std::size_t>(kGameDataFileCount));
    for (int file = 0; file < kGameDataFileCount; ++file) {
        const auto document = references.ReadJson(static_cast<GameDataFile>(file));
        ASSERT_TRUE(document) << ReferencesManager::FileName(static_cast<GameDataFile>(file));
        EXPECT_TRUE(document->is_object());
    }
    EXPECT_EQ(log.Count(), 0u);
}

TEST(DataArchive, EveryEntryIsProtectedByThePassword) {
    const auto archive = engine::Archive::Open(PackedArchiveBytes());
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->EntryCount(), static_cast<std::size_t>(kGameDataFileCount));
    for (std::size_t index = 0; index < archive->EntryCount(); ++index) {
        EXPECT_FALSE(archive->Extract(index, "")) << *archive->EntryName(index);
        EXPECT_TRUE(archive->Extract(index, Password())) << *archive->EntryName(index);
    }
}

TEST(DataArchive, PackedEntriesUseTheProtectionWithoutAKeyDerivation) {
    // The game opens the archive at every start; an AES entry would cost a PBKDF2 derivation.
    const std::vector<std::uint8_t> bytes = PackedArchiveBytes();
    // The 0 tells libzip not to free the buffer. It does not copy the bytes either, so they must
    // outlive the zip handle.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, nullptr);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zip_get_num_entries(zip, 0), kGameDataFileCount);
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(kGameDataFileCount); ++index) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(zip, index, 0, &stat), 0);
        EXPECT_EQ(stat.encryption_method, ZIP_EM_TRAD_PKWARE) << stat.name;
    }
    // Closes the archive without writing anything and releases the source with it.
    zip_discard(zip);
}

TEST(DataArchive, EveryWrongPasswordIsReportedAsOne) {
    // The traditional protection checks one byte derived from the password, so about one wrong
    // password in 256 gets past it and fails only while the entry is read (as a checksum error
    // or as data that does not inflate).
    std::string text = "{\"items\":[";
    // About 4 kB of repetitive text, so the entry has real compressed data for a wrong password to
    // garble.
    for (int i = 0; i < 200; ++i) {
        text += "{\"name\":\"chair_" + std::to_string(i) + "\"},";
    }
    // The empty object follows the last comma, which keeps the text valid JSON.
    text += "{}]}";
    for (const zip_uint16_t method : {ZIP_EM_TRAD_PKWARE, ZIP_EM_AES_256}) {
        const auto archive =
            engine::Archive::Open(MakeArchive({{"a.json", text}}, Password(), method));
        ASSERT_TRUE(archive);
        EXPECT_EQ(archive->Extract(0, Password()), text);
        // With one password in 256 passing the check byte, 1500 tries let about 6 through to the
        // read stage, so both ways of failing are covered. AES gets 3 tries because each one costs
        // a key derivation.
        const int tries = method == ZIP_EM_TRAD_PKWARE ? 1500 : 3;
        for (int i = 0; i < tries; ++i) {
            const std::string wrong = "wrong password " + std::to_string(i);
            EXPECT_FALSE(archive->Extract(0, wrong)) << wrong;
            EXPECT_EQ(archive->LastError(), "Wrong archive password for entry a.json") << wrong;
        }
    }
}

TEST(DataArchive, WrongPasswordIsAClearErrorAndLoadsNothing) {
    const auto archive = engine::Archive::Open(PackedArchiveBytes());
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->Extract(0, "not the password"));
    EXPECT_NE(archive->LastError().find("Wrong archive password"), std::string::npos)
        << archive->LastError();

    LogCapture log;
    ReferencesManager references(PackedArchiveBytes(), "not the password");
    EXPECT_EQ(references.DocumentCount(), 0u);
    EXPECT_TRUE(log.Contains("Wrong archive password"));
    // Asking for a document that was not loaded returns nothing and logs a message of its own,
    // separate from the password error.
    EXPECT_FALSE(references.GetFile(GameDataFile::Items));
    EXPECT_TRUE(log.Contains("Reference not found in loaded files: Items.json"));
}

TEST(DataArchive, ExtractEntryWritesTheEntryReadWithTheArchivePassword) {
    const auto archive = engine::Archive::Open(MakeArchive({{"a.json", "{\"a\":1}"}}));
    ASSERT_TRUE(archive);
    std::ostringstream out;
    EXPECT_TRUE(DataArchivePassword::ExtractEntry(*archive, 0, out));
    EXPECT_EQ(out.str(), "{\"a\":1}");

    const auto locked = engine::Archive::Open(MakeArchive({{"a.json", "{}"}}, "another password"));
    ASSERT_TRUE(locked);
    // The first pair asks for entry 1 of an archive that has only entry 0; the second reads an
    // entry locked with another password. Both must leave the output stream empty, so a caller
    // never gets half an entry.
    for (const auto& [source, index] : {std::pair{archive.get(), 1}, std::pair{locked.get(), 0}}) {
        LogCapture log;
        std::ostringstream nothing;
        EXPECT_FALSE(
            DataArchivePassword::ExtractEntry(*source, static_cast<std::size_t>(index), nothing));
        EXPECT_TRUE(nothing.str().empty());
        EXPECT_TRUE(log.Contains("Can't read archive entry")) << index;
    }
}

TEST(DataArchive, BytesThatAreNoArchiveAreRefused) {
    // No bytes at all, a zip signature that breaks off after six bytes, and bytes without a
    // signature.
    const std::vector<std::uint8_t> cases[] = {{}, {'P', 'K', 3, 4, 0, 0}, {1, 2, 3, 4, 5}};
    for (const auto& bytes : cases) {
        std::string error;
        EXPECT_FALSE(engine::Archive::Open(bytes, &error));
        EXPECT_FALSE(error.empty());
        LogCapture log;
        ReferencesManager references(bytes, Password());
        EXPECT_EQ(references.DocumentCount(), 0u);
        EXPECT_TRUE(log.Contains("Game data archive cannot be opened"));
    }
}

TEST(DataArchive, ReadsTheResourceNamedDataRef) {
    engine::Runtime runtime;
    engine::Resources resources({});
    {
        // The block destroys this manager before the next one is made, so Instance() is checked
        // with a single manager alive.
        LogCapture log;
        ReferencesManager missing(resources, Password());
        EXPECT_TRUE(log.Contains("Game data archive not found: data_ref"));
    }
    resources.AddBytes(kDataArchiveResource, PackedArchiveBytes());
    ReferencesManager references(resources, Password());
    EXPECT_EQ(ReferencesManager::Instance(), &references);
    EXPECT_TRUE(references.GetFile(GameDataFile::Paths));
}

TEST(DataArchive, ByteOrderMarkIsDroppedAndOtherNamesAreKept) {
    ReferencesManager references(
        MakeArchive({{"Paths.json", "\xEF\xBB\xBF{}"}, {"Extra.json", "{}"}}), Password());
    // The three bytes EF BB BF in front of the braces must be gone from the stored text.
    EXPECT_EQ(references.GetFile(GameDataFile::Paths), "{}");
    EXPECT_EQ(references.DocumentCount(), 2u);
}

TEST(DataArchive, DocumentThatIsNotJsonReadsAsNothing) {
    LogCapture log;
    ReferencesManager references(MakeArchive({{"Items.json", "{ not json"}}), Password());
    // The raw text is still served; only ReadJson parses it, and so only ReadJson fails and logs.
    EXPECT_TRUE(references.GetFile(GameDataFile::Items));
    EXPECT_FALSE(references.ReadJson(GameDataFile::Items));
    EXPECT_TRUE(log.Contains("Game data is not valid JSON: Items.json"));
}

// Problem() is empty for usable data. The comparisons with 0u require the message to start with
// the given text and allow details after it. The last case opens without trouble but has only
// Paths.json, so the text names a missing document.
TEST(DataArchive, WhatMakesTheDataUnusableIsItsProblem) {
    EXPECT_EQ(ReferencesManager(PackedArchiveBytes(), Password()).Problem(), "");
    LogCapture log;
    EXPECT_NE(ReferencesManager(PackedArchiveBytes(), "not the password")
                  .Problem()
                  .find("Wrong archive password"),
              std::string::npos);
    EXPECT_EQ(ReferencesManager(std::vector<std::uint8_t>{1, 2, 3}, Password())
                  .Problem()
                  .find("Game data archive cannot be opened"),
              0u);
    engine::Resources empty({});
    EXPECT_EQ(ReferencesManager(empty, Password()).Problem(),
              "Game data archive not found: data_ref");
    EXPECT_EQ(ReferencesManager(MakeArchive({{"Paths.json", "{}"}}), Password()).Problem(),
              "Game data archive lacks a document: MoneyShop.json");
}

TEST(DataArchive, OneEntryThatCannotBeExtractedKeepsTheOthers) {
    LogCapture log;
    // Paths.json under the archive password, Items.json under another one.
    const auto path = std::filesystem::temp_directory_path() / "core_data_mixed.zip";
    int zipError = 0;
    // Written with libzip directly because each entry needs its own password. ZIP_TRUNCATE
    // discards a file left by an earlier run.
    zip_t* zip = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
    const std::string paths = "{\"a\":1}";
    const std::string items = "{}";
    for (const auto& [name, text, password] :
         {std::tuple{"Paths.json", &paths, Password()},
          std::tuple{"Items.json", &items, std::string("another password")}}) {
        // The source only points at the text, which is read when the archive is closed. That is
        // why both strings live outside the loop.
        zip_source_t* source = zip_source_buffer(zip, text->data(), text->size(), 0);
        const zip_int64_t index = zip_file_add(zip, name, source, ZIP_FL_OVERWRITE);
        zip_file_set_encryption(zip, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                                password.c_str());
    }
    // The file is written here, so it can be read back only after this call.
    zip_close(zip);
    std::ifstream stream(path, std::ios::binary);
    const std::vector<std::uint8_t> archive{std::istreambuf_iterator<char>(stream),
                                            std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);

    ReferencesManager references(archive, Password());
    EXPECT_EQ(references.GetFile(GameDataFile::Paths), "{\"a\":1}");
    EXPECT_FALSE(references.GetFile(GameDataFile::Items));
    // One unreadable entry is enough to set Problem(), even though Paths.json was loaded and is
    // served.
    EXPECT_EQ(references.Problem().find("Game data archive cannot be read"), 0u)
        << references.Problem();
}

}  // namespace
}  // namespace game::test
