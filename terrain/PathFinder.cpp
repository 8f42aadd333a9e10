#include "terrain/PathFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn2 {

namespace {

constexpr float CloseCallFactor = 1.2f;
constexpr float CornerOffsetFactor = 1.2f;
constexpr float MergeDivisor = 2.1f;
constexpr int EscapeRounds = 5;
constexpr float EscapeTurn = 1.0f / 6.0f;

float Square(float v)
{
    return v * v;
}

} // namespace

PathNode::PathNode(const Vec3& position, PathNode* parent, const PathObstacle* obstacle)
    : position(position), parent(parent), obstacle(obstacle)
{
    if (parent)
        cost = parent->cost + parent->position.DistanceXY(position);
}

// A size of 0 (a character without one) would give a probe step of 0 and a
// probe that never ends.
PathFinder::PathFinder(const PathLand& land, float size) : size_(size >= 1.0f ? size : 1.0f), land_(land) {}

bool PathFinder::FindPath(std::vector<Vec3>& route, const Vec3& goal, const Vec3& start)
{
    if (!land_.WalkContainsCircle(goal.x, goal.y, size_))
        return false;
    goal_ = goal;
    route.clear();
    Search(route, start);
    return !route.empty() && route.back().IsWithinXY(goal_, Square(size_ / 2.0f));
}

// The circle of radius size is tested every half size along the line. When a
// step is blocked and the last free point is itself a close call, the stop
// point backs off half a step.
PathFinder::ProbeResult PathFinder::Probe(const Vec3& target, const Vec3& from) const
{
    Vec3 step = target - from;
    float remaining = step.Length();
    // A non-finite length would never count down.
    if (!(remaining > 0.0f) || !std::isfinite(remaining))
        return {target, nullptr};
    const float stepLength = size_ / 2.0f;
    step.SetLength(stepLength);
    Vec3 cur = from;
    for (;;) {
        const Vec3 next = cur + step;
        if (const PathObstacle* hit = land_.HitObstacle(next, size_)) {
            if (!cur.Equal(from) && Blocks(cur, CloseCallFactor * size_))
                cur = cur - step * 0.5f;
            return {cur, hit};
        }
        cur = next;
        remaining -= stepLength;
        if (remaining <= 0.0f)
            return {target, nullptr};
    }
}

void PathFinder::Search(std::vector<Vec3>& route, const Vec3& start)
{
    const ProbeResult probe = Probe(goal_, start);
    if (!probe.hit) {
        route.push_back(probe.stop);
        return;
    }
    mergeDistSq_ = Square(size_ / MergeDivisor);
    RefPtr<PathNode> root = new PathNode(start, nullptr, probe.hit);
    InsertNode(root.Get());
    // A unit already touching the obstacle first steps aside.
    const Vec3 seedAt = probe.stop.Equal(start) ? Escape(start, *probe.hit) : probe.stop;
    RefPtr<PathNode> seed = new PathNode(seedAt, root.Get(), probe.hit);
    InsertNode(seed.Get());
    ExpandFrontier(route, seed.Get());
    if (!route.empty())
        route.erase(route.begin());
}

// Tries directions turned ever further from the obstacle's centre, both ways,
// but never straight away from it.
Vec3 PathFinder::Escape(const Vec3& start, const PathObstacle& obstacle) const
{
    Vec3 away = obstacle.Position() - start;
    // On the obstacle's origin there is no direction to turn from.
    if (away.LengthSq() == 0.0f)
        return start;
    away.SetLength(size_);
    for (int round = 1; round <= EscapeRounds; ++round) {
        for (float sign : {1.0f, -1.0f}) {
            Vec3 turned = away;
            turned.RotateXY(sign * static_cast<float>(round) * EscapeTurn);
            const Vec3 candidate = start + turned;
            if (!Blocks(candidate, size_))
                return candidate;
        }
    }
    return start;
}

