/*
 * Draws the runtime's cameras, meshes, lights and UI with OpenGL, in two steps. Build and BuildUi
 * gather a frame into a FrameList of scene passes, UI vertices and batches without issuing GL
 * calls of their own; Draw then uploads what changed and renders the list offscreen before copying
 * it to the window. Init must succeed first, with a GL context current, because it creates the
 * State that holds the programs, buffers and caches. The glyph atlas links the two steps: BuildUi
 * packs glyphs in memory and Draw sends them to the texture. Capture reads back the last offscreen
 * frame.
 */
#include "engine/desktop/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "engine/desktop/Text.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiCamera.h"
#include "engine/ui/UiRoot.h"

namespace engine::desktop {

namespace {

// Side of the square glyph atlas in texels. It sizes both the copy in memory and the GL texture,
// which must agree because Draw uploads the whole square: 2048 * 2048 texels at one byte each is 4
// MiB.
constexpr int kAtlasSize = 2048;
// Must match the length of uPointPositions and uPointColors in the scene fragment shader, which is
// written there as a literal 8.
constexpr int kMaxPointLights = 8;
// The colour behind the first camera: the sky until a sky component draws one.
constexpr Color kSkyColor{0.55f, 0.70f, 0.88f, 1.0f};

// The attribute locations 0, 1 and 2 match the layout set in Upload. The world position is passed
// on because the lights and the fog need distances, and normals have their own matrix so that
// uneven scaling does not tilt them.
const char* const kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vUv = aUv;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * world;
}
)";

// Back faces flip their normal, so both sides of a surface are lit. A point light fades with the
// square of its remaining range: with range 10, a surface 5 away gets 0.5 * 0.5 = 0.25 of it,
// before the angle counts. The cutout texture scales alpha, and nearly invisible pixels are
// discarded so they write no depth. The fog factor f is the share of the surface's own colour:
// linear fog from 10 to 50 leaves (50 - 20) / 40 = 0.75 at distance 20.
const char* const kSceneFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uTextured;
uniform sampler2D uTexture;
uniform int uBlended;
uniform sampler2D uBlendTexture;
uniform float uBlend;
uniform int uCutout;
uniform sampler2D uCutoutTexture;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uPointCount;
uniform vec4 uPointPositions[8];
uniform vec3 uPointColors[8];
uniform vec3 uEye;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParameters;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 toLight = uPointPositions[i].xyz - vWorld;
        float distance = length(toLight);
        float falloff = clamp(1.0 - distance / max(uPointPositions[i].w, 0.001), 0.0, 1.0);
        light += uPointColors[i] * max(dot(n, toLight / max(distance, 0.0001)), 0.0)
               * falloff * falloff;
    }
    vec4 base = uTextured != 0 ? texture(uTexture, vUv) : vec4(1.0);
    if (uBlended != 0) base = mix(base, texture(uBlendTexture, vUv), uBlend);
    vec4 albedo = uColor * base;
    if (uCutout != 0) {
        albedo.a *= texture(uCutoutTexture, vUv).a;
        if (albedo.a < 0.01) discard;
    }
    vec3 color = albedo.rgb * light;
    if (uFogMode > 0) {
        float d = length(vWorld - uEye);
        float f;
        if (uFogMode == 1) f = clamp((uFogParameters.z - d) / max(uFogParameters.z - uFogParameters.y, 0.001), 0.0, 1.0);
        else if (uFogMode == 2) f = exp(-uFogParameters.x * d);
        else f = exp(-(uFogParameters.x * d) * (uFogParameters.x * d));
        color = mix(uFogColor, color, f);
    }
    fragColor = vec4(color, albedo.a);
}
)";

// Turns pixels counted from the bottom left into clip space: on a screen 1280 wide, x = 0, 640 and
// 1280 become -1, 0 and 1.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The atlas holds only coverage, in its red channel, and that scales the vertex alpha. Flat shapes
// use the same shader by sampling a white texel, so text and rectangles can share a draw call.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Returns 0 after logging when either shader fails to compile or the program does not link; Init
// treats 0 as failure.
GLuint CompileProgram(const char* vertexSource, const char* fragmentSource) {
    const auto compile = [](GLenum type, const char* source) -> GLuint {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok == 0) {
            char log[1024] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            Log::Error(std::string("Renderer: a shader does not compile: ") + log);
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    };
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertex == 0 || fragment == 0) {
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The shaders are still attached here, so GL only marks them for deletion and frees them along
    // with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        Log::Error("Renderer: a shader program does not link");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Left-handed view space (x right, y up, z forward) to GL clip space; depth grows with z.
Matrix4x4 Projection(const Camera& camera, float aspect) {
    const float n = camera.nearClipPlane;
    // The far plane is kept beyond the near one, because every depth term below divides by f - n.
    const float f = std::max(camera.farClipPlane, n + 0.001f);
    glm::mat4 m(0.0f);
    if (camera.orthographic) {
        const float h = std::max(camera.orthographicSize, 0.0001f);
        // orthographicSize is half the visible height: size 5 at aspect 2 shows y from -5 to 5 and
        // x from -10 to 10. The matrix is indexed column first, as glm stores it.
        m[0][0] = 1.0f / (h * aspect);
        m[1][1] = 1.0f / h;
        m[2][2] = 2.0f / (f - n);
        m[3][2] = -(f + n) / (f - n);
        m[3][3] = 1.0f;
    } else {
        // The field of view is vertical, so 90 degrees gives t = 1 and the aspect narrows only x.
        const float t = 1.0f / std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
        m[0][0] = t / aspect;
        m[1][1] = t;
        m[2][2] = (f + n) / (f - n);
        // With the term above, z = n comes out as -n and z = f as f; divided by w, which is z
        // itself, they land on -1 and 1, the ends of GL's depth range.
        m[3][2] = -2.0f * f * n / (f - n);
        // Copies z into w with a positive sign because view space looks along +z; the usual GL
        // matrix has -1 here.
        m[2][3] = 1.0f;
    }
    return m;
}

PassFog FogOf(const RenderSettings& settings) {
    PassFog fog;
    // These numbers are the uFogMode values the fragment shader tests: 0 none, 1 linear, 2
    // exponential, and 3 squared exponential for whatever mode remains.
    fog.mode = !settings.fog                              ? 0
               : settings.fogMode == FogMode::Linear      ? 1
               : settings.fogMode == FogMode::Exponential ? 2
                                                          : 3;
    fog.color = settings.fogColor;
    fog.density = settings.fogDensity;
    fog.start = settings.fogStartDistance;
    fog.end = settings.fogEndDistance;
    return fog;
}

// The fog of the camera's pass: the run's, as the enabled render listeners beside the camera
// change it while the camera draws.
PassFog CameraFog(const Camera& camera, const RenderSettings& run) {
    // Collected before the first callback runs, so a listener that enables or disables another
    // cannot unbalance the pairs: each one that gets OnPreRender also gets OnPostRender.
    std::vector<CameraRenderListener*> listeners;
    for (Component* component : camera.Object().GetComponents<Component>()) {
        if (component->IsActiveAndEnabled()) {
            if (auto* listener = dynamic_cast<CameraRenderListener*>(component)) {
                listeners.push_back(listener);
            }
        }
    }
    // A copy for each camera, so what a listener changes for one camera does not leak into the
    // next. Only the fog fields are read back; the ambient light was already taken in Build.
    RenderSettings settings = run;
    for (CameraRenderListener* listener : listeners) {
        listener->OnPreRender(settings);
    }
    // Read between the two rounds of callbacks, since OnPostRender may put the settings back.
    const PassFog fog = FogOf(settings);
    // Undone in reverse, so nested changes unwind: if A then B changed the fog, B restores first
    // and A last.
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        (*it)->OnPostRender(settings);
    }
    return fog;
}

