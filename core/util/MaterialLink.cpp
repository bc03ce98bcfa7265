/*
 * Reads, caches and restores one material slot of a renderer. Slot access first goes through one
 * check that logs the failing operation, so a bad link gives nullptr or leaves the renderer as it
 * is. CacheSharedMaterial has to run before RestoreSharedMaterial, which writes back whatever the
 * cache holds.
 */
#include "core/util/MaterialLink.h"

#include <string>

#include "engine/Log.h"

namespace game {

bool MaterialLink::SlotValid(const char* operation) const {
    const engine::MeshRenderer* renderer = Renderer.Get();
    if (renderer == nullptr) {
        engine::Log::Error(std::string("MaterialLink has no renderer: ") + operation);
        return false;
    }
    const int count = static_cast<int>(renderer->SharedMaterials().size());
    if (Index < 0 || Index >= count) {
        engine::Log::Error(std::string("MaterialLink index ") + std::to_string(Index) +
                           " is no material slot of " + renderer->Name() + ": " + operation);
        return false;
    }
    return true;
}

std::shared_ptr<engine::Material> MaterialLink::GetSharedMaterial() const {
    if (!SlotValid("GetSharedMaterial")) {
        return nullptr;
    }
    return Renderer->SharedMaterials()[static_cast<std::size_t>(Index)];
}

std::shared_ptr<engine::Material> MaterialLink::GetMaterial() const {
    if (!SlotValid("GetMaterial")) {
        return nullptr;
    }
    return Renderer->Materials()[static_cast<std::size_t>(Index)];
}

void MaterialLink::CacheSharedMaterial() {
    // A failed check stores nullptr here, replacing an earlier cached material.
    m_cachedSharedMaterial = GetSharedMaterial();
}

void MaterialLink::RestoreSharedMaterial() {
    if (!SlotValid("RestoreSharedMaterial")) {
        return;
    }
    // The edit is made on a local list and reaches the renderer through SetSharedMaterials.
    auto materials = Renderer->SharedMaterials();
    materials[static_cast<std::size_t>(Index)] = m_cachedSharedMaterial;
    Renderer->SetSharedMaterials(std::move(materials));
}

}  // namespace game
