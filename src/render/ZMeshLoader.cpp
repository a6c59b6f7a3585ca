/*
 * Loads M3D meshes into vertex and index buffers for a drawable. LoadM3D has ReadM3D fetch the
 * file, ParseM3D checks and copies it into a ZM3DMesh, and only then are buffers created and
 * handed over. When the file's flag asks for it, ComputeTangents appends a tangent stream, relying
 * on the index and stride checks made during parsing. A refused file is logged with its reason,
 * and the drawable stays unchanged on every failure.
 */
#include "render/ZMeshLoader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "platform/ZPlatform.h"
#include "render/ZShader.h"
#include "render/ZVertexData.h"

namespace
{
// A little-endian cursor over the file. U8 and U32 do not check the end, so each group of reads
// must be preceded by a Has for its bytes.
struct Reader
{
    const u8* bytes;
    u32 size;
    u32 pos = 0;

    // Added in 64 bits, so a huge n cannot wrap round and seem to fit.
    bool Has(u64 n) const { return static_cast<u64>(pos) + n <= size; }
    u8 U8() { return bytes[pos++]; }
    u32 U32()
    {
        const u32 v = static_cast<u32>(bytes[pos]) | (static_cast<u32>(bytes[pos + 1]) << 8) |
                      (static_cast<u32>(bytes[pos + 2]) << 16) | (static_cast<u32>(bytes[pos + 3]) << 24);
        pos += 4;
        return v;
    }
};

struct Vec3
{
    f32 x = 0.0f, y = 0.0f, z = 0.0f;
};

Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Scale(const Vec3& a, f32 s)
{
    return {a.x * s, a.y * s, a.z * s};
}
f32 Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Normalise(const Vec3& a)
{
    // A zero vector makes this infinite; the test below then returns zero instead of spreading NaN
    // into the streams.
    const f32 inv = 1.0f / std::sqrt(Dot(a, a));
    if (std::isinf(inv) || std::isnan(inv))
        return {};
    return Scale(a, inv);
}

Vec3 Get3(const ZM3DStream& s, i32 v)
{
    Vec3 out;
    // Copied rather than cast, as the data is plain bytes. The stream must have a stride of 12:
    // vertex 2 starts at byte 24.
    std::memcpy(&out, const_cast<ZArray<u8>&>(s.data).Data() + static_cast<size_t>(v) * 12, 12);
    return out;
}

void Put3(ZM3DStream& s, i32 v, const Vec3& value)
{
    std::memcpy(s.data.Data() + static_cast<size_t>(v) * 12, &value, 12);
}

bool Refuse(const char* name, const char* why)
{
    ZLog::LogLine(ZTempString::Format("M3D mesh \"%s\" refused: %s.", name ? name : "", why));
    return false;
}
}  // namespace

