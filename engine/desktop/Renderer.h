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
    int renderQueue = 2000;
};
struct PointLight {
    Vector3 position;
    float range = 10.0f;
    Color color;  // Times intensity.
};
struct ScenePass {
    Matrix4x4 viewProjection;
    Vector3 eye;
    Rect pixels;
    bool clearColor = false;
    std::vector<MeshDraw> draws;
};
struct UiVertex {
    float x, y;  // Screen pixels, origin bottom left.
    float u, v;
    float r, g, b, a;
};
struct UiBatch {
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
    bool fog = false;
    int fogMode = 0;
    Color fogColor;
    float fogDensity = 0.0f, fogStart = 0.0f, fogEnd = 0.0f;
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
    struct State;
    void BuildUi(Runtime& runtime, int width, int height, FrameList& list, FrameStats& stats);
    GpuMesh* Upload(const std::shared_ptr<Mesh>& mesh);

    std::unique_ptr<State> m_state;
};

}  // namespace engine::desktop
