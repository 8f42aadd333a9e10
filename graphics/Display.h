#pragma once

#include "graphics/View.h"
#include "xml/XmlNode.h"

namespace vorn2 {

// The float attributes a, r, g, b of an element (0 when missing).
GfxColour ReadColourValue(const XmlNode& element);

// The camera as the game drives it: zoom and tilt with their defaults, timed
// zooms, tilts and moves in steps of game time, a focus stack, a screen
// shake and the rectangle the target stays in.
class Display : public View {
public:
    Display();

    HRESULT Init(const GfxCaps& caps) override;
    HRESULT ResetWindowed(int width, int height) override;
    HRESULT ResetFullscreen(const GfxDisplayMode& mode) override;
    // The width argument is not read: it follows from the mode's aspect and height.
    HRESULT ResetFullscreen(const GfxDisplayMode& mode, int width, int height);
    HRESULT ResetFullscreenMode(const GfxDisplayMode& mode);
    HRESULT SetTarget(float x, float y, float z) override;
    HRESULT MoveTarget(float dx, float dy, float dz) override;

    void ApplyCamera(int width, int height);
    void ApplyCameraViewport();
    // The Display element of System/System.xml, read before the device exists.
    bool LoadSettings(const XmlNode& element);
    static bool ReadColourChild(const XmlNode& element, const char* name, GfxColour& colour);

    void SetBounds(const RectF& rectangle) { bounds = rectangle; }
    bool ClampTarget();
    void ZoomTo(float magnification, double duration);
    void TiltTo(float degrees, double duration);
    void MoveTo(const Vec3& position, double duration);
    void PushFocus(const Vec3& position, double duration);
    void PopFocus(double duration);
    void Shake(float amplitude, double duration);
    float GetShake() const { return shakeRemaining > 0.0 ? shakeAmplitude : 0.0f; }
    // E_INVALIDARG, changing nothing, for a scale that is not a positive number.
    HRESULT SetZoomScale(float scale, bool immediate);
    void ClearTransitions();
    // Advances the timed moves by the game time since the last step.
    void Update();

    float Zoom() const { return zoom; }
    float BaseZoom() const { return baseZoom; }
    float TiltAngle() const { return tiltAngle; }
    float BaseAngle() const { return baseAngle; }
    float Scale() const { return scale; }
    const Vec3& Focus() const { return focus; }
    const RectF& Bounds() const { return bounds; }
    int FocusCount() const { return focusCount; }

private:
    float zoom = 1.0f;
    float baseZoom = 1.0f;
    float targetZoom = 0.0f;
    double zoomRemaining = 0.0;
    float tiltAngle = 30.0f;
    float baseAngle = 30.0f;
    float targetAngle = 0.0f;
    double angleRemaining = 0.0;
    Vec3 focus;
    double moveRemaining = 0.0;
    double updateInterval = 20.0;
    double lastUpdate = 0.0;
    float scale = 1.0f;
    Vec3 savedFocus;
    int focusCount = 0;
    float shakeAmplitude = 0.0f;
    double shakeRemaining = 0.0;
    RectF bounds;
};

} // namespace vorn2
