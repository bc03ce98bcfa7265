/*
 * Resolves a sprite's atlas from its name and turns the widget's state into draw items. The name
 * is the lasting reference and the handle a cache filled on demand, so both setters change the two
 * together. Drawing passes on names only, so an item is added even while the atlas cannot be
 * found.
 */
#include "engine/ui/Sprite.h"

#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/ui/UiRoot.h"

namespace engine::ui {

namespace {

constexpr std::pair<const char*, FillDirection> kFillNames[] = {
    {"Horizontal", FillDirection::Horizontal},
    {"Vertical", FillDirection::Vertical},
    {"Radial360", FillDirection::Radial360},
};

}  // namespace

Atlas* Sprite::GetAtlas() const {
    // An atlas given by name is looked up when first needed, as it may load later.
    if (!m_atlas && !m_atlasName.empty()) {
        // A failed lookup leaves the handle empty, so the next call tries again.
        m_atlas.Reset(Atlas::Find(GetRuntime(), m_atlasName));
    }
    return m_atlas.Get();
}

void Sprite::SetAtlas(Atlas* atlas) {
    m_atlas.Reset(atlas);
    // A null atlas clears the name too, which keeps GetAtlas from looking the old one up again.
    m_atlasName = atlas != nullptr ? atlas->AtlasName() : std::string();
}

void Sprite::SetAtlasName(std::string name) {
    m_atlas.Reset();
    m_atlasName = std::move(name);
}

std::optional<IntVector2> Sprite::NativeSize() const {
    const Atlas* atlas = GetAtlas();
    return atlas != nullptr ? atlas->NativeSize(m_spriteName) : std::nullopt;
}

void Sprite::MakePixelPerfect() {
    if (const std::optional<IntVector2> size = NativeSize()) {
        SetSize(size->x, size->y);
    } else {
        Log::Warning("Sprite " + m_spriteName + " has no native size in atlas " + m_atlasName);
    }
}

void Sprite::ReadFields(const Json& fields) {
    Widget::ReadFields(fields);
    std::string atlas = m_atlasName;
    fields::Read(fields, "atlas", atlas);
    // Only a changed name goes through the setter, so reading the same name again keeps a handle
    // that is already resolved.
    if (atlas != m_atlasName) {
        SetAtlasName(atlas);
    }
    fields::Read(fields, "sprite", m_spriteName);
    float fill = m_fillAmount;
    fields::Read(fields, "fillAmount", fill);
    // The setter clamps: a field of 1.5 is stored as 1.
    SetFillAmount(fill);
    fields::ReadEnum(fields, "fillDirection", m_fillDirection, kFillNames);
    fields::Read(fields, "fillInvert", m_fillInvert);
}

void Sprite::AppendDraw(const WidgetVisit& visit, DrawList& list) const {
    const bool textured = !m_spriteName.empty();
    // Null means the widget lies outside its clip region and nothing was added.
    DrawItem* item = BeginDrawItem(visit, list, textured ? DrawKind::Sprite : DrawKind::Rectangle);
    if (item == nullptr) {
        return;
    }
    item->atlas = m_atlasName;
    item->sprite = m_spriteName;
    item->fillAmount = m_fillAmount;
    item->fillDirection = m_fillDirection;
    item->fillInvert = m_fillInvert;
}

}  // namespace engine::ui