// Hashes the raw bytes of all four arrays, so Upload notices a mesh edited in place without any
// flag being set. The cost grows with the mesh and is paid on every draw, even when nothing
// changed.
std::uint64_t Checksum(const Mesh& mesh) {
    std::uint64_t hash = 1469598103934665603ULL;
    const auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ULL;
        }
    };
    mix(mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
    mix(mesh.normals.data(), mesh.normals.size() * sizeof(Vector3));
    mix(mesh.uv.data(), mesh.uv.size() * sizeof(Vector2));
    mix(mesh.triangles.data(), mesh.triangles.size() * sizeof(int));
    return hash;
}

}  // namespace

// Glyph bitmaps packed in shelves into one 8-bit texture; the top-left 2x2 texels are white and
// serve flat colours.
class GlyphAtlas {
public:
    // Texture coordinates run from 0 to 1, with v0 at the bitmap's top row. left and top place the
    // bitmap relative to the pen position and the baseline, in pixels. A width of 0 marks a glyph
    // with nothing to draw, kept so that it is not rasterised again.
    struct Entry {
        float u0, v0, u1, v1;
        int width, height, left, top;
    };

    GlyphAtlas() { Reset(); }

    void Reset() {
        pixels.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                pixels[y * kAtlasSize + x] = 255;
            }
        }
        entries.clear();
        // The first shelf starts 4 texels in and counts as 4 high, which leaves a margin between
        // the white square and the glyphs, so linear filtering does not mix them.
        shelfX = 4;
        shelfY = 0;
        shelfHeight = 4;
        dirty = true;
    }

    // Serves for both u and v. The point 1/2048 is the corner where the four white texels meet, so
    // linear filtering there averages four full values and gives exactly white.
    static constexpr float WhiteU() { return 1.0f / kAtlasSize; }

    // Nothing when the glyph has no pixels.
    const Entry* Find(int font, unsigned index, int size) {
        // The pixel size is part of the key: the same glyph at 16 and at 24 pixels takes two
        // places in the atlas.
        const auto key = std::make_tuple(font, index, size);
        if (const auto found = entries.find(key); found != entries.end()) {
            return found->second.width > 0 ? &found->second : nullptr;
        }
        const TextShaper::Bitmap& bitmap = TextShaper::Shared().Rasterise(font, index, size);
        Entry entry{0, 0, 0, 0, bitmap.width, bitmap.height, bitmap.left, bitmap.top};
        if (bitmap.width > 0 && bitmap.height > 0 && bitmap.width < kAtlasSize &&
            bitmap.height < kAtlasSize) {
            // Each glyph keeps one empty texel to its right and below it, so filtering does not
            // pick up a neighbour. When the row is full, a new shelf opens under the tallest glyph
            // so far: from y = 0 with height 20, the next begins at 21.
            if (shelfX + bitmap.width + 1 > kAtlasSize) {
                shelfX = 0;
                shelfY += shelfHeight + 1;
                shelfHeight = 0;
            }
            if (shelfY + bitmap.height + 1 > kAtlasSize) {
                // Full: start again; glyphs of this frame are packed anew as they are asked for.
                Reset();
                return Find(font, index, size);
            }
            for (int y = 0; y < bitmap.height; ++y) {
                // The bitmap is tightly packed while the atlas has its own row length, so it is
                // copied row by row.
                std::memcpy(&pixels[(shelfY + y) * kAtlasSize + shelfX],
                            &bitmap.pixels[y * bitmap.width], bitmap.width);
            }
            entry.u0 = static_cast<float>(shelfX) / kAtlasSize;
            entry.v0 = static_cast<float>(shelfY) / kAtlasSize;
            entry.u1 = static_cast<float>(shelfX + bitmap.width) / kAtlasSize;
            entry.v1 = static_cast<float>(shelfY + bitmap.height) / kAtlasSize;
            shelfX += bitmap.width + 1;
            shelfHeight = std::max(shelfHeight, bitmap.height);
            dirty = true;
        } else {
            entry.width = 0;
        }
        // Map nodes do not move on insertion, so a returned pointer outlives later Find calls
        // until Reset clears the map.
        const Entry& stored = entries[key] = entry;
        return stored.width > 0 ? &stored : nullptr;
    }

    std::vector<std::uint8_t> pixels;
    std::map<std::tuple<int, unsigned, int>, Entry> entries;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    // Set whenever the pixels in memory differ from the GL texture. It starts true because Init
    // allocates the texture without contents.
    bool dirty = true;
};

