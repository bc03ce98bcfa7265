/*
 * Moves or hides a bucket's paint surface to match the takes left, and registers the two bucket
 * component types.
 */
#include "house/buckets/BucketPlacedControllers.h"

#include "engine/Resources.h"
#include "engine/Tween.h"

namespace game {

void ShowPaintLevel(engine::MeshRenderer* renderer, int takes, int maxTakes) {
    if (renderer == nullptr) {
        return;
    }
    if (takes == 0) {
        renderer->Object().SetActive(false);  // Nothing shows it again: there is no refill.
        return;
    }
    // One take left of three gives a target height of 0.46 - 0.432 * 2/3 = 0.172.
    engine::Tweens::LocalMoveY(renderer->GetTransform(), PaintLevelHeight(takes, maxTakes), 0.2f);
}

void RegisterBucketComponents() {
    engine::ComponentRegistry::Register<PaintBucketPlacedController>("PaintBucketPlacedController");
    engine::ComponentRegistry::Register<PuttyBucketPlacedController>("PuttyBucketPlacedController");
}

}  // namespace game
