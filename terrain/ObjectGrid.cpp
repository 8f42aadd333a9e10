// The grid of placed objects: filing by reach and the first-hit test.
#include "terrain/ObjectGrid.h"

#include "terrain/LandObject.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

// About this many cells per filed object.
constexpr float CellsPerObject = 4.0f;
// An object covering more cells than this is tried on every test.
constexpr int MaxCellsPerObject = 64;

// Extra room on each side of a reach box, well beyond the rounding of the
// hit test's distance at these coordinates.
float Slack(float magnitude)
{
    return 1.0f + 1e-4f * magnitude;
}

// The square on the ground that holds every point within the given reach of
// the centre as the hit test measures it (a negative reach still reaches its
// absolute value); not finite when the inputs are not.
RectF ReachBox(const Vec3& centre, float reach)
{
    const float half = std::fabs(reach) + Slack(std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(reach));
    return {centre.x - half, centre.y - half, centre.x + half, centre.y + half};
}

bool IsFinite(const RectF& box)
{
    return std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) && std::isfinite(box.bottom);
}

// An object touches a circle only where the circle reaches its model's
// bounding sphere.
RectF ReachBox(const LandObject& object)
{
    return ReachBox(object.Position(), object.Radius() * object.Scale());
}

} // namespace

void ObjectGrid::Rebuild(const Objects& objects)
{
    everywhere_.clear();
    cellObjects_.clear();
    std::vector<RectF> boxes;
    boxes.reserve(objects.size());
    int filed = 0;
    for (const RefPtr<LandObject>& object : objects) {
        boxes.push_back(ReachBox(*object));
        if (!IsFinite(boxes.back()))
            continue;
        bounds_ = filed == 0 ? boxes.back()
                             : RectF{std::min(bounds_.left, boxes.back().left), std::min(bounds_.top, boxes.back().top),
                                     std::max(bounds_.right, boxes.back().right),
                                     std::max(bounds_.bottom, boxes.back().bottom)};
        ++filed;
    }
    // Beyond the float range no grid could be laid: every object is tried.
    if (filed == 0 || !std::isfinite(bounds_.Width()) || !std::isfinite(bounds_.Height())) {
        columns_ = rows_ = 0;
        cellStart_.assign(1, 0);
        for (std::uint32_t i = 0; i < objects.size(); ++i)
            everywhere_.push_back(i);
        return;
    }

    // Cells of about equal share of the area, but never so thin that one
    // side gets more than a few per object.
    const float width = bounds_.Width();
    const float height = bounds_.Height();
    const float budget = CellsPerObject * static_cast<float>(filed);
    const float cellSide = std::max({std::sqrt(width * height / budget), std::max(width, height) / budget, 1.0f});
    inverseCellSide_ = 1.0f / cellSide;
    columns_ = static_cast<int>(width / cellSide) + 1;
    rows_ = static_cast<int>(height / cellSide) + 1;

    // Count each cell's objects, then fill in list order so every cell stays sorted.
    std::vector<CellRange> ranges(objects.size());
    cellStart_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_) + 1, 0);
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        if (IsFinite(boxes[i]))
            ranges[i] = CellsUnder(boxes[i]);
        if (!IsFinite(boxes[i]) || ranges[i].Count() > MaxCellsPerObject) {
            everywhere_.push_back(i);
            ranges[i] = CellRange{};
            continue;
        }
        for (int y = ranges[i].top; y <= ranges[i].bottom; ++y) {
            for (int x = ranges[i].left; x <= ranges[i].right; ++x)
                ++cellStart_[static_cast<size_t>(y * columns_ + x) + 1];
        }
    }
    for (size_t c = 1; c < cellStart_.size(); ++c)
        cellStart_[c] += cellStart_[c - 1];
    cellObjects_.resize(cellStart_.back());
    std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (std::uint32_t i = 0; i < objects.size(); ++i) {
        for (int y = ranges[i].top; y <= ranges[i].bottom; ++y) {
            for (int x = ranges[i].left; x <= ranges[i].right; ++x)
                cellObjects_[fill[static_cast<size_t>(y * columns_ + x)]++] = i;
        }
    }
}

// The cells a finite box overlaps, clipped to the grid; empty when it lies outside.
ObjectGrid::CellRange ObjectGrid::CellsUnder(const RectF& box) const
{
    if (columns_ == 0 || box.right < bounds_.left || box.left > bounds_.right || box.bottom < bounds_.top ||
        box.top > bounds_.bottom)
        return {};
    // Any mapping that never decreases along an axis finds every overlap.
    auto cell = [this](float offset, int count) {
        const float index = offset * inverseCellSide_;
        if (!(index > 0.0f))
            return 0;
        return index < static_cast<float>(count) ? static_cast<int>(index) : count - 1;
    };
    return {cell(box.left - bounds_.left, columns_), cell(box.top - bounds_.top, rows_),
            cell(box.right - bounds_.left, columns_), cell(box.bottom - bounds_.top, rows_)};
}

int ObjectGrid::FirstHit(const Objects& objects, const Vec3& point, float radius) const
{
    const RectF box = ReachBox(point, radius);
    if (!IsFinite(box))
        return ScanAll(objects, point, radius);
    const CellRange cells = CellsUnder(box);
    if (cells.Count() > static_cast<std::int64_t>(objects.size()))
        return ScanAll(objects, point, radius);

    // Each list is in list order: past the best hit so far nothing counts.
    std::uint32_t best = static_cast<std::uint32_t>(objects.size());
    auto tryFrom = [&](const std::uint32_t* first, const std::uint32_t* last) {
        for (; first != last && *first < best; ++first) {
            if (objects[*first]->Hit(point, radius)) {
                best = *first;
                return;
            }
        }
    };
    tryFrom(everywhere_.data(), everywhere_.data() + everywhere_.size());
    for (int y = cells.top; y <= cells.bottom; ++y) {
        for (int x = cells.left; x <= cells.right; ++x) {
            const size_t cell = static_cast<size_t>(y * columns_ + x);
            tryFrom(cellObjects_.data() + cellStart_[cell], cellObjects_.data() + cellStart_[cell + 1]);
        }
    }
    return best < objects.size() ? static_cast<int>(best) : -1;
}

int ObjectGrid::ScanAll(const Objects& objects, const Vec3& point, float radius)
{
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->Hit(point, radius))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace vorn2
