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

// A number of a list as get<float>() gives it; false for anything but a finite number. The
// node's own number is read once, by its type.
bool ReadNumber(const engine::Json& value, float& out) {
    switch (value.type()) {
        case engine::Json::value_t::number_float: {
            const double real = value.get_ref<const engine::Json::number_float_t&>();
            if (!std::isfinite(real)) {
                return false;
            }
            out = static_cast<float>(real);
            return true;
        }
        case engine::Json::value_t::number_unsigned:
            out = static_cast<float>(value.get_ref<const engine::Json::number_unsigned_t&>());
            return true;
        case engine::Json::value_t::number_integer:
            out = static_cast<float>(value.get_ref<const engine::Json::number_integer_t&>());
            return true;
        default:
            return false;
    }
}

// The list under key: an empty one when the key is missing, nullptr when it holds no list.
const engine::Json* ListAt(const engine::Json& fields, const char* key) {
    static const engine::Json kEmpty = engine::Json::array();
    const auto it = fields.find(key);
    if (it == fields.end()) {
        return &kEmpty;
    }
    return it->is_array() ? &*it : nullptr;
}

// Groups of N numbers of the list, each made by make from the N numbers; false when an entry is
// not a finite number. The list's length is a multiple of N.
template <std::size_t N, class Point, class Make>
bool ReadGroups(const engine::Json& list, std::vector<Point>& out, Make make) {
    const auto& values = list.get_ref<const engine::Json::array_t&>();
    out.reserve(values.size() / N);
    float group[N];
    for (std::size_t i = 0; i < values.size(); i += N) {
        for (std::size_t k = 0; k < N; ++k) {
            if (!ReadNumber(values[i + k], group[k])) {
                return false;
            }
        }
        out.push_back(make(group));
    }
    return true;
}

}  // namespace

// The lists are read straight into the mesh; a list that is not all finite numbers, or of a
// length that does not fit the vertices, leaves the object without a mesh, as does a triangle
// that names no vertex.
void SceneMesh::ReadFields(const engine::Json& fields) {
    const engine::Json* vertices = ListAt(fields, "vertices");
    const engine::Json* normals = ListAt(fields, "normals");
    const engine::Json* uv = ListAt(fields, "uv");
    const engine::Json* triangles = ListAt(fields, "triangles");
    const std::size_t count = vertices != nullptr ? vertices->size() / 3 : 0;
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<float> indices;
    const auto read = [&] {
        if (vertices == nullptr || normals == nullptr || uv == nullptr || triangles == nullptr ||
            vertices->size() % 3 != 0 || (!normals->empty() && normals->size() != count * 3) ||
            (!uv->empty() && uv->size() != count * 2) || triangles->size() % 3 != 0) {
            return false;
        }
        const auto triple = [](const float* v) { return engine::Vector3(v[0], v[1], v[2]); };
        if (!ReadGroups<3>(*vertices, mesh->vertices, triple) ||
            !ReadGroups<3>(*normals, mesh->normals, triple) ||
            !ReadGroups<2>(*uv, mesh->uv,
                           [](const float* v) { return engine::Vector2(v[0], v[1]); })) {
            return false;
        }
        return ReadGroups<1>(*triangles, indices, [](const float* v) { return v[0]; });
    };
    if (!read()) {
        engine::Log::Error("Scene mesh of " + Name() + " is not a mesh; left out");
        return;
    }
    mesh->name = Name();
    mesh->triangles.reserve(indices.size());
    for (const float index : indices) {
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
