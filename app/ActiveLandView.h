#pragma once

#include "ui/LandView.h"

namespace vorn2 {

class Application;

// The land of the application's current mode for the land map.
class ActiveLandView : public LandView {
public:
    explicit ActiveLandView(Application& app) : app(app) {}

    RectF Bounds() override;
    float HeightAt(float x, float y) override;
    bool IsChangedSince(double time) override;
    HRESULT Draw(RenderDevice& display) override;

private:
    Application& app;
};

} // namespace vorn2
