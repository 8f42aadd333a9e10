/*
 * Loads a battle land from a land file or builds a flat staggered triangle mesh, keeps its
 * triangle planes and vertex normals, and edits heights and land types from mouse events.
 * CreateFlat fills vertex and index buffers, hands them over with TakeContent, then computes
 * planes, normals, the grid and one texture group covering every triangle. Mouse edits go from
 * OnMouse through ApplyEdit to SetTriangleType and FloodFill for types, or to AddHeight and
 * RaiseVertex for heights. Height edits re-plane only the touched triangles, finding them through
 * a vertex-to-triangle index that is built on first use and cleared by Reset.
 */
#include "terrain/BattleLand.h"

#include "platform/MouseEvent.h"
#include "base/StringHelpers.h"
#include "base/Text.h"
#include "base/Value.h"
#include "graphics/Display.h"
#include "platform/DataPath.h"
#include "platform/Random.h"
#include "state/SaveFile.h"
#include "terrain/LandServices.h"
#include "terrain/LandTypeTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace vorn2 {

namespace {

constexpr int MaxHeightSteps = 5; // a random raise is 0..4 steps

// Each byte goes through unsigned char before tolower, because tolower on a negative char value is
// undefined.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Vertices at exactly the same place share their sums: for each vertex and
// each later one at its place, the first takes both sums and the later one
// the first's new sum.
void MergeCoincident(const MeshVertex* vertices, int32_t count, std::vector<Vec3>& sums)
{
    // Keys compare exactly, so vertices that differ by any rounding stay apart; with two vertices
    // at one place holding sums a and b, both end with a + b.
    std::map<std::tuple<float, float, float>, std::vector<int32_t>> places;
    for (int32_t i = 0; i < count; ++i) {
        const MeshVertex& v = vertices[i];
        if (v.x == v.x && v.y == v.y && v.z == v.z) // a NaN equals nothing
            places[{v.x, v.y, v.z}].push_back(i);
    }
    for (auto& [place, indices] : places) {
        for (size_t i = 0; i < indices.size(); ++i) {
            for (size_t j = i + 1; j < indices.size(); ++j) {
                Vec3& first = sums[static_cast<size_t>(indices[i])];
                Vec3& later = sums[static_cast<size_t>(indices[j])];
                first = first + later;
                later = first;
            }
        }
    }
}

Vec3 PositionOf(const MeshVertex& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

// The first path part, up to the first slash or backslash, must be Land in any case: "land\x.lnd"
// passes, while "Land" with no separator fails.
bool IsScriptLandPath(std::string_view path)
{
    if (!IsScriptDataPath(path))
        return false;
    const size_t slash = path.find_first_of("/\\");
    return slash != std::string_view::npos && EqualsNoCase(path.substr(0, slash), "Land");
}

bool LandEditState::SetEditMode()
{
    mode = Edit;
    return true;
}

bool LandEditState::SelectChip(uint8_t number, const std::string& name, const LandTypeTable& types)
{
    mode = Chip;
    chipNumber = number;
    // A chip with no name paints into the group named after its land type.
    chipName = name.empty() ? types.GetTypeName(number) : name;
    return true;
}

bool LandEditState::SetHeightMode()
{
    mode = Height;
    // Each entry into height mode forgets the last picked height.
    pickedHeight = 0.0f;
    return true;
}

bool LandEditState::SetPaintMode()
{
    mode = Paint;
    return true;
}

uint8_t LandEditState::ParseChipNumber(std::string_view text)
{
    // Only the low byte of the leading integer is kept: "300" gives 44 and "-1" gives 255.
    return static_cast<uint8_t>(static_cast<uint32_t>(LeadingInteger(text)) & 0xFF);
}

BattleLand::BattleLand(LandServices* services) : LandScape(services)
{
    path_ = DefaultPath;
}

BattleLand::~BattleLand() = default;

void BattleLand::Reset()
{
    // The index is cleared here because TriangleIndex rebuilds only when the vertex count changes,
    // and a new mesh may have the same count.
    triangleIndex.clear();
    LandScape::Reset();
}

HRESULT BattleLand::Load(const char* text)
{
    if (!text)
        return E_INVALIDARG;
    const std::string_view view(text);
    // Any text with ".lnd" anywhere in it is taken as a file path, never as a flat-land spec.
    if (view.find(".lnd") != std::string_view::npos)
        return IsScriptLandPath(view) ? LandScape::Load(text) : E_INVALIDARG;

    StringList parts;
    if (parts.Split(text) < 3)
        return E_INVALIDARG;
    // For "Plain 10 8" the path becomes Land/Plain.lnd and the land has 10 by 8 cells.
    const std::string path = "Land/" + parts.At(0) + ".lnd";
    if (!IsScriptLandPath(path))
        return E_INVALIDARG;
    const int w = std::max(LeadingInteger(parts.At(1)), 1);
    const int h = std::max(LeadingInteger(parts.At(2)), 1);
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    TextToFloat(parts.At(3), cellWidth);
    TextToFloat(parts.At(4), cellHeight);
    // Cell sizes that are missing, unparsed (left at 0) or below 1 fall back to DefaultCellSize.
    HRESULT result = CreateFlat(w, h, cellWidth >= 1.0f ? cellWidth : DefaultCellSize,
                                cellHeight >= 1.0f ? cellHeight : DefaultCellSize);
    if (FAILED(result))
        return result;
    // The path changes only after CreateFlat succeeds, so a failed create keeps the old path.
    path_ = path;
    MarkChanged();
    return S_OK;
}

HRESULT BattleLand::Reload()
{
    // The path is copied first, so the text handed to Load stays valid even if Load replaces
    // path_.
    const std::string path = Path();
    return Load(path.c_str());
}

HRESULT BattleLand::CreateFlat(int w, int h, float cellWidth, float cellHeight)
{
    if (!IsReady())
        return E_FAIL;
    // The vertex count is multiplied in 64 bits so large sizes cannot overflow before the check,
    // and the negated comparisons also reject NaN cell sizes.
    if (w < 1 || h < 1 || (int64_t{w} + 1) * (int64_t{h} + 1) > MaxVertices || !(cellWidth > 0.0f) ||
        !(cellHeight > 0.0f) || !std::isfinite(cellWidth) || !std::isfinite(cellHeight))
        return E_INVALIDARG;
    LandProgress progress(Services(), Utf8ToCp932("LandScape 作成中・・・").c_str());

    LandContent flat;
    // Each cell holds two triangles, so the header has 2 * w triangle columns and h rows.
    flat.header = {1.0f, 2 * w, h, cellWidth, cellHeight};
    const int32_t vertexCount = (w + 1) * (h + 1);
    const int32_t triangleCount = 2 * w * h;
    if (!flat.vertices.CreateFilledVertices(Device(), vertexCount) ||
        !flat.triangles.CreateFilledIndices(Device(), triangleCount))
        return E_OUTOFMEMORY;
    {
        MeshBufferLock lock(flat.vertices);
        MeshVertex* v = lock.Vertices();
        // Odd rows are shifted half a cell right, giving the staggered layout; the last two vertex
        // values follow the column and row with the same half shift.
        for (int i = 0; i <= h; ++i) {
            const bool odd = (i & 1) != 0;
            for (int j = 0; j <= w; ++j) {
                *v++ = {static_cast<float>(j) * cellWidth + (odd ? cellWidth / 2 : 0.0f),
                        static_cast<float>(i) * cellHeight,
                        0.0f,
                        0.0f,
                        0.0f,
                        1.0f,
                        static_cast<float>(j) + (odd ? 0.5f : 0.0f),
                        static_cast<float>(i)};
            }
        }
    }
    {
        MeshBufferLock lock(flat.triangles);
        MeshTriangle* t = lock.Triangles();
        for (int i = 0; i < h; ++i) {
            for (int j = 0; j < w; ++j) {
                // p is the cell's corner in row i and q the corner below it in row i + 1; the
                // 16-bit casts rely on the MaxVertices check.
                const auto p = static_cast<uint16_t>(i * (w + 1) + j);
                const auto q = static_cast<uint16_t>((i + 1) * (w + 1) + j);
                // The diagonal flips on odd rows to follow the shift: with w = 2 and i = 0, cell j
                // = 0 gives triangles (0, 1, 3) and (3, 1, 4).
                if ((i & 1) == 0) {
                    *t++ = {p, static_cast<uint16_t>(p + 1), q};
                    *t++ = {q, static_cast<uint16_t>(p + 1), static_cast<uint16_t>(q + 1)};
                } else {
                    *t++ = {p, static_cast<uint16_t>(p + 1), static_cast<uint16_t>(q + 1)};
                    *t++ = {q, p, static_cast<uint16_t>(q + 1)};
                }
            }
        }
    }
    // Every triangle starts as land type 1, matching the single group assigned below.
    flat.types.assign(static_cast<size_t>(triangleCount), 1);
    // Content must be taken first, because the plane, normal and grid steps all read content_.
    TakeContent(std::move(flat));
    ComputePlanes();
    RecomputeNormals();
    InitGrid();
    AssignAllToGroup(Services().LandTypes().GetTypeName(1));
    return S_OK;
}

void BattleLand::ComputePlanes()
{
    LandProgress progress(Services(), Utf8ToCp932("平面情報を作成しています").c_str());
    // Planes are sized before re-planing, because ReplaneTriangle refuses any triangle beyond
    // Planes().size().
    content_.planes.resize(static_cast<size_t>(TriangleCount()));
    for (int t = 0; t < TriangleCount(); ++t)
        ReplaneTriangle(t);
}

void BattleLand::RecomputeNormals()
{
    LandProgress progress(Services(), Utf8ToCp932("法線を再計算中です").c_str());
    const int32_t vertexCount = VertexCount();
    // The count is capped at the plane count so the writes into content_.planes stay in range.
    const int32_t triangleCount = std::min<int32_t>(TriangleCount(), static_cast<int32_t>(Planes().size()));
    if (vertexCount < 1)
        return;
    MeshBufferLock lock(content_.vertices);
    MeshVertex* vertices = lock.Vertices();
    const MeshTriangle* triangles = Triangles().Triangles();
    std::vector<Vec3> sums(static_cast<size_t>(vertexCount));
    for (int32_t t = 0; t < triangleCount; ++t) {
        const MeshTriangle& tri = triangles[t];
        // A triangle naming a vertex outside the buffer adds to no sum.
        if (tri.a >= vertexCount || tri.b >= vertexCount || tri.c >= vertexCount)
            continue;
        const LandPlane plane =
            LandPlane::FromPoints(PositionOf(vertices[tri.a]), PositionOf(vertices[tri.b]), PositionOf(vertices[tri.c]));
        content_.planes[static_cast<size_t>(t)] = plane;
        // Each face normal is added to all three of its corners, so a vertex's sum covers every
        // triangle it touches.
        for (uint16_t index : {tri.a, tri.b, tri.c})
            sums[index] = sums[index] + plane.Normal();
    }
    // Merging runs before normalising, so vertices at one place can end with one normal and leave
    // no seam.
    MergeCoincident(vertices, vertexCount, sums);
    for (int32_t i = 0; i < vertexCount; ++i) {
        Vec3 normal = sums[static_cast<size_t>(i)];
        normal.Normalize();
        vertices[i].nx = normal.x;
        vertices[i].ny = normal.y;
        vertices[i].nz = normal.z;
    }
}

HRESULT BattleLand::Save(const std::string& path)
{
    if (!IsStorable())
        return E_FAIL;
    std::vector<uint8_t> bytes;
    Serialize(bytes);
    HRESULT result = ReplaceFileContents(path, bytes);
    if (FAILED(result))
        return result;
    Services().ShowSystemMsg("save");
    return S_OK;
}

// With n = 3 and m = 5 the count is 3 plus a random 0 to 2; when m is not above n it is exactly n,
// and a negative n raises nothing.
bool BattleLand::RandomHeights(int n, int m)
{
    int64_t count = n;
    if (m > n)
        count += Random() % (int64_t{m} - n + 1);
    const int32_t vertexCount = VertexCount();
    if (vertexCount < 1)
        return true;
    count = std::min(count, MaxRandomRaises);
    {
        MeshBufferLock lock(content_.vertices);
        for (int64_t i = 0; i < count; ++i) {
            // A single-vertex land always raises vertex 0.
            const int vertex = vertexCount < 2 ? 0 : Random() % vertexCount;
            // With the default heightStep of 6, a raise adds 0, 6, 12, 18 or 24.
            lock.Vertices()[vertex].z += static_cast<float>(Random() % MaxHeightSteps) * heightStep;
        }
    }
    // The block above closes its lock before RecomputeNormals takes its own.
    RecomputeNormals();
    return true;
}

const std::vector<BattleLand::VertexTriangles>& BattleLand::TriangleIndex() const
{
    const int32_t vertexCount = VertexCount();
    // The cache is rebuilt only when its size differs from the vertex count, so it is built lazily
    // inside a const method.
    if (triangleIndex.size() != static_cast<size_t>(vertexCount)) {
        triangleIndex.assign(static_cast<size_t>(vertexCount), VertexTriangles{});
        const MeshTriangle* triangles = Triangles().Triangles();
        for (int t = 0; t < TriangleCount(); ++t) {
            for (uint16_t index : {triangles[t].a, triangles[t].b, triangles[t].c}) {
                // Out-of-range indices are skipped; a vertex keeps at most its first six
                // triangles, and any later ones are dropped.
                if (index >= vertexCount)
                    continue;
                VertexTriangles& entry = triangleIndex[index];
                // A triangle naming the vertex twice is listed once.
                if (entry.count < 6 && (entry.count == 0 || entry.triangles[static_cast<size_t>(entry.count - 1)] != t))
                    entry.triangles[static_cast<size_t>(entry.count++)] = t;
            }
        }
    }
    return triangleIndex;
}

std::vector<int> BattleLand::TrianglesOfVertex(int vertex) const
{
    if (vertex < 0 || vertex >= VertexCount())
        return {};
    const VertexTriangles& entry = TriangleIndex()[static_cast<size_t>(vertex)];
    // A vertex outside the mesh gets an empty list.
    return {entry.triangles.begin(), entry.triangles.begin() + entry.count};
}

std::vector<int> BattleLand::NeighbourSet(int vertex) const
{
    std::set<int> vertices;
    const MeshTriangle* triangles = Triangles().Triangles();
    // The vertex appears in each of its triangles, so the set includes the vertex itself.
    for (int t : TrianglesOfVertex(vertex))
        vertices.insert({triangles[t].a, triangles[t].b, triangles[t].c});
    return {vertices.begin(), vertices.end()};
}

Vec3 BattleLand::AverageNormal(const std::vector<int>& triangles) const
{
    Vec3 sum;
    int count = 0;
    for (int t : triangles) {
        if (t < 0 || static_cast<size_t>(t) >= Planes().size())
            continue;
        sum = sum + Planes()[static_cast<size_t>(t)].Normal();
        ++count;
    }
    // The mean is returned without normalising: two triangles with normals n1 and n2 give (n1 +
    // n2) / 2.
    return count > 0 ? sum * (1.0f / static_cast<float>(count)) : Vec3{0.0f, -1.0f, 0.0f};
}

bool BattleLand::ReplaneTriangle(int triangle)
{
    if (triangle < 0 || triangle >= TriangleCount() || static_cast<size_t>(triangle) >= Planes().size())
        return false;
    const MeshTriangle& t = Triangles().Triangles()[triangle];
    const MeshVertex* vertices = Vertices().Vertices();
    content_.planes[static_cast<size_t>(triangle)] =
        LandPlane::FromPoints(PositionOf(vertices[t.a]), PositionOf(vertices[t.b]), PositionOf(vertices[t.c]));
    return true;
}

int BattleLand::AddHeight(int vertex, float dz)
{
    // A zero move returns 0, which also stops RaiseVertex from spreading.
    if (dz == 0.0f || vertex < 0 || vertex >= VertexCount())
        return 0;
    MeshBufferLock lock(content_.vertices);
    MeshVertex* vertices = lock.Vertices();
    vertices[vertex].z += dz;
    // The touched set includes the moved vertex, so a vertex in any triangle returns at least 1; a
    // vertex in no triangle has its z moved yet returns 0.
    const std::vector<int> touched = NeighbourSet(vertex);
    for (int t : TrianglesOfVertex(vertex))
        ReplaneTriangle(t);
    // Each touched vertex takes the mean of its own triangles' planes; only the moved vertex's
    // triangles changed, so the others' planes are still current.
    for (int v : touched) {
        const Vec3 normal = AverageNormal(TrianglesOfVertex(v));
        vertices[v].nx = normal.x;
        vertices[v].ny = normal.y;
        vertices[v].nz = normal.z;
    }
    return static_cast<int>(touched.size());
}

int BattleLand::RaiseVertex(int vertex, float dz)
{
    const int moved = AddHeight(vertex, dz);
    if (moved <= 0)
        return moved;
    // The pull spreads depth first: each moved vertex checks its neighbours
    // in ascending order, a neighbour it moves first finishing its own
    // spread. A vertex never pulls one of the chain that moved it, so the
    // raised vertex keeps its height; the work list keeps deep spreads off
    // the call stack.
    struct Frame {
        int vertex;
        std::vector<int> neighbours;
        size_t next;
    };
    // inChain marks only the vertices on the current path and is cleared on pop, so a vertex left
    // by one branch may be pulled again by another.
    std::vector<bool> inChain(static_cast<size_t>(VertexCount()), false);
    std::vector<Frame> work;
    work.push_back({vertex, NeighbourSet(vertex), 0});
    inChain[static_cast<size_t>(vertex)] = true;
    while (!work.empty()) {
        Frame& frame = work.back();
        if (frame.next >= frame.neighbours.size()) {
            inChain[static_cast<size_t>(frame.vertex)] = false;
            work.pop_back();
            continue;
        }
        const int neighbour = frame.neighbours[frame.next++];
        if (inChain[static_cast<size_t>(neighbour)])
            continue;
        const MeshVertex* vertices = Vertices().Vertices();
        // With the current vertex at 100, a neighbour at 0 and the default limit of 48, diff is
        // -100 and change is 52, leaving the neighbour at 52, exactly 48 below.
        const float diff = vertices[neighbour].z - vertices[frame.vertex].z;
        float change = 0.0f;
        if (diff > slopeLimit)
            change = slopeLimit - diff;
        else if (diff < -slopeLimit)
            change = -diff - slopeLimit;
        // frame is not used after push_back, which may move the work list's storage.
        if (change != 0.0f && AddHeight(neighbour, change) > 0) {
            work.push_back({neighbour, NeighbourSet(neighbour), 0});
            inChain[static_cast<size_t>(neighbour)] = true;
        }
    }
    return moved;
}

bool BattleLand::SetTriangleType(GfxDevice* device, int triangle)
{
    if (triangle < 0 || static_cast<size_t>(triangle) >= LandTypes().size() || triangle >= TriangleCount())
        return false;
    // With no chip name only the type number changes and the groups are left alone.
    if (!editState.chipName.empty()) {
        const MeshTriangle triple = Triangles().Triangles()[triangle];
        auto& groups = content_.groups;
        // The triangle's current group is found by comparing its three indices, not by its
        // triangle number.
        auto old = std::find_if(groups.begin(), groups.end(), [&triple](auto& entry) {
            const MeshBuffer& list = entry.second.triangles;
            const MeshTriangle* records = list.Triangles();
            return records && std::find(records, records + list.Count(), triple) != records + list.Count();
        });
        // This records whether the target group existed, so that a group created only for a failed
        // append can be removed.
        const bool existed = groups.count(editState.chipName) != 0;
        TexGroup& target = FindOrCreateTexGroup(editState.chipName);
        // Appended before it leaves its old group, so a failure loses nothing.
        if (!target.triangles.AppendTriangle(device, triple)) {
            if (!existed)
                groups.erase(editState.chipName);
            return false;
        }
        // The triangle leaves its old group only after the append succeeded, and an old group left
        // empty is removed.
        if (old != groups.end()) {
            old->second.triangles.RemoveTriangle(triple);
            if (old->second.triangles.Count() == 0)
                groups.erase(old);
        }
    }
    // The type is written only after the group move, so a failed move leaves both the type and the
    // group as they were.
    content_.types[static_cast<size_t>(triangle)] = editState.chipNumber;
    return true;
}

int BattleLand::FloodFill(GfxDevice* device, int triangle)
{
    const int chip = editState.chipNumber & 0xFF;
    const auto& types = LandTypes();
    // Chip 0 never fills.
    if (chip == 0 || triangle < 0 || static_cast<size_t>(triangle) >= types.size())
        return 0;
    const int old = types[static_cast<size_t>(triangle)] & 0xFF;
    // Painting a region with its own type would find every triangle still matching, so that case
    // returns at once.
    if (old == chip)
        return 0;
    const int cols = Header().cols;
    const int rows = Header().rows;
    // The ordered set takes the lowest triangle number first and holds each pending triangle once.
    std::set<int> work{triangle};
    int count = 0;
    while (!work.empty()) {
        const int e = *work.begin();
        work.erase(work.begin());
        // Painting changes a triangle's type, so a triangle already painted, or one whose group
        // move failed, is skipped.
        if ((types[static_cast<size_t>(e)] & 0xFF) != old || !SetTriangleType(device, e))
            continue;
        const int c = e % cols;
        const int r = e / cols;
        if (c > 0)
            work.insert(e - 1);
        if (c < cols - 1)
            work.insert(e + 1);
        // The vertical step depends on the parity of r + c: for r = 0 and c = 1 the sum is odd and
        // the triangle one row down is queued.
        if ((r + c) % 2 == 1 && r < rows - 1)
            work.insert(e + cols);
        else if ((r + c) % 2 == 0 && r > 0)
            work.insert(e - cols);
        ++count;
    }
    return count;
}

bool BattleLand::AssignAllToGroup(const std::string& name)
{
    // The group is given every triangle of the mesh, copied from index 0.
    return FindOrCreateTexGroup(name).triangles.CopyIndicesFrom(Triangles(), 0);
}

int BattleLand::NearestVertex(const Vec3& point) const
{
    const int triangle = TriangleAt(point.x, point.y);
    if (triangle < 0 || triangle >= TriangleCount())
        return -1;
    // The ground point lies on the surface, so distances are measured on the land and not from the
    // event's own height.
    const Vec3 ground{point.x, point.y, HeightOnTriangle(point.x, point.y, triangle)};
    const MeshTriangle& t = Triangles().Triangles()[triangle];
    const MeshVertex* vertices = Vertices().Vertices();
    int nearest = -1;
    float nearestDistance = 0.0f;
    for (uint16_t index : {t.a, t.b, t.c}) {
        const float distance = PositionOf(vertices[index]).DistanceSq(ground);
        // On a tie the earlier corner is kept.
        if (nearest < 0 || distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}

bool BattleLand::ApplyEdit(GfxDevice* device, const MouseEvent& event, bool shiftHeld)
{
    const int triangle = TriangleAt(event.ground.x, event.ground.y);
    if (triangle < 0)
        return false;
    // The land is marked changed before the mode is checked, even when the edit then does nothing.
    MarkChanged();
    switch (editState.mode) {
    case LandEditState::Chip:
        if ((editState.chipNumber & 0xFF) == 0)
            return false;
        return SetTriangleType(device, triangle);
    case LandEditState::Height: {
        const int vertex = NearestVertex(event.ground);
        if (vertex < 0)
            return false;
        const float z = Vertices().Vertices()[vertex].z;
        // Pressing the button picks the nearest vertex's height; dragging sets later vertices to
        // it: with 30 picked and a vertex at 12, dz is 18.
        if (event.type == MouseEventType::LeftDown)
            editState.pickedHeight = z;
        else if (shiftHeld)
            AddHeight(vertex, editState.pickedHeight - z); // no pull on the neighbours
        else
            RaiseVertex(vertex, editState.pickedHeight - z);
        return true;
    }
    case LandEditState::Paint:
        // Paint mode fills once per press and ignores drags.
        if (event.type != MouseEventType::LeftDown)
            return false;
        FloodFill(device, triangle);
        return true;
    // Edit mode, like Off, changes nothing here.
    default:
        return false;
    }
}

bool BattleLand::OnMouse(Display& display, MouseEvent& event)
{
    if (!editState.IsEditing())
        return LandScape::OnMouse(display, event);
    if (event.type == MouseEventType::Move)
        cursorTriangle = TriangleAt(event.ground.x, event.ground.y);
    const bool shiftHeld = Services().IsShiftDown();
    // A press, or a move with the left button held, is an edit; an edit that does nothing passes
    // the event on to the base handler.
    if (event.type == MouseEventType::LeftDown || (event.type == MouseEventType::Move && event.leftDown)) {
        if (ApplyEdit(display.Device(), event, shiftHeld))
            return true;
    } else if ((event.type == MouseEventType::WheelUp || event.type == MouseEventType::WheelDown) && shiftHeld) {
        // Shift with the wheel raises or lowers the nearest vertex by one heightStep, pulling its
        // neighbours, and consumes the event even off the land.
        const int vertex = NearestVertex(event.ground);
        if (vertex >= 0)
            RaiseVertex(vertex, event.type == MouseEventType::WheelUp ? heightStep : -heightStep);
        MarkChanged();
        return true;
    }
    return LandScape::OnMouse(display, event);
}

HRESULT BattleLand::Draw(RenderDevice& display)
{
    GfxDevice* device = display.Device();
    if (!device)
        return E_POINTER;
    SurfaceStates states(*device);
    HRESULT result = DrawSurface(*device);
    if (FAILED(result) || !editState.IsEditing() || cursorTriangle < 0 || cursorTriangle >= TriangleCount())
        return result;
    // The texture is fetched once and kept; an empty result is asked for again on the next draw.
    if (!cursorTexture)
        cursorTexture = Services().GetTexture(CursorImage);
    const MeshTriangle& t = Triangles().Triangles()[cursorTriangle];
    const MeshVertex* vertices = Vertices().Vertices();
    // The cursor is drawn as one triangle from copies of the three corner vertices.
    const MeshVertex corners[3] = {vertices[t.a], vertices[t.b], vertices[t.c]};
    device->SetTexture(0, cursorTexture);
    return GfxResultCode(device->DrawPrimitiveUp(GfxPrimitive::TriangleList, GfxVertexLayout::PosNormalUv, corners, 1));
}

} // namespace vorn2
