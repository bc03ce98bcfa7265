/*
 * Keeps the world camera and its hands camera in step, and gives a camera its own fog while it is
 * drawn. A controller caches its camera in Awake and then runs OnInit, where a
 * GameCameraController puts itself in the registry of the current runtime; enabling it does so
 * again, so the latest to register is the current one. The settings code reaches the controller
 * through that registry to change graphics quality. The fog override works as a pair of calls
 * sharing one saved copy of the scene's fog.
 */
#include "core/camera/GameCamera.h"

#include "core/util/JsonExtensions.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Services.h"

namespace game {

namespace {
// The camera registry of a runtime.
struct CameraRegistrySlot {
    engine::Handle<IGameCameraRegistry> registry;
};

void SetCameraEnabled(engine::Camera* camera, bool enabled) {
    if (camera != nullptr) {
        camera->SetEnabled(enabled);
    }
}

void SetRenderingPath(engine::Camera* camera, engine::RenderingPath path) {
    if (camera != nullptr) {
        camera->renderingPath = path;
    }
}

// The component found lazily at a path below owner (empty path: none).
template <class T>
T* Resolve(const engine::Component& owner, const std::string& path, engine::Handle<T>& cache,
           T* (*pick)(engine::SceneObject&)) {
    // The path is searched only while the handle is empty, so a component given through a setter
    // wins over the path. A search that finds nothing is not remembered: the next call tries
    // again.
    if (!cache && !path.empty()) {
        if (engine::Transform* found = owner.GetTransform().Find(path)) {
            cache.Reset(pick(found->Object()));
        }
    }
    return cache.Get();
}
}  // namespace

IGameCameraRegistry* CameraControllerBase::Registry() {
    // Both the slot and the registry in it can be absent, so callers must check for nullptr.
    const auto* slot = engine::CurrentService<CameraRegistrySlot>();
    return slot != nullptr ? slot->registry.Get() : nullptr;
}

void CameraControllerBase::SetRegistry(IGameCameraRegistry* registry) {
    if (auto* slot = engine::CurrentOwnedService<CameraRegistrySlot>()) {
        slot->registry.Reset(registry);
    }
}

void CameraControllerBase::Awake() {
    m_transform = &GetTransform();
    m_camera.Reset(GetComponent<engine::Camera>());
    OnInit();
}

void CameraControllerBase::EnableCamera() {
    // The camera is switched before the hook runs, so an override of OnCameraEnabled already sees
    // it on.
    SetCameraEnabled(m_camera.Get(), true);
    OnCameraEnabled();
}

void CameraControllerBase::DisableCamera() {
    SetCameraEnabled(m_camera.Get(), false);
    OnCameraDisabled();
}

engine::Camera* GameCameraController::HandsCamera() const {
    return Resolve<engine::Camera>(
        *this, m_handsCameraPath, m_handsCamera,
        [](engine::SceneObject& object) { return object.GetComponent<engine::Camera>(); });
}

engine::Component* GameCameraController::PostProcessing() const {
    return Resolve<engine::Component>(
        *this, m_postProcessingPath, m_postProcessing,
        [](engine::SceneObject& object) { return object.GetComponent<engine::Component>(); });
}

void GameCameraController::ReadFields(const engine::Json& fields) {
    // Only the paths are stored. The objects are looked up on first use, so they need not exist
    // yet when the fields are read.
    m_handsCameraPath = JsonExtensions::GetString(fields, "handsCamera");
    m_postProcessingPath = JsonExtensions::GetString(fields, "postProcessing");
}

void GameCameraController::Register() {
    if (IGameCameraRegistry* registry = Registry()) {
        registry->SetCurrentGameCamera(this);
    }
}

void GameCameraController::OnInit() {
    Register();
}

void GameCameraController::OnCameraEnabled() {
    // Registering again makes this the current camera even if another controller took the place
    // since OnInit. Disabling does not touch the registry.
    Register();
    SetCameraEnabled(HandsCamera(), true);
}

void GameCameraController::OnCameraDisabled() {
    SetCameraEnabled(HandsCamera(), false);
}

void GameCameraController::ApplyImprovedGraphics(int level) {
    // An unknown level must leave before the post-processing is touched, or it would be switched
    // off and the path set to deferred.
    if (level < 0 || level > 2) {
        return;
    }
    if (engine::Component* post = PostProcessing()) {
        post->SetEnabled(level == 2);
    }
    const auto path =
        level == 0 ? engine::RenderingPath::Forward : engine::RenderingPath::DeferredShading;
    // A missing camera is skipped on its own, so a scene without a hands camera still gets the new
    // path on the world camera.
    SetRenderingPath(Camera(), path);
    SetRenderingPath(HandsCamera(), path);
}

void CameraFogOverride::OnPreRender(engine::RenderSettings& settings) {
    m_saved = {settings.fog, settings.fogStartDistance, settings.fogEndDistance, settings.fogColor};
    m_saving = true;
    // The flag follows this component's own enabled state: when called while disabled, it turns
    // the fog off for this camera.
    settings.fog = Enabled();
    settings.fogStartDistance = FogStartDistance;
    settings.fogEndDistance = FogEndDistance;
    settings.fogColor = FogColor;
    settings.fogMode = engine::FogMode::Linear;
}

void CameraFogOverride::OnPostRender(engine::RenderSettings& settings) {
    // Without a preceding OnPreRender there is nothing to restore, and the defaults would wipe the
    // scene's fog (off, distances 0). The calls must alternate: a second OnPreRender before the
    // restore would save the override as if it were the scene's fog.
    if (!m_saving) {
        return;
    }
    settings.fog = m_saved.fog;
    settings.fogStartDistance = m_saved.start;
    settings.fogEndDistance = m_saved.end;
    settings.fogColor = m_saved.color;
    m_saving = false;
}

void CameraFogOverride::ReadFields(const engine::Json& fields) {
    if (JsonExtensions::HasValue(fields, "FogColor")) {
        FogColor = JsonExtensions::GetColor(fields, "FogColor");
    }
    FogStartDistance = JsonExtensions::GetFloat(fields, "FogStartDistance", FogStartDistance);
    FogEndDistance = JsonExtensions::GetFloat(fields, "FogEndDistance", FogEndDistance);
}

float MinMaxRange::GetRandom() const {
    return engine::Random::Range(rangeStart, rangeEnd);
}

void RenderQueueSetter::ReadFields(const engine::Json& fields) {
    renderQueueIndex = JsonExtensions::GetInt(fields, "renderQueueIndex", renderQueueIndex);
}

void RenderQueueSetter::Update(float dt) {
    (void)dt;
    // Looked up anew each frame, so a renderer or material replaced at run time also gets the
    // queue. The material is shared, so the change reaches whatever else draws with it.
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        if (const auto material = renderer->SharedMaterial()) {
            material->renderQueue = renderQueueIndex;
        }
    }
}

void RegisterGameCameraComponents() {
    engine::ComponentRegistry::Register<GameCameraController>("GameCameraController");
    engine::ComponentRegistry::Register<CameraFogOverride>("CameraFogOverride");
    engine::ComponentRegistry::Register<RenderQueueSetter>("RenderQueueSetter");
}

}  // namespace game
