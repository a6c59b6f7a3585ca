// M3D meshes: binary vertex streams and 16-bit indices, optionally with a
// computed tangent stream.
//
// Layout (little-endian): ".m3d", u8 major, u8 minor, 2 reserved bytes,
// i32 streams S, i32 vertices V, i32 indices I, from 2.1 on a u8 tangent
// flag, u32 index size (2), I u16 indices, then S blocks of u32 type, u32
// element size and V elements. Types: 0 position, 1 normal, 2 tangent,
// 3 binormal (12 bytes each), 4 colour (4 bytes), 5..12 texture
// coordinates 0..7 (8 or 4 bytes).
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

class ZDrawable;
class ZVertexData;
class ZIndexBuffer;

struct ZM3DStream
{
    i32 type = 0;
    i32 stride = 0;
    ZArray<u8> data;  // stride x vertex count bytes
};

struct ZM3DMesh
{
    u8 majorVersion = 0;
    u8 minorVersion = 0;
    bool tangentFlag = false;
    i32 vertexCount = 0;
    ZArray<u16> indices;
    ZArray<ZM3DStream> streams;  // the kept streams, then the tangents
};

class ZMeshLoader
{
public:
    // Parses a whole file, computing the tangent stream when the file asks
    // for it. Streams that are not supported (texture coordinates of
    // another element size, types above 12) are stepped over. A damaged
    // file (short, bad counts, index size other than 2, an index not below
    // the vertex count, a stream of a wrong element size) is refused with a
    // log line. Versions below 2.0 show the old-version box and are read as
    // 2.0.
    static bool ParseM3D(const u8* bytes, u32 size, ZM3DMesh& mesh, const char* nameForLog);
    // Tangents from the first three streams (positions, normals, texture
    // coordinates 0), appended as a type-2 stream; normals are normalised
    // in place. False (nothing appended) when the first streams are not
    // those three.
    static bool ComputeTangents(ZM3DMesh& mesh);
    // Reads and parses the file through the stream manager, for a mesh the
    // program looks at itself. False for a null name or a missing or
    // damaged file.
    static bool ReadM3D(const char* fileName, ZM3DMesh& mesh);
    // Loads the file through the stream manager into new vertex data and an
    // index buffer that the drawable keeps (its old geometry is freed). A
    // null name, a missing or damaged file or a refused upload leaves the
    // drawable untouched.
    static bool LoadM3D(const char* fileName, ZDrawable* drawable);
};
