/*
 * Holds the loaded colour schemes and the current one in a single shared state, and tints objects
 * from it. Init fills that state from JSON and selects the start scheme; a setter's Apply then
 * looks its colour name up in the current scheme and passes the result to SetColor, which the
 * derived classes direct to a widget or a material. Switching schemes notifies nobody: objects
 * already tinted change at their next Apply.
 */
#include "ui/ColorSchemes.h"

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/ui/Widget.h"

namespace game {

namespace {
struct SchemeState {
    // The transparent comparator lets find take a string_view without building a std::string.
    std::map<std::string, ColorScheme, std::less<>> schemes;
    // A copy, not a pointer into schemes, so it stays valid while Init clears and refills the map.
    ColorScheme current{ColorSchemesManager::kDefaultScheme, {}};
};

SchemeState& State() {
    // Built on first use, so callers don't depend on the order of static initialisation.
    static SchemeState state;
    return state;
}

// An HTML colour text; white when it is missing or unreadable.
engine::Color ReadColor(const engine::Json& value) {
    engine::Color color = engine::Color::White();
    if (!value.is_string() || !engine::Color::FromHtml(value.get<std::string>(), color)) {
        return engine::Color::White();
    }
    return color;
}

// Compares only the name: colours loaded for "default" are not applied by the setters either.
bool UsesAuthoredColours() {
    return ColorSchemesManager::CurrentScheme().Name == ColorSchemesManager::kDefaultScheme;
}
}  // namespace

void ColorSchemesManager::Init(const engine::Json& document) {
    SchemeState& state = State();
    state.schemes.clear();
    for (const auto& [name, colours] : JsonExtensions::GetDictionary(document, "color_schemes")) {
        ColorScheme scheme{name, {}};
        // A scheme that isn't an object is still stored, without colours, and can be selected;
        // GetColor then logs and returns white for its names.
        if (colours.is_object()) {
            for (const auto& [colourName, value] : colours.items()) {
                scheme.Colors[colourName] = ReadColor(value);
            }
        }
        state.schemes[name] = std::move(scheme);
    }
    SetCurrentScheme(kStartScheme);
}

void ColorSchemesManager::SetCurrentScheme(std::string_view name) {
    SchemeState& state = State();
    auto found = state.schemes.find(name);
    if (found == state.schemes.end()) {
        found = state.schemes.find(kDefaultScheme);
    }
    state.current = found != state.schemes.end() ? found->second : ColorScheme{kDefaultScheme, {}};
}

const ColorScheme& ColorSchemesManager::CurrentScheme() {
    return State().current;
}

engine::Color ColorSchemesManager::GetColor(std::string_view colorName) {
    const ColorScheme& scheme = CurrentScheme();
    const auto found = scheme.Colors.find(colorName);
    if (found == scheme.Colors.end()) {
        engine::Log::Error("Color " + std::string(colorName) + " not find in " + scheme.Name +
                           " scheme");
        return engine::Color::White();
    }
    return found->second;
}

const std::map<std::string, ColorScheme, std::less<>>& ColorSchemesManager::Schemes() {
    return State().schemes;
}

void ColorSchemeSetterBase::Apply() {
    if (UsesAuthoredColours()) {
        return;
    }
    SetColor(ColorSchemesManager::GetColor(m_widgetType));
}

void ColorSchemeSetterBase::ReadFields(const engine::Json& fields) {
    m_widgetType = JsonExtensions::GetString(fields, "widgetType");
}

void UiColorSchemeSetter::SetColor(const engine::Color& color) {
    if (auto* widget = GetComponent<engine::ui::Widget>()) {
        widget->SetColor(color);
    }
}

void UiMaterialColorSchemeSetter::SetColor(const engine::Color& color) {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        if (const auto material = renderer->GetMaterial()) {
            material->SetMainColor(color);
        }
    }
}

}  // namespace game
