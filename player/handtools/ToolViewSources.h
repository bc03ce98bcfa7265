#pragma once

#include "engine/Math.h"
#include "house/buckets/PaintBucket.h"
#include "house/lawn/LawnGrass.h"

namespace engine {
class SceneObject;
}

// What the tool views read of the game around them that they reach through an interface of their
// own: the player's work, the paint bucket, the level's lawn and the effects on the tools. The
// owners implement them (the work folder registers the work as a service of its runtime; the
// bucket and the particle effect are components on their own objects; the level's environment
// hands out its lawn).

namespace game {

class ItemBase;

// The player's work as the wallpaper and tile views ask it.
class IHeldItemWork {
public:
    virtual ~IHeldItemWork() = default;
    // The player is on a job (has a current work offer).
    virtual bool HasCurrentWork() const = 0;
    // The running work quest supplies the item: a task of the quest still needs it. False
    // without a quest.
    virtual bool IsItemSuppliedByJob(const ItemBase& item) const = 0;
};

// The current runtime's work service; nullptr when nobody registered one (no work yet).
IHeldItemWork* CurrentHeldItemWork();

// Implemented by the level's environment when the level has a lawn.
class ILevelLawnSource {
public:
    virtual ~ILevelLawnSource() = default;
    virtual ILawnGrass* LevelLawnGrass() const = 0;
};

// The lawn of the running level (the level manager's gameplay manager's environment); nullptr
// in a level without a lawn or outside a level.
ILawnGrass* FindLevelLawnGrass();

// A particle effect on a tool (the grass trimmer's cut grass), on its own object.
class IParticleEffect {
public:
    virtual ~IParticleEffect() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

}  // namespace game
