#pragma once

#include "platform/gfx/GfxDevice.h"

namespace vorn2 {

// Keeps one device transform as it was at construction and writes it back
// at destruction.
class TransformSaver {
public:
    TransformSaver(GfxDevice& device, GfxTransform kind)
        : device(device), kind(kind), saved(device.GetTransform(kind))
    {
    }
    ~TransformSaver() { device.SetTransform(kind, saved); }
    TransformSaver(const TransformSaver&) = delete;
    TransformSaver& operator=(const TransformSaver&) = delete;

    void Set(const GfxMatrix& matrix) { device.SetTransform(kind, matrix); }
    const GfxMatrix& Saved() const { return saved; }

private:
    GfxDevice& device;
    GfxTransform kind;
    GfxMatrix saved;
};

// Restores the projection, view and world transforms, in that order.
class SceneTransformSaver {
public:
    explicit SceneTransformSaver(GfxDevice& device)
        : world(device, GfxTransform::World), view(device, GfxTransform::View),
          projection(device, GfxTransform::Projection)
    {
    }

    TransformSaver world;
    TransformSaver view;
    TransformSaver projection; // destroyed first
};

} // namespace vorn2
