/*
 * Runs timed finishing of a surface and shows a repaint while it lasts. The paint blend's
 * constructor puts the shared merge material on the renderer, Advance moves its colour and blend
 * value with the progress, and Cancel or Complete takes it off again. Since blends write to the
 * same material, two running at once would overwrite each other's colours and textures.
 */
#include "house/surfaces/SurfaceProcess.h"

#include <algorithm>
#include <utility>

#include "house/surfaces/InteractiveSurface.h"
#include "house/surfaces/SurfaceMaterials.h"

namespace game {

float SurfaceProcess::Advance(float dt) {
    // With a duration of 2, a first step of 0.5 leaves 1.5 and gives 1 - 1.5 / 2 = 0.25; a step
    // past the end gives exactly 1. The duration must be above zero, since it is the divisor.
    m_remaining = std::clamp(m_remaining - dt, 0.0f, m_duration);
    return 1.0f - m_remaining / m_duration;
}

void SurfaceProcess::Complete() {
    m_owner.ApplyItem(m_item, true);
}

SurfacePaintBlendProcess::SurfacePaintBlendProcess(InteractiveSurface& owner, float duration,
                                                   const ItemBase& item, const engine::Color& from,
                                                   std::shared_ptr<engine::Material> fromMaterial)
    : SurfaceProcess(owner, duration, item),
      m_from(from),
      m_to(item.SurfaceProperties().Color),
      m_fromMaterial(std::move(fromMaterial)) {
    const std::shared_ptr<engine::Material>& merge = InteractiveSurface::MergeMaterial();
    // The merge material may still hold an earlier blend's values, so they are replaced before the
    // renderer shows it.
    merge->SetMainColor(m_from);
    merge->SetFloat(InteractiveSurface::kBlendProperty, 0.0f);
    merge->SetTexture(InteractiveSurface::kBlendFromTexture,
                      MaterialMainTexture(m_fromMaterial.get()));
    std::shared_ptr<engine::Material> target =
        item.SurfaceProperties().Material.empty()
            ? nullptr
            : LoadSurfaceMaterial(item.SurfaceProperties().Material);
    // Set even when there is no target texture, or the one from an earlier blend would stay.
    merge->SetTexture(InteractiveSurface::kBlendToTexture, MaterialMainTexture(target.get()));
    if (engine::MeshRenderer* renderer = m_owner.Renderer()) {
        renderer->SetSharedMaterial(merge);
    }
}

float SurfacePaintBlendProcess::Advance(float dt) {
    const float progress = SurfaceProcess::Advance(dt);
    const std::shared_ptr<engine::Material>& merge = InteractiveSurface::MergeMaterial();
    merge->SetMainColor(engine::Color::Lerp(m_from, m_to, progress));
    merge->SetFloat(InteractiveSurface::kBlendProperty, progress);
    return progress;
}

void SurfacePaintBlendProcess::RestoreMaterial() {
    engine::MeshRenderer* renderer = m_owner.Renderer();
    // A different material put on the renderer since the blend began is left alone.
    if (renderer != nullptr && renderer->SharedMaterial() == InteractiveSurface::MergeMaterial()) {
        renderer->SetSharedMaterial(m_fromMaterial);
    }
}

void SurfacePaintBlendProcess::Cancel() {
    RestoreMaterial();
}

void SurfacePaintBlendProcess::Complete() {
    // An item without a material of its own leaves the old one rather than the merge material.
    RestoreMaterial();
    SurfaceProcess::Complete();
}

}  // namespace game
