#pragma once

#include <algorithm>
#include <string>

#include "core/data/ItemTemplates.h"
#include "core/events/EventMessages.h"
#include "core/events/GameEvents.h"
#include "engine/Fields.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Rendering.h"
#include "house/buckets/PaintBucket.h"
#include "house/interaction/InteractionContract.h"
#include "house/items/ItemRoom.h"
#include "house/items/PlacedItems.h"
#include "house/records/ItemSaveRecords.h"

// Paint and putty buckets: surface-placing items that are also the paint roller's and the putty
// knife's source. Both keep the hands' hold-to-move of the surface-placing item; a paint bucket
// holds MaxRetries takes of one colour, shown by the level of the paint inside it and saved with
// the item, and a putty bucket never runs out.
//
// The behaviour is written over its base, SurfacePlacingItemPlacedController in the game: Base
// offers that item's virtual interaction (InteractiveType answering NotInteractable in move mode,
// GetHint, BeginInteract starting the one-second hold, UpdateInteract, CompleteInteract entering
// move mode, CancelInteract), Init(item, isFree, room), Load(record, room), a Record() giving its
// SurfacePlacingItemSaveModel&, MainItem() and ReadFields. The Updated message names the bucket
// through SurfacePlacingTarget(base), found next to Base.

namespace game {

inline SurfacePlacingItemPlacedController* SurfacePlacingTarget(
    SurfacePlacingItemPlacedController& item) {
    return &item;
}

// A take of paint or putty from a bucket, run at the taking tool's coefficient over the bucket's
// take length. A take of no length is done at once instead of dividing by zero.
class BucketTake {
public:
    void Begin(float coefficient, float length) {
        m_speed = coefficient;
        m_remaining = length;
    }
    // The progress, 0 to 1.
    float Update(float dt, float length) {
        m_remaining = std::max(0.0f, m_remaining - m_speed * dt);
        return length > 0.0f ? 1.0f - m_remaining / length : 1.0f;
    }

private:
    float m_remaining = 0.0f;
    float m_speed = 1.0f;
};

// The paint surface's local height with takes of maxTakes left: 0.46 full, 0.028 empty.
inline float PaintLevelHeight(int takes, int maxTakes) {
    const float left = maxTakes > 0 ? static_cast<float>(takes) / static_cast<float>(maxTakes) : 0;
    const float t = std::clamp(1.0f - left, 0.0f, 1.0f);
    return 0.46f + (0.028f - 0.46f) * t;
}

// Tweens the renderer's local height to the level of the takes left in 0.2 s; hides it at 0.
void ShowPaintLevel(engine::MeshRenderer* renderer, int takes, int maxTakes);

template <class Base>
class PaintBucketPlacedControllerT : public Base, public IPaintBucket {
public:
    // Seconds of one take at coefficient 1; set on the resource object. A take of no length is
    // done at once instead of dividing by zero.
    float GetPaintInteractTime = 0.0f;
    int MaxRetries = 3;
    engine::Color Color{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Handle<engine::MeshRenderer> TargetMeshRenderer;

    int CurrentRetries() const override { return m_currentRetries; }
    void SetCurrentRetries(int retries) { m_currentRetries = retries; }
    engine::Color PaintColor() const override { return Color; }
    const ItemBase& MainItem() const override { return Base::MainItem(); }

    // "GetPaintInteractTime", "MaxRetries", and "TargetMeshRenderer" as the path of the paint
    // surface below the bucket, found at Init or Load.
    void ReadFields(const engine::Json& fields) override {
        Base::ReadFields(fields);
        GetPaintInteractTime =
            engine::fields::ValueOr(fields, "GetPaintInteractTime", GetPaintInteractTime);
        MaxRetries = engine::fields::ValueOr(fields, "MaxRetries", MaxRetries);
        m_rendererPath = engine::fields::ValueOr(fields, "TargetMeshRenderer", m_rendererPath);
    }

    InteractionToolFlags InteractiveType() const override {
        return Base::InteractiveType() == InteractionTool::NotInteractable
                   ? InteractionTool::NotInteractable
                   : InteractionTool::PaintBucketObject;
    }
    std::string GetHint(InteractionToolFlags tool) const override {
        return (tool & InteractionTool::PaintBucket) != 0 ? "ui-hint_collect_the_paint"
                                                          : "ui-hint_move_item";
    }
    void BeginInteract(float coefficient, InteractionToolFlags tool,
                       const ItemBase* item) override {
        m_currentTool = tool;
        if ((tool & InteractionTool::PaintBucket) != 0) {
            m_take.Begin(coefficient, GetPaintInteractTime);
        } else if ((tool & InteractionTool::Hands) != 0) {
            Base::BeginInteract(coefficient, tool, item);
        }
    }
    float UpdateInteract(float dt) override {
        if ((m_currentTool & InteractionTool::PaintBucket) != 0) {
            return m_take.Update(dt, GetPaintInteractTime);
        }
        if ((m_currentTool & InteractionTool::Hands) != 0) {
            return Base::UpdateInteract(dt);
        }
        return 0.0f;
    }
    void CompleteInteract() override {
        if ((m_currentTool & InteractionTool::PaintBucket) != 0) {
            m_currentRetries = std::clamp(m_currentRetries - 1, 0, MaxRetries);
            ShowPaintLevel(TargetMeshRenderer.Get(), m_currentRetries, MaxRetries);
            GameEventsManager::Instance().Dispatch(
                GameEventChannel::SurfacePlacingUpdateEvents,
                SurfacePlacingUpdateMessage(SurfacePlacingTarget(*this),
                                            SurfacePlacingUpdateType::Updated));
        } else if ((m_currentTool & InteractionTool::Hands) != 0) {
            Base::CompleteInteract();
        }
    }
    void CancelInteract() override {}

    void Init(const ItemBase& item, bool isFree, IItemRoom* room) override {
        Base::Init(item, isFree, room);
        FindRenderer();
        TakeColour(item);
        m_currentRetries = MaxRetries;  // The level stays where the resource object has it.
    }
    void Load(const SurfacePlacingItemSaveModel& record, IItemRoom* room) override {
        Base::Load(record, room);
        m_currentRetries = record.PaintTakesLeft;  // 0 (empty) when the field is missing.
        FindRenderer();
        TakeColour(Base::MainItem());
        ShowPaintLevel(TargetMeshRenderer.Get(), m_currentRetries, MaxRetries);
    }
    SurfacePlacingItemSaveModel& Record() override {
        SurfacePlacingItemSaveModel& record = Base::Record();
        record.PaintTakesLeft = m_currentRetries;
        return record;
    }

private:
    void FindRenderer() {
        if (TargetMeshRenderer || m_rendererPath.empty()) {
            return;
        }
        if (engine::Transform* found = this->GetTransform().Find(m_rendererPath)) {
            TargetMeshRenderer = engine::Handle<engine::MeshRenderer>(
                found->Object().template GetComponent<engine::MeshRenderer>());
        }
    }
    void TakeColour(const ItemBase& item) {
        const engine::Color colour = item.SurfaceProperties().Color;
        if (engine::MeshRenderer* renderer = TargetMeshRenderer.Get()) {
            if (auto material = renderer->GetMaterial()) {
                material->SetMainColor(colour);
            }
        }
        Color = colour;
    }

    std::string m_rendererPath;
    int m_currentRetries = 0;
    BucketTake m_take;
    InteractionToolFlags m_currentTool = 0;
};

template <class Base>
class PuttyBucketPlacedControllerT : public Base {
public:
    float InteractTime = 2.0f;

