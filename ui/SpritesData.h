#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Handle.h"
#include "engine/Json.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace engine::ui {
class Atlas;
}

namespace game {

// Where the image of a sprite-data key lives: a sprite name inside a named atlas.
class SpriteData {
public:
    SpriteData() = default;
    SpriteData(std::string spriteName, std::string atlasName)
        : m_spriteName(std::move(spriteName)), m_atlasName(std::move(atlasName)) {}

    const std::string& SpriteName() const { return m_spriteName; }
    const std::string& AtlasName() const { return m_atlasName; }

private:
    std::string m_spriteName;
    std::string m_atlasName;
};

// The table of "SpritesData.json" and the atlases it lists: a service of the current runtime,
// created and filled on first use.
class SpritesDataManager {
public:
    SpritesDataManager() = default;
    ~SpritesDataManager();
    SpritesDataManager(const SpritesDataManager&) = delete;
    SpritesDataManager& operator=(const SpritesDataManager&) = delete;

    // The first call reads "SpritesData.json" of the game-data archive and loads the atlases.
    static SpritesDataManager& Instance();
    // Replaces the manager with one built from the document (tests, or a host without archive).
    static SpritesDataManager& InitFrom(const engine::Json& document);

    // nullptr (logged) for an atlas that was not loaded.
    engine::ui::Atlas* GetAtlas(std::string_view atlasName) const;
    const SpriteData* Find(std::string_view key) const;
    const std::vector<std::string>& AtlasNames() const { return m_atlasNames; }

private:
    void Load(const engine::Json& document);
    void LoadAtlas(const std::string& name);

    std::map<std::string, SpriteData, std::less<>> m_sprites;
    std::vector<std::string> m_atlasNames;
    std::map<std::string, engine::Handle<engine::ui::Atlas>, std::less<>> m_atlases;
    // The hidden root the loaded atlases sit under; it survives scene loads.
    engine::Handle<engine::SceneObject> m_atlasHolder;
};

}  // namespace game
