#pragma once

#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Tween.h"
#include "player/handtools/HandToolView.h"
#include "player/handtools/ToolViewSources.h"
#include "ui/ViewRefs.h"

namespace game {

// The lawn tools work on the level's lawn, not on interaction targets: they aim a 2 m ray from
// the camera through the viewport point (0.5, 0.15), a little below the screen centre, over every
// layer but 2, and while in use call the lawn at the last point that hit lawn ground, every
// 0.1 s. The ground scan runs every 0.5 s, 0.25 s in use, so that point can be up to 0.25 s old.
// No hint, no progress. In a level without a lawn the scan never hits lawn: the tools only
// animate and play their sounds.
class LawnToolController : public HandToolView {
public:
    static constexpr float kScanDistance = 2.0f;
    static constexpr int kScanLayerMask = -5;
    static constexpr float kIdleScanPeriod = 0.5f;
    static constexpr float kUseScanPeriod = 0.25f;
    static constexpr float kWorkPeriod = 0.1f;
    static constexpr float kViewportX = 0.5f;
    static constexpr float kViewportY = 0.15f;

    bool InteractState() const { return m_interact; }
    bool HitOnLawn() const { return m_hitOnLawn; }
    const engine::Vector3& HitPoint() const { return m_hitPoint; }
    // The lawn worked on, taken from the level on init; nullptr for none.
    ILawnGrass* Lawn() const { return m_lawn.Get(); }
    void SetLawn(ILawnGrass* lawn) { m_lawn.Reset(lawn); }

protected:
    void OnInit() override { SetLawn(FindLevelLawnGrass()); }
    // Counts the scan timer down and scans at 0.
    void TickScan(float dt);
    void SetInteractFlag(bool interact) { m_interact = interact; }

private:
    void ScanGround();

    float m_timer = 0.0f;
    bool m_interact = false;
    engine::Handle<ILawnGrass> m_lawn;
    bool m_hitOnLawn = false;
    engine::Vector3 m_hitPoint{};
};

// The grass trimmer: trims the overgrown lawn tiles at the aimed point. In use the head spins
// (a relative -360 degree turn about y every 0.1 s, without end) and
// "grass_trimmer_action_loop" loops; the cut-grass particles play while cuts succeed and for
// 0.2 s after the last one, and stop at once when the player lets go or aims off the lawn.
class GrassTrimmerToolController : public LawnToolController {
public:
    static constexpr const char* kLoopSound = "grass_trimmer_action_loop";
    static constexpr float kLoopFade = 0.1f;
    static constexpr float kLoopVolume = 0.5f;
    static constexpr float kSpinTime = 0.1f;
    static constexpr float kParticlesAfterCut = 0.2f;

    void SetInteractState(bool interact) override;
    bool Spinning() const { return static_cast<bool>(m_rotationTweener); }

    // Set on the resource: "_grassParticles" (an object carrying the particle effect) and
    // "_bladeTransform" (the spinning head), paths below the view's object.
    IParticleEffect* GrassParticles() const;
    engine::Transform* BladeTransform() const;
    void SetGrassParticles(engine::SceneObject* particles) { m_grassParticles.Set(particles); }
    void SetBladeTransform(engine::SceneObject* blade) { m_bladeTransform.Set(blade); }
    void ReadFields(const engine::Json& fields) override;

protected:
    void OnUpdate(float dt) override;

private:
    void StopParticles() const;

    ViewRef<engine::SceneObject> m_grassParticles;
    ViewRef<engine::SceneObject> m_bladeTransform;
    float m_trimTimer = 0.0f;
    engine::Handle<engine::Tween> m_rotationTweener;
    float m_grassTimer = 0.0f;
};

// The rake: turns the bare lawn tiles at the aimed point into normal grass. Its timers are not
// reset by the use switch: the first regrow after a press waits for the running rake timer.
class RakeToolController : public LawnToolController {
public:
    static constexpr const char* kSoundPrefix = "raking_leaves_";
    static constexpr float kSoundVolume = 0.5f;

    void SetInteractState(bool interact) override { SetInteractFlag(interact); }
    // Stops the last raking sound and plays one of the two at random ("raking_leaves_0" or
    // "raking_leaves_1"), a playing one faded to the volume instead of started again.
    void PlayRakeSound();
    int LastRakeSoundIndex() const { return m_lastSound; }

protected:
    void OnUpdate(float dt) override;

private:
    float m_rakeTimer = 0.0f;
    int m_lastSound = 0;
};

}  // namespace game
