#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/ui/Atlas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// A widget that shows one sprite of an atlas, or a flat colour rectangle without one. It can be
// partly filled (progress bars, hold indicators).
class Sprite : public Widget {
public:
    Atlas* GetAtlas() const;
    // The atlas's name, also when the atlas itself is not loaded.
    const std::string& AtlasName() const { return m_atlasName; }
    void SetAtlas(Atlas* atlas);
    void SetAtlasName(std::string name);
    const std::string& SpriteName() const { return m_spriteName; }
    void SetSpriteName(std::string name) { m_spriteName = std::move(name); }

    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount) { m_fillAmount = Mathf::Clamp01(amount); }
    FillDirection GetFillDirection() const { return m_fillDirection; }
    void SetFillDirection(FillDirection direction) { m_fillDirection = direction; }
    bool FillInvert() const { return m_fillInvert; }
    void SetFillInvert(bool invert) { m_fillInvert = invert; }

    // The sprite's size in pixels in its atlas, if known.
    std::optional<IntVector2> NativeSize() const;
    // Takes the native size; logs a warning and changes nothing when it is unknown.
    void MakePixelPerfect();

    // Fields of Widget, plus "atlas" (atlas name), "sprite", "fillAmount", "fillDirection"
    // ("Horizontal", "Vertical", "Radial360"), "fillInvert".
    void ReadFields(const Json& fields) override;
    void AppendDraw(const WidgetVisit& visit, DrawList& list) const override;

private:
    mutable Handle<Atlas> m_atlas;
    std::string m_atlasName;
    std::string m_spriteName;
    float m_fillAmount = 1.0f;
    FillDirection m_fillDirection = FillDirection::Horizontal;
    bool m_fillInvert = false;
};

}  // namespace engine::ui
