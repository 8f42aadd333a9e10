#pragma once

#include <vector>

#include "base/RefCounted.h"
#include "base/Geometry.h"
#include "terrain/PathLand.h"

namespace vorn2 {

// A point of the search: where a probe stopped against an obstacle, reached
// from its parent at the given total XY length.
class PathNode : public RefCounted {
public:
    PathNode(const Vec3& position, PathNode* parent, const PathObstacle* obstacle);

    Vec3 position;
    RefPtr<PathNode> parent;
    float cost = 0.0f;
    const PathObstacle* obstacle = nullptr;
};

// Finds a route for one unit of a given size around the blocking objects of
// a land, without a grid: straight probes in half-size steps, and where one
// is blocked, a search over points just outside the corners of the blocking
// footprints, spread in two alternating frontiers. One object serves one
// search; a second FindPath goes on from the state the first left.
class PathFinder {
public:
    // Sizes below 1 are taken as 1: the probe step is half the size.
    PathFinder(const PathLand& land, float size);
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    // Fills the route with waypoints after the start up to the goal; true
    // when the last lies within half the size of the goal. A goal whose
    // circle leaves the walk area gives false with the route untouched; a
    // goal that cannot be reached, false with the best partial route.
    bool FindPath(std::vector<Vec3>& route, const Vec3& goal, const Vec3& start);

    float Size() const { return size_; }

private:
    struct ProbeResult {
        Vec3 stop;
        const PathObstacle* hit = nullptr;
    };
    using Frontier = std::vector<RefPtr<PathNode>>;

    ProbeResult Probe(const Vec3& target, const Vec3& from) const;
    void Search(std::vector<Vec3>& route, const Vec3& start);
    Vec3 Escape(const Vec3& start, const PathObstacle& obstacle) const;
    void ExpandFrontier(std::vector<Vec3>& route, PathNode* seed);
    void ExpandNode(PathNode& node, Frontier& next);
    bool TryNode(const Vec3& target, const Vec3& from, const PathObstacle* obstacle, Frontier& next,
                 PathNode& parent);
    // The first node of the same obstacle within the merge distance, or none.
    RefPtr<PathNode>* FindMergeable(const Vec3& position, const PathObstacle* obstacle);
    bool InsertNode(PathNode* node);
    void Smooth(PathNode* best) const;
    bool Blocks(const Vec3& point, float radius) const { return land_.HitObstacle(point, radius) != nullptr; }

    float size_;
    const PathLand& land_;
    Frontier nodes_;
    float mergeDistSq_ = 0.0f;
    Vec3 goal_;
    float bestCost_ = InitialBestCost;

    static constexpr float InitialBestCost = 1073741824.0f;
};

} // namespace vorn2
