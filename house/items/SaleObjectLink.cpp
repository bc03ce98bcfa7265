/*
 * Resolves a sellable object by path or direct call, then forwards price and sale to it through a
 * weak handle checked at each use.
 */
#include "house/items/SaleObjectLink.h"

#include "core/util/JsonExtensions.h"
#include "engine/Log.h"

namespace game {

void SaleObjectLink::SetLinkedSaleObject(engine::SceneObject* target) {
    m_target.Reset(target);
    // The target is kept even without an ISaleObject, so LinkedSaleObject can be non-null while
    // the price is 0.
    m_linked.Reset(target != nullptr ? target->GetComponent<ISaleObject>() : nullptr);
    if (!m_linked) {
        engine::Log::Error("Can't find ISaleObject on " + Name());
    }
}

void SaleObjectLink::Awake() {
    // With no path, a link already set by SetLinkedSaleObject stays and no error is logged.
    if (m_targetPath.empty()) {
        return;
    }
    engine::Transform* found = GetTransform().Root().Find(m_targetPath);
    SetLinkedSaleObject(found != nullptr ? &found->Object() : nullptr);
}

void SaleObjectLink::ReadFields(const engine::Json& fields) {
    m_targetPath = JsonExtensions::GetString(fields, "LinkedSaleObject", "");
}

int SaleObjectLink::Price() const {
    const ISaleObject* linked = m_linked.Get();
    return linked != nullptr ? linked->Price() : 0;
}

bool SaleObjectLink::Sell() {
    ISaleObject* linked = m_linked.Get();
    return linked != nullptr && linked->Sell();
}

}  // namespace game
