/*
 * Connects the world's effects to the values they draw with. Each shader acquires an effect and
 * picks its technique when constructed, and releases the effect by the same name when destroyed.
 * At draw time SetShaderParam compares hashed parameter names, sets the ones it knows and passes
 * the rest to ZRenderObject.
 */
#include "game/display/WorldShader.h"

#include "game/display/SubpaletteTable.h"
#include "render/ZEffect.h"

WorldShader::WorldShader()
{
    if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect(kEffectFile, ZHashedString(kName)))
        defaultTechnique = effect->FindTechnique(ZHashedString(kTechnique));
}

WorldShader::~WorldShader()
{
    // The technique came from the effect, so the pointer is dropped before the effect is released.
    defaultTechnique = nullptr;
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(kName));
}

bool WorldShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    // Hashed once, on the first call, since parameters are looked up repeatedly.
    static const ZHashedString kMaskColor("MaskColor"), kDiffuseMap("DiffuseMap"),
        kSubpaletteMap("SubpaletteAtlasMap"), kRcpDims("RcpSubPalAtlasDims"), kTiles(kTileAtlas),
        kSubpalettes(kSubpaletteAtlas);
    if (param->name == kMaskColor)
        param->SetVector(1.0f, 0.0f, 1.0f, 1.0f);
    else if (param->name == kDiffuseMap)
        param->SetTexture(kTiles);
    else if (param->name == kSubpaletteMap)
        param->SetTexture(kSubpalettes);
    else if (param->name == kRcpDims)
        param->SetFloat(SubpaletteTable::Get().rcpWidth);
    else
        return ZRenderObject::SetShaderParam(param, passName, owner);
    return true;
}

NPCShader::NPCShader()
{
    // The base class technique is replaced only when both lookups succeed.
    if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect(kEffectFile, ZHashedString(kName)))
        if (ZEffectTechnique* technique = effect->FindTechnique(ZHashedString(kTechnique)))
            defaultTechnique = technique;
}

NPCShader::~NPCShader()
{
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(kName));
}

NpcPalette::NpcPalette(NPCShader* shared) : ZShaderParamBlock(shared) {}

NPCShader* NpcPalette::GetSharedShader() const
{
    // The cast relies on the constructor, which accepts only an NPCShader.
    return static_cast<NPCShader*>(sharedShader);
}

bool NpcPalette::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kRed("RedColor"), kGreen("GreenColor"), kBlue("BlueColor");
    // Staying null means the parameter is not one of the three colours.
    const f32* colour = nullptr;
    if (param->name == kRed)
        colour = redColor;
    else if (param->name == kGreen)
        colour = greenColor;
    else if (param->name == kBlue)
        colour = blueColor;
    if (!colour)
        return ZRenderObject::SetShaderParam(param, passName, owner);
    param->SetVector(colour[0], colour[1], colour[2], colour[3]);
    return true;
}
