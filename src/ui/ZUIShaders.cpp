/*
 * Places and colours the full-screen images of the menus and the intro. A shader's constructor
 * acquires its effect and texture through ZShaderResources; at draw time SetShaderParam matches a
 * parameter by name and computes its value afresh from the screen, the texture and, for the title
 * and calibration images, the menu manager. The three matrix methods share one rule: the image is
 * sized against a 4:3 area that fills the screen's height on wide screens and its width on narrow
 * ones. The quad helpers make and delete the geometry these shaders are drawn on.
 */
#include "ui/ZUIShaders.h"

#include "game/ZBaseGame.h"
#include "render/ZEffect.h"
#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"
#include "render/ZVertexData.h"
#include "ui/ZMenu.h"
#include "ui/ZMenuMgr.h"

namespace
{
constexpr f32 kMenuAspect = 4.0f / 3.0f;

// The menus' slide (as the top menu adjusts it) and their colour.
struct MenuLook
{
    f32 slide = 0.0f;
    ZColor32 colour{255, 255, 255, 255};
    f32 titleOffsetAdjust = 0.0f;
};

// Copies the manager's values first and lets the top menu adjust the copies, so nothing is written
// back. Without a manager the look is no slide, opaque white and the offset as passed in. Callers
// that need only the slide or the colour pass 0 as the offset.
MenuLook CurrentMenuLook(f32 titleOffset)
{
    MenuLook look;
    look.titleOffsetAdjust = titleOffset;
    if (const ZMenuMgr* menus = ZMenuMgr::GetExisting())
    {
        look.slide = menus->slide;
        look.colour = menus->fadeColour;
        if (ZMenu* top = menus->GetTopMenu())
        {
            top->AdjustSlideX(&look.slide);
            top->AdjustTitleOffset(&look.titleOffsetAdjust);
        }
    }
    return look;
}
}  // namespace

// --- Shared pieces -----------------------------------------------------------------------

ZShaderResources::ZShaderResources(const char* effectFile, ZHashedString effect, ZHashedString technique,
                                   const char* textureFile, ZHashedString texture,
                                   ZEffectTechnique*& defaultTechnique)
    : effectName(effect), textureName(texture)
{
    // defaultTechnique refers to a member of the shader's base class, which is constructed before
    // the resources member, so the value written here lasts. When the effect or the technique is
    // not found it keeps its earlier value.
    if (ZEffect* loaded = ZShaderMgr::StaticAcquireEffect(effectFile, effectName))
        if (ZEffectTechnique* found = loaded->FindTechnique(technique))
            defaultTechnique = found;
    ZTextureMgr::StaticAcquireTexture(textureFile, textureName);
}

ZShaderResources::~ZShaderResources()
{
    // The managers may already be gone when a shader is destroyed, so they are only looked up
    // here. The release goes by the same names that the constructor acquired.
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(effectName);
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(textureName);
}

f32 ZShaderResources::GetTextureAspect() const
{
    const ZTextureMgr* textures = ZTextureMgr::GetExisting();
    const ZTexture* texture = textures ? textures->FindTexture(textureName) : nullptr;
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return 0.0f;
    return static_cast<f32>(texture->width) / static_cast<f32>(texture->height);
}

f32 ZScreenAspect()
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    // The result is always above 0, which the matrix methods rely on when they divide by it.
    return game && game->GameAspect > 0.0f ? game->GameAspect : kMenuAspect;
}

ZMatrix4 ZScaleThenMove(f32 sx, f32 sy, f32 sz, f32 tx, f32 ty)
{
    ZMatrix4 m = ZMatrix4::Identity();
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[2][2] = sz;
    // With row vectors the move sits in the last row and is not scaled: x = 1 with sx = 0.5 and tx
    // = 0.25 ends at 0.75.
    m.m[3][0] = tx;
    m.m[3][1] = ty;
    return m;
}

