#pragma once

#include "engine/Object.h"

namespace game {

// Marks the colliders of ground objects; placement previews and tool rays look for it.
class GroundMarker : public engine::Component {};

// A plain marker on scene objects.
class SceneMarker : public engine::Component {};

enum class DepthTextureMode { None, Depth, DepthNormals, MotionVectors };

// What a camera offers about its depth texture. The platform camera has no such setting yet; a
// rendering backend's camera component implements this.
class ICameraDepthTexture {
public:
    virtual ~ICameraDepthTexture() = default;
    virtual DepthTextureMode GetDepthTextureMode() const = 0;
    virtual void SetDepthTextureMode(DepthTextureMode mode) = 0;
};

// On a camera's object: turns the depth texture on when it is off; other modes are kept.
class CameraDepthTextureEnabler : public engine::Component {
protected:
    void Awake() override {
        auto* camera = GetComponent<ICameraDepthTexture>();
        if (camera != nullptr && camera->GetDepthTextureMode() == DepthTextureMode::None) {
            camera->SetDepthTextureMode(DepthTextureMode::Depth);
        }
    }
};

}  // namespace game
