/*
 * Maps points between world, viewport and screen space for cameras, stores material properties,
 * checks and measures meshes, and loads camera, light and text fields from JSON. Screen
 * conversions go through viewport space, and both world directions rest on the same half extents,
 * so they stay inverse to each other. Mesh filters and renderers hold shared assets until a caller
 * asks for a private one, which copies them once; setting a shared asset again ends that private
 * state. Field readers keep the current value of any field that the JSON leaves out.
 */
#include "engine/Rendering.h"

#include <algorithm>

#include "engine/Json.h"
#include "engine/Resources.h"

namespace engine {

namespace {

// Returns a copy, so the result stays valid when the map changes later. The transparent
// std::less<> lets a string_view be looked up without building a std::string.
template <class T>
T FindOr(const std::map<std::string, T, std::less<>>& map, std::string_view key, T fallback) {
    const auto found = map.find(key);
    return found == map.end() ? fallback : found->second;
}

}  // namespace

// At least one pixel each way, so a minimised window's 0 x 0 can't bring a zero size into the
// aspect and viewport divisions.
void Camera::SetTargetSize(int width, int height) {
    m_targetWidth = std::max(1, width);
    m_targetHeight = std::max(1, height);
}

// rect holds fractions of the target: {0.5, 0, 0.5, 1} on 1920 x 1080 gives {960, 0, 960, 1080}.
Rect Camera::PixelRect() const {
    const float w = static_cast<float>(m_targetWidth);
    const float h = static_cast<float>(m_targetHeight);
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::PixelWidth() const {
    return std::max(1, Mathf::RoundToInt(PixelRect().width));
}

int Camera::PixelHeight() const {
    return std::max(1, Mathf::RoundToInt(PixelRect().height));
}

// Uses the unrounded pixel rectangle, so it can differ slightly from PixelWidth / PixelHeight. A
// rectangle without height counts as square.
float Camera::Aspect() const {
    const Rect pixels = PixelRect();
    return pixels.height > 0.0f ? pixels.width / pixels.height : 1.0f;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& point) const {
    const Rect pixels = PixelRect();
    // The floor on the divisor keeps an empty rectangle from dividing by zero. z is a distance,
    // not a pixel coordinate, and passes through unchanged.
    return {(point.x - pixels.x) / std::max(pixels.width, 1e-6f),
            (point.y - pixels.y) / std::max(pixels.height, 1e-6f), point.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& point) const {
    const Rect pixels = PixelRect();
    return {pixels.x + point.x * pixels.width, pixels.y + point.y * pixels.height, point.z};
}

// Half the width and height of the visible area at a distance along the view axis. An orthographic
// camera ignores the distance; in perspective the size grows with it: a 90 degree field of view at
// distance 4 gives a half height of 4.
Vector2 Camera::HalfExtentsAt(float distance) const {
    const float halfHeight = orthographic
                                 ? orthographicSize
                                 : Mathf::Tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * distance;
    return {halfHeight * Aspect(), halfHeight};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& point) const {
    const Transform& transform = GetTransform();
    const Vector3 local =
        Quaternion::Inverse(transform.Rotation()) * (point - transform.Position());
    // Perspective: divide by the distance (a point on the camera's plane maps to the centre).
    const Vector2 half = HalfExtentsAt(1.0f);
    // half was taken at distance 1, so multiplying by local.z gives the extents at the point's
    // depth. With a 90 degree view and aspect 1, local (2, 0, 4) gives x = (2 / 4 + 1) * 0.5 =
    // 0.75. Behind the camera z is negative, which mirrors x and y; callers can tell by the
    // returned z.
    const float scale = orthographic || local.z == 0.0f ? 1.0f : local.z;
    return {(local.x / (half.x * scale) + 1.0f) * 0.5f, (local.y / (half.y * scale) + 1.0f) * 0.5f,
            local.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& point) const {
    return ViewportToScreenPoint(WorldToViewportPoint(point));
}

// point.z is the distance along the view axis, not along the ray. Undoes WorldToViewportPoint: x =
// 0.75 at z = 4 with half width 4 gives local x = 0.5 * 4 = 2.
Vector3 Camera::ViewportToWorldPoint(const Vector3& point) const {
    const Transform& transform = GetTransform();
    const Vector2 half = HalfExtentsAt(point.z);
    const Vector3 local{(point.x * 2.0f - 1.0f) * half.x, (point.y * 2.0f - 1.0f) * half.y,
                        point.z};
    return transform.Position() + transform.Rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& point) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(point));
}

Ray Camera::ViewportPointToRay(const Vector3& point) const {
    const Vector3 origin = ViewportToWorldPoint({point.x, point.y, nearClipPlane});
    // Orthographic rays are all parallel to the view axis. In perspective the ray runs from the
    // camera through its point on the near plane, so nearClipPlane must not be 0 or the difference
    // has no length.
    const Vector3 direction =
        orthographic ? GetTransform().Forward() : origin - GetTransform().Position();
    return Ray(origin, direction);
}

Ray Camera::ScreenPointToRay(const Vector3& point) const {
    return ViewportPointToRay(ScreenToViewportPoint(point));
}

void Camera::ReadFields(const Json& fields) {
    fieldOfView = fields.value("fieldOfView", fieldOfView);
    nearClipPlane = fields.value("nearClipPlane", nearClipPlane);
    farClipPlane = fields.value("farClipPlane", farClipPlane);
    orthographic = fields.value("orthographic", orthographic);
    orthographicSize = fields.value("orthographicSize", orthographicSize);
    depth = fields.value("depth", depth);
    static const std::map<std::string, CameraClearFlags, std::less<>> clears{
        {"Skybox", CameraClearFlags::Skybox},
        {"SolidColor", CameraClearFlags::SolidColor},
        {"DepthOnly", CameraClearFlags::DepthOnly},
        {"Nothing", CameraClearFlags::Nothing}};
    // A missing or unknown name isn't in the map, so FindOr hands back the current flags.
    clearFlags = FindOr(clears, fields.value("clearFlags", std::string()), clearFlags);
    cullingMask = fields.value("cullingMask", cullingMask);
    allowHDR = fields.value("allowHDR", allowHDR);
    allowMSAA = fields.value("allowMSAA", allowMSAA);
    // Taken only as a whole, in the order x, y, width, height; an array of another length leaves
    // rect as it was.
    if (const auto found = fields.find("rect");
        found != fields.end() && found->is_array() && found->size() == 4) {
        rect = {(*found)[0].get<float>(), (*found)[1].get<float>(), (*found)[2].get<float>(),
                (*found)[3].get<float>()};
    }
}

void Light::ReadFields(const Json& fields) {
    static const std::map<std::string, LightType, std::less<>> types{
        {"Spot", LightType::Spot},
        {"Directional", LightType::Directional},
        {"Point", LightType::Point},
        {"Area", LightType::Area}};
    type = FindOr(types, fields.value("type", std::string()), type);
    if (const auto found = fields.find("color"); found != fields.end() && found->is_string()) {
        Color::FromHtml(found->get<std::string>(), color);
    }
    intensity = fields.value("intensity", intensity);
    range = fields.value("range", range);
}

// The three kinds are stored apart, so one name may exist in several of them. A texture set to
// null still counts as present.
bool Material::HasProperty(std::string_view property) const {
    return m_colors.contains(property) || m_floats.contains(property) ||
           m_textures.contains(property);
}

void Material::SetColor(std::string_view property, const Color& value) {
    m_colors.insert_or_assign(std::string(property), value);
}

Color Material::GetColor(std::string_view property) const {
    return FindOr(m_colors, property, Color::Black());
}

void Material::SetFloat(std::string_view property, float value) {
    m_floats.insert_or_assign(std::string(property), value);
}

float Material::GetFloat(std::string_view property) const {
    return FindOr(m_floats, property, 0.0f);
}

void Material::SetTexture(std::string_view property, std::shared_ptr<const Texture> texture) {
    m_textures.insert_or_assign(std::string(property), std::move(texture));
}

std::shared_ptr<const Texture> Material::GetTexture(std::string_view property) const {
    return FindOr(m_textures, property, std::shared_ptr<const Texture>());
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box: x values 5 and
    // 7 give 5 to 7, not 0 to 7.
    Vector3 min = vertices.front();
    Vector3 max = vertices.front();
    for (const Vector3& vertex : vertices) {
        min = Vector3::Min(min, vertex);
        max = Vector3::Max(max, vertex);
    }
    bounds.SetMinMax(min, max);
}

bool Mesh::TrianglesValid() const {
    return triangles.size() % 3 == 0 &&
           std::all_of(triangles.begin(), triangles.end(), [this](int index) {
               // The sign is tested before the cast, which would turn -1 into a huge index. A mesh
               // without triangles passes.
               return index >= 0 && static_cast<std::size_t>(index) < vertices.size();
           });
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_shared = std::move(mesh);
    m_ownsCopy = false;
}

// Copies the shared mesh on the first call, so edits don't reach its other users; later calls
// return that same copy. Without a mesh it returns null and leaves the flag clear.
std::shared_ptr<Mesh> MeshFilter::GetMesh() {
    if (m_shared && !m_ownsCopy) {
        m_shared = std::make_shared<Mesh>(*m_shared);
        m_ownsCopy = true;
    }
    return m_shared;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    m_materials = std::move(materials);
    m_instanced = false;
}

std::shared_ptr<Material> MeshRenderer::SharedMaterial() const {
    return m_materials.empty() ? nullptr : m_materials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (m_materials.empty()) {
        m_materials.push_back(std::move(material));
    } else {
        m_materials.front() = std::move(material);
    }
    // Clearing the flag covers every slot, not just the first: the next Materials call copies them
    // all again.
    m_instanced = false;
}

// Gives this renderer its own materials on first use. Empty slots stay null, and a material used
// in two slots becomes two independent copies. The returned reference is to the renderer's own
// list, so it shows later changes to the slots.
const std::vector<std::shared_ptr<Material>>& MeshRenderer::Materials() {
    if (!m_instanced) {
        for (auto& material : m_materials) {
            if (material) {
                material = std::make_shared<Material>(*material);
            }
        }
        m_instanced = true;
    }
    return m_materials;
}

// Goes through Materials, so asking for the first material makes all slots private. SharedMaterial
// reads it without copying.
std::shared_ptr<Material> MeshRenderer::GetMaterial() {
    const auto& materials = Materials();
    return materials.empty() ? nullptr : materials.front();
}

void TextMesh::ReadFields(const Json& fields) {
    if (const auto found = fields.find("text"); found != fields.end() && found->is_string()) {
        text = found->get<std::string>();
    }
}

void RegisterRenderingComponents() {
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<TextMesh>("TextMesh");
}

}  // namespace engine