ZDrawable* ZCreateScreenQuad()
{
    // The corners run top left, top right, bottom left, bottom right, and the texture coordinates
    // follow the same order with v = 0 at the top. The two triangles share the edge from corner 1
    // to corner 2 and wind the same way, so culling treats them alike.
    static const f32 kPositions[12] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
    static const f32 kTexCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    static const u16 kIndices[6] = {0, 2, 1, 1, 2, 3};
    ZStreamDesc streams[2];
    streams[0].data = kPositions;
    // Strides are in bytes: three floats for a position, two for a texture coordinate.
    streams[0].stride = 12;
    streams[0].usageHint = kStreamPosition;
    streams[1].data = kTexCoords;
    streams[1].stride = 8;
    streams[1].usageHint = kStreamTexCoord0;
    ZVertexData* vertices = new ZVertexData();
    ZIndexBuffer* indices = new ZIndexBuffer();
    // Without a device the buffers stay empty and nothing is drawn.
    if (ZRenderer* renderer = ZRenderer::GetExisting(); renderer && renderer->IsInitialised())
    {
        vertices->Create(streams, 2, 4);
        indices->Create(6, kIndices);
    }
    ZDrawable* quad = new ZDrawable();
    quad->AdoptGeometry(vertices, indices);
    quad->primitiveType = ZDrawable::kTriangleList;
    return quad;
}

void ZDeleteScreenQuad(ZDrawable* quad)
{
    if (!quad)
        return;
    // The drawable does not own its shader, so it goes first, and the pointer is cleared so that
    // the drawable's destructor cannot meet a dangling one.
    delete quad->shader;
    quad->shader = nullptr;
    // The drawable leaves its groups and frees its geometry as it goes.
    delete quad;
}

// --- TitleBackdrop ---------------------------------------------------------------------

namespace
{
const char* TitleTextureFile()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetTitleTextureName() : "default_title.dds";
}
}  // namespace

TitleBackdrop::TitleBackdrop()
    : resources("__ZOLT_Default_Title.fxo", ZHashedString("__Default_Title Shader"), ZHashedString("TitleTech"),
                TitleTextureFile(), ZHashedString("__Default_Title Texture"), defaultTechnique)
{
}

ZMatrix4 TitleBackdrop::ComputeWorldViewProjection() const
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    const f32 a = ZScreenAspect();
    const f32 t = resources.GetTextureAspect();
    const f32 s = game ? game->GetTitleScale() : 0.5f;
    const MenuLook look = CurrentMenuLook(game ? game->GetTitleVerticalOffset() : 0.35f);
    f32 offset = look.titleOffsetAdjust;
    f32 slide = look.slide;
    // Dividing by the screen's aspect undoes the stretch of clip space, so the image keeps its
    // shape. A missing texture gives t = 0 and thus an image without width.
    f32 rx = t / a;
    f32 ry = 1.0f;
    if (a < kMenuAspect)
    {
        // On a screen narrower than 4:3 the area spans the full width and only part of the height,
        // so size and offset shrink together. A square screen has q = 0.75.
        const f32 q = a / kMenuAspect;
        rx *= q;
        ry = q;
        offset *= q;
    }
    else
        slide = slide * kMenuAspect / a;
    // The image is t * s area heights wide, so w above 1 means wider than 0.9. With t = 4 and s =
    // 0.5 the width is 2 and w about 2.22; dividing both axes by w brings the width to 0.9 and
    // keeps the shape.
    const f32 w = t * s / 0.9f;
    if (w > 1.0f)
    {
        rx /= w;
        ry /= w;
    }
    return ZScaleThenMove(rx * s, ry * s, s, slide, offset);
}

ZVector4 TitleBackdrop::ComputeOpacity(f32 a)
{
    // The two ramps are staggered: alpha is full from a menu alpha of about 0.618, while the
    // colour stays black up to about 0.382 and is full only at 1. At 0.5 the colour is about 0.19
    // and alpha about 0.81.
    const f32 c = Clamp01((a - 0.381966f) * 1.618034f);
    const f32 o = Clamp01(a * 1.618034f);
    return ZVector4(c, c, c, o);
}

