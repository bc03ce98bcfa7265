#pragma once

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Signal.h"

namespace engine::ui {

// A layer of the UI: everything below it up to the next panel is drawn together, ordered by
// the panel's depth, multiplied by its alpha and, when it clips, cut to its clip region.
class Panel : public Component {
public:
    int Depth() const { return m_depth; }
    void SetDepth(int depth) { m_depth = depth; }

    float Alpha() const { return m_alpha; }
    void SetAlpha(float alpha) { m_alpha = Mathf::Clamp01(alpha); }

    bool Clips() const { return m_clips; }
    void SetClipping(bool clips) { m_clips = clips; }
    // Centre (x, y) and size (z, w) of the clip region in the panel's own space, before offset.
    const Vector4& BaseClipRegion() const { return m_baseClipRegion; }
    void SetBaseClipRegion(const Vector4& region) { m_baseClipRegion = region; }
    // Shifts the clip region; scroll views move the panel one way and the clip the other.
    const Vector2& ClipOffset() const { return m_clipOffset; }
    // Raises OnClipMove when the offset changes.
    void SetClipOffset(const Vector2& offset);
    // The clip region with its offset, in the panel's own space.
    Rect ClipRect() const;
    float ViewWidth() const { return m_baseClipRegion.z; }
    float ViewHeight() const { return m_baseClipRegion.w; }

    // Raised whenever the clip offset moved.
    Signal<> OnClipMove;

    // Fields: "depth", "alpha", "clipping" (bool), "clipRegion" ([cx, cy, w, h]),
    // "clipOffset" ([x, y]).
    void ReadFields(const Json& fields) override;

private:
    int m_depth = 0;
    float m_alpha = 1.0f;
    bool m_clips = false;
    Vector4 m_baseClipRegion{glm::vec4(0.0f, 0.0f, 100.0f, 100.0f)};
    Vector2 m_clipOffset;
};

}  // namespace engine::ui
