// M3D meshes from arbitrary bytes. A mesh that parses has indices below its
// vertex count and streams of exactly stride x vertex count bytes.
#include <cstdint>

#include "FuzzInput.h"
#include "platform/ZPlatform.h"
#include "render/ZMeshLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 0xFFFFFFFFu)
        return 0;
    ZPlatform::SetMessageBoxesEnabled(false);
    ZM3DMesh mesh;
    if (!ZMeshLoader::ParseM3D(data, static_cast<u32>(size), mesh, "fuzz.m3d"))
        return 0;
    for (u16 index : mesh.indices)
        if (index >= mesh.vertexCount)
            __builtin_trap();
    for (ZM3DStream& stream : mesh.streams)
        if (stream.data.Count() != static_cast<u32>(stream.stride) * static_cast<u32>(mesh.vertexCount))
            __builtin_trap();
    return 0;
}
