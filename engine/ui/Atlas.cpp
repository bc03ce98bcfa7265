/*
 * Keeps sprite sizes by name for each atlas and lets code look atlases up by name. Every
 * constructed atlas enters one process-wide list and leaves it in its destructor, so Find scans
 * the atlases of all runtimes and must filter by runtime. Load builds an object from a blueprint
 * and hands it over only if it carries an atlas; ReadFields fills the sprite map from JSON.
 */
#include "engine/ui/Atlas.h"

#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace engine::ui {

namespace {

std::vector<Handle<Atlas>>& Registry() {
    // Built on the first call, so an atlas can register however early it is constructed.
    static std::vector<Handle<Atlas>> atlases;
    return atlases;
}

}  // namespace

Atlas::Atlas() {
    Registry().emplace_back(this);
}

Atlas::~Atlas() {
    std::erase_if(Registry(), [this](const Handle<Atlas>& atlas) { return atlas.SameAs(this); });
}

void Atlas::AddSprite(std::string name, IntVector2 nativeSize) {
    // Adding a name that already exists replaces its size.
    m_sprites[std::move(name)] = nativeSize;
}

bool Atlas::HasSprite(std::string_view name) const {
    return m_sprites.find(name) != m_sprites.end();
}

std::optional<IntVector2> Atlas::NativeSize(std::string_view name) const {
    const auto it = m_sprites.find(name);
    if (it == m_sprites.end()) {
        return std::nullopt;
    }
    return it->second;
}

Atlas* Atlas::Find(std::string_view name) {
    const Runtime* runtime = Runtime::Current();
    return runtime != nullptr ? Find(*runtime, name) : nullptr;
}

Atlas* Atlas::Find(const Runtime& runtime, std::string_view name) {
    for (const Handle<Atlas>& handle : Registry()) {
        // Compares runtimes by address, so an atlas of the same name in another runtime is passed
        // over.
        if (Atlas* atlas = handle.Get();
            atlas != nullptr && &atlas->GetRuntime() == &runtime && atlas->AtlasName() == name) {
            return atlas;
        }
    }
    return nullptr;
}

std::unique_ptr<SceneObject> Atlas::Load(Runtime& runtime, std::string_view path) {
    const Json* blueprint = runtime.GetResources().LoadBlueprint(path);
    if (blueprint == nullptr) {
        Log::Error("Atlas blueprint not found: " + std::string(path));
        return nullptr;
    }
    std::unique_ptr<SceneObject> object = Resources::BuildObject(runtime, *blueprint, path);
    // On failure the unique_ptr destroys whatever was built.
    if (!object || object->GetComponent<Atlas>() == nullptr) {
        Log::Error("Blueprint has no atlas: " + std::string(path));
        return nullptr;
    }
    return object;
}

void Atlas::ReadFields(const Json& fields) {
    const auto sprites = fields.find("sprites");
    if (sprites == fields.end()) {
        return;
    }
    if (!sprites->is_object()) {
        Log::Warning("Atlas sprites are not an object in " + Name());
        return;
    }
    for (const auto& [name, size] : sprites->items()) {
        // Each entry is checked by itself: a malformed one is logged and skipped, and the rest are
        // still added.
        if (size.is_array() && size.size() == 2 && size[0].is_number_integer() &&
            size[1].is_number_integer()) {
            AddSprite(name, {size[0].get<int>(), size[1].get<int>()});
        } else {
            Log::Warning("Atlas sprite size is not [width, height]: " + name);
        }
    }
}

}  // namespace engine::ui
