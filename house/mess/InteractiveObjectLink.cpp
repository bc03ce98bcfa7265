#include "house/mess/InteractiveObjectLink.h"

#include "core/util/JsonExtensions.h"

namespace game {

void InteractiveObjectLink::SetReferenceObject(engine::SceneObject* reference) {
    m_reference.Reset(reference);
    m_linked.Reset(reference != nullptr ? reference->GetComponent<IInteractiveObject>() : nullptr);
}

void InteractiveObjectLink::Awake() {
    if (m_referencePath.empty()) {
        return;
    }
    // The path names the reference from the root of the link's own hierarchy.
    engine::Transform* found = GetTransform().Root().Find(m_referencePath);
    SetReferenceObject(found != nullptr ? &found->Object() : nullptr);
}

void InteractiveObjectLink::ReadFields(const engine::Json& fields) {
    m_referencePath = JsonExtensions::GetString(fields, "ReferenceObject", "");
}

InteractionToolFlags InteractiveObjectLink::InteractiveType() const {
    return m_linked ? m_linked->InteractiveType() : InteractionTool::NotInteractable;
}

std::string InteractiveObjectLink::GetHint(InteractionToolFlags tool) const {
    return m_linked ? m_linked->GetHint(tool) : std::string();
}

void InteractiveObjectLink::BeginInteract(float coefficient, InteractionToolFlags tool,
                                          const ItemBase* item) {
    if (m_linked) {
        m_linked->BeginInteract(coefficient, tool, item);
    }
}

void InteractiveObjectLink::CompleteInteract() {
    if (m_linked) {
        m_linked->CompleteInteract();
    }
}

void InteractiveObjectLink::CancelInteract() {
    if (m_linked) {
        m_linked->CancelInteract();
    }
}

float InteractiveObjectLink::UpdateInteract(float dt) {
    return m_linked ? m_linked->UpdateInteract(dt) : 1.0f;
}

}  // namespace game
