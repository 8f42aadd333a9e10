/*
 * Stands in for a graphics device in tests. It keeps the transforms, render states, stage textures
 * and material it is given, and hands out textures and buffers backed by plain memory. Each
 * successful draw copies its vertices, its indices and the current state into a Draw appended to
 * draws. The draw methods downcast their buffers to the private VertexBuffer and IndexBuffer
 * types, so they accept only buffers made by this device's Create methods. Most other calls
 * succeed and do nothing.
 */
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace vorn2::tests {

// A device without hardware for graphics tests: keeps the states it is given
// and records what each draw saw. Drawing needs nothing more of it.
class RecordingDevice : public GfxDevice {
public:
    // A snapshot taken by Begin when the draw is made, so state changed after the draw does not
    // alter it; texture is whatever stage 0 held.
    struct Draw {
        GfxPrimitive primitive;
        uint32_t primitiveCount = 0;
        uint32_t vertexCount = 0; // indexed draws: the vertices the indices may name
        // For DrawPrimitive, only the vertices the draw consumed; for DrawIndexedPrimitive, the
        // first vertexCount records of the buffer.
        std::vector<GfxVertexPosNormalUv> vertices;
        std::vector<uint16_t> indices;
        std::shared_ptr<GfxTexture> texture;
        uint32_t shadeMode = 0;
        GfxMatrix world;
        GfxMaterial material;
    };

    // Only successful draws are appended; a failed check returns before push_back, so a rejected
    // draw leaves no trace here.
    std::vector<Draw> draws;
    // Counts every call of CreateVertexBuffer, so a test can see how many buffers drawing
    // allocated; nothing ever decrements it.
    int vertexBuffersCreated = 0;
    int indexBuffersCreated = 0;

    // A 1 x 1 texture with no storage: Lock and Fill report failure, so code that uploads pixels
    // sees that upload fail.
    class Texture : public GfxTexture {
    public:
        uint32_t Width() const override { return 1; }
        uint32_t Height() const override { return 1; }
        GfxFormat Format() const override { return GfxFormat::Argb8888; }
        GfxUsage Usage() const override { return GfxUsage::Texture; }
        bool Lock(GfxLockedRect&) override { return false; }
        void Unlock() override {}
        bool Fill(const uint8_t*, uint32_t) override { return false; }
    };

    GfxDeviceState CheckState() override { return GfxDeviceState::Ok; }
    GfxStatus Reset(const GfxPresentParams&) override { return GfxStatus::Ok; }
    void DiscardManagedResources() override {}
    GfxDisplayMode GetDisplayMode() override { return {}; }
    GfxCaps GetCaps() override { return {}; }
    GfxPresentParams GetPresentParams() override { return {}; }
    GfxStatus Clear(uint32_t, uint32_t, float, uint32_t) override { return GfxStatus::Ok; }
    GfxStatus BeginScene() override { return GfxStatus::Ok; }
    GfxStatus EndScene() override { return GfxStatus::Ok; }
    GfxStatus Present() override { return GfxStatus::Ok; }
    GfxViewport GetViewport() override { return {}; }
    GfxStatus SetViewport(const GfxViewport&) override { return GfxStatus::Ok; }

    void SetTransform(GfxTransform kind, const GfxMatrix& matrix) override { transforms[kind] = matrix; }
    // operator[] inserts a default-constructed matrix for a kind never set, so reading an unset
    // transform also creates its entry.
    GfxMatrix GetTransform(GfxTransform kind) override { return transforms[kind]; }
    void MultiplyTransform(GfxTransform kind, const GfxMatrix& matrix) override
    {
        // The given matrix is the left operand of GfxMultiply and the stored one the right; an
        // unset kind starts from the default-constructed matrix.
        transforms[kind] = GfxMultiply(matrix, transforms[kind]);
    }

    void SetRenderState(GfxRenderState state, uint32_t value) override { renderStates[state] = value; }
    uint32_t GetRenderState(GfxRenderState state) override
    {
        auto found = renderStates.find(state);
        // Unset states fall back to GfxDefaultRenderState instead of being inserted, so
        // GetRenderState never grows the map.
        return found != renderStates.end() ? found->second : GfxDefaultRenderState(state, true);
    }
    // Stage states are discarded, so GetStageState always returns the defaults whatever was set.
    void SetStageState(uint32_t, GfxStageState, uint32_t) override {}
    uint32_t GetStageState(uint32_t stage, GfxStageState state) override { return GfxDefaultStageState(stage, state); }
    // Lights are accepted but not kept: GetLight fails and IsLightEnabled is false even after a
    // light was set and enabled.
    GfxStatus SetLight(uint32_t, const GfxLight&) override { return GfxStatus::Ok; }
    bool GetLight(uint32_t, GfxLight&) override { return false; }
    GfxStatus EnableLight(uint32_t, bool) override { return GfxStatus::Ok; }
    bool IsLightEnabled(uint32_t) override { return false; }
    void SetMaterial(const GfxMaterial& value) override { material = value; }
    GfxMaterial GetMaterial() override { return material; }

    GfxStatus CreateTexture(uint32_t, uint32_t, GfxFormat, GfxUsage, std::shared_ptr<GfxTexture>& texture) override
    {
        texture = std::make_shared<Texture>();
        return GfxStatus::Ok;
    }
    GfxStatus CreateVertexBuffer(GfxVertexLayout layout, uint32_t count,
                                 std::shared_ptr<GfxVertexBuffer>& buffer) override
    {
        ++vertexBuffersCreated;
        buffer = std::make_shared<VertexBuffer>(layout, count);
        return GfxStatus::Ok;
    }
    GfxStatus CreateIndexBuffer(uint32_t count, std::shared_ptr<GfxIndexBuffer>& buffer) override
    {
        ++indexBuffersCreated;
        buffer = std::make_shared<IndexBuffer>(count);
        return GfxStatus::Ok;
    }

    void SetTexture(uint32_t stage, const std::shared_ptr<GfxTexture>& texture) override { textures[stage] = texture; }
    // An unset stage yields an empty pointer, inserted into the map by operator[].
    std::shared_ptr<GfxTexture> GetTexture(uint32_t stage) override { return textures[stage]; }
    GfxStatus SetRenderTarget(const std::shared_ptr<GfxTexture>&, GfxFormat) override { return GfxStatus::Ok; }
    std::shared_ptr<GfxTexture> GetRenderTarget() override { return nullptr; }

    GfxStatus DrawPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices, uint32_t startVertex,
                            uint32_t primitiveCount) override
    {
        // The buffer must come from this device's CreateVertexBuffer; this cast assumes it.
        const auto& buffer = static_cast<const VertexBuffer&>(vertices);
        // State is captured before the range check; if the check fails, the snapshot is simply
        // dropped.
        Draw draw = Begin(primitive, primitiveCount);
        uint32_t used = GfxVertexCount(primitive, primitiveCount);
        // Example: startVertex 4 with 6 vertices used needs 10 records; a buffer of 8 returns
        // InvalidCall.
        if (startVertex + used > buffer.records.size())
            return GfxStatus::InvalidCall;
        draw.vertices.assign(buffer.records.begin() + startVertex, buffer.records.begin() + startVertex + used);
        draws.push_back(draw);
        return GfxStatus::Ok;
    }
    GfxStatus DrawIndexedPrimitive(GfxPrimitive primitive, const GfxVertexBuffer& vertices,
                                   const GfxIndexBuffer& indices, uint32_t, uint32_t vertexCount, uint32_t startIndex,
                                   uint32_t primitiveCount) override
    {
        const auto& vertexBuffer = static_cast<const VertexBuffer&>(vertices);
        const auto& indexBuffer = static_cast<const IndexBuffer&>(indices);
        Draw draw = Begin(primitive, primitiveCount);
        // Here used counts indices read from the index buffer, starting at startIndex.
        uint32_t used = GfxVertexCount(primitive, primitiveCount);
        // The unnamed base-vertex argument is ignored; indices are checked against vertexCount,
        // counted from the start of the vertex buffer.
        if (startIndex + used > indexBuffer.indices.size() || vertexCount > vertexBuffer.records.size())
            return GfxStatus::InvalidCall;
        draw.vertexCount = vertexCount;
        // Copies from record 0, so recorded vertex positions match the index values directly.
        draw.vertices.assign(vertexBuffer.records.begin(), vertexBuffer.records.begin() + vertexCount);
        draw.indices.assign(indexBuffer.indices.begin() + startIndex,
                            indexBuffer.indices.begin() + startIndex + used);
        // Every index must be below vertexCount: with vertexCount 4, an index of 4 returns
        // InvalidCall and the draw is not recorded.
        for (uint16_t index : draw.indices) {
            if (index >= vertexCount)
                return GfxStatus::InvalidCall;
        }
        draws.push_back(draw);
        return GfxStatus::Ok;
    }
    // Accepted but never recorded, so tests that inspect draws see nothing from this path.
    GfxStatus DrawPrimitiveUp(GfxPrimitive, GfxVertexLayout, const void*, uint32_t) override
    {
        return GfxStatus::Ok;
    }
    GfxStatus ReadPixels(const std::shared_ptr<GfxTexture>&, GfxImage&) override { return GfxStatus::Failed; }

private:
    // Records are sized at creation; Lock hands out the vector's memory, so what a caller writes
    // is exactly what later draws copy. The layout is only stored: records are always
    // GfxVertexPosNormalUv.
    class VertexBuffer : public GfxVertexBuffer {
    public:
        VertexBuffer(GfxVertexLayout layout, uint32_t count) : layout(layout), records(count) {}
        GfxVertexLayout Layout() const override { return layout; }
        uint32_t VertexCount() const override { return static_cast<uint32_t>(records.size()); }
        void* Lock() override { return records.data(); }
        void Unlock() override {}
        GfxVertexLayout layout;
        std::vector<GfxVertexPosNormalUv> records;
    };
    // Lock exposes the index vector directly; draws copy from it at draw time.
    class IndexBuffer : public GfxIndexBuffer {
    public:
        explicit IndexBuffer(uint32_t count) : indices(count) {}
        uint32_t IndexCount() const override { return static_cast<uint32_t>(indices.size()); }
        uint16_t* Lock() override { return indices.data(); }
        void Unlock() override {}
        std::vector<uint16_t> indices;
    };

    // GetRenderState applies the default shade mode when none was set; textures[0] and
    // transforms[World] go through operator[], giving an empty texture or a default matrix when
    // unset.
    Draw Begin(GfxPrimitive primitive, uint32_t primitiveCount)
    {
        Draw draw;
        draw.primitive = primitive;
        draw.primitiveCount = primitiveCount;
        draw.texture = textures[0];
        draw.shadeMode = GetRenderState(GfxRenderState::ShadeMode);
        draw.world = transforms[GfxTransform::World];
        draw.material = material;
        return draw;
    }

    // Keyed by the value passed to the setters; entries appear on set, and for transforms and
    // textures also on first read.
    std::map<GfxTransform, GfxMatrix> transforms;
    std::map<GfxRenderState, uint32_t> renderStates;
    std::map<uint32_t, std::shared_ptr<GfxTexture>> textures;
    GfxMaterial material;
};

} // namespace vorn2::tests
