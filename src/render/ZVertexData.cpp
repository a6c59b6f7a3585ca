/*
 * Owns the device buffers that meshes are drawn from: ZVertexData has one vertex buffer per stream
 * plus a declaration, ZIndexBuffer has 16-bit indices. Create first releases what was held and
 * returns false with the object empty if a buffer cannot be made. Release has the renderer forget
 * the object before its buffers go. ZBuildScreenQuad uses both classes to make a full-screen
 * rectangle.
 */
#include "render/ZVertexData.h"

#include <cstring>

#include "core/ZArray.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZRenderer.h"

bool ZVertexData::Create(const ZStreamDesc* streams, i32 count, i32 vertices)
{
    Release();
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    if (!device || !device->IsCreated() || !streams || count <= 0 || count > static_cast<i32>(kMaxStreams) ||
        vertices <= 0)
        return false;
    for (i32 i = 0; i < count; ++i)
    {
        const ZStreamDesc& s = streams[i];
        // A negative stride counts as 0 and is refused like an empty stream. The product is taken
        // in 64 bits so the limit can be tested; a stride of 12 with 4 vertices gives 48 bytes.
        u64 bytes = static_cast<u64>(s.stride > 0 ? s.stride : 0) * static_cast<u64>(vertices);
        if (bytes == 0 || bytes > 0x7FFFFFFFu)
        {
            Release();
            return false;
        }
        buffers[i] = device->CreateVertexBuffer(static_cast<u32>(bytes), s.dynamic, s.data);
        if (!buffers[i])
        {
            // Gives back the buffers of the streams already made.
            Release();
            return false;
        }
        strides[i] = s.stride;
        usageHints[i] = s.usageHint;
        // One dynamic stream marks the whole set as dynamic, which is what LockStream checks.
        dynamic = dynamic || s.dynamic;
    }
    vertexCount = vertices;
    streamCount = count;
    declaration = ZRenderer::GetInstance()->CreateVertexDeclaration(streams, count);
    return true;
}

// A discard request is honoured only for dynamic data; lastLockDiscarded records what was actually
// done, not what was asked.
void* ZVertexData::LockStream(i32 stream, bool discard)
{
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    ZGfxBuffer* b = GetStream(stream);
    if (!device || !b)
        return nullptr;
    lastLockDiscarded = discard && dynamic;
    return device->MapBuffer(b, lastLockDiscarded);
}

void ZVertexData::UnlockStream(i32 stream)
{
    if (ZGraphicsDevice* device = ZGraphicsDevice::GetExisting())
        device->UnmapBuffer(GetStream(stream));
}

// Can be called on an empty object, as Create does. GetExisting avoids creating a renderer or
// device just to clean up.
void ZVertexData::Release()
{
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    if (ZRenderer* r = ZRenderer::GetExisting())
        r->ForgetVertexData(this);
    for (u32 i = 0; i < kMaxStreams; ++i)
    {
        if (buffers[i] && device)
            device->ReleaseBuffer(buffers[i]);
        buffers[i] = nullptr;
        strides[i] = 0;
        usageHints[i] = 0;
    }
    if (declaration && device)
        device->ReleaseVertexLayout(declaration);
    declaration = nullptr;
    vertexCount = 0;
    streamCount = 0;
    dynamic = false;
}

bool ZIndexBuffer::Create(i32 count, const u16* indices)
{
    Release();
    ZGraphicsDevice* device = ZGraphicsDevice::GetExisting();
    // At 2 bytes per index this limit keeps the buffer at or below 0x7FFFFFFE bytes.
    if (!device || count <= 0 || count > 0x3FFFFFFF)
        return false;
    buffer = device->CreateIndexBuffer(static_cast<u32>(count), indices);
    if (!buffer)
        return false;
    indexCount = count;
    return true;
}

void ZIndexBuffer::Release()
{
    if (ZRenderer* r = ZRenderer::GetExisting())
        r->ForgetIndexBuffer(this);
    if (buffer)
        if (ZGraphicsDevice* device = ZGraphicsDevice::GetExisting())
            device->ReleaseBuffer(buffer);
    buffer = nullptr;
    indexCount = 0;
}

// Corners run bottom left, bottom right, top right, top left, with v growing downwards. Texture
// coordinates are shifted by half a texel: a width of 640 gives du = 1/1280. A width or height of
// 0 gives no shift instead of a division by zero.
bool ZBuildScreenQuad(ZVertexData& vertices, ZIndexBuffer& indices, i32 width, i32 height)
{
    const f32 du = width != 0 ? 1.0f / (2.0f * static_cast<f32>(width)) : 0.0f;
    const f32 dv = height != 0 ? 1.0f / (2.0f * static_cast<f32>(height)) : 0.0f;
    const f32 positions[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const f32 uvs[8] = {du, 1 + dv, 1 + du, 1 + dv, 1 + du, dv, du, dv};
    ZStreamDesc streams[2];
    streams[0].data = positions;
    streams[0].stride = 12;
    streams[0].usageHint = kStreamPosition;
    streams[1].data = uvs;
    streams[1].stride = 8;
    streams[1].usageHint = kStreamTexCoord0;
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static const u16 kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    // The index buffer is not attempted if the vertices fail; if only the indices fail, the vertex
    // data stays built.
    return vertices.Create(streams, 2, 4) && indices.Create(6, kQuadIndices);
}
