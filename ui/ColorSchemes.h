#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/data/GameDataCatalogue.h"
#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace game {

// Colours by colour name for one named scheme.
struct ColorScheme {
    std::string Name;
    std::map<std::string, engine::Color, std::less<>> Colors;
};

// Every colour scheme of "GameColorSchemes.json" and the current one.
class ColorSchemesManager {
public:
    static constexpr const char* kDefaultScheme = "default";
    static constexpr const char* kStartScheme = "light_blue";

    // Builds every scheme of "color_schemes", then makes "light_blue" current.
    static void Init(const engine::Json& document);
    // The named scheme, else "default"; with neither the current scheme is an empty "default".
    static void SetCurrentScheme(std::string_view name);
    static const ColorScheme& CurrentScheme();
    // The named colour of the current scheme; white (logged) when it has none.
    static engine::Color GetColor(std::string_view colorName);
    static const std::map<std::string, ColorScheme, std::less<>>& Schemes();
};

// Hands the catalogue's colour-scheme document to ColorSchemesManager.
class ColorSchemesRegistry : public IColorSchemeRegistry {
public:
    void Init(const engine::Json& document) override { ColorSchemesManager::Init(document); }
};

// Takes a colour of the current scheme whenever it is enabled (unless the current scheme is
// "default", which keeps the authored colours).
//
// Fields: "widgetType": the colour name.
class ColorSchemeSetterBase : public engine::Component {
public:
    void Apply();
    const std::string& WidgetType() const { return m_widgetType; }
    void SetWidgetType(std::string name) { m_widgetType = std::move(name); }
    void ReadFields(const engine::Json& fields) override;

protected:
    void OnEnable() override { Apply(); }
    virtual void SetColor(const engine::Color& color) = 0;

private:
    std::string m_widgetType;
};

// Tints the widget of its object.
class UiColorSchemeSetter : public ColorSchemeSetterBase {
protected:
    void SetColor(const engine::Color& color) override;
};

// Tints the first material of the mesh renderer on its object (its own instance).
class UiMaterialColorSchemeSetter : public ColorSchemeSetterBase {
protected:
    void SetColor(const engine::Color& color) override;
};

}  // namespace game
