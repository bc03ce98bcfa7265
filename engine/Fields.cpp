/*
 * Reads a colour field, given as an HTML text or as a list of three or four numbers, into the
 * caller's colour.
 */
#include "engine/Fields.h"

namespace engine::fields {

void ReadColor(const Json& fields, std::string_view name, Color& value) {
    const auto it = fields.find(name);
    if (it == fields.end()) {
        return;
    }
    if (it->is_string()) {
        // Parsed into a temporary, so a text that fails leaves value untouched.
        Color parsed;
        if (Color::FromHtml(it->get<std::string>(), parsed)) {
            value = parsed;
        } else {
            Log::Warning("Field is not a colour: " + std::string(name));
        }
        return;
    }
    if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
        Vector4 rgba(glm::vec4(value.r, value.g, value.b, 1.0f));
        Json padded = *it;
        // Without an alpha the colour is opaque: [1, 0.5, 0] becomes [1, 0.5, 0, 1].
        if (padded.size() == 3) {
            padded.push_back(1.0f);
        }
        const Json wrapper = {{"c", padded}};
        ReadVector(wrapper, "c", rgba, 4);
        value = Color(rgba.x, rgba.y, rgba.z, rgba.w);
        return;
    }
    Log::Warning("Field is not a colour: " + std::string(name));
}

}  // namespace engine::fields
