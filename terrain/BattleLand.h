#pragma once

#include "terrain/LandScape.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class LandTypeTable;

// A land path a script may name: relative, inside Land/, never climbing out
// with "..", no drive letter.
bool IsScriptLandPath(std::string_view path);

// What the land editor does with the mouse, and what it paints.
struct LandEditState {
    enum Mode : int { Off = 0, Edit = 1, Chip = 2, Height = 3, Paint = 4 };

    bool IsEditing() const { return mode != Off; }
    bool SetEditMode();
    // An empty name means the land type's own name.
    bool SelectChip(uint8_t number, const std::string& name, const LandTypeTable& types);
    bool SetHeightMode();
    bool SetPaintMode();
    // A chip number as scripts write it: its decimal value as an unsigned byte.
    static uint8_t ParseChipNumber(std::string_view text);

    int mode = Off;
    int16_t chipNumber = 0; // 0..255
    std::string chipName;   // the texture group painted into
    float pickedHeight = 0.0f;
};

// The land of battles and event scenes: a landscape loaded from a land file
// or created flat from a text name/w/h/cw/ch, with the land editor that
// paints land types, sets and raises heights within a slope limit, and saves.
class BattleLand : public LandScape {
public:
    static constexpr const char* DefaultPath = "Land/Test.lnd";
    static constexpr const char* CursorImage = "Tex/Poly/cursor.png";
    static constexpr float DefaultCellSize = 48.0f;
    // Far above any real use of "rndhight", so that a huge count cannot hang the game.
    static constexpr int64_t MaxRandomRaises = 1000000;

    explicit BattleLand(LandServices* services = nullptr);
    ~BattleLand() override;

    void Reset() override;
    // A text containing ".lnd" loads that file (a path under Land/); any
    // other text name/w/h[/cw/ch] creates a flat land whose path becomes
    // Land/<name>.lnd. E_INVALIDARG for null, fewer than three parts or a
    // path outside Land/; the land is unchanged on any failure.
    HRESULT Load(const char* text) override;
    bool OnMouse(Display& display, MouseEvent& event) override;
    HRESULT Draw(RenderDevice& display) override;

    // A flat land of w x h cells; E_FAIL before Init, E_INVALIDARG for sizes
    // whose vertices 16-bit indices cannot name, E_OUTOFMEMORY when the
    // buffers cannot be made. The land is unchanged on failure.
    HRESULT CreateFlat(int w, int h, float cellWidth, float cellHeight);
    void ComputePlanes();
    // Face normals summed at the vertices (shared by vertices at the same
    // place), the planes stored on the way.
    void RecomputeNormals();
    // Written beside the file and renamed over it, so a failed save keeps
    // the old file; shows the message "save" on success. A land the reader
    // would refuse is not written (E_FAIL).
    HRESULT Save(const std::string& path);
    HRESULT Reload();
    // Between n and m random raises (at most MaxRandomRaises), each of a
    // random vertex by 0 to 4 height steps.
    bool RandomHeights(int n, int m);

    // One edit at the event's ground point; false when it did nothing.
    bool ApplyEdit(GfxDevice* device, const MouseEvent& event, bool shiftHeld);
    // Moves the vertex, then pulls its neighbours to within the slope limit,
    // spreading as far as needed; what AddHeight returned for the vertex.
    int RaiseVertex(int vertex, float dz);
    // Moves one vertex, re-planes its triangles and recomputes the normals of
    // their vertices; how many normals were recomputed, 0 when nothing moved.
    int AddHeight(int vertex, float dz);
    // Paints one triangle with the chip; false when the triangle is outside
    // or its group cannot take it (it then stays where it was).
    bool SetTriangleType(GfxDevice* device, int triangle);
    // Paints the region of the triangle's land type reachable through index
    // neighbours; how many triangles were painted.
    int FloodFill(GfxDevice* device, int triangle);
    // The group of the name receives the whole triangle list.
    bool AssignAllToGroup(const std::string& name);

    int NearestVertex(const Vec3& point) const;
    // Up to six triangles naming the vertex, in triangle order.
    std::vector<int> TrianglesOfVertex(int vertex) const;
    // The mean plane normal of the triangles; (0, -1, 0) for none.
    Vec3 AverageNormal(const std::vector<int>& triangles) const;
    bool ReplaneTriangle(int triangle);

    LandEditState& EditState() { return editState; }
    const LandEditState& EditState() const { return editState; }
    float HeightStep() const { return heightStep; }
    float SlopeLimit() const { return slopeLimit; }
    int CursorTriangle() const { return cursorTriangle; }

private:
    struct VertexTriangles {
        int count = 0;
        std::array<int, 6> triangles{};
    };
    const std::vector<VertexTriangles>& TriangleIndex() const;
    // The vertices of the vertex's triangles, ascending, each once.
    std::vector<int> NeighbourSet(int vertex) const;
    MeshVertex* LockVertex(MeshBufferLock& lock, int vertex);

    LandEditState editState;
    float heightStep = 6.0f;
    float slopeLimit = 48.0f;
    std::shared_ptr<GfxTexture> cursorTexture;
    int cursorTriangle = -1;
    // Which triangles name each vertex; built on demand, dropped with the mesh.
    mutable std::vector<VertexTriangles> triangleIndex;
};

} // namespace vorn2