bool ZMeshLoader::ParseM3D(const u8* bytes, u32 size, ZM3DMesh& mesh, const char* name)
{
    // Starts from an empty mesh, but a later refusal can leave it partly filled, so the caller
    // must not use it after false.
    mesh = ZM3DMesh();
    // Null bytes count as size 0, so the first check refuses them.
    Reader r{bytes, bytes ? size : 0};
    // Four bytes of magic, two of version, two skipped and three 4-byte counts.
    if (!r.Has(20))
        return Refuse(name, "the file is shorter than its header");
    r.U32();  // magic, not compared
    mesh.majorVersion = r.U8();
    mesh.minorVersion = r.U8();
    r.pos += 2;
    const i32 streamCount = static_cast<i32>(r.U32());
    const i32 vertexCount = static_cast<i32>(r.U32());
    const i32 indexCount = static_cast<i32>(r.U32());
    if (mesh.majorVersion < 2)
        ZPlatform::ShowMessageBox("Error", "M3D versions below 2.0 are no longer supported.", ZMessageBoxIcon::Error);
    // Must come before the counts are cast to unsigned sizes below.
    if (streamCount < 0 || vertexCount < 0 || indexCount < 0)
        return Refuse(name, "a negative count");
    mesh.vertexCount = vertexCount;
    // Version 2.1 has this extra byte and 2.0 does not; reading it wrongly would shift everything
    // after it.
    if (mesh.majorVersion >= 2 && mesh.minorVersion >= 1)
    {
        if (!r.Has(1))
            return Refuse(name, "the file ends in its header");
        mesh.tangentFlag = r.U8() != 0;
    }
    if (!r.Has(4))
        return Refuse(name, "the file ends in its header");
    if (r.U32() != 2)
        return Refuse(name, "the index size is not 2 bytes");
    // Checked before the resize, so a false count cannot cause a large allocation.
    if (!r.Has(static_cast<u64>(indexCount) * 2))
        return Refuse(name, "the file ends in its indices");
    mesh.indices.Resize(static_cast<u32>(indexCount));
    for (i32 i = 0; i < indexCount; ++i)
    {
        const u16 index = static_cast<u16>(bytes[r.pos] | (bytes[r.pos + 1] << 8));
        r.pos += 2;
        // ComputeTangents uses the indices to address its arrays and the streams without further
        // checks. With no vertices, any index is refused.
        if (index >= vertexCount)
            return Refuse(name, "an index is not below the vertex count");
        mesh.indices[static_cast<u32>(i)] = index;
    }
    for (i32 s = 0; s < streamCount; ++s)
    {
        if (!r.Has(8))
            return Refuse(name, "the file ends in a stream header");
        const u32 type = r.U32();
        const u32 elementSize = r.U32();
        const u64 dataBytes = static_cast<u64>(elementSize) * static_cast<u64>(vertexCount);
        if (!r.Has(dataBytes))
            return Refuse(name, "the file ends in a stream");
        // Types 0 to 4 with a wrong size refuse the whole file, while types 5 to 12 with an
        // unexpected size, and types above 12, are merely skipped.
        bool supported = true;
        if (type <= 3)
        {
            if (elementSize != 12)
                return Refuse(name, "a position, normal, tangent or binormal stream is not three floats");
        }
        else if (type == 4)
        {
            if (elementSize != 4)
                return Refuse(name, "a colour stream is not four bytes");
        }
        else if (type <= 12)
            supported = elementSize == 8 || elementSize == 4;
        else
            supported = false;
        if (supported)
        {
            // One place stays free for the tangent stream that may be added after the loop.
            if (mesh.streams.Count() >= ZVertexData::kMaxStreams - 1)
                return Refuse(name, "too many streams");
            ZM3DStream stream;
            stream.type = static_cast<i32>(type);
            stream.stride = static_cast<i32>(elementSize);
            stream.data.Resize(static_cast<u32>(dataBytes));
            if (dataBytes)
                std::memcpy(stream.data.Data(), bytes + r.pos, static_cast<size_t>(dataBytes));
            mesh.streams.Add(stream);
        }
        // An unsupported stream's data is stepped over so that the next
        // stream is read from its own header.
        r.pos += static_cast<u32>(dataBytes);
    }
    // Missing tangents are only logged; the mesh is still accepted.
    if (mesh.tangentFlag && !ComputeTangents(mesh))
        ZLog::LogLine(ZTempString::Format(
            "M3D mesh \"%s\": no tangents, its first streams are not positions, normals and texture coordinates.",
            name ? name : ""));
    return true;
}