bool TitleBackdrop::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kWvp("wvpMat"), kOpacity("OpacityColor"), kTex("TitleTex");
    const ZHashedString n = param->name;
    if (n == kWvp)
    {
        const ZMatrix4 m = ComputeWorldViewProjection();
        param->SetMatrix(&m.m[0][0]);
    }
    else if (n == kOpacity)
    {
        const ZVector4 v = ComputeOpacity(static_cast<f32>(CurrentMenuLook(0.0f).colour.alpha) / 255.0f);
        param->SetVector(v.x, v.y, v.z, v.w);
    }
    else if (n == kTex)
        param->SetTexture(resources.textureName);
    else
        return ZShaderBase::SetShaderParam(param, passName, owner);
    return true;
}

// --- ZCalibrationShader ------------------------------------------------------------------

namespace
{
const char* CalibrationTextureFile()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    return game ? game->GetCalibrationTextureName() : "default_calibration.dds";
}
}  // namespace

ZCalibrationShader::ZCalibrationShader()
    : resources("__ZOLT_Default_Calibration.fxo", ZHashedString("__Default_Calibration Shader"),
                ZHashedString("CalibrationTech"), CalibrationTextureFile(),
                ZHashedString("__Default_Calibration Texture"), defaultTechnique)
{
}

f32 ZCalibrationShader::GetAspectRatio()
{
    return resources.GetTextureAspect();
}

// Follows the same 4:3 rule as the title's matrix, but without the width limit, and the vertical
// offset comes straight from the game, with no adjustment by the top menu.
ZMatrix4 ZCalibrationShader::ComputeWorldViewProjection()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    const f32 a = ZScreenAspect();
    const f32 t = GetAspectRatio();
    const f32 s = game ? game->GetCalibrationScale() : 0.45f;
    f32 offset = game ? game->GetCalibrationVerticalOffset() : 0.3f;
    f32 slide = CurrentMenuLook(0.0f).slide;
    f32 rx = t / a;
    f32 ry = 1.0f;
    if (a < kMenuAspect)
    {
        const f32 q = a / kMenuAspect;
        rx *= q;
        ry = q;
        offset *= q;
    }
    else
        slide = slide * kMenuAspect / a;
    return ZScaleThenMove(rx * s, ry * s, s, slide, offset);
}

bool ZCalibrationShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kWvp("wvpMat"), kOpacity("OpacityColor"), kTex("CalibrationTex");
    const ZHashedString n = param->name;
    if (n == kWvp)
    {
        const ZMatrix4 m = ComputeWorldViewProjection();
        param->SetMatrix(&m.m[0][0]);
    }
    else if (n == kOpacity)
    {
        // Uses all four channels of the menus' colour linearly, unlike the title, which reads only
        // alpha and bends it.
        const ZColor32 c = CurrentMenuLook(0.0f).colour;
        param->SetVector(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, c.alpha / 255.0f);
    }
    else if (n == kTex)
        param->SetTexture(resources.textureName);
    else
        return ZImageShader::SetShaderParam(param, passName, owner);
    return true;
}

// --- ZLogoShader -------------------------------------------------------------------------

ZLogoShader::ZLogoShader()
    : resources("__ZOLT_VTL.fxo", ZHashedString("__Default_VTL Shader"), ZHashedString("VTLTech"), "vtl.dds",
                ZHashedString("__Default_VTL Texture"), defaultTechnique)
{
}

// Takes nothing from the menus, so the logo neither slides nor fades with them. On a 16:9 screen a
// square image gets rx = 0.5625 and scales of about 0.348 across and 0.618 down.
ZMatrix4 ZLogoShader::ComputeWorldViewProjection() const
{
    const f32 a = ZScreenAspect();
    const f32 t = resources.GetTextureAspect();
    f32 rx = t / a;
    f32 ry = 1.0f;
    if (a < kMenuAspect)
    {
        const f32 q = a / kMenuAspect;
        rx *= q;
        ry = q;
    }
    return ZScaleThenMove(kScale * rx, kScale * ry, kScale, 0.0f, 0.0f);
}

bool ZLogoShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kWvp("wvpMat"), kTex("VTLTexture");
    const ZHashedString n = param->name;
    if (n == kWvp)
    {
        const ZMatrix4 m = ComputeWorldViewProjection();
        param->SetMatrix(&m.m[0][0]);
    }
    else if (n == kTex)
        param->SetTexture(resources.textureName);
    else
        return ZShaderBase::SetShaderParam(param, passName, owner);
    return true;
}
