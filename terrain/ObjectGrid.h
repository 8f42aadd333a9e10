// A uniform grid over the ground reach of a list of placed objects, for hit tests.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Geometry.h"
#include "base/RefCounted.h"

namespace vorn2 {

class LandObject;

// Which objects of a list a circle may touch, so that a hit test looks at a
// few instead of all. Each object is filed under the cells its reach covers;
// one that covers too many, or whose reach is not finite, is tried on every
// test. The answer is always the list's first hit, as a scan of the whole
// list would give: the grid only leaves out objects too far to be touched.
class ObjectGrid {
public:
    using Objects = std::vector<RefPtr<LandObject>>;

    // Files the objects anew; the list must not change until the next call.
    void Rebuild(const Objects& objects);
    // The index of the first object of the list the circle touches, or -1.
    int FirstHit(const Objects& objects, const Vec3& point, float radius) const;

private:
    struct CellRange {
        int left = 0;
        int top = 0;
        int right = -1;
        int bottom = -1;
        // Wide enough for any grid of as many cells as a list of objects may have.
        std::int64_t Count() const
        {
            return static_cast<std::int64_t>(right - left + 1) * static_cast<std::int64_t>(bottom - top + 1);
        }
    };

    CellRange CellsUnder(const RectF& box) const;
    static int ScanAll(const Objects& objects, const Vec3& point, float radius);

    RectF bounds_;
    float inverseCellSide_ = 1.0f;
    int columns_ = 0;
    int rows_ = 0;
    // The objects of cell c are cellObjects_[cellStart_[c] .. cellStart_[c + 1]), in list order.
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint32_t> cellObjects_;
    std::vector<std::uint32_t> everywhere_;
};

} // namespace vorn2