// One cached mesh on the GPU. The weak pointer does not keep the mesh alive, and it reveals when a
// new mesh has taken the address of a dead one. indices stays 0 for a mesh that cannot be drawn,
// and used marks it as asked for in the current frame.
struct Renderer::GpuMesh {
    std::weak_ptr<Mesh> mesh;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indices = 0;
    std::uint64_t checksum = 0;
    bool used = false;
};

// Like GpuMesh but with no checksum: the pixels are uploaded once for each texture object, so
// editing them in place does not reach the GPU while the entry lives.
struct Renderer::GpuTexture {
    std::weak_ptr<const Texture> texture;
    GLuint name = 0;
    bool used = false;
};

// Owns every GL object of the renderer. Its destructor calls GL, so the context must still be
// current when the Renderer is destroyed. Names that are still 0 after a failed Init are ignored
// by the delete calls.
struct Renderer::State {
    GLuint sceneProgram = 0;
    GLuint uiProgram = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint atlasTexture = 0;
    GLuint framebuffer = 0, colorBuffer = 0, depthBuffer = 0;
    int fbWidth = 0, fbHeight = 0;
    GlyphAtlas atlas;
    // Keyed by address, which can be reused after a mesh or texture dies, so a lookup must also
    // compare the weak pointer in the entry.
    std::map<const Mesh*, GpuMesh> meshes;
    std::map<const Texture*, GpuTexture> textures;
    std::vector<ui::DrawItem> scratch;
    ~State() {
        for (auto& [key, gpu] : textures) {
            glDeleteTextures(1, &gpu.name);
        }
        for (auto& [key, gpu] : meshes) {
            glDeleteVertexArrays(1, &gpu.vao);
            glDeleteBuffers(1, &gpu.vbo);
            glDeleteBuffers(1, &gpu.ebo);
        }
        glDeleteProgram(sceneProgram);
        glDeleteProgram(uiProgram);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteBuffers(1, &uiVbo);
        glDeleteTextures(1, &atlasTexture);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colorBuffer);
        glDeleteRenderbuffers(1, &depthBuffer);
    }
};

// Defined here rather than inline because State is complete only in this file and m_state has to
// be able to destroy it.
Renderer::Renderer() = default;
Renderer::~Renderer() = default;

bool Renderer::Init() {
    m_state = std::make_unique<State>();
    m_state->sceneProgram = CompileProgram(kSceneVertex, kSceneFragment);
    m_state->uiProgram = CompileProgram(kUiVertex, kUiFragment);
    if (m_state->sceneProgram == 0 || m_state->uiProgram == 0) {
        return false;
    }
    glGenVertexArrays(1, &m_state->uiVao);
    glGenBuffers(1, &m_state->uiVbo);
    // The vertex array records the layout and the buffer behind it, so DrawUi needs only to bind
    // it. The offsets follow UiVertex, whose u, v and r, g, b, a must stay consecutive floats.
    glBindVertexArray(m_state->uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_state->uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, r)));
    glBindVertexArray(0);

    glGenTextures(1, &m_state->atlasTexture);
    glBindTexture(GL_TEXTURE_2D, m_state->atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A null pointer only allocates the storage; the first Draw fills it because the atlas starts
    // out dirty.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 nullptr);
    return true;
}

