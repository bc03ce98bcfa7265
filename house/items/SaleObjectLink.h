#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "house/interaction/InteractionContract.h"

namespace game {

// A collider on one object standing for a sellable item on another: Price and Sell forward to
// the ISaleObject of LinkedSaleObject, found when the link is set up (Awake, or
// SetLinkedSaleObject). Without one (logged "Can't find ISaleObject on " and the link's object
// name), or once it is destroyed, the link is worth 0 and can't be sold.
class SaleObjectLink : public engine::Component, public ISaleObject {
public:
    void SetLinkedSaleObject(engine::SceneObject* target);
    engine::SceneObject* LinkedSaleObject() const { return m_target.Get(); }

    int Price() const override;
    bool Sell() override;

    void Awake() override;
    // "LinkedSaleObject": the target's path from the root of the link's own hierarchy.
    void ReadFields(const engine::Json& fields) override;

private:
    engine::Handle<engine::SceneObject> m_target;
    engine::Handle<ISaleObject> m_linked;
    std::string m_targetPath;
};

}  // namespace game
