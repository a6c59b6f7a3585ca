/*
 * Draws the dialog box as one quad that covers all of clip space until its shader shrinks and
 * moves it. CreateDrawable builds the quad once; after that ZDialogConsumerComponent::Draw writes
 * size and placement into the shader, and SetShaderParam turns them into a matrix and texture
 * scales when the effect's parameters are set. The shader acquires its effect and texture under
 * two fixed ids and releases them under the same ids, so the pairs must stay matched.
 */
#include "components/ZDialogBackdrop.h"

#include "components/ZRenderableComponent.h"
#include "core/ZMath.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntityHost.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "render/ZTextureMgr.h"

namespace
{
const ZHashedString& EffectId()
{
    static const ZHashedString id("__Default_HUD_Backdrop Shader");
    return id;
}

const ZHashedString& TextureId()
{
    static const ZHashedString id("__Default_HUD_Backdrop Texture");
    return id;
}

// The parameter names are hashed once and then compared as hashes, because SetShaderParam goes
// through them for every parameter it is asked about.
struct Names
{
    ZHashedString maskColor{"MaskColor"};
    ZHashedString backdropOpacity{"BackdropOpacity"};
    ZHashedString wvpMat{"wvpMat"};
    ZHashedString backdropTexture{"BackdropTexture"};
    ZHashedString aspectRatio{"AspectRatio"};
    ZHashedString texSize{"TexSize"};
    ZHashedString texSplit{"TexSplit"};
    ZHashedString cornerScale{"CornerScale"};
    ZHashedString centerScale{"CenterScale"};
};

const Names& N()
{
    static const Names names;
    return names;
}
} // namespace

ZDialogBackdrop::~ZDialogBackdrop()
{
    if (ZRenderableComponent* renderable = GetComponent<ZRenderableComponent>())
        renderable->DeleteDrawables();
}

void ZDialogBackdrop::CreateDrawable(ZEntity* entity, ZHashedString groupName)
{
    if (!entity)
        return;
    ZRenderableComponent* renderable = GetOrAddComponent<ZRenderableComponent>(entity);
    static const f32 kPositions[12] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
    static const f32 kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    // Two triangles over the corners in the order top left, top right, bottom left, bottom right;
    // they share the edge between corners 1 and 2.
    static const u16 kIndices[6] = {0, 2, 1, 1, 2, 3};
    ZQuadDrawable* quad = new ZQuadDrawable();
    quad->Build(kPositions, kTexCoords, 4, kIndices, 6);
    quad->SetShader(new ZHUDBackdropShader());
    // A missing renderer or group is no error: the quad is still stored in the renderable
    // component and is deleted with the entity.
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        if (ZRenderGroup* group = renderer->FindGroup(groupName))
            group->AddDrawable(quad);
    renderable->AddDrawable(ZHashedString(), quad);
}

ZHUDBackdropShader::ZHUDBackdropShader()
{
    // If the effect or its technique is not found, defaultTechnique keeps its earlier value.
    if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect("__ZOLT_Default_HUD_Backdrop.fxo", EffectId()))
        if (ZEffectTechnique* technique = effect->FindTechnique(ZHashedString("BackdropTech")))
            defaultTechnique = technique;
    ZTextureMgr::StaticAcquireTexture("brel_textbox.bmp", TextureId());
}

ZHUDBackdropShader::~ZHUDBackdropShader()
{
    // GetExisting is asked so that a shader destroyed after a manager is gone skips that release.
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(EffectId());
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(TextureId());
}

bool ZHUDBackdropShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    const Names& n = N();
    const ZHashedString name = param->name;
    // For a box of 0.875 by 0.25, that is 224 by 52 pixels, AspectRatio becomes 224 / 52, about
    // 4.3, and CornerScale 8 / 52, about 0.15: 8 pixels as a share of the box height.
    const f32 w = boxWidth;
    const f32 h = boxHeight;
    if (name == n.maskColor)
        param->SetVector(1.0f, 0.0f, 1.0f, 1.0f);
    else if (name == n.backdropOpacity)
        param->SetFloat(ZEntityHost::Get()->GetDialogBoxFlag() ? 1.0f : 0.0f);
    else if (name == n.wvpMat)
    {
        if (placement == 0 || placement == 1)
        {
            // The box's left edge 16 pixels from the left of the 256-pixel
            // picture; its top (placement 0) or bottom (1) edge 16 pixels of
            // the 208-pixel play area from the top or bottom; half a pixel
            // left and up.
            const f32 vertical = 1.0f - h - 32.0f / 208.0f;
            // The scale comes first so that it does not shrink the offsets. With w 0.875 the
            // sideways shift is 0 and the box spans pixels 16 to 240; with h 0.25 at the top, the
            // centre lies at about 0.596 and the upper edge at 0.846, 16 pixels down.
            const ZMatrix4 m = ZMatrix4::Multiply(
                ZMatrix4::Multiply(
                    ZMatrix4::Multiply(ZMatrix4::MakeScale(ZVector3(w, h, 1.0f)),
                                       ZMatrix4::MakeTranslation(
                                           ZVector3(0.0f, placement == 0 ? vertical : -vertical, 0.0f))),
                    ZMatrix4::MakeTranslation(ZVector3(w - 0.875f, 0.0f, 0.0f))),
                ZMatrix4::MakeTranslation(ZVector3(-1.0f / 256.0f, 1.0f / 208.0f, 0.0f)));
            param->SetMatrix(&m.m[0][0]);
        }
    }
    else if (name == n.backdropTexture)
        param->SetTexture(TextureId());
    else if (name == n.aspectRatio)
        param->SetFloat((w * 256.0f) / (h * 208.0f));
    else if (name == n.texSize)
        param->SetFloat(32.0f);
    else if (name == n.texSplit)
        param->SetFloat(0.25f);
    else if (name == n.cornerScale)
        param->SetFloat(8.0f / (h * 208.0f));
    else if (name == n.centerScale)
        param->SetFloat(3.0f);
    else
        return ZShaderBase::SetShaderParam(param, passName, owner);
    return true;
}