bool ZMeshLoader::ComputeTangents(ZM3DMesh& mesh)
{
    // The order is fixed: positions, normals, then two-float texture coordinates. Nothing in the
    // mesh has been changed when this answers false.
    if (mesh.streams.Count() < 3 || mesh.streams[0].type != 0 || mesh.streams[1].type != 1 ||
        mesh.streams[2].type != 5 || mesh.streams[2].stride != 8)
        return false;
    const i32 v = mesh.vertexCount;
    // Drops an incomplete last triangle: 8 indices count as 6.
    const u32 fullIndices = mesh.indices.Count() - mesh.indices.Count() % 3;
    // The first place in the index list of each vertex.
    ZArray<i32> first;
    first.Resize(static_cast<u32>(v));
    for (i32 i = 0; i < v; ++i)
        first[static_cast<u32>(i)] = -1;
    // Only the first triangle that uses a vertex decides its tangent; nothing is averaged over its
    // neighbours.
    for (u32 i = 0; i < fullIndices; ++i)
        if (first[mesh.indices[i]] < 0)
            first[mesh.indices[i]] = static_cast<i32>(i);

    ZM3DStream tangents;
    tangents.type = 2;
    tangents.stride = 12;
    tangents.data.Resize(static_cast<u32>(v) * 12);
    // Vertices that no full triangle uses keep this zero tangent, and their normals stay as read.
    if (v > 0)
        std::memset(tangents.data.Data(), 0, static_cast<size_t>(v) * 12);
    const ZM3DStream& positions = mesh.streams[0];
    // This reference and uvs point into mesh.streams, so no stream may be added until the loop is
    // done.
    ZM3DStream& normals = mesh.streams[1];
    const u8* uvs = mesh.streams[2].data.Data();
    auto uv = [uvs](u32 i, f32& s, f32& t) {
        std::memcpy(&s, uvs + static_cast<size_t>(i) * 8, 4);
        std::memcpy(&t, uvs + static_cast<size_t>(i) * 8 + 4, 4);
    };
    for (i32 vertex = 0; vertex < v; ++vertex)
    {
        const i32 at = first[static_cast<u32>(vertex)];
        if (at < 0)
            continue;
        // Place 7 gives base 6 and corner 1, so i1 comes from place 8 and i2 from place 6. Going
        // round this way keeps the triangle's winding.
        const u32 base = static_cast<u32>(at) / 3 * 3;
        const u32 corner = static_cast<u32>(at) % 3;
        const u32 i0 = static_cast<u32>(vertex);
        const u32 i1 = mesh.indices[base + (corner + 1) % 3];
        const u32 i2 = mesh.indices[base + (corner + 2) % 3];
        const Vec3 p0 = Get3(positions, static_cast<i32>(i0));
        const Vec3 e1 = Sub(Get3(positions, static_cast<i32>(i1)), p0);
        const Vec3 e2 = Sub(Get3(positions, static_cast<i32>(i2)), p0);
        f32 s0, t0, sa, ta, sb, tb;
        uv(i0, s0, t0);
        uv(i1, sa, ta);
        uv(i2, sb, tb);
        const f32 s1 = sa - s0, t1 = ta - t0, s2 = sb - s0, t2 = tb - t0;
        const f32 det = s1 * t2 - s2 * t1;
        Vec3 t, b;
        // Zero when the triangle has no area in texture space; t and b then stay zero, and so does
        // the stored tangent.
        if (det != 0.0f)
        {
            const f32 rr = 1.0f / det;
            // Solves e1 = s1 t + t1 b and e2 = s2 t + t2 b for the two directions. With texture
            // edges (1, 0) and (0, 1), det is 1 and they are simply e1 and e2, normalised.
            t = Normalise(Scale(Sub(Scale(e1, t2), Scale(e2, t1)), rr));
            b = Normalise(Scale(Sub(Scale(e2, s1), Scale(e1, s2)), rr));
        }
        const Vec3 n = Normalise(Get3(normals, vertex));
        // Writes the unit normal back, so computing tangents also changes the normal stream.
        Put3(normals, vertex, n);
        // Takes out the part along the normal: n (0, 0, 1) and t (0.6, 0, 0.8) leave (0.6, 0, 0),
        // stored as (1, 0, 0).
        const Vec3 tp = Sub(t, Scale(n, Dot(n, t)));
        // The binormal follows from the same frame; only the tangent is kept.
        (void)Normalise(Sub(Sub(b, Scale(n, Dot(n, b))), Scale(tp, Dot(tp, b))));
        Put3(tangents, vertex, Normalise(tp));
    }
    mesh.streams.Add(tangents);
    return true;
}

bool ZMeshLoader::ReadM3D(const char* fileName, ZM3DMesh& mesh)
{
    if (!fileName)
        return false;
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    if (streams->FindSource(fileName, false) < 0)
        return false;
    char* bytes = nullptr;
    i32 size = 0;
    streams->ReadFile(fileName, &bytes, &size);
    // Freeing is harmless when bytes is null and needed when only the size is bad.
    if (!bytes || size < 0)
    {
        std::free(bytes);
        return false;
    }
    const bool parsed = ParseM3D(reinterpret_cast<const u8*>(bytes), static_cast<u32>(size), mesh, fileName);
    // The mesh holds copies of everything it took, so the file buffer can go whether or not
    // parsing succeeded.
    std::free(bytes);
    return parsed;
}

bool ZMeshLoader::LoadM3D(const char* fileName, ZDrawable* drawable)
{
    if (!fileName || !drawable)
        return false;
    ZM3DMesh mesh;
    if (!ReadM3D(fileName, mesh))
        return false;
    // Large enough: parsing accepts at most kMaxStreams - 1 streams and the tangents add one.
    ZStreamDesc descs[ZVertexData::kMaxStreams];
    const u32 count = mesh.streams.Count();
    for (u32 i = 0; i < count; ++i)
    {
        // Points into the local mesh, whose streams must stay unchanged until Create has returned.
        descs[i].data = mesh.streams[i].data.Data();
        descs[i].stride = mesh.streams[i].stride;
        descs[i].usageHint = mesh.streams[i].type;
        descs[i].dynamic = false;
    }
    ZVertexData* vertexData = new ZVertexData();
    ZIndexBuffer* indexBuffer = new ZIndexBuffer();
    const char* refusal = nullptr;
    if (!vertexData->Create(descs, static_cast<i32>(count), mesh.vertexCount))
        refusal = "the device refused its vertex data";
    else if (!indexBuffer->Create(static_cast<i32>(mesh.indices.Count()), mesh.indices.Data()))
        refusal = "the device refused its indices";
    // Both objects still belong to this function here, so either failure deletes both.
    if (refusal)
    {
        delete vertexData;
        delete indexBuffer;
        return Refuse(fileName, refusal);
    }
    // Done last, when both buffers exist, so the drawable never receives half of a mesh. From here
    // on nothing is deleted by this function.
    drawable->AdoptGeometry(vertexData, indexBuffer);
    return true;
}
