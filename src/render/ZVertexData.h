// Geometry: vertex data made of one device buffer per vertex attribute
// (each described by a usage hint) and 16-bit index buffers. Static
// geometry survives device resets; dynamic geometry is dropped and rebuilt
// by its owner through the renderer's dynamic-resource list.
#pragma once

#include "core/ZTypes.h"

struct ZGfxBuffer;
struct ZGfxVertexLayout;

// Usage hints of a stream and the attribute each produces:
//  0 position, 1 normal, 2 tangent, 3 binormal (three floats each),
//  4 packed 32-bit colour, 5..12 texture coordinate 0..7 (stride / 4
//  floats), 13 blend indices (four bytes), 14 blend weight (four
//  normalised bytes). The attribute location of a hint is the hint itself.
enum ZStreamUsage : i32
{
    kStreamPosition = 0,
    kStreamNormal = 1,
    kStreamTangent = 2,
    kStreamBinormal = 3,
    kStreamColor = 4,
    kStreamTexCoord0 = 5,
    kStreamTexCoord7 = 12,
    kStreamBlendIndices = 13,
    kStreamBlendWeight = 14,
};

// One stream handed to ZVertexData::Create.
struct ZStreamDesc
{
    const void* data = nullptr;
    i32 stride = 0;
    i32 usageHint = 0;
    bool dynamic = false;
};

class ZVertexData
{
public:
    static constexpr u32 kMaxStreams = 16;

    ZVertexData() = default;
    ~ZVertexData() { Release(); }
    ZVertexData(const ZVertexData&) = delete;
    ZVertexData& operator=(const ZVertexData&) = delete;

    // Creates one buffer per stream (stride x vertex count bytes) filled
    // from the stream's data (zeros without data), then the layout. False
    // when the device refuses a buffer or a count is out of range.
    bool Create(const ZStreamDesc* streams, i32 streamCount, i32 vertexCount);
    // Pointer to the whole stream for writing until UnlockStream; with
    // discard (honoured only for dynamic data) the old contents are
    // dropped. Null for a bad index.
    void* LockStream(i32 stream, bool discard);
    void UnlockStream(i32 stream);
    void Release();

    ZGfxBuffer* GetStream(i32 i) const { return (i >= 0 && i < static_cast<i32>(kMaxStreams)) ? buffers[i] : nullptr; }
    i32 GetStride(i32 i) const { return (i >= 0 && i < static_cast<i32>(kMaxStreams)) ? strides[i] : 0; }
    i32 GetUsageHint(i32 i) const { return (i >= 0 && i < static_cast<i32>(kMaxStreams)) ? usageHints[i] : 0; }
    i32 GetVertexCount() const { return vertexCount; }
    i32 GetStreamCount() const { return streamCount; }
    ZGfxVertexLayout* GetDeclaration() const { return declaration; }
    bool IsDynamic() const { return dynamic; }
    // True while the last lock asked for discard and the data is dynamic.
    bool LastLockDiscarded() const { return lastLockDiscarded; }

private:
    ZGfxBuffer* buffers[kMaxStreams] = {};
    i32 strides[kMaxStreams] = {};
    i32 usageHints[kMaxStreams] = {};
    i32 vertexCount = 0;
    i32 streamCount = 0;
    ZGfxVertexLayout* declaration = nullptr;
    bool dynamic = false;
    bool lastLockDiscarded = false;
};

class ZIndexBuffer
{
public:
    ZIndexBuffer() = default;
    ~ZIndexBuffer() { Release(); }
    ZIndexBuffer(const ZIndexBuffer&) = delete;
    ZIndexBuffer& operator=(const ZIndexBuffer&) = delete;

    bool Create(i32 count, const u16* indices);
    void Release();

    ZGfxBuffer* GetBuffer() const { return buffer; }
    i32 GetIndexCount() const { return indexCount; }

private:
    ZGfxBuffer* buffer = nullptr;
    i32 indexCount = 0;
};

// Objects with geometry that a device reset invalidates: released before
// the reset, renewed after it (renewing adds the object to the renderer's
// list again, once).
class ZDynamicResource
{
public:
    virtual void ReleaseDynamicResources() = 0;
    virtual void RenewDynamicResources() = 0;

protected:
    ~ZDynamicResource() = default;
};

// The full-screen quad of a target of width x height pixels: four vertices
// in two static streams, positions (-1,-1,0) (1,-1,0) (1,1,0) (-1,1,0)
// and texture coordinates shifted by half a texel, (du, 1+dv) (1+du, 1+dv)
// (1+du, dv) (du, dv) with du = 1 / (2 width), dv = 1 / (2 height) (0 for a
// size of 0), and the indices 0 1 2 0 2 3. The drawables that own screen
// quads build theirs with it.
bool ZBuildScreenQuad(ZVertexData& vertices, ZIndexBuffer& indices, i32 width, i32 height);
