/*
 * Damages one record of a finished save on disk, boots the game on it and checks what the player
 * sees and what is left in the files. The parameterised test copies a shared saved game into its
 * own folder, lets DamageFile spoil the chosen record, plays past an autosave, quits, and then
 * compares bytes. Two further tests make writes fail instead: during the first save of a new game
 * and during the final save at quit. The fault hooks in engine::ReadFaults and engine::WriteFaults
 * are global, so they must be reset before later reads, writes or tests.
 */
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "core/flow/LevelManager.h"
#include "core/save/GameSecrets.h"
#include "core/save/SaveLoadManager.h"
#include "core_flow/GameFlowFixture.h"
#include "engine/Storage.h"
#include "player/PlayerEntity.h"
#include "player/view/PlayerView.h"
#include "screens/GameComposition.h"
#include "ui/Dialogs.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

constexpr float kSavedZ = -3.0f;
// The total of both wallet parts, 445 earned and 5 purchased. It differs from the 300 of a new
// game, so a silent restart shows up in the total.
constexpr int kSavedMoney = 450;

PlayerController& Player() {
    return dynamic_cast<EntityManager&>(*GameRoot::Instance()->EntityManager()).Player();
}

// An empty optional never equals a string, so comparing the result with expected bytes also fails
// when the file is missing or unreadable.
std::optional<std::string> Bytes(const fs::path& path) {
    return engine::Files::ReadText(path);
}

// Appends to the file name itself, without a path separator: "x.kgs" becomes "x.kgs.unreadable" in
// the same folder.
fs::path CopyOf(const fs::path& file) {
    fs::path copy = file;
    copy += ".unreadable";
    return copy;
}

// Takes the first warning dialog that has a text element. An empty string means no such dialog was
// found, which can't match the expected warning.
std::string WarningShown(engine::Runtime& runtime) {
    for (UiWarningDialogView* dialog : runtime.FindObjectsOfType<UiWarningDialogView>(true)) {
        if (dialog->WarningText() != nullptr) {
            return dialog->WarningText()->Text();
        }
    }
    return {};
}

enum class Damage {
    ChangedCharacter,
    Truncated,
    ZeroFilled,
    TrailingBytes,
    NoReadPermission,
    WrongSecret
};

struct DamageCase {
    const char* name;
    Damage damage;
};

// The names end up in the test names through CaseName, so they must stay distinct after
// punctuation and spaces have become underscores.
constexpr DamageCase kDamages[] = {
    {"one Base64 character changed", Damage::ChangedCharacter},
    {"truncated", Damage::Truncated},
    {"zero-filled", Damage::ZeroFilled},
    {"trailing bytes", Damage::TrailingBytes},
    {"no read permission", Damage::NoReadPermission},
    {"enciphered under another secret", Damage::WrongSecret},
};

enum class Owner { Player, WalletEarned, WalletPurchased, Scene, Lawn };

struct RecordCase {
    const char* name;
    Owner owner;
};

