#pragma once

#include <memory>

#include "engine/Math.h"
#include "engine/Rendering.h"

namespace game {

class InteractiveSurface;
class ItemBase;

// A timed finishing of a surface, owned by the surface while it runs. Advance counts the
// remaining time down and gives the progress 0 .. 1; Complete applies the item with the event;
// Cancel undoes what the process shows.
class SurfaceProcess {
public:
    SurfaceProcess(InteractiveSurface& owner, float duration, const ItemBase& item)
        : m_owner(owner), m_duration(duration), m_remaining(duration), m_item(item) {}
    virtual ~SurfaceProcess() = default;
    SurfaceProcess(const SurfaceProcess&) = delete;
    SurfaceProcess& operator=(const SurfaceProcess&) = delete;

    virtual float Advance(float dt);
    virtual void Cancel() = 0;
    virtual void Complete();

    float Duration() const { return m_duration; }
    float Remaining() const { return m_remaining; }
    const ItemBase& Item() const { return m_item; }

protected:
    InteractiveSurface& m_owner;
    float m_duration;
    float m_remaining;
    const ItemBase& m_item;
};

class SurfaceApplyProcess : public SurfaceProcess {
public:
    using SurfaceProcess::SurfaceProcess;
    void Cancel() override {}
};

// Repainting: the renderer shows the shared merge material, whose colour goes from the old
// paint to the new one with the progress. Cancel and Complete put the renderer back on the
// material it showed before the blend, so it never stays on the merge material.
class SurfacePaintBlendProcess : public SurfaceProcess {
public:
    // from: the old paint's colour; fromMaterial: what the renderer shows now.
    SurfacePaintBlendProcess(InteractiveSurface& owner, float duration, const ItemBase& item,
                             const engine::Color& from,
                             std::shared_ptr<engine::Material> fromMaterial);

    float Advance(float dt) override;
    void Cancel() override;
    void Complete() override;

    const engine::Color& FromColor() const { return m_from; }
    const engine::Color& ToColor() const { return m_to; }

private:
    void RestoreMaterial();

    engine::Color m_from;
    engine::Color m_to;
    std::shared_ptr<engine::Material> m_fromMaterial;
};

}  // namespace game
