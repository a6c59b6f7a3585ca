// The reference pattern's shader: "crtref.fxo", technique "CRTRefTech",
// drawing "crtref.bmp" (acquired as "CRT Reference Texture") across the
// whole game frame so that the television can be judged on a known
// picture. Main thread only.
#pragma once

#include "core/ZHashedString.h"
#include "render/ZShader.h"

class ZBitmap;

class CRTRefShader : public ZShaderBase
{
public:
    // Acquires the effect and the picture, whose load runs
    // LoadReferencePalette.
    CRTRefShader();
    ~CRTRefShader() override;
    CRTRefShader(const CRTRefShader&) = delete;
    CRTRefShader& operator=(const CRTRefShader&) = delete;

    // "CRTRefTex": the picture; "Scroll": 0 (the pattern stands still).
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // Run on the picture's bitmap before it becomes a texture: reads
    // "ntsc.pal" into the same bitmap through the bitmap loader, which
    // takes only a BMP; anything else (a RIFF palette, no file) leaves the
    // picture as it was read.
    static void LoadReferencePalette(ZBitmap& bitmap);

    static constexpr const char* kEffectFile = "crtref.fxo";
    static constexpr const char* kName = "CRT Reference Shader";
    static constexpr const char* kTechnique = "CRTRefTech";
    static constexpr const char* kPicture = "crtref.bmp";
    static constexpr const char* kTextureId = "CRT Reference Texture";
};
