/*
 * Shows the price of the sale object under the screen centre on the terminal's text mesh and sells
 * it on request. A timed scan casts a ray and resolves the hit to a sale object, and each change
 * of target goes through SetTarget, which also redraws the screen. SellTarget acts on the target
 * of the last scan, credits the wallet only after the object agrees to the sale, then clears the
 * target.
 */
#include "player/handtools/SaleTerminalToolController.h"

#include "core/io/SoundManager.h"
#include "core/save/MoneyWallet.h"
#include "engine/Rendering.h"
#include "engine/physics/Physics.h"
#include "house/mess/InteractiveObjectLink.h"

namespace game {

namespace {

// The sale object the hit object stands for: its own, or that of the object its link names.
ISaleObject* SaleObjectOf(engine::SceneObject& object) {
    if (auto* sale = object.GetComponent<ISaleObject>()) {
        return sale;
    }
    const auto* link = object.GetComponent<InteractiveObjectLink>();
    engine::SceneObject* reference = link != nullptr ? link->ReferenceObject() : nullptr;
    return reference != nullptr ? reference->GetComponent<ISaleObject>() : nullptr;
}

std::string PriceText(int price) {
    std::string text = SaleTerminalToolController::kPriceFormat;
    // The format must contain "{0}": without it find returns npos and replace throws
    // std::out_of_range.
    text.replace(text.find("{0}"), 3, std::to_string(price));
    return text;
}

}  // namespace

void SaleTerminalToolController::ReadFields(const engine::Json& fields) {
    m_priceText.Read(fields, "PriceTextMesh");
}

void SaleTerminalToolController::OnUpdate(float dt) {
    m_timer -= dt;
    if (m_timer <= 0.0f) {
        m_timer = kScanPeriod;
        ScanTarget();
    }
}

void SaleTerminalToolController::ScanTarget() {
    engine::RaycastHit hit;
    if (!RaycastFromScreenCentre(hit, kRayLength, kScanLayerMask,
                                 engine::QueryTriggerInteraction::UseGlobal) ||
        hit.collider == nullptr) {
        SetTarget(nullptr, nullptr);
        return;
    }
    engine::SceneObject& object = hit.collider->Object();
    // The target handle is tested too, so if the sale object is gone while the hit object remains,
    // it is looked up again.
    if (m_targetObject.Get() == &object && m_target) {
        return;
    }
    ISaleObject* sale = SaleObjectOf(object);
    // The object kept is the one hit, not the one its link names, so the comparison above works
    // for linked objects as well.
    SetTarget(sale != nullptr ? &object : nullptr, sale);
}

void SaleTerminalToolController::SetTarget(engine::SceneObject* object, ISaleObject* target) {
    m_targetObject.Reset(object);
    m_target.Reset(target);
    ShowPrice();
}

// Runs only when the target is set, so a price that changes while the same object stays aimed at
// is not redrawn.
void SaleTerminalToolController::ShowPrice() const {
    if (engine::TextMesh* screen = PriceTextMesh()) {
        const ISaleObject* target = m_target.Get();
        screen->text = target != nullptr ? PriceText(target->Price()) : kNoPrice;
    }
}

void SaleTerminalToolController::SellTarget() {
    ISaleObject* target = m_target.Get();
    if (target == nullptr || !m_targetObject) {
        return;
    }
    // Read before Sell, so the amount credited does not depend on what the sale does to the
    // object.
    const int price = target->Price();
    if (!target->Sell()) {
        return;  // Refused: the item stays and the screen keeps its price.
    }
    MoneyWallet& wallet = MoneyWallet::Instance();
    // Widened before adding, so 2147483000 plus 1000 does not overflow a 32-bit int.
    wallet.SetEarned(static_cast<std::int64_t>(wallet.GetEarned()) + price, price);
    if (SoundManager* sounds = SoundManager::Instance()) {
        sounds->PlaySound("money", 0.0f, 1.0f, false);
    }
    // Blanks the price at once and makes a second call before the next scan do nothing, so the
    // item is not paid for twice.
    SetTarget(nullptr, nullptr);
}

}  // namespace game
