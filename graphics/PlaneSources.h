#pragma once

#include <memory>
#include <string>

#include "base/RefCounted.h"

namespace vorn2 {

class GfxTexture;
class SharedPlaneSet;

// Where plane sets find the images and the other plane files their File
// elements name; the owner of the caches hands it to the sets it makes.
class PlaneSources {
public:
    virtual ~PlaneSources() = default;

    // Null when the image cannot be had.
    virtual std::shared_ptr<GfxTexture> ImageTexture(const std::string& path) = 0;
    // Null when the plane file does not load.
    virtual RefPtr<SharedPlaneSet> PlaneSetFile(const std::string& path) = 0;
};

} // namespace vorn2