void Renderer::Build(Runtime& runtime, const Graphics* graphics, int width, int height,
                     FrameList& list, FrameStats& stats) {
    // Cleared rather than replaced, so the vectors keep their capacity when the caller passes the
    // same list for each frame.
    list.passes.clear();
    list.points.clear();
    list.uiVertices.clear();
    list.uiBatches.clear();
    stats = {};

    const RenderSettings settings = graphics != nullptr ? graphics->render : RenderSettings{};
    list.ambient = settings.ambientLight * settings.ambientIntensity;

    // Lights: the first directional light is the sun; without one a default sun shines.
    list.sunDirection = Vector3(glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f)));
    list.sunColor = Color(0.8f, 0.8f, 0.78f);
    bool sunFound = false;
    for (Light* light : runtime.FindObjectsOfType<Light>()) {
        if (!light->IsActiveAndEnabled()) {
            continue;
        }
        const Color color = light->color * light->intensity;
        if (light->type == LightType::Directional) {
            if (!sunFound) {
                list.sunDirection = light->GetTransform().Forward();
                list.sunColor = color;
                sunFound = true;
            }
        } else if (static_cast<int>(list.points.size()) < kMaxPointLights) {
            // Any light that is not directional is handled as a point light. Beyond eight, the
            // rest are dropped in the order they were found, not by distance or brightness.
            list.points.push_back({light->GetTransform().Position(), light->range, color});
        }
    }

    // Every enabled camera draws, by depth, the UI cameras among them.
    std::vector<Camera*> cameras;
    for (Camera* camera : runtime.FindObjectsOfType<Camera>()) {
        // Set before the enabled check so that disabled cameras know the size too. For the enabled
        // ones it must come before PixelRect and Aspect are read below.
        camera->SetTargetSize(width, height);
        if (camera->IsActiveAndEnabled()) {
            cameras.push_back(camera);
        }
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    std::vector<std::pair<MeshDraw, int>> draws;  // With the layer of the renderer's object.
    for (MeshRenderer* renderer : runtime.FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->IsActiveAndEnabled()) {
            continue;
        }
        const MeshFilter* filter = renderer->Object().GetComponent<MeshFilter>();
        if (filter == nullptr || !filter->SharedMesh() || filter->SharedMesh()->triangles.empty()) {
            continue;
        }
        const std::shared_ptr<Material> material = renderer->SharedMaterial();
        Color color = Color::White();
        if (material && material->HasProperty("_Color")) {
            color = material->GetMainColor();
        }
        std::shared_ptr<const Texture> texture =
            material ? material->GetTexture("_MainTex") : nullptr;
        // A mesh whose uv count differs from its vertex count cannot be textured; it then shows in
        // its plain colour, without blend or cutout.
        const bool hasUv = filter->SharedMesh()->uv.size() == filter->SharedMesh()->vertices.size();
        if (texture && (!texture->HasPixels() || !hasUv)) {
            texture.reset();
        }
        std::shared_ptr<const Texture> blendTexture =
            material && hasUv ? material->GetTexture("_BlendTex") : nullptr;
        if (blendTexture && !blendTexture->HasPixels()) {
            blendTexture.reset();
        }
        const float blend =
            blendTexture ? std::clamp(material->GetFloat("_Blend"), 0.0f, 1.0f) : 0.0f;
        std::shared_ptr<const Texture> cutoutTexture =
            material && hasUv ? material->GetTexture("_CutoutTexture") : nullptr;
        if (cutoutTexture && !cutoutTexture->HasPixels()) {
            cutoutTexture.reset();
        }
        // A mesh without a material sorts at queue 2000 and is drawn white. The shared pointers
        // keep the mesh and its textures alive until Draw has used the list.
        draws.push_back({{filter->SharedMesh(), renderer->GetTransform().LocalToWorldMatrix(),
                          color, std::move(texture), material ? material->renderQueue : 2000,
                          std::move(blendTexture), blend, std::move(cutoutTexture)},
                         renderer->Object().Layer()});
    }
    // By render queue, so that decals and see-through materials go over what they cover.
    std::stable_sort(draws.begin(), draws.end(), [](const auto& a, const auto& b) {
        // Sorted once for all cameras; each pass picks from this list in order, so it stays
        // sorted. Equal queues keep the order in which the renderers were found.
        return a.first.renderQueue < b.first.renderQueue;
    });
    for (Camera* cameraPointer : cameras) {
        const Camera& camera = *cameraPointer;
        ScenePass pass;
        pass.pixels = camera.PixelRect();
        const Transform& transform = camera.GetTransform();
        // The view is the inverse of the camera's placement, built with unit scale so that a
        // scaled parent does not stretch the picture.
        const Matrix4x4 view =
            Matrix4x4::TRS(transform.Position(), transform.Rotation(), Vector3::One()).Inverse();
        pass.viewProjection = Projection(camera, camera.Aspect()) * view;
        pass.eye = transform.Position();
        pass.depth = camera.depth;
        // The record has no background colour: a solid-colour clear shows the sky's stand-in too.
        pass.clear = camera.clearFlags == CameraClearFlags::DepthOnly ? PassClear::Depth
                     : camera.clearFlags == CameraClearFlags::Nothing ? PassClear::None
                                                                      : PassClear::ColorAndDepth;
        // The listeners therefore run here, once for each camera and in camera order, not while GL
        // draws.
        pass.fog = CameraFog(*cameraPointer, settings);
        for (const auto& [draw, layer] : draws) {
            if (camera.DrawsLayer(layer)) {
                pass.draws.push_back(draw);
                // Counted once for each camera that draws it: a mesh of 12 triangles seen by two
                // cameras adds 24.
                stats.triangles += static_cast<int>(draw.mesh->triangles.size() / 3);
            }
        }
        stats.meshDraws += static_cast<int>(pass.draws.size());
        list.passes.push_back(std::move(pass));
    }
    // Comes after the passes and takes the same sorted cameras, because a UI batch names its pass
    // by the camera's index, and the loop above made exactly one pass for each camera.
    BuildUi(runtime, cameras, width, height, list, stats);
}