// Serves twice: as the parameter list, and inside the test as the list of neighbouring records to
// check.
constexpr RecordCase kRecords[] = {
    {"player", Owner::Player},
    {"earned money", Owner::WalletEarned},
    {"purchased money", Owner::WalletPurchased},
    {"house record", Owner::Scene},
    {"lawn record", Owner::Lawn},
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// type it prints. Without it, failure messages would show the parameter as raw bytes.
void PrintTo(const RecordCase& entry, std::ostream* out) {
    *out << entry.name;
}
void PrintTo(const DamageCase& entry, std::ostream* out) {
    *out << entry.name;
}

// The record key and password an owner's file is enciphered with.
std::pair<std::string, std::string> KeyOf(Owner owner) {
    const GameSecrets& secrets = GameSecrets::Current();
    switch (owner) {
        case Owner::Player:
            return {"common_component_player", secrets.componentPassword};
        case Owner::WalletEarned:
            return {secrets.walletEarnedKey, secrets.walletEarnedPassword};
        case Owner::WalletPurchased:
            return {secrets.walletPurchasedKey, secrets.walletPurchasedPassword};
        case Owner::Scene:
            return {"default_player_house_house_manager", secrets.componentPassword};
        case Owner::Lawn:
            return {"default_player_house_grass_manager", secrets.componentPassword};
    }
    // Reached only with a value outside the enumeration; each enumerator returns from the switch.
    return {};
}

// A saved game (money 450, the player moved inside the start house), made once and copied into
// each case's folder.
class SavedGame {
public:
    // The static local is built on the first call and reused by later ones, so the cost of playing
    // a game to make the save is paid once per process. Callers copy from the folder and must not
    // change it.
    static const fs::path& Folder() {
        static SavedGame game;
        return game.m_folder.Path();
    }

private:
    // The run is a local variable, so its destructor quits the game and waits for the workers
    // before Folder() returns. The records are therefore completely written when the first case
    // copies them.
    SavedGame() {
        LogCapture quiet;
        // Declared after the log capture and so destroyed before it, which keeps the messages of
        // the quit captured too.
        GameRun run(m_folder.Path(), DefaultGameModules());
        EXPECT_TRUE(run.StepUntil<GameplayState>(5 * 60));
        // Earned money becomes 445, with 145 as the second argument, the difference from the 300 a
        // new game starts with. The 5 purchased below bring the total to 450.
        MoneyWallet::Instance().SetEarned(kSavedMoney - 5, kSavedMoney - 305);
        MoneyWallet::Instance().SetPurchased(5, 5);
        auto& view =
            dynamic_cast<PlayerView&>(*LevelManager::Instance()->GameplayManager()->Player());
        view.GetTransform().SetPosition(engine::Vector3(1.5f, 0.1f, kSavedZ));
        run.Settle();
    }
    TempFolder m_folder;
};

class DamagedSaveTest : public GameFlowTest,
                        public ::testing::WithParamInterface<std::tuple<RecordCase, DamageCase>> {
protected:
    // A failed ASSERT leaves the test body early, past the line that lifts the read fault.
    // Resetting the hook here keeps it from reaching the next test.
    ~DamagedSaveTest() override { engine::ReadFaults::denied = nullptr; }
};

// Damages the file in place; returns its bytes as damaged.
std::string DamageFile(const fs::path& file, Damage damage, const std::string& key,
                       engine::WorkerPool& workers) {
    // The optional is dereferenced unchecked: the record must exist and be readable at this point.
    std::string bytes = *Bytes(file);
    switch (damage) {
        case Damage::ChangedCharacter: {
            char& c = bytes[3];  // Inside the first cipher block, after the length byte.
            // Picks a replacement that is sure to differ: 'A' becomes 'B', anything else becomes
            // 'A'. The length stays the same and the new character is still valid Base64.
            c = c == 'A' ? 'B' : 'A';
            break;
        }
        case Damage::Truncated:
            // Needs a file of at least five bytes, since the size is unsigned.
            bytes.resize(bytes.size() - 5);
            break;
        case Damage::ZeroFilled:
            // Keeps the length, so only the content can give the damage away.
            bytes.assign(bytes.size(), '\0');
            break;
        case Damage::TrailingBytes:
            bytes += "xyz";
            break;
        case Damage::NoReadPermission:
            ::chmod(file.c_str(), 0);
            // Also when the tests run with rights that read everything.
            engine::ReadFaults::denied = [file](const fs::path& path) { return path == file; };
            // Returns ahead of the shared write after the switch, because the content itself is
            // unchanged.
            return bytes;
        case Damage::WrongSecret: {
            // The same text as a run with other secrets would have left it.
            SecureFileStorage other(file.parent_path(), workers);
            const GameSecrets& secrets = GameSecrets::Current();
            // The wallet records each have a password of their own; other keys use the component
            // password. This must agree with KeyOf, or the load below finds nothing to encipher
            // again.
            const std::string& right = key == secrets.walletEarnedKey ? secrets.walletEarnedPassword
                                       : key == secrets.walletPurchasedKey
                                           ? secrets.walletPurchasedPassword
                                           : secrets.componentPassword;
            const std::optional<std::string> text = other.LoadSync(key, right);
            EXPECT_TRUE(text.has_value());
            // An empty fallback text lets the function carry on after a failed load, which the
            // line above has already recorded as a failure.
            EXPECT_TRUE(other.SaveSync(key, text.value_or(""), "another-secret"));
            // Read again from disk, as the storage has just replaced the content with new cipher
            // text.
            return *Bytes(file);
        }
    }
    EXPECT_TRUE(engine::Files::WriteAtomic(file, bytes));
    return bytes;
}

TEST_P(DamagedSaveTest, TheNextBootKeepsEverythingAndSaysSo) {
    const auto& [record, damage] = GetParam();
    // Copies recursively because the records lie in a subfolder of the run's folder. Working on a
    // copy keeps the damage of one case away from the others.
    fs::copy(SavedGame::Folder(), m_folder.Path(), fs::copy_options::recursive);
    const auto [key, password] = KeyOf(record.owner);
    const fs::path file = RecordFolder() / (key + ".kgs");
    // The storages used outside a game run need a pool, and there is no runtime to lend one. It
    // must outlive them, so it belongs to the whole test.
    engine::WorkerPool workers(1);
    const std::string damaged = DamageFile(file, damage.damage, key, workers);
    const bool walletDamaged =
        record.owner == Owner::WalletEarned || record.owner == Owner::WalletPurchased;
    {
        // Leaving this block destroys the run and so quits the game. The byte checks further down
        // thus cover the final save as well as the autosave.
        auto run = Boot(DefaultGameModules());
        ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60)) << "the player goes on playing";
        MoneyWallet& wallet = MoneyWallet::Instance();
        if (walletDamaged) {
            EXPECT_FALSE(wallet.IsKnown()) << "the money is unknown, not 0 or 300";
            // Even the smallest sum is refused while the balance is unknown.
            EXPECT_FALSE(wallet.TrySpend(1, false));
        } else {
            EXPECT_TRUE(wallet.IsKnown());
            EXPECT_EQ(wallet.GetTotal(), kSavedMoney) << "a new game would give 300";
        }
        ASSERT_NE(Player().CurrentLocation(), nullptr);
        EXPECT_EQ(Player().CurrentLocation()->Name(), "default_player_house");
        // With the player's own record damaged the saved position is lost, so it is compared just
        // for the other owners.
        if (record.owner != Owner::Player) {
            EXPECT_FLOAT_EQ(Player().LocalPosition().z, kSavedZ) << "the player is where it was";
        }
        EXPECT_TRUE(m_log.Contains(key)) << "the damage is logged";
        EXPECT_EQ(WarningShown(run->Runtime()), SaveLoadManager::kDamagedSaveText);
        run->Seconds(31.0f);  // An autosave.
        run->Settle();
    }
    // The fault and the file mode have to be undone first, because the checks below read the same
    // file.
    engine::ReadFaults::denied = nullptr;
    ::chmod(file.c_str(), 0600);
    if (damage.damage == Damage::NoReadPermission) {
        // No copy could be made, so the file itself was never written over.
        EXPECT_EQ(Bytes(file), damaged);
    } else {
        EXPECT_EQ(Bytes(CopyOf(file)), damaged) << "a byte-identical copy is kept";
    }
    if (walletDamaged) {
        EXPECT_EQ(Bytes(file), damaged) << "the wallet never writes a part it could not read";
    }
    if (record.owner == Owner::Lawn) {
        EXPECT_EQ(Bytes(file), damaged) << "the lawn never writes over a record it could not read";
    }
    // Every other record is still the saved game's.
    for (const RecordCase& other : kRecords) {
        // Skips the record damaged on purpose and the player's record.
        if (other.owner == record.owner || other.owner == Owner::Player) {
            continue;
        }
        const auto [otherKey, otherPassword] = KeyOf(other.owner);
        const fs::path otherFile = RecordFolder() / (otherKey + ".kgs");
        SecureFileStorage reader(RecordFolder(), workers);
        const RecordLoad loaded = reader.LoadRecord(otherKey, otherPassword);
        // A status of Read shows that the record still deciphers under its own password; its text
        // is not compared.
        EXPECT_EQ(loaded.status, RecordStatus::Read) << other.name;
        EXPECT_FALSE(fs::exists(CopyOf(otherFile))) << other.name;
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter name. "earned money" with
// "zero-filled" becomes "earned_money_zero_filled".
std::string CaseName(const ::testing::TestParamInfo<std::tuple<RecordCase, DamageCase>>& info) {
    std::string name =
        std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryRecordEveryDamage, DamagedSaveTest,
                         ::testing::Combine(::testing::ValuesIn(kRecords),
                                            ::testing::ValuesIn(kDamages)),
                         CaseName);

// The first save of a new game stopped at each file, as a crash would: every write from that
// one on fails. The next boot finds no game or a whole one, never a player without money.
TEST_F(GameFlowTest, AnInterruptedFirstSaveLeavesNoGameOrAWholeOne) {
    // Has no upper bound of its own: the loop ends at the first pass in which no write was
    // refused.
    for (int crashAt = 0;; ++crashAt) {
        fs::remove_all(RecordFolder());
        int writes = 0;
        // With crashAt at 2, the writes numbered 0 and 1 go through and the third and later ones
        // fail. The counter is captured by reference, so the hook must be cleared before the
        // counter goes out of scope.
        engine::WriteFaults::beforeRename = [&writes, crashAt](const fs::path&) {
            return writes++ < crashAt;
        };
        {
            auto run = Boot(DefaultGameModules());
            ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
            run->Settle();
        }
        // Cleared after the block above, so the writes made while quitting fail too.
        engine::WriteFaults::beforeRename = nullptr;
        // The counter includes refused attempts. Six attempts with crashAt at 5 give 6 > 5, a
        // crash; with crashAt at 6 nothing was refused and the save is whole.
        const bool crashed = writes > crashAt;
        // Drops the messages of the interrupted run, so the check below sees just those of the
        // second boot.
        m_log.Clear();
        {
            auto run = Boot(DefaultGameModules());
            ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60)) << "crash at write " << crashAt;
            EXPECT_TRUE(MoneyWallet::Instance().IsKnown()) << "crash at write " << crashAt;
            EXPECT_EQ(MoneyWallet::Instance().GetTotal(), 300) << "crash at write " << crashAt;
            EXPECT_FALSE(m_log.Contains("the money is unknown")) << "crash at write " << crashAt;
        }
        if (!crashed) {
            // Shows that crash points 0 to 3 at least were really tried before the loop ended.
            EXPECT_GT(crashAt, 3) << "the first save writes the money and the player record";
            break;
        }
    }
}

