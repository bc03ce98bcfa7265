// A runtime with the shipped game data loaded (catalogue, resources, scene list, locations),
// as the house-level benchmarks start from: the level scenes can be loaded into it.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/data/AssetManager.h"
#include "core/data/GameDataCatalogue.h"
#include "core/data/ReferencesManager.h"
#include "core/flow/Boot.h"
#include "core/flow/GameLocationManager.h"
#include "core/flow/SceneLoader.h"
#include "core/save/GameSecrets.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "house/LevelItemsManagers.h"
#include "ui/WidgetComponents.h"

namespace bench_level {

// A data folder of its own, removed afterwards.
class Folder {
public:
    Folder() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("bench_level_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The data archive the build packed.
inline std::vector<std::uint8_t> Archive() {
    std::ifstream stream(
        std::filesystem::path(RENOVATION_GENERATED_DIR) / game::kDataArchiveResource,
        std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

inline game::GameModules HouseModules() {
    game::GameModules modules;
    modules.registerComponents = [] {
        game::RegisterWidgetComponents();
        game::RegisterHouseComponents();
    };
    return modules;
}

// The current runtime with the house components registered and the shipped data read. Logging is
// off while it lives.
class ShippedData {
public:
    ShippedData() : m_runtime(engine::RuntimeOptions{"", m_folder.Path().string(), 2}) {
        engine::Log::SetSinkEnabled(false);
        m_runtime.MakeCurrent();
        game::RegisterGame(m_runtime, HouseModules());
        m_references = std::make_unique<game::ReferencesManager>(
            Archive(), game::GameSecrets::Current().archivePassword);
        game::GameDataCatalogue::Clear();
        m_catalogue = std::make_unique<game::GameDataCatalogue>(*m_references);
        game::AssetManager::Init(*m_references);
        game::SceneLoader::ReadSceneList(*m_references);
        m_locations = std::make_unique<game::GameLocationManager>(*m_references);
    }
    ~ShippedData() {
        game::GameDataCatalogue::Clear();
        engine::Log::SetSinkEnabled(true);
    }
    ShippedData(const ShippedData&) = delete;
    ShippedData& operator=(const ShippedData&) = delete;

    engine::Runtime& Runtime() { return m_runtime; }
    // The location of that name in the shipped location table; nullptr when there is none.
    const game::GameLocationData* Location(const char* name) const {
        return m_locations->FindLocation(name);
    }

private:
    Folder m_folder;
    engine::Runtime m_runtime;
    std::unique_ptr<game::ReferencesManager> m_references;
    std::unique_ptr<game::GameDataCatalogue> m_catalogue;
    std::unique_ptr<game::GameLocationManager> m_locations;
};

}  // namespace bench_level
