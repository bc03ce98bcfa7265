/*
 * Builds a table from sprite keys to a sprite name and an atlas name, and loads the atlases the
 * same document lists. The manager is a service: the first request creates and fills it, and later
 * ones find it in the registry. It holds the atlases by handle only; their objects belong to the
 * runtime, under a hidden holder that the manager destroys when it goes.
 */
#include "ui/SpritesData.h"

#include "core/data/AssetManager.h"
#include "core/data/ReferencesManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Atlas.h"

namespace game {

namespace {
engine::ServiceRegistry& Services() {
    return engine::ServiceRegistry::OfCurrentRuntimeOrDetached("SpritesDataManager");
}
}  // namespace

SpritesDataManager::~SpritesDataManager() {
    if (engine::SceneObject* holder = m_atlasHolder.Get()) {
        holder->GetRuntime().Destroy(holder);
    }
}

SpritesDataManager& SpritesDataManager::Instance() {
    if (SpritesDataManager* manager = Services().Find<SpritesDataManager>()) {
        return *manager;
    }
    // With no archive or an unreadable document this stays empty. The empty manager is registered
    // all the same, so the next call doesn't try to read again.
    engine::Json document = engine::Json::object();
    if (const ReferencesManager* references = ReferencesManager::Instance()) {
        if (auto parsed = references->ReadJson(GameDataFile::SpritesData)) {
            document = std::move(*parsed);
        }
    }
    return InitFrom(document);
}

SpritesDataManager& SpritesDataManager::InitFrom(const engine::Json& document) {
    auto manager = std::make_unique<SpritesDataManager>();
    // Filled before it is handed over, so the registry doesn't give out a half-loaded manager.
    manager->Load(document);
    return Services().Replace(std::move(manager));
}

void SpritesDataManager::Load(const engine::Json& document) {
    for (const auto& [key, entry] : JsonExtensions::GetDictionary(document, "spritesData")) {
        m_sprites[key] = SpriteData(JsonExtensions::GetString(entry, "sprite_name"),
                                    JsonExtensions::GetString(entry, "atlas_name"));
    }
    m_atlasNames = JsonExtensions::GetStringList(
        JsonExtensions::GetObject(document, "atlases_data"), "atlases");
    // The name list is kept in full, including names whose atlas then fails to load.
    for (const std::string& name : m_atlasNames) {
        LoadAtlas(name);
    }
}

void SpritesDataManager::LoadAtlas(const std::string& name) {
    engine::Runtime* runtime = engine::Runtime::Current();
    const auto path = AssetManager::Paths().find(name);
    std::unique_ptr<engine::SceneObject> object;
    if (runtime != nullptr && path != AssetManager::Paths().end()) {
        object = engine::ui::Atlas::Load(*runtime, path->second);
    }
    if (!object) {
        // Past this check runtime is not null, since an object is loaded only when there is one.
        engine::Log::Error("Atlas " + name + "can't load");
        return;
    }
    engine::ui::Atlas* atlas = object->GetComponent<engine::ui::Atlas>();
    if (atlas == nullptr) {
        return;
    }
    // Filed under the atlas's own name, not the name from the list, so the "atlas_name" of a
    // sprite must match the former.
    m_atlases[atlas->AtlasName()].Reset(atlas);
    // Loaded atlases are kept by the runtime under one hidden root, so that they go with it.
    if (!m_atlasHolder) {
        engine::SceneObject* holder = runtime->CreateObject("SpriteAtlases");
        holder->SetSurvivesLoads(true);
        holder->SetActive(false);
        m_atlasHolder.Reset(holder);
    }
    runtime->AttachObject(std::move(object), &m_atlasHolder->GetTransform());
}

engine::ui::Atlas* SpritesDataManager::GetAtlas(std::string_view atlasName) const {
    const auto found = m_atlases.find(atlasName);
    // An unknown name and an atlas destroyed since loading are treated alike.
    engine::ui::Atlas* atlas = found != m_atlases.end() ? found->second.Get() : nullptr;
    if (atlas == nullptr) {
        engine::Log::Error("Atlas " + std::string(atlasName) + " not found");
    }
    return atlas;
}

// The result points into the table, so it must not be kept longer than the manager. A miss is not
// logged here; callers do that.
const SpriteData* SpritesDataManager::Find(std::string_view key) const {
    const auto found = m_sprites.find(key);
    return found != m_sprites.end() ? &found->second : nullptr;
}

}  // namespace game
