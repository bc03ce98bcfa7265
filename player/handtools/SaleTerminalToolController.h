#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Rendering.h"
#include "house/interaction/InteractionContract.h"
#include "player/handtools/HandToolView.h"
#include "ui/ViewRefs.h"

namespace game {

// The hand-held card terminal: its screen shows the price of the placed item aimed at, and each
// press of use sells that item back for that price into the player's earned money.
//
// Every 0.1 s (in use or not) a 2 m ray from the screen centre over every layer but 2 picks the
// target: the hit collider's sale object, or that of the object a link collider stands for.
// Field: "PriceTextMesh": path below the terminal's object of its screen text.
class SaleTerminalToolController : public HandToolView {
public:
    static constexpr float kScanPeriod = 0.1f;
    static constexpr float kRayLength = 2.0f;
    static constexpr int kScanLayerMask = -5;
    static constexpr const char* kPriceFormat = "{0}$";
    static constexpr const char* kNoPrice = "--";

    // The terminal has no use state of its own: the kind sells on entering its action.
    void SetInteractState(bool) override {}
    // Sells the target once: its price goes to the earned money with the "money" sound, and the
    // target is let go until the next scan. Nothing without a living target or when the object
    // refuses the sale.
    void SellTarget();

    ISaleObject* Target() const { return m_target.Get(); }
    engine::TextMesh* PriceTextMesh() const { return m_priceText.Get(*this); }
    void SetPriceTextMesh(engine::TextMesh* text) { m_priceText.Set(text); }

    void ReadFields(const engine::Json& fields) override;

protected:
    void OnUpdate(float dt) override;

private:
    void ScanTarget();
    void SetTarget(engine::SceneObject* object, ISaleObject* target);
    void ShowPrice() const;

    ViewRef<engine::TextMesh> m_priceText;
    float m_timer = 0.0f;
    engine::Handle<engine::SceneObject> m_targetObject;
    engine::Handle<ISaleObject> m_target;
};

}  // namespace game
