#pragma once

#include <cstdint>
#include <string>

namespace game {

class ItemBase;

// What a held tool may do to a scene object: a plain 32-bit bit set, tested with
// FlagsHelper::HasFlag (value AND flag is non-zero). An object's InteractiveType says which
// tools it accepts now; a tool passes its own single bit to BeginInteract and GetHint.
// Bits 4, 8, 32 and 256 are unused.
using InteractionToolFlags = std::int32_t;

namespace InteractionTool {

// Single bits.
inline constexpr InteractionToolFlags NotInteractable = 1;  // Finishing tools reject it.
inline constexpr InteractionToolFlags Hands = 2;            // Pick up, remove, open move mode.
inline constexpr InteractionToolFlags Mop = 16;
inline constexpr InteractionToolFlags PaintRoller = 64;    // Painting a surface.
inline constexpr InteractionToolFlags PaintBucket = 128;   // The roller taking paint.
inline constexpr InteractionToolFlags PuttyKnife = 512;    // Puttying a surface or a hole.
inline constexpr InteractionToolFlags PuttyBucket = 1024;  // The knife taking putty.
inline constexpr InteractionToolFlags Wallpaper = 2048;
inline constexpr InteractionToolFlags Tile = 4096;
inline constexpr InteractionToolFlags VacuumCleaner = 8192;

// The composite types that objects report.
inline constexpr InteractionToolFlags BrickSurface = PuttyKnife;
inline constexpr InteractionToolFlags FinishedSurface = PaintRoller | Wallpaper | Tile;  // 6208
inline constexpr InteractionToolFlags FinishedSurfaceWithHoles = FinishedSurface | PuttyKnife;
inline constexpr InteractionToolFlags PaintBucketObject = PaintBucket | Hands;  // 130
inline constexpr InteractionToolFlags PuttyBucketObject = PuttyBucket | Hands;  // 1026

}  // namespace InteractionTool

// A scene object that held tools work on (surfaces, mess, placed items, buckets). Tools take it
// from the collider they hit and drive it in this order, which implementers rely on:
//   1. aim: read InteractiveType (evaluated on every aim; it may change from frame to frame);
//   2. while aiming at an accepted target, show GetHint for the tool's own flag;
//   3. on use, BeginInteract once;
//   4. every frame of the use, UpdateInteract(dt); once it returns 1 or more, CompleteInteract
//      once;
//   5. if the use stops or the aim leaves before completion, CancelInteract.
// ToolInteraction (ToolInteraction.h) is that order in code.
class IInteractiveObject {
public:
    virtual ~IInteractiveObject() = default;

    virtual InteractionToolFlags InteractiveType() const = 0;
    // The localisation key of the hint for that tool; empty for none. Answers for any flag,
    // also one the object does not carry: refusing is the tool's decision.
    virtual std::string GetHint(InteractionToolFlags tool) const = 0;
    // coefficient: the tool's interaction coefficient (the hands pass 1). item: the template the
    // tool applies (paint, wallpaper, tile, putty), or nullptr when it applies nothing.
    virtual void BeginInteract(float coefficient, InteractionToolFlags tool,
                               const ItemBase* item) = 0;
    // Carries out the running interaction's effect.
    virtual void CompleteInteract() = 0;
    // Abandons the running interaction and undoes any preview it showed.
    virtual void CancelInteract() = 0;
    // Advances the running interaction; progress, normally 0 to 1, where 1 or more means done.
    // What it returns when nothing runs is the implementer's.
    virtual float UpdateInteract(float dt) = 0;
};

// A placed object that the player can sell.
class ISaleObject {
public:
    virtual ~ISaleObject() = default;

    // The money the player receives on sale.
    virtual int Price() const = 0;
    // True when sold; the object then announces its removal and destroys itself.
    virtual bool Sell() = 0;
};

// An object that reacts to a tap (a door opens or closes, a light switches).
class ICommonInteractiveObject {
public:
    virtual ~ICommonInteractiveObject() = default;

    virtual void Interact() = 0;
};

}  // namespace game
