// The engine's effect file: a text file of parameter, structure and sampler
// declarations, one block of GLSL shared by both stages, and techniques
// whose passes name a vertex and a pixel entry function and set render
// states. The format is described for mod makers in docs/effects.md.
//
// This header is the CPU side only (reading a file into a description and
// writing the GLSL of one stage); ZEffect.h compiles and runs it.
#pragma once

#include <string>
#include <vector>

#include "core/ZTypes.h"
#include "platform/ZGraphicsDevice.h"

enum class ZFxType : u8
{
    Bool,
    Int,
    Float,
    Float2,
    Float3,
    Float4,
    Float3x3,
    Float4x4,
    Texture,
    Struct,
    String,  // annotations only
};

// Values a variable of the type holds per element (0 for textures,
// structures and strings).
u32 ZFxComponentCount(ZFxType type);
const char* ZFxTypeName(ZFxType type);

struct ZFxAnnotation
{
    std::string name;
    ZFxType type = ZFxType::Float;
    std::string text;           // String
    std::vector<f32> values;    // numbers and bools (1 / 0)
};

struct ZFxParam
{
    std::string name;
    ZFxType type = ZFxType::Float;
    std::string structName;     // Struct
    u32 arraySize = 0;          // 0: not an array
    std::vector<ZFxAnnotation> annotations;
    std::vector<f32> defaults;  // components x elements, zero-filled; empty without "= value"
    bool hasDefault = false;
    std::vector<ZFxParam> members;  // Struct: the structure's members, in order
    u32 line = 0;
};

struct ZFxStruct
{
    std::string name;
    std::vector<ZFxParam> members;
};

struct ZFxSampler
{
    std::string name;
    bool cube = false;
    std::string texture;  // the texture parameter it reads
    ZGfxSamplerState state;
};

struct ZFxPassDesc
{
    std::string name;
    std::string vertexEntry;
    std::string pixelEntry;
    // States the pass sets; the others keep the device's defaults.
    ZGfxCull cull = ZGfxCull::CW;
    bool depthTest = true;
    bool depthWrite = true;
    ZGfxCompare depthFunc = ZGfxCompare::LessEqual;
    bool blendEnable = false;
    ZGfxBlend srcBlend = ZGfxBlend::SrcAlpha;
    ZGfxBlend dstBlend = ZGfxBlend::InvSrcAlpha;
    ZGfxBlendOp blendOp = ZGfxBlendOp::Add;
    u32 colorWriteMask = 15;
};

struct ZFxTechniqueDesc
{
    std::string name;  // empty for an unnamed technique
    std::vector<ZFxPassDesc> passes;
};

struct ZFxDesc
{
    std::vector<ZFxStruct> structs;
    std::vector<ZFxParam> params;
    std::vector<ZFxSampler> samplers;
    std::string code;
    u32 codeLine = 1;
    std::vector<ZFxTechniqueDesc> techniques;
};

// Limits of one file.
enum : u32
{
    kFxMaxArraySize = 4096,
    kFxMaxSamplers = 15,
    kFxMaxFileSize = 1u << 22,
};

// Reads an effect file. On failure the description is incomplete and the
// error reads "line N: what was wrong".
bool ZFxParse(const char* text, u32 length, ZFxDesc& out, std::string& error);

// The GLSL of one stage of a pass: the structures, the parameters' uniforms,
// the samplers, the shared code and a main calling the pass's entry
// function. The device adds the version line and the prelude.
std::string ZFxBuildStageSource(const ZFxDesc& desc, const ZFxPassDesc& pass, bool vertexStage);
