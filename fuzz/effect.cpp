// Effect files of any bytes: the reader must never crash; a file it accepts
// has a technique whose passes name both entry functions, every sampler
// reads a texture parameter, defaults fit their parameters, and the GLSL
// written for each stage holds the shared code.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "render/ZEffectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > kFxMaxFileSize)
        return 0;
    ZFxDesc desc;
    std::string error;
    if (!ZFxParse(reinterpret_cast<const char*>(data), u32(size), desc, error))
    {
        if (error.compare(0, 5, "line ") != 0)
            std::abort();
        return 0;
    }
    if (desc.techniques.empty())
        std::abort();
    for (const ZFxParam& p : desc.params)
    {
        const u32 n = ZFxComponentCount(p.type) * (p.arraySize ? p.arraySize : 1);
        if (p.hasDefault && p.defaults.size() != n)
            std::abort();
        if (p.arraySize > kFxMaxArraySize)
            std::abort();
    }
    for (const ZFxSampler& s : desc.samplers)
    {
        bool found = false;
        for (const ZFxParam& p : desc.params)
            found |= p.name == s.texture && p.type == ZFxType::Texture;
        if (!found)
            std::abort();
    }
    for (const ZFxTechniqueDesc& t : desc.techniques)
        for (const ZFxPassDesc& pass : t.passes)
        {
            if (pass.vertexEntry.empty() || pass.pixelEntry.empty())
                std::abort();
            for (bool vertex : {true, false})
            {
                const std::string source = ZFxBuildStageSource(desc, pass, vertex);
                if (source.find(desc.code) == std::string::npos)
                    std::abort();
            }
        }
    return 0;
}
