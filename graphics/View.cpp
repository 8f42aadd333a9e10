/*
 * Drives the device's camera. SetCamera places the eye at a distance and tilt from the origin,
 * SetWorldFromTarget shifts the world so the target sits at the origin, and SetProjection fits the
 * near and far planes around that distance. Each of these also keeps its matrix in a member, so
 * Restore can hand all three back to the device. After each change, UpdateScreenMatrices rebuilds
 * the world-to-pixel matrix from the device's current transforms, along with its inverse and the
 * tilt that billboards use. Without a device, SetTarget, MoveTarget and SetCamera still store
 * their values but report E_PENDING.
 */
#include "graphics/View.h"

#include "graphics/Quad.h"
#include "graphics/TransformSaver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vorn2 {

namespace {

// Lower bounds in degrees: SetFov keeps the field of view at or above the first, and SetProjection
// sizes the depth range with a tilt of at least the second.
constexpr float MinimumFov = 10.0f;
constexpr float MinimumPlaneAngle = 30.0f;

float Radians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

} // namespace

// Copies the elements byte for byte, sized by the destination array, so both types must lay out m
// alike.
Matrix ToMatrix(const GfxMatrix& matrix)
{
    Matrix result;
    std::memcpy(result.m, matrix.m, sizeof result.m);
    return result;
}

GfxMatrix ToGfxMatrix(const Matrix& matrix)
{
    GfxMatrix result;
    std::memcpy(result.m, matrix.m, sizeof result.m);
    return result;
}

// Multiplied in the order a point passes through them: world, then view, then projection.
Matrix WorldViewProjection(GfxDevice& device)
{
    return ToMatrix(device.GetTransform(GfxTransform::World)) * ToMatrix(device.GetTransform(GfxTransform::View)) *
           ToMatrix(device.GetTransform(GfxTransform::Projection));
}

// Directional and white, with zero diffuse alpha; SetLight fills in the direction.
GfxLight View::DefaultLight()
{
    GfxLight value;
    value.type = GfxLightType::Directional;
    value.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    return value;
}

GfxMaterial View::DefaultMaterial()
{
    GfxMaterial value;
    value.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    value.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    return value;
}

// Runs after the base device is set up and stops at the first failing step. The defaults are a
// light from (0.25, -1, -0.7), a camera 450 units away tilted 30 degrees, and a square aspect.
HRESULT View::Init(const GfxCaps& deviceCaps)
{
    HRESULT result = RenderDevice::Init(deviceCaps);
    if (FAILED(result))
        return result;
    zBiasSupported = deviceCaps.depthBias;
    if (FAILED(result = SetLight(0.25f, -1.0f, -0.7f)))
        return result;
    if (FAILED(result = SetCamera(450.0f, 30.0f)))
        return result;
    return SetProjection(1.0f);
}

// Re-sends the stored light direction and the projection, view and world members to the device.
// The transforms are set even when the light fails, and the light's result is returned.
HRESULT View::Restore()
{
    HRESULT result = RenderDevice::Restore();
    if (FAILED(result))
        return result;
    result = SetLight(lightDirection.x, lightDirection.y, lightDirection.z);
    device->SetTransform(GfxTransform::Projection, ToGfxMatrix(projection));
    device->SetTransform(GfxTransform::View, ToGfxMatrix(view));
    device->SetTransform(GfxTransform::World, ToGfxMatrix(world));
    return result;
}

void View::SetWorldFromTarget()
{
    // Translating by the negated target moves the target to the origin, where the camera looks;
    // e.g. target (10, 0, 5) gives a translation of (-10, 0, -5).
    world = Matrix::Translation(-target.x, -target.y, -target.z);
    if (device)
        device->SetTransform(GfxTransform::World, ToGfxMatrix(world));
}

HRESULT View::SetTarget(float x, float y, float z)
{
    target = {x, y, z};
    SetWorldFromTarget();
    return UpdateScreenMatrices(device ? S_OK : E_PENDING);
}

HRESULT View::MoveTarget(float dx, float dy, float dz)
{
    target = target + Vec3{dx, dy, dz};
    SetWorldFromTarget();
    return UpdateScreenMatrices(device ? S_OK : E_PENDING);
}

// Reads the transforms back from the device, not from the members, so it must run after they are
// set; the inverse serves ScreenToWorld and PickAtHeight.
HRESULT View::UpdateScreenMatrices(HRESULT result)
{
    worldToScreen = GetWorldToScreen();
    screenToWorld = worldToScreen.Inverse();
    tilt = Matrix::RotationX(-Radians(angle));
    return result;
}

