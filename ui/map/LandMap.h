#pragma once

#include "graphics/Plane.h"
#include "platform/gfx/GfxDevice.h"
#include "ui/BaseWindow.h"

namespace vorn2 {

class Display;
class LandView;
struct MapUnit;

// Between land coordinates and the land map on the screen: the land's
// centre sits on the map rectangle's centre, scale map pixels a unit.
struct LandMapProjection {
    LandMapProjection(const RectF& land, const Rect& map, float scale);

    Vec2 ToScreen(float x, float y) const;
    // The point unchanged unless scale is above 0: a map without a picture
    // (scale 0) has no land under it.
    Vec2 ToWorld(float px, float py) const;

    Vec2 landCentre;
    Vec2 mapCentre;
    float scale;
};

// The minimap: the land of the current mode seen from straight above,
// rendered once into the window's texture, with a dot for every living unit
// of the battle and a darker rectangle over what the camera shows. Clicking
// or left-dragging on the picture moves the camera there.
class LandMap : public BaseWindow {
public:
    static constexpr const char* KindName = "LandMap";

    LandMap();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // The land point under the screen point becomes the camera's target;
    // false without a land or a camera.
    bool CenterCamera(WindowManager& manager, int sx, int sy);

    // The dot of a living unit that is not a hidden enemy, and its colour;
    // false for the others.
    bool UnitDot(const MapUnit& unit, const LandMapProjection& projection, Rect& dot, GfxColour& colour) const;

    // The land map on the screen now.
    LandMapProjection Projection(const RectF& land) const;

    // Map pixels a world unit, set by the render; 1 without a picture.
    float scale = 1.0f;
    float invExtent = 1.0f;
    // Where the land picture sits in the window, square.
    Rect mapRect;
    TexRect white;
    GfxColour ownColour{1.0f, 1.0f, 1.0f, 1.0f};
    GfxColour otherColour{1.0f, 1.0f, 1.0f, 1.0f};
    double renderedAt = 0.0;

private:
    HRESULT RenderLand(GfxDevice& device, Display& camera, LandView& land, const Texture& picture);
    void DrawDots(Canvas& canvas, WindowManager& manager, const LandMapProjection& projection);
    HRESULT DrawViewRect(Canvas& canvas, Display& camera, const LandMapProjection& projection);
    HRESULT StretchWhite(Canvas& canvas, const Rect& destination);
};

} // namespace vorn2
