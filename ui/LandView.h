#pragma once

#include "base/Geometry.h"
#include "base/Result.h"

namespace vorn2 {

class RenderDevice;

// A battle unit as the land map marks it.
struct MapUnit {
    float x = 0.0f;
    float y = 0.0f;
    // The character's size in world units.
    float size = 0.0f;
    // 0 is the player's side.
    int side = 0;
    float hp = 0.0f;
    // An enemy on ground that hides it from radar.
    bool hiddenEnemy = false;
};

// The land of the current mode as the land map pictures it.
class LandView {
public:
    virtual ~LandView() = default;

    // The land's extent on the ground.
    virtual RectF Bounds() = 0;
    virtual float HeightAt(float x, float y) = 0;
    // A change after the game time that has settled since.
    virtual bool IsChangedSince(double time) = 0;
    // The land and its placed objects into the open scene; the objects' result.
    virtual HRESULT Draw(RenderDevice& display) = 0;
};

} // namespace vorn2
