/*
 * Drives the two lawn tools from a shared, throttled ground scan. On update each tool first lets
 * TickScan refresh the hit flag and point, then works on the lawn at that point at its own fixed
 * period, provided it is in use and the hit is on the lawn. Between scans the last result stands,
 * so work can use a point up to one scan period old. The trimmer also ties its particles, blade
 * spin and loop sound to this.
 */
#include "player/handtools/LawnToolControllers.h"

#include "player/handtools/AimedObject.h"

#include <string>

#include "core/io/SoundManager.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "player/view/WorldInteractionController.h"

namespace game {

// --- Both lawn tools ---

void LawnToolController::TickScan(float dt) {
    m_timer -= dt;
    if (m_timer <= 0.0f) {
        // The period is chosen when a scan falls due, so a change of the interact state affects
        // the interval after the next scan, not the one already running.
        m_timer = m_interact ? kUseScanPeriod : kIdleScanPeriod;
        ScanGround();
    }
}

void LawnToolController::ScanGround() {
    // Cleared first so that every early return or miss counts as off the lawn. The hit point keeps
    // its old value then and means something only while the flag is set.
    m_hitOnLawn = false;
    const ILawnGrass* lawn = m_lawn.Get();
    const WorldInteractionController* interaction = PlayerWorldInteraction();
    if (lawn == nullptr || interaction == nullptr) {
        return;
    }
    engine::RaycastHit hit;
    if (interaction->RaycastFromViewportPoint(hit, kScanDistance, kScanLayerMask,
                                              engine::QueryTriggerInteraction::UseGlobal,
                                              engine::Vector3(kViewportX, kViewportY, 0.0f)) &&
        hit.collider != nullptr && lawn->IsLawnGround(hit.collider->Object())) {
        m_hitOnLawn = true;
        m_hitPoint = hit.point;
    }
}

// --- Grass trimmer ---

void GrassTrimmerToolController::ReadFields(const engine::Json& fields) {
    m_grassParticles.Read(fields, "_grassParticles");
    m_bladeTransform.Read(fields, "_bladeTransform");
}

IParticleEffect* GrassTrimmerToolController::GrassParticles() const {
    engine::SceneObject* object = m_grassParticles.Get(*this);
    return object != nullptr ? object->GetComponent<IParticleEffect>() : nullptr;
}

engine::Transform* GrassTrimmerToolController::BladeTransform() const {
    engine::SceneObject* object = m_bladeTransform.Get(*this);
    return object != nullptr ? &object->GetTransform() : nullptr;
}

void GrassTrimmerToolController::OnUpdate(float dt) {
    // Counts down on every update, in use or not, whereas the trim timer below runs only while
    // working on the lawn.
    m_grassTimer -= dt;
    TickScan(dt);
    ILawnGrass* lawn = Lawn();
    if (InteractState() && HitOnLawn() && lawn != nullptr) {
        m_trimTimer -= dt;
        // Between two work ticks the particles stay as they are; leaving the lawn or releasing the
        // tool skips this branch and stops them at once.
        if (m_trimTimer > 0.0f) {
            return;
        }
        m_trimTimer = kWorkPeriod;
        if (lawn->TryTrimGrass(HitPoint())) {
            m_grassTimer = kParticlesAfterCut;
            if (IParticleEffect* particles = GrassParticles()) {
                particles->Play();
            }
            return;
        }
        // Nothing was cut this time, but a recent cut keeps the particles running until its time
        // is up, which avoids flicker over patchy grass.
        if (m_grassTimer > 0.0f) {
            return;
        }
    }
    StopParticles();
}

void GrassTrimmerToolController::StopParticles() const {
    IParticleEffect* particles = GrassParticles();
    if (particles != nullptr && particles->IsPlaying()) {
        particles->Stop();
    }
}

void GrassTrimmerToolController::SetInteractState(bool interact) {
    SetInteractFlag(interact);
    // The spin loops without end, so it must be killed here, both on release and before a new one
    // would turn the same blade.
    if (engine::Tween* spin = m_rotationTweener.Get()) {
        spin->Kill();  // The head stays at its current angle.
    }
    m_rotationTweener.Reset();
    SoundManager* sounds = SoundManager::Instance();
    if (!interact) {
        if (sounds != nullptr) {
            sounds->StopSound(kLoopSound, kLoopFade);
        }
        return;
    }
    if (engine::Transform* blade = BladeTransform()) {
        const engine::Vector3 start = blade->LocalEulerAngles();
        // Each loop turns the blade once around y at constant speed: from 30 degrees it goes to
        // -330, and the incremental loop carries on from there to -690 without a jump.
        // FastBeyond360 is needed because the shortest way to an angle 360 degrees off is no turn
        // at all.
        engine::Tween& spin =
            engine::Tweens::LocalRotate(*blade, start + engine::Vector3(0, -360, 0), kSpinTime,
                                        engine::RotateMode::FastBeyond360)
                .From(start)
                .SetEase(engine::Ease::Linear)
                .SetLoops(-1, engine::LoopType::Incremental);
        m_rotationTweener.Reset(&spin);
    }
    if (sounds != nullptr) {
        // An earlier loop is cut without a fade so that it does not overlap the new one.
        sounds->StopSound(kLoopSound, 0.0f);
        sounds->PlaySound(kLoopSound, kLoopFade, kLoopVolume, true);
    }
}

// --- Rake ---

void RakeToolController::OnUpdate(float dt) {
    TickScan(dt);
    ILawnGrass* lawn = Lawn();
    if (!InteractState() || !HitOnLawn() || lawn == nullptr) {
        return;
    }
    // Counts only while raking on the lawn; a pause keeps the time left, so the next stroke
    // resumes from it.
    m_rakeTimer -= dt;
    if (m_rakeTimer <= 0.0f) {
        m_rakeTimer = kWorkPeriod;
        lawn->Regrow(HitPoint());
    }
}

void RakeToolController::PlayRakeSound() {
    SoundManager* sounds = SoundManager::Instance();
    if (sounds == nullptr) {
        return;
    }
    // Must come before the new draw, since m_lastSound still names the sound played last.
    sounds->StopSound(kSoundPrefix + std::to_string(m_lastSound), 0.0f);
    m_lastSound = engine::Random::Range(0, 2);
    sounds->PlaySoundUnique(kSoundPrefix + std::to_string(m_lastSound), 0.0f, kSoundVolume, false);
}

}  // namespace game
