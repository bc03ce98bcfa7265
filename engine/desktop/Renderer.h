#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Rendering.h"
#include "engine/desktop/Desktop.h"

namespace engine {
class Runtime;
}

namespace engine::desktop {

// What one frame draws, gathered from the runtime on the CPU before any GL call.
struct MeshDraw {
    std::shared_ptr<Mesh> mesh;
    Matrix4x4 model;
    Color color;
    // The material's "_MainTex" when it has pixels and the mesh has texture coordinates.
    std::shared_ptr<const Texture> texture;
    int renderQueue = 2000;
    // A material blending towards "_BlendTex" by its "_Blend" (0 shows the main texture only).
    std::shared_ptr<const Texture> blendTexture;
    float blend = 0.0f;
    // "_CutoutTexture": its alpha cuts the drawn shape (a putty patch in a hole's outline).
    std::shared_ptr<const Texture> cutoutTexture;
};
struct PointLight {
    Vector3 position;
    float range = 10.0f;
    Color color;  // Times intensity.
};
struct PassFog {
    int mode = 0;  // 0 none, 1 linear, 2 exponential, 3 exponential squared.
    Color color;
    float density = 0.0f, start = 0.0f, end = 0.0f;
};
// What a pass clears in its rectangle before it draws.
enum class PassClear { ColorAndDepth, Depth, None };
// One camera's pass: its clear, the meshes on the layers of its culling mask, its fog (the run's,
// or the one a render listener beside the camera sets), then the UI roots it serves.
struct ScenePass {
    Matrix4x4 viewProjection;
    Vector3 eye;
    Rect pixels;
    PassClear clear = PassClear::ColorAndDepth;
    float depth = 0.0f;
    PassFog fog;
    std::vector<MeshDraw> draws;
};
struct UiVertex {
    float x, y;  // Screen pixels, origin bottom left.
    float u, v;
    float r, g, b, a;
};
struct UiBatch {
    // Drawn after this pass (the pass of its root's UI camera); past the last pass: on top.
    std::size_t afterPass = 0;
    bool scissor = false;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    std::size_t first = 0;
    std::size_t count = 0;
};
struct FrameList {
    std::vector<ScenePass> passes;
    Color ambient;
    Vector3 sunDirection;
    Color sunColor;
    std::vector<PointLight> points;
    std::vector<UiVertex> uiVertices;
    std::vector<UiBatch> uiBatches;
};

class GlyphAtlas;

// Draws a frame list with OpenGL 3.3 core into an offscreen framebuffer, then onto the window.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False (logged) when the shaders do not build.
    bool Init();
    // Gathers what the runtime shows at the given size.
    void Build(Runtime& runtime, const Graphics* graphics, int width, int height, FrameList& list,
               FrameStats& stats);
    void Draw(const FrameList& list, int width, int height);
    Image Capture() const;

private:
    struct GpuMesh;
    struct GpuTexture;
    struct State;
    void BuildUi(Runtime& runtime, const std::vector<Camera*>& cameras, int width, int height,
                 FrameList& list, FrameStats& stats);
    void DrawUi(const FrameList& list, std::size_t& next, std::size_t pass, int width, int height);
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);
    unsigned UploadTexture(const std::shared_ptr<const Texture>& texture);

    std::unique_ptr<State> m_state;
};

}  // namespace engine::desktop
