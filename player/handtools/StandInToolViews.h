#pragma once

#include <string>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "player/handtools/HandToolView.h"

namespace game {

// Stand-ins for the tool views whose own work on the house (painting, puttying, wallpapering,
// tiling, the lawn) is built separately. Each carries the operations the hand-tool
// kinds use, with the answers its own scan would give set from outside, and does nothing to
// the house.
class StandInToolView : public HandToolView {
public:
    void SetInteractState(bool interact) override { m_interact = interact; }
    bool InteractState() const { return m_interact; }
    bool CanInteract() const { return m_canInteract; }
    void SetCanInteract(bool can) { m_canInteract = can; }
    int Ticks() const { return m_ticks; }

protected:
    void OnUpdate(float) override { ++m_ticks; }

private:
    bool m_interact = false;
    bool m_canInteract = false;
    int m_ticks = 0;
};

class PaintRollerToolController : public StandInToolView {
public:
    // The aimed object is a paint bucket the roller may take from.
    bool CanGetPaintFromBucket() const { return m_canGetPaint; }
    void SetCanGetPaintFromBucket(bool can) { m_canGetPaint = can; }
    // Fixes the start and end look of the coming stroke from the charges left.
    void PrepareStroke() { ++m_strokesPrepared; }
    int StrokesPrepared() const { return m_strokesPrepared; }

private:
    bool m_canGetPaint = false;
    int m_strokesPrepared = 0;
};

class PuttyKnifeToolController : public StandInToolView {
public:
    bool CanGetPuttyFromBucket() const { return m_canGetPutty; }
    void SetCanGetPuttyFromBucket(bool can) { m_canGetPutty = can; }

private:
    bool m_canGetPutty = false;
};

// The wallpaper and tile views: a finished surface costs the item's shop price.
class PricedSurfaceToolView : public StandInToolView {
public:
    bool IsEnoughMoney() const { return m_enoughMoney; }
    void SetEnoughMoney(bool enough) { m_enoughMoney = enough; }

private:
    bool m_enoughMoney = false;
};

class WallpaperToolController : public PricedSurfaceToolView {};

class TileToolController : public PricedSurfaceToolView {
public:
    // The adhesive layer shown under a tile while it is laid.
    engine::Transform* TilePuttyTransform() const {
        engine::SceneObject* putty = m_putty.Get();
        return putty != nullptr ? &putty->GetTransform() : nullptr;
    }
    void SetTilePutty(engine::SceneObject* putty) { m_putty.Reset(putty); }

private:
    engine::Handle<engine::SceneObject> m_putty;
};

class GrassTrimmerToolController : public StandInToolView {};

class RakeToolController : public StandInToolView {
public:
    // One of the two raking sounds, drawn at random.
    void PlayRakeSound();
};

}  // namespace game