    // "InteractTime".
    void ReadFields(const engine::Json& fields) override {
        Base::ReadFields(fields);
        InteractTime = engine::fields::ValueOr(fields, "InteractTime", InteractTime);
    }

    InteractionToolFlags InteractiveType() const override {
        return Base::InteractiveType() == InteractionTool::NotInteractable
                   ? InteractionTool::NotInteractable
                   : InteractionTool::PuttyBucketObject;
    }
    std::string GetHint(InteractionToolFlags tool) const override {
        return (tool & InteractionTool::PuttyBucket) != 0 ? "ui-hint_collect_the_putty"
                                                          : "ui-hint_move_item";
    }
    void BeginInteract(float coefficient, InteractionToolFlags tool,
                       const ItemBase* item) override {
        m_currentTool = tool;
        if ((tool & InteractionTool::PuttyBucket) != 0) {
            m_take.Begin(coefficient, InteractTime);
        } else if ((tool & InteractionTool::Hands) != 0) {
            Base::BeginInteract(coefficient, tool, item);
        }
    }
    float UpdateInteract(float dt) override {
        if ((m_currentTool & InteractionTool::PuttyBucket) != 0) {
            return m_take.Update(dt, InteractTime);
        }
        if ((m_currentTool & InteractionTool::Hands) != 0) {
            return Base::UpdateInteract(dt);
        }
        return 0.0f;
    }
    void CompleteInteract() override {
        if ((m_currentTool & InteractionTool::PuttyBucket) != 0) {
            GameEventsManager::Instance().Dispatch(
                GameEventChannel::SurfacePlacingUpdateEvents,
                SurfacePlacingUpdateMessage(SurfacePlacingTarget(*this),
                                            SurfacePlacingUpdateType::Updated));
        } else if ((m_currentTool & InteractionTool::Hands) != 0) {
            Base::CompleteInteract();
        }
    }
    void CancelInteract() override {}

private:
    BucketTake m_take;
    InteractionToolFlags m_currentTool = 0;
};

class PaintBucketPlacedController
    : public PaintBucketPlacedControllerT<SurfacePlacingItemPlacedController> {};
class PuttyBucketPlacedController
    : public PuttyBucketPlacedControllerT<SurfacePlacingItemPlacedController> {};

// Registers "PaintBucketPlacedController" and "PuttyBucketPlacedController".
void RegisterBucketComponents();

}  // namespace game
