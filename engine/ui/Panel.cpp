/*
 * Keeps a panel's clip window: SetClipOffset shifts it and signals listeners, and ClipRect gives
 * the resulting rectangle.
 */
#include "engine/ui/Panel.h"

#include "engine/Fields.h"

namespace engine::ui {

void Panel::SetClipOffset(const Vector2& offset) {
    if (m_clipOffset.x == offset.x && m_clipOffset.y == offset.y) {
        return;
    }
    m_clipOffset = offset;
    OnClipMove.Raise();
}

Rect Panel::ClipRect() const {
    const float width = m_baseClipRegion.z;
    const float height = m_baseClipRegion.w;
    // Region (0, 0, 100, 100) with offset (10, -20) gives {-40, -70, 100, 100}.
    const float cx = m_baseClipRegion.x + m_clipOffset.x;
    const float cy = m_baseClipRegion.y + m_clipOffset.y;
    return {cx - width * 0.5f, cy - height * 0.5f, width, height};
}

void Panel::ReadFields(const Json& fields) {
    fields::Read(fields, "depth", m_depth);
    float alpha = m_alpha;
    fields::Read(fields, "alpha", alpha);
    SetAlpha(alpha);
    fields::Read(fields, "clipping", m_clips);
    fields::ReadVector(fields, "clipRegion", m_baseClipRegion, 4);
    // Written straight to the field, so loading does not raise OnClipMove.
    fields::ReadVector(fields, "clipOffset", m_clipOffset, 2);
}

}  // namespace engine::ui
