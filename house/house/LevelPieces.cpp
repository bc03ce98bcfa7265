#include "house/house/LevelPieces.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Rendering.h"
#include "engine/Resources.h"
#include "engine/physics/Physics.h"

namespace game {

namespace {

// The numbers of a flat list, each as get<float>() gives it; nothing when the field is not a list
// of finite numbers. The node's own number is read once, by its type.
std::optional<std::vector<float>> Numbers(const engine::Json& fields, const char* key) {
    const auto it = fields.find(key);
    if (it == fields.end()) {
        return std::vector<float>{};
    }
    if (!it->is_array()) {
        return std::nullopt;
    }
    std::vector<float> values;
    values.reserve(it->size());
    for (const engine::Json& value : *it) {
        if (const auto* real = value.get_ptr<const engine::Json::number_float_t*>()) {
            if (!std::isfinite(*real)) {
                return std::nullopt;
            }
            values.push_back(static_cast<float>(*real));
        } else if (const auto* count = value.get_ptr<const engine::Json::number_unsigned_t*>()) {
            values.push_back(static_cast<float>(*count));
        } else if (const auto* whole = value.get_ptr<const engine::Json::number_integer_t*>()) {
            // Asked for after the unsigned kind: this pointer is given for both integer kinds.
            values.push_back(static_cast<float>(*whole));
        } else {
            return std::nullopt;
        }
    }
    return values;
}

std::vector<engine::Vector3> Triples(const std::vector<float>& values) {
    std::vector<engine::Vector3> points;
    points.reserve(values.size() / 3);
    for (std::size_t i = 0; i + 2 < values.size(); i += 3) {
        points.emplace_back(values[i], values[i + 1], values[i + 2]);
    }
    return points;
}

}  // namespace

void SceneMesh::ReadFields(const engine::Json& fields) {
    const auto vertices = Numbers(fields, "vertices");
    const auto normals = Numbers(fields, "normals");
    const auto uv = Numbers(fields, "uv");
    const auto triangles = Numbers(fields, "triangles");
    const std::size_t count = vertices ? vertices->size() / 3 : 0;
    if (!vertices || !normals || !uv || !triangles || vertices->size() % 3 != 0 ||
        (!normals->empty() && normals->size() != count * 3) ||
        (!uv->empty() && uv->size() != count * 2) || triangles->size() % 3 != 0) {
        engine::Log::Error("Scene mesh of " + Name() + " is not a mesh; left out");
        return;
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = Name();
    mesh->vertices = Triples(*vertices);
    mesh->normals = Triples(*normals);
    mesh->uv.reserve(uv->size() / 2);
    for (std::size_t i = 0; i + 1 < uv->size(); i += 2) {
        mesh->uv.emplace_back((*uv)[i], (*uv)[i + 1]);
    }
    mesh->triangles.reserve(triangles->size());
    for (const float index : *triangles) {
        if (index < 0.0f || index >= static_cast<float>(count) || index != std::floor(index)) {
            engine::Log::Error("Scene mesh of " + Name() + " has a triangle past its vertices");
            return;
        }
        mesh->triangles.push_back(static_cast<int>(index));
    }
    mesh->RecalculateBounds();

    auto* filter = GetComponent<engine::MeshFilter>();
    if (filter == nullptr) {
        filter = Object().AddComponent<engine::MeshFilter>();
    }
    filter->SetSharedMesh(mesh);
    if (fields.value("collider", false)) {
        auto* collider = GetComponent<engine::MeshCollider>();
        if (collider == nullptr) {
            collider = Object().AddComponent<engine::MeshCollider>();
        }
        collider->SetMesh(mesh->vertices, mesh->triangles);
    }
}

void SpawnBlockerVolume::OnEnable() {
    if (!m_placed) {
        m_placed = true;
        Object().SetLayerRecursively(kLayer);
    }
}

void RegisterLevelPieceComponents() {
    engine::ComponentRegistry::Register<SceneMesh>("SceneMesh");
    engine::ComponentRegistry::Register<SpawnBlockerVolume>("SpawnBlockerVolume");
}

}  // namespace game
