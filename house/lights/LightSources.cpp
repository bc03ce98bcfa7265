/*
 * Switches the lights of placed items and the glow of their lamp materials. Field paths are read
 * first and resolved once into handles, then Init turns the light off and subscribes it to the
 * lighting channel. From then on taps, moves and channel events all end in SetState, which keeps
 * the light, the materials and the stored state together. The ceiling fan also registers with the
 * level's update service so that its blades turn while its state is on.
 */
#include "house/lights/LightSources.h"

#include "core/flow/LevelManager.h"
#include "core/util/JsonExtensions.h"
#include "engine/Log.h"
#include "house/openables/ScenePaths.h"

namespace game {

namespace {

// Null when there is no level manager, so callers must test the result before they register or
// unregister.
LocalUpdateService* LevelUpdates() {
    LevelManager* level = LevelManager::Instance();
    return level != nullptr ? level->LocalUpdateService() : nullptr;
}

}  // namespace

// --- LightSourceBase ---

void LightSourceBase::ReadFields(const engine::Json& fields) {
    // Presence is kept apart from the path so that a light given through SetLight survives
    // ResolveFields when the field is absent.
    m_hasLightPath = JsonExtensions::HasValue(fields, "_light");
    m_lightPath = JsonExtensions::GetString(fields, "_light", "");
    m_materialFields = JsonExtensions::GetArray(fields, "_unlitMaterials");
    m_hasUnlitMaterials = m_materialFields.is_array();
    m_bladePaths = JsonExtensions::GetStringList(fields, "_fanBladeTransforms");
}

void LightSourceBase::Awake() {
    ResolveFields();
}

void LightSourceBase::ResolveFields() {
    // Init can run before Awake and both call this, so a second pass must not replace links that
    // were set in between.
    if (m_resolved) {
        return;
    }
    m_resolved = true;
    if (m_hasLightPath) {
        engine::Transform* holder = FindScenePath(*this, m_lightPath);
        SetLight(holder != nullptr ? holder->Object().GetComponent<engine::Light>() : nullptr);
    }
    if (m_materialFields.is_array()) {
        std::vector<MaterialLink> links;
        for (const engine::Json& entry : m_materialFields) {
            MaterialLink link;
            engine::Transform* holder =
                FindScenePath(*this, JsonExtensions::GetString(entry, "renderer", ""));
            // A renderer that isn't found leaves an empty link in the list, which SetState skips.
            link.Renderer.Reset(holder != nullptr
                                    ? holder->Object().GetComponent<engine::MeshRenderer>()
                                    : nullptr);
            link.Index = JsonExtensions::GetInt(entry, "index", 0);
            links.push_back(std::move(link));
        }
        SetUnlitMaterials(std::move(links));
    }
}

// Besides disabling the component this sets m_missingLight, which is what makes Interact ignore
// taps. The Init methods that call it return on false, before they subscribe.
bool LightSourceBase::CheckLight() {
    if (m_light) {
        m_missingLight = false;
        return true;
    }
    m_missingLight = true;
    engine::Log::Error("Can't find Light on " + Object().Name());
    SetEnabled(false);
    return false;
}

void LightSourceBase::SetState(bool on) {
    // The state is stored even when no light is there, because a fan without a light still turns
    // by it.
    m_currentState = on;
    if (engine::Light* light = m_light.Get()) {
        light->SetEnabled(on);
    }
    if (!m_hasUnlitMaterials) {
        return;
    }
    for (const MaterialLink& link : m_unlitMaterials) {
        // A slot that is gone logs inside GetMaterial and is skipped.
        if (const auto material = link.Renderer ? link.GetMaterial() : nullptr) {
            material->SetFloat("_Power", on ? kGlowOn : kGlowOff);
        }
    }
}

void LightSourceBase::Interact() {
    if (m_missingLight) {
        return;
    }
    SetState(!m_currentState);
}

void LightSourceBase::Subscribe() {
    GameEventsManager::Instance().Subscribe(GameEventChannel::LightingEvents, this);
}

void LightSourceBase::Unsubscribe() {
    GameEventsManager::Instance().Unsubscribe(GameEventChannel::LightingEvents, this);
}

// --- CeilingFanLightSource ---

void CeilingFanLightSource::SetFanBlades(const std::vector<engine::Transform*>& blades) {
    m_blades.clear();
    for (engine::Transform* blade : blades) {
        m_blades.emplace_back(blade != nullptr ? &blade->Object() : nullptr);
    }
}

// Doesn't call CheckLight, so a missing light neither disables the fan nor stops its taps. Blades
// already set through SetFanBlades are kept; the field's paths are used only when the list is
// empty.
void CeilingFanLightSource::Init(CeilingItemPlacedController& controller) {
    ResolveFields();
    if (m_blades.empty()) {
        std::vector<engine::Transform*> blades;
        for (const std::string& path : BladePaths()) {
            blades.push_back(FindScenePath(*this, path));
        }
        SetFanBlades(blades);
    }
    m_mainController.Reset(&controller);
    SetState(false);
    Subscribe();
}

void CeilingFanLightSource::Register() {
    if (LocalUpdateService* updates = LevelUpdates()) {
        updates->Register(this);
    }
}

void CeilingFanLightSource::OnRemoved() {
    if (LocalUpdateService* updates = LevelUpdates()) {
        updates->Unregister(this);
    }
    // This override replaces the room light's OnRemoved, so it has to unsubscribe as well.
    Unsubscribe();
}

void CeilingFanLightSource::Tick(float dt) {
    // The fan stays registered while off and just skips the turn.
    if (!IsOn()) {
        return;
    }
    for (const engine::Handle<engine::SceneObject>& blade : m_blades) {
        if (engine::SceneObject* object = blade.Get()) {
            // Scaling by dt keeps the speed independent of the frame rate: a tick of 0.02 seconds
            // turns a blade by -0.9 degrees.
            object->GetTransform().Rotate({0.0f, -kDegreesPerSecond * dt, 0.0f}, true);
        }
    }
}

// --- BackyardItemLightSource ---

void BackyardItemLightSource::Init(BackyardItemPlacedController& controller) {
    ResolveFields();
    if (!CheckLight()) {
        return;
    }
    m_mainController.Reset(&controller);
    SetState(false);
    Subscribe();
}

// No payload is compared, so one message reaches every subscribed backyard light. Room messages
// share the channel and fall through here by name.
void BackyardItemLightSource::OnGameEvent(const GameEventMessage& message) {
    if (message.Is("EnableBackyardLight")) {
        SetState(true);
    } else if (message.Is("DisableBackyardLight")) {
        SetState(false);
    }
}

}  // namespace game
