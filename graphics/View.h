#pragma once

#include "base/Geometry.h"
#include "graphics/RenderDevice.h"

namespace vorn2 {

class Quad;

Matrix ToMatrix(const GfxMatrix& matrix);
GfxMatrix ToGfxMatrix(const Matrix& matrix);
// The device's current world, view and projection transforms together.
Matrix WorldViewProjection(GfxDevice& device);

// The 3D camera on the device: it looks at the origin from a distance and a
// tilt while the world transform moves the target there; one directional
// light, the scene material, and the matrices between world points and pixels.
class View : public RenderDevice {
public:
    static GfxLight DefaultLight();
    static GfxMaterial DefaultMaterial();

    HRESULT Init(const GfxCaps& caps) override;
    HRESULT Restore() override;
    virtual HRESULT SetTarget(float x, float y, float z);
    virtual HRESULT MoveTarget(float dx, float dy, float dz);
    // Passes result through, so callers can hand a device result on.
    virtual HRESULT UpdateScreenMatrices(HRESULT result);

    HRESULT SetLight(float x, float y, float z);
    // Distance from the target and tilt in degrees from straight down.
    HRESULT SetCamera(float distance, float angle);
    void SetFov(float degrees);
    HRESULT SetProjection(float aspect);

    Matrix GetWorldToScreen();
    // Pixel x, pixel y and depth within the viewport's depth range.
    Vec3 WorldToScreen(const Vec3& point) const { return worldToScreen.TransformCoord(point); }
    Vec3 ScreenToWorld(const Vec3& point) const { return screenToWorld.TransformCoord(point); }
    Vec3 PickAtHeight(float screenX, float screenY, float height) const;
    // An offset stood upright towards the camera, added to base and projected.
    Vec3 WorldToScreenOffset(const Vec3& offset, const Vec3& base) const;
    float PixelsPerUnit(const Vec3& point) const;
    // The quad stood upright toward the tilted camera, its bottom centre at
    // the position; the world transform is put back afterwards. E_FAIL
    // without device.
    HRESULT DrawBillboard(const Quad& quad, const Vec3& position);

    const Vec3& Target() const { return target; }
    float Distance() const { return distance; }
    float Angle() const { return angle; }
    float Fov() const { return fov; }
    float DepthStep() const { return depthStep; }
    // Rotation about x by the camera tilt: billboards stand upright with it.
    const Matrix& Tilt() const { return tilt; }
    bool ZBiasSupported() const { return zBiasSupported; }
    const Matrix& Projection() const { return projection; }
    const GfxMaterial& Material() const { return material; }
    const GfxMaterial& BillboardMaterial() const { return billboardMaterial; }

protected:
    void SetWorldFromTarget();

    Vec3 target;
    float distance = 300.0f;
    float angle = 45.0f;
    Vec3 eye;
    float fov = 60.0f;
    Matrix world;
    Matrix view;
    Matrix projection;
    Matrix worldToScreen;
    Matrix screenToWorld;
    Matrix tilt;
    Vec3 lightDirection;
    GfxLight light = DefaultLight();
    GfxMaterial material = DefaultMaterial();
    GfxMaterial billboardMaterial = DefaultMaterial();
    bool zBiasSupported = true;
    float depthStep = 0.01f;
};

} // namespace vorn2
