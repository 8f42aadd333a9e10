/*
 * Extends the view with a game-driven camera. Timed zoom, tilt and move calls set a goal and a
 * remaining time, and Update, called repeatedly, steps each toward its goal by the game time since
 * its last step, reapplying the camera when zoom or tilt changed. The camera distance is the
 * viewport height times scale times zoom. SetTarget and MoveTarget keep the target inside the
 * bounds, and the focus stack saves the focus on the first push and restores it on the last pop.
 * LoadSettings reads scale, angle, field of view, background colour and materials.
 */
#include "graphics/Display.h"

#include "platform/GameClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vorn2 {

namespace {

// One step of a timed transition: the remaining fraction elapsed / remaining
// of the way, or all of it when the time is up.
float StepToward(float current, float goal, double remaining, double elapsed)
{
    // Each step takes the same share of the rest, so the motion is linear; e.g. current 0, goal
    // 10, remaining 100, elapsed 20 gives 2, then 4 with remaining 80.
    float r = static_cast<float>(remaining);
    float e = static_cast<float>(elapsed);
    if (r <= e)
        return goal;
    if (e > 0.0f)
        return current + (goal - current) * e / r;
    return current;
}

bool ReadMaterial(const XmlNode& element, GfxMaterial& material)
{
    // Starts from the default material, so absent children take defaults and not the old values;
    // the material is left untouched when no child is present.
    GfxMaterial read = View::DefaultMaterial();
    bool any = Display::ReadColourChild(element, "Diffuse", read.diffuse);
    any |= Display::ReadColourChild(element, "Ambient", read.ambient);
    any |= Display::ReadColourChild(element, "Emissive", read.emissive);
    XmlNode specular;
    if (SUCCEEDED(element.SelectNode("Specular", specular))) {
        read.specular = ReadColourValue(specular);
        read.power = specular.GetAttrFloat("pow");
        any = true;
    }
    if (any)
        material = read;
    return any;
}

} // namespace

GfxColour ReadColourValue(const XmlNode& element)
{
    return {element.GetAttrFloat("r"), element.GetAttrFloat("g"), element.GetAttrFloat("b"),
            element.GetAttrFloat("a")};
}

Display::Display()
{
    backColour = 0xFFDFFFDF;
}

HRESULT Display::Init(const GfxCaps& deviceCaps)
{
    HRESULT result = View::Init(deviceCaps);
    if (FAILED(result))
        return result;
    // Uses the viewport that View::Init has just set.
    ApplyCameraViewport();
    return S_OK;
}

HRESULT Display::ResetWindowed(int width, int height)
{
    HRESULT result = RenderDevice::ResetWindowed(width, height);
    if (FAILED(result))
        return result;
    ApplyCamera(width, height);
    return result;
}

HRESULT Display::ResetFullscreen(const GfxDisplayMode& mode)
{
    return ResetFullscreenMode(mode);
}

// e.g. mode 1920x1080 with height 720 gives width 1920 * 720 / 1080 = 1280.
HRESULT Display::ResetFullscreen(const GfxDisplayMode& mode, int, int height)
{
    // Wide integers keep the last pixel that a float quotient can lose.
    int width = mode.height > 0
                    ? static_cast<int>(static_cast<int64_t>(mode.width) * height / static_cast<int64_t>(mode.height))
                    : 0;
    HRESULT result = RenderDevice::ResetFullscreen(mode);
    if (FAILED(result))
        return result;
    ApplyCamera(width, height);
    return result;
}

HRESULT Display::ResetFullscreenMode(const GfxDisplayMode& mode)
{
    // With the mode's own height the computed width equals the mode's width.
    return ResetFullscreen(mode, static_cast<int>(mode.width), static_cast<int>(mode.height));
}

HRESULT Display::SetTarget(float x, float y, float z)
{
    // The focus keeps the unclamped point even when the target is clamped below.
    focus = {x, y, z};
    HRESULT result = View::SetTarget(x, y, z);
    ClampTarget();
    return result;
}

HRESULT Display::MoveTarget(float dx, float dy, float dz)
{
    focus = focus + Vec3{dx, dy, dz};
    HRESULT result = View::MoveTarget(dx, dy, dz);
    ClampTarget();
    return result;
}

void Display::ApplyCamera(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // e.g. height 600, scale 1, zoom 0.5 gives distance 300. The projection follows only when the
    // camera is set; non-positive sizes skip both and so avoid a zero aspect divisor.
    if (SUCCEEDED(SetCamera(static_cast<float>(height) * scale * zoom, tiltAngle)))
        SetProjection(static_cast<float>(width) / static_cast<float>(height));
}

void Display::ApplyCameraViewport()
{
    ApplyCamera(static_cast<int>(viewport.width), static_cast<int>(viewport.height));
}

bool Display::ReadColourChild(const XmlNode& element, const char* name, GfxColour& colour)
{
    XmlNode child;
    if (FAILED(element.SelectNode(name, child)))
        return false;
    colour = ReadColourValue(child);
    return true;
}

bool Display::LoadSettings(const XmlNode& element)
{
    float value = element.GetAttrFloat("scale");
    if (value > 0.0f)
        scale = value;
    value = element.GetAttrFloat("angle");
    if (value > 0.0f)
        baseAngle = value;
    SetFov(element.GetAttrFloat("fisheye"));
    // Always overwritten, unlike scale and angle, which change only for positive values.
    backColour = static_cast<uint32_t>(element.GetAttrHex("backcolor"));
    ReadMaterial(element, material);
    XmlNode billboard;
    if (SUCCEEDED(element.SelectNode("BillBord", billboard)))
        ReadMaterial(billboard, billboardMaterial);
    return true;
}