void PathFinder::ExpandFrontier(std::vector<Vec3>& route, PathNode* seed)
{
    Frontier current{RefPtr<PathNode>(seed)};
    Frontier next;
    while (!current.empty()) {
        next.clear();
        for (const RefPtr<PathNode>& node : current)
            ExpandNode(*node, next);
        std::swap(current, next);
    }

    PathNode* best = seed;
    float bestDistSq = std::numeric_limits<float>::infinity();
    for (const RefPtr<PathNode>& node : nodes_) {
        const float distSq = node->position.DistanceSqXY(goal_);
        if (distSq < bestDistSq) {
            bestDistSq = distSq;
            best = node.Get();
        }
    }
    Smooth(best);

    const size_t first = route.size();
    for (const PathNode* node = best; node; node = node->parent.Get())
        route.push_back(node->position);
    std::reverse(route.begin() + static_cast<std::ptrdiff_t>(first), route.end());
}

void PathFinder::ExpandNode(PathNode& node, Frontier& next)
{
    if (node.cost > bestCost_)
        return;
    const PathObstacle& obstacle = *node.obstacle;
    // The offset is 1.2 sizes in world units, outside the model-space footprint.
    const float offset = CornerOffsetFactor * size_ / obstacle.Scale();
    const RectF& footprint = obstacle.Footprint();
    const float left = footprint.left - offset;
    const float top = footprint.top - offset;
    const float right = footprint.right + offset;
    const float bottom = footprint.bottom + offset;
    const Vec3 corners[] = {{left, top, 0.0f}, {left, bottom, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}};
    for (const Vec3& corner : corners)
        TryNode(obstacle.World().TransformCoord(corner), node.position, &obstacle, next, node);

    if (TryNode(goal_, node.position, &obstacle, next, node)) {
        const PathNode& reached = *next.back();
        if (reached.cost < bestCost_ && reached.position.IsWithinXY(goal_, Square(size_ / 2.0f)))
            bestCost_ = reached.cost;
    }
}

bool PathFinder::TryNode(const Vec3& target, const Vec3& from, const PathObstacle* obstacle, Frontier& next,
                         PathNode& parent)
{
    // A cheaper node already stands there: the probe is not worth making.
    const float costThere = parent.cost + parent.position.DistanceXY(target);
    if (const RefPtr<PathNode>* same = FindMergeable(target, obstacle); same && costThere >= (*same)->cost)
        return false;

    const ProbeResult probe = Probe(target, from);
    if (!land_.WalkContainsCircle(probe.stop.x, probe.stop.y, size_))
        return false;
    RefPtr<PathNode> node = new PathNode(probe.stop, &parent, probe.hit ? probe.hit : obstacle);
    if (!InsertNode(node.Get()))
        return false;
    // A node on the goal stays in the set as the answer but needs no expanding.
    if (probe.stop.Equal(goal_))
        return false;
    next.push_back(node);
    return true;
}

RefPtr<PathNode>* PathFinder::FindMergeable(const Vec3& position, const PathObstacle* obstacle)
{
    for (RefPtr<PathNode>& node : nodes_) {
        if (node->obstacle == obstacle && position.IsWithinXY(node->position, mergeDistSq_))
            return &node;
    }
    return nullptr;
}

bool PathFinder::InsertNode(PathNode* node)
{
    if (RefPtr<PathNode>* same = FindMergeable(node->position, node->obstacle)) {
        if (node->cost >= (*same)->cost)
            return false;
        *same = node;
        return true;
    }
    nodes_.push_back(RefPtr<PathNode>(node));
    return true;
}

// Cuts a corner wherever the grandparent sees the node directly.
void PathFinder::Smooth(PathNode* best) const
{
    PathNode* node = best;
    while (node) {
        PathNode* parent = node->parent.Get();
        PathNode* grandparent = parent ? parent->parent.Get() : nullptr;
        if (grandparent && !Probe(node->position, grandparent->position).hit) {
            node->parent = grandparent;
            node->cost = grandparent->cost + node->position.DistanceXY(grandparent->position);
            continue;
        }
        node = parent;
    }
}

} // namespace vorn2
