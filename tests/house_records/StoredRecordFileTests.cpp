// Damaged records in real save files: loaded through the scene saver and the file store, then
// written again. The damaged bytes survive beside the new record, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "RecordFixtures.h"
#include "core/save/GameSecrets.h"
#include "core/save/SecureFileStorage.h"
#include "core_save/SaveTestSupport.h"
#include "engine/Runtime.h"
#include "engine/Workers.h"
#include "house/records/HouseSaveRecords.h"
#include "house/records/ItemSaveRecords.h"

namespace game::test {
namespace {

// Names one fixed location. The fixture's File and Save put the same starter_house_ in front of a
// key by hand, so the two have to agree for the saver to find what the tests store.
class OneLocation : public engine::Trackable, public ISaveLocations {
public:
    std::optional<std::string> CurrentLocationName() const override { return "starter_house"; }
    std::vector<std::string> LocationKeys() const override { return {"starter_house"}; }
};

// Binary mode keeps line ends untouched, which a byte for byte comparison needs. A file that
// cannot be opened gives an empty string, so the test checks that the file exists first.
std::string Bytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Writes past the store, straight to the file. The temporary stream closes at the end of the
// statement, so the bytes can be read back at once.
void Overwrite(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The first three damage the text before the store writes it, so the file is well formed around
// bad content. ChangedFileByte damages the finished file instead.
enum class Damage { ChangedCharacter, Truncated, WrongKind, ChangedFileByte };

const char* const kHouse =
    R"({"room_save_models":[{"room_unique_id":"r1","door_and_windows_spawned":true}]})";
// Valid JSON with a string where kHouse has a boolean. It parses, so only the reading of that
// field can notice it.
const char* const kHouseWrongKind =
    R"({"room_save_models":[{"room_unique_id":"r1","door_and_windows_spawned":"true"}]})";
const char* const kFurniture =
    R"({"furniture_item_save_models":[{"item_name":"sofa","parent_room_id":"r1"}]})";

class StoredRecordFile : public ::testing::TestWithParam<Damage> {
protected:
    // Each case has a fresh runtime in its own folder, so a fresh store; the catalogue's runtime
    // is not the current one.
    StoredRecordFile() {
        m_runtime.MakeCurrent();
        // The saver gets a pointer to m_locations, which is declared before it and so is destroyed
        // after it.
        m_saver.SetLocations(&m_locations);
    }
    // Runs before the members are destroyed, so work still on the runtime's threads ends while the
    // folder exists.
    ~StoredRecordFile() override { m_runtime.Workers().WaitIdle(); }

    static SecureFileStorage& Store() { return SecureFileStorage::Instance(); }
    static const std::string& Password() { return GameSecrets::Current().componentPassword; }
    static std::filesystem::path File(const std::string& key) {
        return Store().GetFilePath("starter_house_" + key);
    }
    static void Save(const std::string& key, const std::string& text) {
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_TRUE(Store().SaveSync("starter_house_" + key, text, Password()));
    }

    RecordCatalogue m_catalogue;
    game::testing::TempFolder m_folder;
    // Takes its path from m_folder, so the folder has to be declared first. It is also destroyed
    // after the runtime.
    engine::Runtime m_runtime{engine::RuntimeOptions{"", m_folder.Path().string(), 2}};
    OneLocation m_locations;
    SceneComponentSaver m_saver;
    RecordOwner m_house{"house_manager"};
    RecordOwner m_furniture{"furniture_items_manager"};
};

TEST_P(StoredRecordFile, TheDamagedBytesSurviveTheNextWriteAndTheOtherRecordIsUntouched) {
    // The files are this case's own, never the player's.
    ASSERT_EQ(Store().Folder().string().rfind(m_folder.Path().string(), 0), 0u);
    // The control record: it is stored before the damage and must be unchanged after it.
    Save("furniture_items_manager", kFurniture);
    const std::string furnitureBytes = Bytes(File("furniture_items_manager"));
    switch (GetParam()) {
        case Damage::ChangedCharacter:
            // Replaces the quote after the opening brace, so the text starts {'room and is no
            // longer JSON.
            Save("house_manager", std::string(kHouse).replace(1, 1, "'"));
            break;
        case Damage::Truncated:
            // Keeps {"room_save_models":[{"room_un and stops inside a key.
            Save("house_manager", std::string(kHouse).substr(0, 30));
            break;
        case Damage::WrongKind:
            Save("house_manager", kHouseWrongKind);
            break;
        case Damage::ChangedFileByte: {
            Save("house_manager", kHouse);
            std::string bytes = Bytes(File("house_manager"));
            // XOR with a non-zero value is certain to change the byte, and the file keeps its
            // length.
            bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
            Overwrite(File("house_manager"), bytes);
            break;
        }
    }
    // Taken before anything loads the file, as the reference for the kept copy.
    const std::string damagedBytes = Bytes(File("house_manager"));

    LogLines log;
    const StoredRecord<HouseSaveModel> house = LoadStoredRecord<HouseSaveModel>(m_saver, m_house);
    EXPECT_TRUE(house.Exists());
    // A value of the wrong kind still counts as Read, with Damaged() telling it apart. The other
    // three cases yield no record and are Unreadable.
    EXPECT_EQ(house.status,
              GetParam() == Damage::WrongKind ? RecordStatus::Read : RecordStatus::Unreadable);
    EXPECT_GE(log.Errors(), 1);
    if (GetParam() == Damage::WrongKind) {
        EXPECT_TRUE(house.Damaged());
        // One bad field does not cost the rest: the room and its id are still loaded.
        ASSERT_EQ(house.record.Rooms.size(), 1u);
        EXPECT_EQ(house.record.Rooms[0].RoomUniqueId, "r1");
    }

    // The owner saves what it has; the damaged record stays beside it.
    Save("house_manager", HouseSaveModel().Write().dump());
    // The kept copy has the full file name with .unreadable added, so it lies in the same folder.
    const std::filesystem::path kept = File("house_manager").string() + ".unreadable";
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(Bytes(kept), damagedBytes);

    const StoredRecord<FurnitureItemsSaveModel> furniture =
        LoadStoredRecord<FurnitureItemsSaveModel>(m_saver, m_furniture);
    EXPECT_EQ(furniture.status, RecordStatus::Read);
    EXPECT_FALSE(furniture.Damaged());
    EXPECT_EQ(furniture.record.Items.size(), 1u);
    EXPECT_EQ(Bytes(File("furniture_items_manager")), furnitureBytes);
    // Only a damaged record leaves a copy behind.
    EXPECT_FALSE(std::filesystem::exists(File("furniture_items_manager").string() + ".unreadable"));
}

INSTANTIATE_TEST_SUITE_P(Records, StoredRecordFile,
                         ::testing::Values(Damage::ChangedCharacter, Damage::Truncated,
                                           Damage::WrongKind, Damage::ChangedFileByte),
                         [](const auto& testCase) {
                             switch (testCase.param) {
                                 case Damage::ChangedCharacter:
                                     return "ChangedCharacter";
                                 case Damage::Truncated:
                                     return "Truncated";
                                 case Damage::WrongKind:
                                     return "WrongKind";
                                 case Damage::ChangedFileByte:
                                     return "ChangedFileByte";
                             }
                             // Reached by no listed value; it gives the lambda a result on every
                             // path.
                             return "";
                         });

// TEST_F on a parameterised fixture runs once and has no parameter, so GetParam() must not be
// called here.
TEST_F(StoredRecordFile, AMissingFileIsTheOnlyAbsentRecord) {
    // The folder is new for this test and nothing has been saved, so there is no file behind the
    // key yet.
    const StoredRecord<HouseSaveModel> house = LoadStoredRecord<HouseSaveModel>(m_saver, m_house);
    EXPECT_EQ(house.status, RecordStatus::Absent);
    Save("house_manager", kHouse);
    EXPECT_EQ(LoadStoredRecord<HouseSaveModel>(m_saver, m_house).record.Rooms.size(), 1u);
}

}  // namespace
}  // namespace game::test