// A target outside the bounds is moved to one unit inside the edge it crossed. It goes through
// View::SetTarget, so the focus is unchanged and this is not re-entered. True when the target
// moved.
bool Display::ClampTarget()
{
    if (bounds.Contains(target.x, target.y))
        return false;
    float x = target.x;
    float y = target.y;
    if (x < bounds.left + 1.0f)
        x = bounds.left + 1.0f;
    else if (x > bounds.right - 1.0f)
        x = bounds.right - 1.0f;
    if (y < bounds.top + 1.0f)
        y = bounds.top + 1.0f;
    else if (y > bounds.bottom - 1.0f)
        y = bounds.bottom - 1.0f;
    View::SetTarget(x, y, target.z);
    return true;
}

void Display::ZoomTo(float magnification, double duration)
{
    // The magnification is inverted: 2 gives zoom 0.5, and a non-positive one returns to the base
    // zoom. A non-positive duration applies at once and leaves Update nothing to step.
    targetZoom = magnification > 0.0f ? 1.0f / magnification : baseZoom;
    if (duration <= 0.0) {
        zoom = targetZoom;
        ApplyCameraViewport();
    }
    zoomRemaining = duration;
}

void Display::TiltTo(float degrees, double duration)
{
    // A non-positive angle returns to the base angle.
    targetAngle = degrees > 0.0f ? degrees : baseAngle;
    if (duration <= 0.0) {
        tiltAngle = targetAngle;
        ApplyCameraViewport();
    }
    angleRemaining = duration;
}

void Display::MoveTo(const Vec3& position, double duration)
{
    // The focus is the goal that Update steps the target toward.
    focus = position;
    moveRemaining = duration;
    if (duration <= 0.0)
        SetTarget(position.x, position.y, position.z);
}

void Display::PushFocus(const Vec3& position, double duration)
{
    focusCount += 1;
    // Only the outermost push saves the focus; nested pushes just move.
    if (focusCount == 1)
        savedFocus = focus;
    MoveTo(position, duration);
}

void Display::PopFocus(double duration)
{
    // Extra pops are ignored; only the last one returns to the saved focus.
    if (focusCount == 0)
        return;
    focusCount -= 1;
    if (focusCount == 0)
        MoveTo(savedFocus, duration);
}

void Display::Shake(float amplitude, double duration)
{
    // While a shake runs, the stronger amplitude and the longer time win; a non-positive duration
    // stops it.
    shakeAmplitude = shakeRemaining > 0.0 ? std::max(shakeAmplitude, amplitude) : amplitude;
    if (duration > 0.0)
        shakeRemaining = std::max(shakeRemaining, duration);
    else
        shakeRemaining = 0.0;
}

HRESULT Display::SetZoomScale(float newScale, bool immediate)
{
    // A scale so large or so small that its zoom factor is not a normal
    // number would put the camera at a distance of 0 or infinity.
    if (!(newScale > 0.0f) || !std::isnormal(1.0f / newScale))
        return E_INVALIDARG;
    // The base changes even when not immediate; the timed path then zooms to 1 / newScale, which
    // equals this base, over 500 time units.
    baseZoom = 1.0f / newScale;
    if (immediate) {
        zoom = baseZoom;
        ApplyCameraViewport();
    } else {
        ZoomTo(newScale, 500.0);
    }
    return S_OK;
}

void Display::ClearTransitions()
{
    shakeRemaining = 0.0;
    zoomRemaining = 0.0;
    angleRemaining = 0.0;
    moveRemaining = 0.0;
    // Values stop where they are mid-transition; the saved focus is kept, though the stack count
    // restarts.
    focusCount = 0;
}

void Display::Update()
{
    double now = GameTime().Milliseconds();
    double elapsed = now - lastUpdate;
    // Steps at most once per 20 units of game time. Elapsed covers the whole time since the last
    // step, so a long pause finishes pending transitions at once.
    if (elapsed < updateInterval)
        return;
    if (shakeRemaining > 0.0)
        shakeRemaining -= elapsed;
    bool cameraChanged = false;
    if (zoomRemaining > 0.0) {
        zoom = StepToward(zoom, targetZoom, zoomRemaining, elapsed);
        zoomRemaining -= elapsed;
        cameraChanged = true;
    }
    if (angleRemaining > 0.0) {
        tiltAngle = StepToward(tiltAngle, targetAngle, angleRemaining, elapsed);
        angleRemaining -= elapsed;
        cameraChanged = true;
    }
    if (moveRemaining > 0.0) {
        // All axes share one remaining time, so they arrive together; View::SetTarget skips the
        // bounds clamp here.
        Vec3 next{StepToward(target.x, focus.x, moveRemaining, elapsed),
                  StepToward(target.y, focus.y, moveRemaining, elapsed),
                  StepToward(target.z, focus.z, moveRemaining, elapsed)};
        moveRemaining -= elapsed;
        View::SetTarget(next.x, next.y, next.z);
    }
    if (cameraChanged)
        ApplyCameraViewport();
    lastUpdate = now;
}

} // namespace vorn2