void Renderer::BuildUi(Runtime& runtime, const std::vector<Camera*>& cameras, int width, int height,
                       FrameList& list, FrameStats& stats) {
    const float white = GlyphAtlas::WhiteU();
    // Corners go round as bottom-left, top-left, top-right, bottom-right; the order below cuts the
    // quad into triangles 0-1-2 and 0-2-3, six vertices in all.
    const auto addQuad = [&](const Vector2(&p)[4], const float(&uv)[4][2], const Color& c) {
        static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
        for (const int k : kOrder) {
            list.uiVertices.push_back({p[k].x, p[k].y, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a});
        }
    };
    const auto addSolid = [&](const Vector2(&p)[4], const Color& c) {
        const float uv[4][2] = {{white, white}, {white, white}, {white, white}, {white, white}};
        addQuad(p, uv, c);
    };
    const auto addTriangle = [&](const Vector2& a, const Vector2& b, const Vector2& d,
                                 const Color& c) {
        for (const Vector2* p : {&a, &b, &d}) {
            list.uiVertices.push_back({p->x, p->y, white, white, c.r, c.g, c.b, c.a});
        }
    };

    ui::DrawList drawList;
    for (ui::UiRoot* root : ui::UiRoot::All(runtime)) {
        if (!root->IsActiveAndEnabled()) {
            continue;
        }
        if (root->ScreenSize().x != width || root->ScreenSize().y != height) {
            root->SetScreenSize({width, height});
        }
        root->BuildDrawList(drawList);
        const float unitsPerPixel = root->PixelSizeAdjustment();
        // In the pass of the root's UI camera; on top of every pass without one.
        std::size_t afterPass = cameras.size();
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            // Only enabled cameras are in this list, so a root whose camera is disabled keeps
            // cameras.size() and is drawn on top of everything.
            const auto* uiCamera = cameras[i]->Object().GetComponent<ui::UiCamera>();
            if (uiCamera != nullptr && uiCamera->Root() == root) {
                afterPass = i;
                break;
            }
        }
        for (const ui::DrawItem& item : drawList.Items()) {
            // Scissor state per item; consecutive items with the same state share a batch.
            UiBatch batch;
            batch.afterPass = afterPass;
            if (item.clipped) {
                const Vector2 low = root->UiToScreen({item.clip.xMin(), item.clip.yMin()});
                const Vector2 high = root->UiToScreen({item.clip.xMax(), item.clip.yMax()});
                batch.scissor = true;
                // Rounded outwards so that partly covered pixels stay visible: a clip from 10.4 to
                // 20.2 starts at 10 and is 21 - 10 = 11 wide. The sizes are held at 0 or more
                // because glScissor rejects negative ones.
                batch.sx = static_cast<int>(std::floor(low.x));
                batch.sy = static_cast<int>(std::floor(low.y));
                batch.sw = std::max(0, static_cast<int>(std::ceil(high.x)) - batch.sx);
                batch.sh = std::max(0, static_cast<int>(std::ceil(high.y)) - batch.sy);
            }
            // Each kind of item adds a different number of vertices, so the batch's count is
            // worked out from this start once the item is done.
            const std::size_t before = list.uiVertices.size();
            Vector2 p[4];
            for (int k = 0; k < 4; ++k) {
                p[k] = root->UiToScreen(item.corners[k]);
            }
            ++stats.uiItems;
            if (item.kind == ui::DrawKind::Rectangle) {
                addSolid(p, item.color);
            } else if (item.kind == ui::DrawKind::Sprite) {
                // No atlas images are shipped: a sprite shows as its tinted rectangle, filled.
                const float fill = Mathf::Clamp01(item.fillAmount);
                if (fill <= 0.0f) {
                    continue;
                }
                const auto lerp = [](const Vector2& a, const Vector2& b, float t) {
                    return Vector2(a + (b - a) * t);
                };
                if (item.fillDirection == ui::FillDirection::Horizontal) {
                    // Corners: bottom-left, top-left, top-right, bottom-right.
                    Vector2 q[4] = {p[0], p[1], p[2], p[3]};
                    // Interpolating between corners instead of cutting at an x keeps the fill
                    // right for rotated widgets. A fill of 0.25 keeps the left quarter; inverted,
                    // the left edge moves instead and the right quarter stays.
                    if (!item.fillInvert) {
                        q[2] = lerp(p[1], p[2], fill);
                        q[3] = lerp(p[0], p[3], fill);
                    } else {
                        q[0] = lerp(p[3], p[0], fill);
                        q[1] = lerp(p[2], p[1], fill);
                    }
                    addSolid(q, item.color);
                } else if (item.fillDirection == ui::FillDirection::Vertical) {
                    Vector2 q[4] = {p[0], p[1], p[2], p[3]};
                    // Fills from the bottom upwards; inverted, from the top downwards.
                    if (!item.fillInvert) {
                        q[1] = lerp(p[0], p[1], fill);
                        q[2] = lerp(p[3], p[2], fill);
                    } else {
                        q[0] = lerp(p[1], p[0], fill);
                        q[3] = lerp(p[2], p[3], fill);
                    }
                    addSolid(q, item.color);
                } else {
                    // Radial: a fan from the centre, clockwise from the top.
                    const Vector2 centre = (p[0] + p[2]) * 0.5f;
                    const Vector2 right = (p[3] - p[0]) * 0.5f;
                    const Vector2 up = (p[1] - p[0]) * 0.5f;
                    // Maps an angle to the rectangle's outline, 0 being the middle of the top
                    // edge. Dividing by the larger of sine and cosine pushes the point from the
                    // circle out to the edge: at 45 degrees both become 1, which is the top-right
                    // corner. Working in half-axes makes it fit any width, height or rotation.
                    const auto edgePoint = [&](float angle) {
                        const float s = std::sin(angle);
                        const float c = std::cos(angle);
                        const float scale = 1.0f / std::max(std::abs(s), std::abs(c));
                        return Vector2(centre + right * (s * scale) + up * (c * scale));
                    };
                    constexpr int kSteps = 48;
                    // A negative sweep runs the fan anticlockwise from the top.
                    const float sweep = fill * 2.0f * Mathf::Pi * (item.fillInvert ? -1.0f : 1.0f);
                    // A full turn has 48 triangles of 7.5 degrees and a half fill has 24, so no
                    // triangle spans more than 7.5 degrees.
                    const int steps = std::max(1, static_cast<int>(std::ceil(fill * kSteps)));
                    for (int s = 0; s < steps; ++s) {
                        addTriangle(centre, edgePoint(sweep * s / steps),
                                    edgePoint(sweep * (s + 1) / steps), item.color);
                    }
                }
            } else if (item.kind == ui::DrawKind::Text) {
                // Centred in the widget's rectangle, wrapped at its width.
                const float left = std::min({p[0].x, p[1].x, p[2].x, p[3].x});
                const float right = std::max({p[0].x, p[1].x, p[2].x, p[3].x});
                const float bottom = std::min({p[0].y, p[1].y, p[2].y, p[3].y});
                const float top = std::max({p[0].y, p[1].y, p[2].y, p[3].y});
                // Converts the font size from UI units to screen pixels: size 24 at 0.5 units a
                // pixel is shaped at 48 pixels. Glyphs are therefore rasterised at the size they
                // are shown.
                const int pixelSize = std::max(
                    1,
                    static_cast<int>(std::lround(item.fontSize / std::max(unitsPerPixel, 1e-6f))));
                const TextShaper::Layout layout =
                    TextShaper::Shared().Shape(item.text, pixelSize, right - left);
                stats.glyphs += static_cast<int>(layout.glyphs.size());
                stats.missingGlyphs += layout.missing;
                // The top of the block, with y growing upwards: three lines of 20 around y = 100
                // start at 130. This and the left edge of each line are rounded to whole pixels,
                // so that texels line up with pixels and the text stays sharp.
                const float blockTop = std::round((top + bottom) * 0.5f +
                                                  layout.lines.size() * layout.lineHeight * 0.5f);
                for (const TextShaper::Line& line : layout.lines) {
                    const float lineLeft = std::round((left + right) * 0.5f - line.width * 0.5f);
                    for (std::size_t g = line.first; g < line.first + line.count; ++g) {
                        const TextShaper::Glyph& glyph = layout.glyphs[g];
                        const GlyphAtlas::Entry* entry =
                            m_state->atlas.Find(glyph.font, glyph.index, pixelSize);
                        // A glyph without pixels adds no quad. Positions come from the layout, so
                        // skipping one does not shift those after it.
                        if (entry == nullptr) {
                            continue;
                        }
                        // The layout measures glyph.y downwards from the first line, so it is
                        // subtracted here, along with the ascender that separates the block's top
                        // from the first baseline.
                        const float baseline = blockTop - layout.ascender - glyph.y;
                        const float x0 = std::round(lineLeft + glyph.x) + entry->left;
                        const float y1 = baseline + entry->top;
                        const float x1 = x0 + entry->width;
                        const float y0 = y1 - entry->height;
                        const Vector2 q[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
                        // Bitmap rows run downwards while screen y runs upwards, so the lower
                        // corners take v1 and the upper ones v0.
                        const float uv[4][2] = {{entry->u0, entry->v1},
                                                {entry->u0, entry->v0},
                                                {entry->u1, entry->v0},
                                                {entry->u1, entry->v1}};
                        addQuad(q, uv, item.color);
                    }
                }
            }
            const std::size_t added = list.uiVertices.size() - before;
            // An item that added no vertices gets no batch and does not interrupt the one being
            // grown.
            if (added == 0) {
                continue;
            }
            if (!list.uiBatches.empty()) {
                UiBatch& last = list.uiBatches.back();
                // An item is compared only with the latest batch, which keeps the painting order
                // and means its vertices follow on directly. Three unclipped rectangles in a row
                // make one batch of 18 vertices; a clipped one between them would make three
                // batches.
                if (last.afterPass == batch.afterPass && last.scissor == batch.scissor &&
                    (!batch.scissor || std::tie(last.sx, last.sy, last.sw, last.sh) ==
                                           std::tie(batch.sx, batch.sy, batch.sw, batch.sh))) {
                    last.count += added;
                    continue;
                }
            }
            batch.first = before;
            batch.count = added;
            list.uiBatches.push_back(batch);
        }
    }
    // In pass order; within a pass, roots and items keep the order they were drawn in.
    std::stable_sort(list.uiBatches.begin(), list.uiBatches.end(),
                     [](const UiBatch& a, const UiBatch& b) { return a.afterPass < b.afterPass; });
}

