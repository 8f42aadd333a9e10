#pragma once

#include "base/Geometry.h"
#include "base/Result.h"

#include <cstdint>
#include <string_view>

namespace vorn2 {

// What character actions need of the sound effects: a name's id, and playing
// by id at a position. The sound-effect manager in the program.
class ActionSounds {
public:
    virtual ~ActionSounds() = default;
    // A positive id for a listed sound, else 0 or less.
    virtual int32_t FindId(std::string_view name) const = 0;
    virtual HRESULT PlayId(int32_t id, const Vec3& position) = 0;
};

} // namespace vorn2
