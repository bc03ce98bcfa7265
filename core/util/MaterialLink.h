#pragma once

#include <memory>

#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Rendering.h"

namespace game {

// One material slot of a renderer, embedded in the components that recolour it. The shared
// material of the slot can be cached and put back later.
struct MaterialLink {
    engine::Handle<engine::MeshRenderer> Renderer;
    int Index = 0;

    // The renderer's shared material at Index; nullptr (logged) without a renderer or when Index
    // is no slot of it.
    std::shared_ptr<engine::Material> GetSharedMaterial() const;
    // The renderer's own instance material at Index (the first call makes private copies of all
    // of its materials); nullptr (logged) as above.
    std::shared_ptr<engine::Material> GetMaterial() const;
    void CacheSharedMaterial();
    // Puts the cached material back into slot Index of the shared materials (an empty one when
    // nothing was cached).
    void RestoreSharedMaterial();

    const std::shared_ptr<engine::Material>& CachedSharedMaterial() const {
        return m_cachedSharedMaterial;
    }

private:
    bool SlotValid(const char* operation) const;

    std::shared_ptr<engine::Material> m_cachedSharedMaterial;
};

}  // namespace game