// Returns the GPU copy of the mesh, rebuilding it when the mesh is new or its contents changed, or
// null when there is nothing to draw.
Renderer::GpuMesh* Renderer::Upload(const std::shared_ptr<Mesh>& mesh) {
    GpuMesh& gpu = m_state->meshes[mesh.get()];
    gpu.used = true;
    // The entry may belong to a dead mesh whose address this one took over; the weak pointer then
    // no longer matches, and the GL names are reused for the new data.
    const bool fresh = gpu.vao == 0 || gpu.mesh.lock() != mesh;
    const std::uint64_t checksum = Checksum(*mesh);
    if (!fresh && checksum == gpu.checksum) {
        return gpu.indices > 0 ? &gpu : nullptr;
    }
    if (gpu.vao == 0) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
    }
    // Recorded before the validity check, with indices at 0, so an invalid mesh is remembered and
    // skipped cheaply until its contents change.
    gpu.mesh = mesh;
    gpu.checksum = checksum;
    gpu.indices = 0;
    if (!mesh->TrianglesValid()) {
        return nullptr;
    }
    // Normals from the faces when the mesh has none of its own.
    std::vector<Vector3> normals = mesh->normals;
    if (normals.size() != mesh->vertices.size()) {
        normals.assign(mesh->vertices.size(), Vector3::Zero());
        for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
            const int a = mesh->triangles[t], b = mesh->triangles[t + 1],
                      c = mesh->triangles[t + 2];
            // The cross product is left unnormalised on purpose: its length grows with the
            // triangle's area, so larger faces weigh more in a shared vertex's normal.
            const glm::vec3 n = glm::cross(glm::vec3(mesh->vertices[b] - mesh->vertices[a]),
                                           glm::vec3(mesh->vertices[c] - mesh->vertices[a]));
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    std::vector<float> data;
    data.reserve(mesh->vertices.size() * 8);
    const bool hasUv = mesh->uv.size() == mesh->vertices.size();
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        // A vertex that no face uses, or whose faces cancel out, has a zero normal. Normalising
        // that would give NaN, so it points up instead.
        const glm::vec3 n = glm::length(glm::vec3(normals[i])) > 0.0f
                                ? glm::normalize(glm::vec3(normals[i]))
                                : glm::vec3(0.0f, 1.0f, 0.0f);
        const Vector2 uv = hasUv ? mesh->uv[i] : Vector2::Zero();
        // Eight floats for each vertex: position at byte 0, normal at 12, uv at 24, with a stride
        // of 32. The attribute pointers below must match this.
        data.insert(data.end(), {mesh->vertices[i].x, mesh->vertices[i].y, mesh->vertices[i].z, n.x,
                                 n.y, n.z, uv.x, uv.y});
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be made while gpu.vao is bound; otherwise
    // glDrawElements would find no indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh->triangles.size() * sizeof(int)),
                 mesh->triangles.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    gpu.indices = static_cast<GLsizei>(mesh->triangles.size());
    return &gpu;
}

