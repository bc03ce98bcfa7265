#pragma once

#include <memory>
#include <string_view>

#include "engine/Rendering.h"

namespace game {

// Materials of surface finishes and mess, loaded by name through the asset manager's material
// table. A material file ("<path>.json") reads
//   { "shader": "Standard", "color": [r, g, b, a], "textures": { "_MainTex": "brick" } }
// with every member optional (white, the standard shader, no textures). The material takes the
// name it was loaded by.
//
// Nothing (logged by the asset manager) for an unregistered name or a missing file; a file that
// does not parse is logged and gives nothing.
std::shared_ptr<engine::Material> LoadSurfaceMaterial(std::string_view name);

// The main colour of a material, white when it has none (or there is no material).
engine::Color MaterialMainColor(const engine::Material* material);

// The main texture ("_MainTex") of a material; nullptr when it has none.
std::shared_ptr<const engine::Texture> MaterialMainTexture(const engine::Material* material);

}  // namespace game
