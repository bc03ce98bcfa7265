#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

enum class RenderingPath { Forward, DeferredShading };

// What a camera clears before it draws: sky, a solid colour, only the depth buffer (drawing over
// the cameras before it), or nothing.
enum class CameraClearFlags { Skybox, SolidColor, DepthOnly, Nothing };

// A camera. Screen points are pixels of its target, origin bottom left; viewport points run from
// 0 to 1 over the camera's rect; the z of a point is its distance along the camera's forward axis.
// Left-handed, y up, z forward.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // Vertical, degrees.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // Half the vertical extent.
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    float depth = 0.0f;
    RenderingPath renderingPath = RenderingPath::Forward;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    // Bit n set: the camera draws objects on layer n.
    int cullingMask = -1;
    bool allowHDR = true;
    // Multisample anti-aliasing.
    bool allowMSAA = true;

    bool DrawsLayer(int layer) const {
        return layer >= 0 && layer < 32 &&
               ((static_cast<std::uint32_t>(cullingMask) >> layer) & 1u);
    }

    // The size in pixels of what the camera draws into (the screen unless told otherwise).
    void SetTargetSize(int width, int height);
    Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    Vector3 ScreenToViewportPoint(const Vector3& point) const;
    Vector3 ViewportToScreenPoint(const Vector3& point) const;
    Vector3 WorldToViewportPoint(const Vector3& point) const;
    Vector3 WorldToScreenPoint(const Vector3& point) const;
    Vector3 ViewportToWorldPoint(const Vector3& point) const;
    Vector3 ScreenToWorldPoint(const Vector3& point) const;
    // Rays from the near plane through the point.
    Ray ViewportPointToRay(const Vector3& point) const;
    Ray ScreenPointToRay(const Vector3& point) const;

    void ReadFields(const Json& fields) override;

private:
    // Half extents of the view at distance along forward.
    Vector2 HalfExtentsAt(float distance) const;

    int m_targetWidth = 1920;
    int m_targetHeight = 1080;
};

enum class LightType { Spot, Directional, Point, Area };

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;

    void ReadFields(const Json& fields) override;
};

class Texture {
public:
    std::string name;
    int width = 0;
    int height = 0;
    // The image, 4 bytes RGBA a pixel, rows from the bottom (v = 0); empty when the record has no
    // image. Renderers read it once per texture record.
    std::vector<std::uint8_t> rgba;

    bool HasPixels() const {
        return width > 0 && height > 0 &&
               rgba.size() ==
                   static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

// Named colour, float and texture properties over a shader name.
class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    std::string name;
    std::string shader;
    int renderQueue = 2000;

    bool HasProperty(std::string_view property) const;
    void SetColor(std::string_view property, const Color& value);
    // Black when absent.
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;
    void SetTexture(std::string_view property, std::shared_ptr<const Texture> texture);
    std::shared_ptr<const Texture> GetTexture(std::string_view property) const;

    // The main colour, "_Color".
    Color GetMainColor() const { return GetColor("_Color"); }
    void SetMainColor(const Color& value) { SetColor("_Color", value); }

private:
    std::map<std::string, Color, std::less<>> m_colors;
    std::map<std::string, float, std::less<>> m_floats;
    std::map<std::string, std::shared_ptr<const Texture>, std::less<>> m_textures;
};

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Vector2> uv2;
    std::vector<int> triangles;  // Three vertex indices per triangle.
    Bounds bounds;

    void RecalculateBounds();
    // False when a triangle index is outside the vertices or the count is not a multiple of 3.
    bool TrianglesValid() const;
};

class MeshFilter : public Component {
public:
    const std::shared_ptr<Mesh>& SharedMesh() const { return m_shared; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own copy of the shared mesh, made on first use.
    std::shared_ptr<Mesh> GetMesh();

private:
    std::shared_ptr<Mesh> m_shared;
    bool m_ownsCopy = false;
};

// Draws the mesh of its object with one material per slot. The shared materials are assets that
// many renderers may hold; asking for the instance materials gives this renderer private copies
// of all its materials the first time.
class MeshRenderer : public Component {
public:
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return m_materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // Slot 0; empty without materials.
    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& Materials();
    std::shared_ptr<Material> GetMaterial();

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    bool m_instanced = false;
};

// A line of text shown in the world on its object (a screen of a hand-held device). Field:
// "text".
class TextMesh : public Component {
public:
    std::string text;

    void ReadFields(const Json& fields) override;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

// Scene-wide fog and ambient light.
struct RenderSettings {
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor = Color::Gray();
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    Color ambientLight = Color(0.2f, 0.2f, 0.2f);
    float ambientIntensity = 1.0f;
};

// A component beside a camera that changes the render settings for that camera alone: the
// backend calls OnPreRender on a copy of the run's settings before the camera draws and
// OnPostRender after it, while the component is enabled.
class CameraRenderListener {
public:
    virtual ~CameraRenderListener() = default;
    virtual void OnPreRender(RenderSettings& settings) = 0;
    virtual void OnPostRender(RenderSettings& settings) = 0;
};

// Rendering quality of the run.
struct QualitySettings {
    int shadows = 2;           // 0 none, 1 hard only, 2 hard and soft.
    int shadowProjection = 1;  // 0 close fit, 1 stable fit.
    float shadowDistance = 50.0f;
    int shadowResolution = 1;  // 0 low, 1 medium, 2 high.
    float shadowNearPlaneOffset = 3.0f;
    int shadowCascades = 4;
    int masterTextureLimit = 0;  // 0 full, 1 half, 2 quarter resolution.
    int vSyncCount = 1;
    int targetFrameRate = -1;  // -1: the platform's default.
};

struct ScreenSettings {
    int width = 1920;
    int height = 1080;
    bool fullScreen = true;

    void SetResolution(int newWidth, int newHeight, bool full) {
        width = newWidth;
        height = newHeight;
        fullScreen = full;
    }
};

// The run's rendering state, owned by the game: headless it is plain state that a desktop
// backend would draw with.
struct Graphics {
    RenderSettings render;
    QualitySettings quality;
    ScreenSettings screen;
};

// Registers Camera, Light, MeshFilter and MeshRenderer for scene and blueprint files.
void RegisterRenderingComponents();

}  // namespace engine