unsigned Renderer::UploadTexture(const std::shared_ptr<const Texture>& texture) {
    GpuTexture& gpu = m_state->textures[texture.get()];
    gpu.used = true;
    // The name alone is not enough, since another texture may have been created at the same
    // address.
    if (gpu.name != 0 && gpu.texture.lock() == texture) {
        return gpu.name;
    }
    if (gpu.name == 0) {
        glGenTextures(1, &gpu.name);
    }
    gpu.texture = texture;
    // Works on unit 1 because unit 0 has to keep the glyph atlas bound for the UI drawn between
    // passes.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gpu.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->rgba.data());
    // The minifying filter reads mipmaps; without them the texture would be incomplete and would
    // not sample its image.
    glGenerateMipmap(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    return gpu.name;
}

void Renderer::Draw(const FrameList& list, int width, int height) {
    State& s = *m_state;
    // The buffers are allocated again only when the size changes. The stored size starts at 0, so
    // the first Draw creates them.
    if (s.fbWidth != width || s.fbHeight != height) {
        if (s.framebuffer == 0) {
            glGenFramebuffers(1, &s.framebuffer);
            glGenRenderbuffers(1, &s.colorBuffer);
            glGenRenderbuffers(1, &s.depthBuffer);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, s.colorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, s.depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  s.colorBuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  s.depthBuffer);
        s.fbWidth = width;
        s.fbHeight = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    // This clears the whole target, including parts that no camera covers. The colour stays set,
    // so the clears of the passes below use it as well.
    glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Scene passes.
    glUseProgram(s.sceneProgram);
    const auto uniform = [&](const char* name) {
        return glGetUniformLocation(s.sceneProgram, name);
    };
    glUniform3f(uniform("uAmbient"), list.ambient.r, list.ambient.g, list.ambient.b);
    glUniform3f(uniform("uSunDirection"), list.sunDirection.x, list.sunDirection.y,
                list.sunDirection.z);
    glUniform3f(uniform("uSunColor"), list.sunColor.r, list.sunColor.g, list.sunColor.b);
    glUniform1i(uniform("uPointCount"), static_cast<GLint>(list.points.size()));
    for (std::size_t i = 0; i < list.points.size(); ++i) {
        const PointLight& light = list.points[i];
        // Array elements are looked up one at a time by name, such as uPointPositions[2]. The
        // light's range travels in the fourth component of its position.
        const std::string index = "[" + std::to_string(i) + "]";
        glUniform4f(uniform(("uPointPositions" + index).c_str()), light.position.x,
                    light.position.y, light.position.z, light.range);
        glUniform3f(uniform(("uPointColors" + index).c_str()), light.color.r, light.color.g,
                    light.color.b);
    }
    const GLint modelLocation = uniform("uModel");
    const GLint normalLocation = uniform("uNormalMatrix");
    const GLint colorLocation = uniform("uColor");
    const GLint texturedLocation = uniform("uTextured");
    const GLint blendedLocation = uniform("uBlended");
    const GLint blendLocation = uniform("uBlend");
    const GLint cutoutLocation = uniform("uCutout");
    // Mesh textures on unit 1, the blend target on 2, the cutout on 3; the UI's glyphs keep unit 0.
    glUniform1i(uniform("uTexture"), 1);
    glUniform1i(uniform("uBlendTexture"), 2);
    glUniform1i(uniform("uCutoutTexture"), 3);
    // Kept as a function because the UI changes the depth test between passes; it is run again
    // after each DrawUi.
    const auto sceneState = [] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        // Left-handed: clockwise triangles face the viewer.
        glFrontFace(GL_CW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    };
    sceneState();

    // The UI's glyphs and vertices, drawn after the passes of their cameras.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.atlasTexture);
    // Build has already packed this frame's glyphs, so one upload of the whole atlas before any UI
    // is drawn is enough, and frames that bring no new glyph skip it.
    if (s.atlas.dirty) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                        s.atlas.pixels.data());
        s.atlas.dirty = false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.uiVbo);
    // All UI vertices of the frame go up at once; the batches then only pick ranges. The vertex
    // array refers to the buffer by name, so it sees the new contents.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.uiVertices.size() * sizeof(UiVertex)),
                 list.uiVertices.data(), GL_STREAM_DRAW);
    // Moves forward through the batches, which BuildUi left sorted by pass, so each is drawn once.
    std::size_t nextBatch = 0;

    for (std::size_t p = 0; p < list.passes.size(); ++p) {
        const ScenePass& pass = list.passes[p];
        const int px = static_cast<int>(std::lround(pass.pixels.x));
        const int py = static_cast<int>(std::lround(pass.pixels.y));
        // Held at 1 or more so that a tiny camera rectangle does not give an empty viewport.
        const int pw = std::max(1, static_cast<int>(std::lround(pass.pixels.width)));
        const int ph = std::max(1, static_cast<int>(std::lround(pass.pixels.height)));
        glViewport(px, py, pw, ph);
        if (pass.clear != PassClear::None) {
            // glClear ignores the viewport but obeys the scissor, so without it a camera covering
            // part of the screen would wipe the others. The depth mask must be on as well, or
            // depth would not be cleared.
            glEnable(GL_SCISSOR_TEST);
            glScissor(px, py, pw, ph);
            glDepthMask(GL_TRUE);
            glClear(pass.clear == PassClear::ColorAndDepth
                        ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT
                        : GL_DEPTH_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        if (!pass.draws.empty()) {
            glUniformMatrix4fv(uniform("uViewProjection"), 1, GL_FALSE, &pass.viewProjection[0][0]);
            glUniform3f(uniform("uEye"), pass.eye.x, pass.eye.y, pass.eye.z);
            glUniform1i(uniform("uFogMode"), pass.fog.mode);
            glUniform3f(uniform("uFogColor"), pass.fog.color.r, pass.fog.color.g, pass.fog.color.b);
            // Packed as the shader reads them: x density, y start, z end.
            glUniform3f(uniform("uFogParameters"), pass.fog.density, pass.fog.start, pass.fog.end);
        }
        for (const MeshDraw& draw : pass.draws) {
            const GpuMesh* gpu = Upload(draw.mesh);
            if (gpu == nullptr) {
                continue;
            }
            // The inverse transpose keeps normals perpendicular to stretched surfaces: a scale of
            // (2, 1, 1) gives (0.5, 1, 1).
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(draw.model)));
            glUniformMatrix4fv(modelLocation, 1, GL_FALSE, &draw.model[0][0]);
            glUniformMatrix3fv(normalLocation, 1, GL_FALSE, &normalMatrix[0][0]);
            glUniform4f(colorLocation, draw.color.r, draw.color.g, draw.color.b, draw.color.a);
            // Both uploaded before binding: an upload uses unit 1 itself.
            const GLuint texture = draw.texture ? UploadTexture(draw.texture) : 0;
            const GLuint blendTexture = draw.blendTexture ? UploadTexture(draw.blendTexture) : 0;
            const GLuint cutout = draw.cutoutTexture ? UploadTexture(draw.cutoutTexture) : 0;
            // These flags are set for every draw, because uniforms keep their values and a plain
            // mesh would otherwise show the previous mesh's texture.
            glUniform1i(texturedLocation, texture != 0 ? 1 : 0);
            glUniform1i(blendedLocation, blendTexture != 0 ? 1 : 0);
            glUniform1f(blendLocation, draw.blend);
            glUniform1i(cutoutLocation, cutout != 0 ? 1 : 0);
            if (texture != 0) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, texture);
            }
            if (blendTexture != 0) {
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, blendTexture);
            }
            if (cutout != 0) {
                glActiveTexture(GL_TEXTURE3);
                glBindTexture(GL_TEXTURE_2D, cutout);
            }
            glActiveTexture(GL_TEXTURE0);
            // See-through surfaces do not hide what is drawn after them.
            glDepthMask(draw.color.a >= 1.0f ? GL_TRUE : GL_FALSE);
            glBindVertexArray(gpu->vao);
            glDrawElements(GL_TRIANGLES, gpu->indices, GL_UNSIGNED_INT, nullptr);
        }
        // A see-through mesh may have been the last one drawn and left depth writes off.
        glDepthMask(GL_TRUE);
        if (nextBatch < list.uiBatches.size() && list.uiBatches[nextBatch].afterPass == p) {
            DrawUi(list, nextBatch, p, width, height);
            // DrawUi leaves its own program and state bound. The scene program's uniforms keep
            // their values, so lights and texture units need not be set again.
            glUseProgram(s.sceneProgram);
            sceneState();
        }
    }
    // Meshes that no longer exist or were not drawn this frame.
    for (auto it = s.meshes.begin(); it != s.meshes.end();) {
        // Runs once after all passes, so a mesh that any camera drew survives. One that is left
        // out for a single frame is freed and uploaded again when it returns. The flag is cleared
        // here for the next frame.
        if (!it->second.used || it->second.mesh.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = s.meshes.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
    for (auto it = s.textures.begin(); it != s.textures.end();) {
        if (!it->second.used || it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = s.textures.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
    // The UI of roots without a camera of their own, on top.
    DrawUi(list, nextBatch, list.passes.size(), width, height);

    // Onto the window.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Both sides have the same size, so the copy is pixel for pixel; only colour is needed in the
    // window.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the batches due up to the given pass and leaves next at the first one belonging to a later
// pass, where the following call goes on.
void Renderer::DrawUi(const FrameList& list, std::size_t& next, std::size_t pass, int width,
                      int height) {
    State& s = *m_state;
    glViewport(0, 0, width, height);
    // The UI is layered by drawing order alone. Blending is not set here: it stays on from the
    // scene state that Draw applies first.
    glDisable(GL_DEPTH_TEST);
    glUseProgram(s.uiProgram);
    glUniform2f(glGetUniformLocation(s.uiProgram, "uScreen"), static_cast<float>(width),
                static_cast<float>(height));
    glUniform1i(glGetUniformLocation(s.uiProgram, "uAtlas"), 0);
    glBindVertexArray(s.uiVao);
    for (; next < list.uiBatches.size() && list.uiBatches[next].afterPass <= pass; ++next) {
        const UiBatch& batch = list.uiBatches[next];
        if (batch.scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(batch.sx, batch.sy, batch.sw, batch.sh);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first),
                     static_cast<GLsizei>(batch.count));
    }
    // Left enabled, the scissor would also cut the final copy to the window.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

Image Renderer::Capture() const {
    Image image;
    const State& s = *m_state;
    // Before the first Draw there is no frame to read, and the returned image has size 0.
    if (s.framebuffer == 0) {
        return image;
    }
    image.width = s.fbWidth;
    image.height = s.fbHeight;
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(image.width) * image.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
    // Rows are read without padding, to match the buffer's size.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    image.rgba.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        // GL delivers the bottom row first while Image starts at the top: with height 3, row 0
        // comes from row 2.
        std::memcpy(&image.rgba[y * row], &bottomUp[(image.height - 1 - y) * row], row);
    }
    // The window shows the frame opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    return image;
}

}  // namespace engine::desktop
