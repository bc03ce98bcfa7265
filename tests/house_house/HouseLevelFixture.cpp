/*
 * Brings up one game runtime on a shipped level and gives a test its house and its saves. The
 * LevelRun constructor registers the components, fills the static game data catalogue, finds the
 * location, loads its scene and last adds the save system; CreateHouse then hands the house a
 * template source that reads the same catalogue. Since that catalogue is shared by the whole
 * process and the destructor empties it, one run has to be gone before the next is built. TypeOf
 * and ShippedLocationKeys read the data files directly and need no runtime.
 */
#include "house_house/HouseLevelFixture.h"

#include "core/data/LocationTemplates.h"
#include "core/data/WorkQuestTemplates.h"
#include "engine/Object.h"
#include "engine/Resources.h"

#include <fstream>
#include <iterator>

namespace game::test {

// The result holds pointers to the templates, not copies, each with its room id. A location that
// no entry names gives an empty list.
std::vector<std::pair<std::string, const RoomTemplate*>> LocationTemplates::RoomTemplates(
    LocationType type) const {
    std::vector<std::pair<std::string, const RoomTemplate*>> rooms;
    if (type == LocationType::RealtyHouse) {
        for (const auto& [key, house] : GameDataCatalogue::Houses()) {
            if (house->GameLocationName() == m_location) {
                for (const RoomTemplate& room : house->RoomTemplates()) {
                    rooms.emplace_back(room.RoomId(), &room);
                }
            }
        }
        return rooms;
    }
    for (const auto& [key, work] : GameDataCatalogue::WorkLocations()) {
        // A work location whose quest is not in the quest table adds no rooms.
        const auto quest = GameDataCatalogue::WorkQuests().find(work->WorkQuest());
        if (work->GameLocationName() == m_location &&
            quest != GameDataCatalogue::WorkQuests().end()) {
            for (const WorkQuestRoomTemplate& room : quest->second->RoomTemplates()) {
                rooms.emplace_back(room.RoomId(), &room.RoomTemplate());
            }
        }
    }
    return rooms;
}

namespace {

// A component of a layer above the house, read and otherwise ignored.
class AboveHouseStandIn : public engine::Component {};

}  // namespace

LevelRun::LevelRun(const std::filesystem::path& folder, const std::string& locationKey,
                   std::function<void()> registerAbove, Grids grids)
    : runtime(engine::RuntimeOptions{"", folder.string(), 2}) {
    runtime.MakeCurrent();
    GameModules modules;
    modules.registerComponents = [registerAbove = std::move(registerAbove)] {
        RegisterWidgetComponents();
        RegisterHouseComponents();
        if (registerAbove) {
            registerAbove();
        } else {
            engine::ComponentRegistry::Register<AboveHouseStandIn>("DayNightCycleController");
        }
    };
    RegisterGame(runtime, std::move(modules));
    m_references = std::make_unique<ReferencesManager>(PackedArchiveBytes(),
                                                       GameSecrets::Current().archivePassword);
    GameDataCatalogue::Clear();
    GameDataCatalogue catalogue(*m_references);
    AssetManager::Init(*m_references);
    SceneLoader::ReadSceneList(*m_references);
    m_locations = std::make_unique<GameLocationManager>(*m_references);
    location = m_locations->FindLocation(locationKey);
    // With an unknown key loaded stays false and no save system is made, so callers check loaded
    // before they use the run.
    if (location == nullptr) {
        return;
    }
    loaded = runtime.Scenes().LoadScene(location->SceneData().SceneName);
    // A bake of the loaded level gives the grids the build stored in it, bit for bit (the level
    // tests prove it).
    if (grids == Grids::Baked) {
        for (TileSurfaceBaker* baker : runtime.FindObjectsOfType<TileSurfaceBaker>(true)) {
            baker->Bake();
        }
    }
    // After the load: a single-mode load replaces every object made before it.
    m_saveLocation = std::make_unique<FixedLocation>(location->Name());
    m_saves = runtime.CreateObject("SaveLoadManager")->AddComponent<SaveLoadManager>();
    m_saves->Init();
    m_saves->GetSceneComponentSaver().SetLocations(m_saveLocation.get());
}

LevelRun::~LevelRun() {
    // Work still queued on the workers ends before the catalogue and the members go.
    runtime.Workers().WaitIdle();
    GameDataCatalogue::Clear();
}

HouseManager& LevelRun::CreateHouse() {
    house = runtime.CreateObject("HouseManager")->AddComponent<HouseManager>();
    // The source is in place before Init and Load, which may ask for templates. Load is left to
    // the caller, so that other managers can be loaded between the two.
    house->SetTemplateSource(
        std::make_unique<LocationTemplates>(location->Name(), TypeOf(location->Name())));
    house->Init();
    return *house;
}

HouseManager& LevelRun::StartHouse() {
    CreateHouse().Load();
    return *house;
}

bool LevelRun::SaveAll() {
    // The wait lets the work queued by the save finish, so a test can read the files or start
    // another run straight after.
    const bool saved = m_saves->GetSceneComponentSaver().SaveAll(true);
    runtime.Workers().WaitIdle();
    return saved;
}

namespace {

engine::Json GameDocument(const std::string& name) {
    std::ifstream stream(std::filesystem::path(RENOVATION_DATA_DIR) / "game" / name);
    // Parsing without exceptions turns a missing or malformed file into a discarded value, which
    // ShippedLocationKeys sees as not an object and answers with an empty list.
    return engine::Json::parse(std::string(std::istreambuf_iterator<char>(stream), {}), nullptr,
                               false);
}

}  // namespace

std::vector<std::string> ShippedLocationKeys() {
    std::vector<std::string> keys;
    const engine::Json table = GameDocument("GameLocationsData.json");
    if (table.is_object()) {
        for (const auto& [key, entry] : table.items()) {
            keys.push_back(key);
        }
    }
    return keys;
}

// The key is compared with each work entry's game_location_name, not with the entry's own key. A
// name that no work entry carries counts as an own house, even if the location table lacks it.
LocationType TypeOf(const std::string& locationKey) {
    const engine::Json quests = GameDocument("WorkQuestsData.json");
    const engine::Json works = quests.value("locations", engine::Json::object());
    for (const auto& [key, work] : works.items()) {
        if (work.value("game_location_name", std::string()) == locationKey) {
            return LocationType::Work;
        }
    }
    return LocationType::RealtyHouse;
}

}  // namespace game::test