// Information lines of the log, which the log capture leaves out.
class InfoLines {
public:
    InfoLines() {
        // The listener captures this, so the object must stay where it is until the destructor
        // removes the listener.
        m_id = engine::Log::AddListener([this](const engine::LogMessage& message) {
            if (message.severity == engine::LogSeverity::Info) {
                // Guards the lines, because messages can come from worker threads while the test
                // counts.
                std::lock_guard lock(m_mutex);
                m_lines.push_back(message.message);
            }
        });
    }
    ~InfoLines() { engine::Log::RemoveListener(m_id); }
    // Counts lines that contain the text; two occurrences in one line count once.
    int Count(const std::string& part) {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(
            std::count_if(m_lines.begin(), m_lines.end(),
                          [&](const auto& line) { return line.find(part) != std::string::npos; }));
    }

private:
    engine::Log::ListenerId m_id = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

TEST_F(GameFlowTest, AFinalSaveThatFailsIsReportedAndKeepsTheRecordsOnDisk) {
    fs::copy(SavedGame::Folder(), m_folder.Path(), fs::copy_options::recursive);
    const fs::path player = RecordFolder() / "common_component_player.kgs";
    const std::optional<std::string> before = Bytes(player);
    // Created before the boot, so that it hears the line about continuing the saved game.
    InfoLines info;
    auto run = Boot(DefaultGameModules());
    ASSERT_TRUE(run->StepUntil<GameplayState>(5 * 60));
    EXPECT_EQ(info.Count("Continued the saved game in " + RecordFolder().string() +
                         " at default_player_house"),
              1);
    run->Settle();
    EXPECT_EQ(info.Count("Autosave: "), 1) << "one line for the autosave at level start";

    // Gives the final save something new to write, and an amount that would be recognised if it
    // reached the disk.
    MoneyWallet::Instance().SetEarned(1000, 1000);
    engine::WriteFaults::afterOpen = [](const fs::path&) { return false; };  // A full disk.
    EXPECT_FALSE(QuitGame(run->Runtime()));
    // Writes work again before the run is destroyed. Its destructor calls QuitGame a second time,
    // and the total read by the next boot shows that this does not store the 1000.
    engine::WriteFaults::afterOpen = nullptr;
    EXPECT_TRUE(m_log.Contains("The final save failed"));
    EXPECT_EQ(Bytes(player), before);
    run.reset();

    auto next = Boot(DefaultGameModules());
    ASSERT_TRUE(next->StepUntil<GameplayState>(5 * 60));
    EXPECT_EQ(MoneyWallet::Instance().GetTotal(), kSavedMoney);
    EXPECT_TRUE(QuitGame(next->Runtime()));
}

}  // namespace
}  // namespace game::testing
