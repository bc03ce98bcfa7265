/*
 * Builds a material from its registered JSON file, and reads the main colour and texture back from
 * materials. The name is looked up in the asset manager's table, the file's text is read and
 * parsed, and its members are copied into a new material; a failed lookup, read or parse returns
 * null before that material is made. Each successful call makes a separate material, as nothing is
 * cached here.
 */
#include "house/surfaces/SurfaceMaterials.h"

#include <string>

#include "core/data/AssetManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "house/records/RecordFields.h"

namespace game {

std::shared_ptr<engine::Material> LoadSurfaceMaterial(std::string_view name) {
    engine::Runtime* runtime = engine::Runtime::Current();
    const auto registered = AssetManager::Materials().find(name);
    if (registered == AssetManager::Materials().end() || runtime == nullptr) {
        return nullptr;
    }
    // One read; only a failed one asks whether the file is there, for the message that
    // AssetManager::LoadMaterial gives for a missing one.
    const std::string file = registered->second + ".json";
    const std::optional<std::string> text = runtime->GetResources().LoadText(file);
    if (!text && !runtime->GetResources().Exists(file)) {
        engine::Log::Error(std::string(name) + " not exist");
        return nullptr;
    }
    // Text that is missing although the file exists and text that does not parse both end as an
    // empty optional and share one message.
    const std::optional<engine::Json> json = text ? ParseRecordText(*text) : std::nullopt;
    if (!json) {
        engine::Log::Error("Material " + std::string(name) + " can't be read");
        return nullptr;
    }
    auto material =
        std::make_shared<engine::Material>(JsonExtensions::GetString(*json, "shader", "Standard"));
    material->name = std::string(name);
    // The colour must have exactly four entries: [1, 0, 0] gives white, not red.
    material->SetMainColor(JsonExtensions::GetArray(*json, "color").size() == 4
                               ? JsonExtensions::GetColor(*json, "color")
                               : engine::Color::White());
    for (const auto& [property, textureName] :
         JsonExtensions::GetStringDictionary(*json, "textures")) {
        // The texture made here carries just its name; this function loads no image for it.
        auto texture = std::make_shared<engine::Texture>();
        texture->name = textureName;
        material->SetTexture(property, std::move(texture));
    }
    return material;
}

engine::Color MaterialMainColor(const engine::Material* material) {
    // A material without "_Color" gets white here rather than being asked for a colour it lacks.
    if (material == nullptr || !material->HasProperty("_Color")) {
        return engine::Color::White();
    }
    return material->GetMainColor();
}

std::shared_ptr<const engine::Texture> MaterialMainTexture(const engine::Material* material) {
    return material != nullptr ? material->GetTexture("_MainTex") : nullptr;
}

}  // namespace game
