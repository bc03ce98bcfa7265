#pragma once

#include "engine/Handle.h"
#include "engine/Object.h"
#include "house/interaction/InteractionContract.h"

namespace game {

// A collider on one object standing for the interactive object on another: every member
// forwards to the IInteractiveObject of ReferenceObject, found when the link is set up (Awake,
// or SetReferenceObject). Without one (or once it is destroyed) the link is not interactable,
// shows no hint, and reports its interaction as done.
class InteractiveObjectLink : public engine::Component, public IInteractiveObject {
public:
    void SetReferenceObject(engine::SceneObject* reference);
    engine::SceneObject* ReferenceObject() const { return m_reference.Get(); }
    IInteractiveObject* Linked() const { return m_linked.Get(); }

    InteractionToolFlags InteractiveType() const override;
    std::string GetHint(InteractionToolFlags tool) const override;
    void BeginInteract(float coefficient, InteractionToolFlags tool, const ItemBase* item) override;
    void CompleteInteract() override;
    void CancelInteract() override;
    float UpdateInteract(float dt) override;

    void Awake() override;
    void ReadFields(const engine::Json& fields) override;

private:
    engine::Handle<engine::SceneObject> m_reference;
    engine::Handle<IInteractiveObject> m_linked;
    std::string m_referencePath;
};

}  // namespace game
