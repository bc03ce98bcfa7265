#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Rendering.h"

namespace game {

class CameraControllerBase;

// Who keeps the current game camera (the display manager). Declared here so that cameras can
// register without knowing the UI.
class IGameCameraRegistry {
public:
    virtual ~IGameCameraRegistry() = default;
    virtual void SetCurrentGameCamera(CameraControllerBase* controller) = 0;
    virtual CameraControllerBase* CurrentGameCamera() const = 0;
};

// A controller of the camera on its own scene object. When created it caches the camera and
// its own transform, then runs OnInit.
class CameraControllerBase : public engine::Component {
public:
    engine::Transform* CachedTransform() const { return m_transform; }
    engine::Camera* Camera() const { return m_camera.Get(); }

    // Enables the camera, then OnCameraEnabled.
    void EnableCamera();
    // Disables the camera, then OnCameraDisabled.
    void DisableCamera();

    // The registry game cameras of the current runtime register with; none until its display
    // manager sets itself. Setting without a runtime does nothing.
    static IGameCameraRegistry* Registry();
    static void SetRegistry(IGameCameraRegistry* registry);

protected:
    void Awake() override;

    virtual void OnInit() {}
    virtual void OnCameraEnabled() {}
    virtual void OnCameraDisabled() {}

private:
    engine::Transform* m_transform = nullptr;
    engine::Handle<engine::Camera> m_camera;
};

// The first-person world camera: the current game camera, with the camera that draws the
// hands switched together with it and the graphics quality applied to both.
//
// Fields: "handsCamera" and "postProcessing": paths below this object of the hands camera and
// of the object whose first component is the screen post-processing.
class GameCameraController : public CameraControllerBase {
public:
    // 0: post-processing off, forward; 1: off, deferred; 2: on, deferred; others: no change.
    void ApplyImprovedGraphics(int level);

    engine::Camera* HandsCamera() const;
    void SetHandsCamera(engine::Camera* camera) { m_handsCamera.Reset(camera); }
    engine::Component* PostProcessing() const;
    void SetPostProcessing(engine::Component* component) { m_postProcessing.Reset(component); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnInit() override;
    void OnCameraEnabled() override;
    void OnCameraDisabled() override;

private:
    void Register();

    mutable engine::Handle<engine::Camera> m_handsCamera;
    mutable engine::Handle<engine::Component> m_postProcessing;
    std::string m_handsCameraPath;
    std::string m_postProcessingPath;
};

// Gives its camera its own linear fog: the render backend calls OnPreRender and OnPostRender
// around the rendering of this component's camera.
//
// Fields: "FogColor", "FogStartDistance", "FogEndDistance".
class CameraFogOverride : public engine::Component, public engine::CameraRenderListener {
public:
    engine::Color FogColor = engine::Color::Gray();
    float FogStartDistance = 0.0f;
    float FogEndDistance = 300.0f;

    // Saves the scene's fog and switches this camera's on; the fog mode becomes linear.
    void OnPreRender(engine::RenderSettings& settings) override;
    // Restores the saved fog; the mode stays linear.
    void OnPostRender(engine::RenderSettings& settings) override;

    void ReadFields(const engine::Json& fields) override;

private:
    struct SavedFog {
        bool fog = false;
        float start = 0.0f;
        float end = 0.0f;
        engine::Color color;
    };
    SavedFog m_saved;
    bool m_saving = false;
};

// A float range; the random value includes both ends.
struct MinMaxRange {
    float rangeStart = 0.0f;
    float rangeEnd = 0.0f;

    float GetRandom() const;
};

// Sets the render queue of the shared material of the renderer on its object every frame.
//
// Fields: "renderQueueIndex".
class RenderQueueSetter : public engine::Component {
public:
    int renderQueueIndex = 2800;

    void ReadFields(const engine::Json& fields) override;

protected:
    void Update(float dt) override;
};

// Registers the camera and rendering helpers for scene and blueprint files.
void RegisterGameCameraComponents();

}  // namespace game
