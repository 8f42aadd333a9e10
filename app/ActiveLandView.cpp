/*
 * Draws and answers height and bounds queries for whichever land the application's current mode
 * makes active, looked up again on every call so that it follows mode changes.
 */
#include "app/ActiveLandView.h"

#include "app/Application.h"

namespace vorn2 {

RectF ActiveLandView::Bounds()
{
    return app.GetActiveLand().Bounds();
}

float ActiveLandView::HeightAt(float x, float y)
{
    return app.GetActiveLand().HeightAt(x, y);
}

bool ActiveLandView::IsChangedSince(double time)
{
    return app.GetActiveLand().IsChangedSince(time);
}

HRESULT ActiveLandView::Draw(RenderDevice& display)
{
    // The objects are drawn only after the land itself has drawn without failure.
    LandScape& land = app.GetActiveLand();
    HRESULT result = land.Draw(display);
    if (FAILED(result))
        return result;
    return land.DrawObjects(display);
}

} // namespace vorn2
