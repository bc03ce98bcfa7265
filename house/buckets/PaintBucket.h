#pragma once

#include "engine/Math.h"

namespace game {

class ItemBase;

// A placed paint bucket as the paint roller reads it, on the bucket's own object next to its
// interaction (flag 128).
class IPaintBucket {
public:
    virtual ~IPaintBucket() = default;
    // The paint's colour.
    virtual engine::Color PaintColor() const = 0;
    // Takes left; 0 when used up.
    virtual int CurrentRetries() const = 0;
    // The paint template the bucket holds.
    virtual const ItemBase& MainItem() const = 0;
};

}  // namespace game