// Light 0 gets the normalized direction, while lightDirection keeps the raw values for Restore.
// The light is enabled only if setting it succeeded, and the material is set either way.
HRESULT View::SetLight(float x, float y, float z)
{
    if (!device)
        return E_PENDING;
    device->SetRenderState(GfxRenderState::Lighting, 1);
    device->SetRenderState(GfxRenderState::Ambient, ambientColour);
    Vec3 direction{x, y, z};
    direction.Normalize();
    light.direction = {direction.x, direction.y, direction.z};
    HRESULT result = GfxResultCode(device->SetLight(0, light));
    if (SUCCEEDED(result))
        result = GfxResultCode(device->EnableLight(0, true));
    device->SetMaterial(material);
    lightDirection = {x, y, z};
    return result;
}

HRESULT View::SetCamera(float newDistance, float newAngle)
{
    distance = newDistance;
    angle = newAngle;
    float a = Radians(angle);
    // The eye lies in the y-z plane: distance 450 at 30 degrees gives (0, 225, about 389.7). The
    // up vector points along -y.
    eye = {0.0f, distance * std::sin(a), distance * std::cos(a)};
    view = Matrix::LookAtLH(eye, Vec3{}, Vec3{0.0f, -1.0f, 0.0f});
    // The view member is kept even without a device, so Restore can apply it later; the screen
    // matrices are rebuilt only with a device.
    if (!device)
        return E_PENDING;
    device->SetTransform(GfxTransform::View, ToGfxMatrix(view));
    return UpdateScreenMatrices(S_OK);
}

void View::SetFov(float degrees)
{
    // Takes effect only at the next SetProjection; e.g. 5 becomes 10.
    fov = std::max(degrees, MinimumFov);
}

HRESULT View::SetProjection(float aspect)
{
    if (!device)
        return E_PENDING;
    // Distance 450 at 30 degrees gives s = 0.5, near 225, far 675, and a depth range of 900, so a
    // depth step of 1/900.
    float s = std::fabs(std::sin(Radians(std::max(angle, MinimumPlaneAngle))));
    float zNear = distance * (1.0f - s);
    float zFar = distance * (1.0f + s);
    Matrix matrix = Matrix::PerspectiveFovLH(Radians(fov), aspect, zNear, zFar);
    // The fog range passed on runs from the target's distance to the far plane.
    SetFog(distance, zFar);
    projection = matrix;
    float depthRange = distance * (2.0f * s + 1.0f);
    // A zero or negative range falls back to 0.01 instead of being divided by.
    depthStep = depthRange > 0.0f ? 1.0f / depthRange : 0.01f;
    device->SetTransform(GfxTransform::Projection, ToGfxMatrix(projection));
    return UpdateScreenMatrices(S_OK);
}

Matrix View::GetWorldToScreen()
{
    if (!device)
        return Matrix();
    Matrix toClip = WorldViewProjection(*device);
    // Top and bottom are swapped, so pixel y grows downward; inverting this matrix carries clip
    // space back to pixels.
    Matrix pixels = Matrix::OrthoOffCenterLH(0.0f, static_cast<float>(viewport.width),
                                             static_cast<float>(viewport.height), 0.0f, viewport.minZ, viewport.maxZ);
    return toClip * pixels.Inverse();
}

Vec3 View::PickAtHeight(float screenX, float screenY, float height) const
{
    // A ray through the pixel from the nearest to the farthest depth is followed to where z equals
    // height. Near z 100, a z change of -200 and height 0 give t = 0.5. A ray with no z change
    // returns its near point.
    Vec3 nearPoint = ScreenToWorld({screenX, screenY, 0.0f});
    Vec3 farPoint = ScreenToWorld({screenX, screenY, viewport.maxZ});
    Vec3 d = farPoint - nearPoint;
    if (d.z == 0.0f)
        return nearPoint;
    float t = std::fabs((height - nearPoint.z) / d.z);
    return nearPoint + d * t;
}

Vec3 View::WorldToScreenOffset(const Vec3& offset, const Vec3& base) const
{
    return WorldToScreen(tilt.TransformCoord(offset) + base);
}

float View::PixelsPerUnit(const Vec3& point) const
{
    // The screen x span of one world unit along x, centred on the point; e.g. 410 - 390 gives 20
    // pixels.
    return WorldToScreen({point.x + 0.5f, point.y, point.z}).x - WorldToScreen({point.x - 0.5f, point.y, point.z}).x;
}

HRESULT View::DrawBillboard(const Quad& quad, const Vec3& position)
{
    if (!device)
        return E_FAIL;
    Matrix matrix = tilt;
    matrix.Translate(position.x, position.y, position.z);
    // The saver puts the world transform back when the function returns, after the fan has been
    // drawn.
    TransformSaver world(*device, GfxTransform::World);
    world.Set(ToGfxMatrix(matrix));
    return quad.DrawFan(device.get());
}

} // namespace vorn2
