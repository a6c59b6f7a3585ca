/*
 * Builds and places the dark quad drawn behind the console or the menus, and supplies the
 * parameters its effect asks for. The vertices stay fixed while row count and line height change
 * only the world matrix, so resizing the band needs no new upload. Both SetShaderParam overrides
 * answer the parameters they recognise by hashed name and pass the rest to their parent class.
 */
#include "game/ZConsoleBackdrop.h"

#include <cstring>

#include "game/ZBaseGame.h"
#include "game/ZUIHooks.h"
#include "render/ZEffect.h"
#include "render/ZRenderer.h"

namespace
{
// The parameter names, hashed once.
const ZHashedString& WvpMatId()
{
    static const ZHashedString id("wvpMat");
    return id;
}
const ZHashedString& InvHalfScreenHeightId()
{
    static const ZHashedString id("invHalfScreenHeight");
    return id;
}
const ZHashedString& BackdropOpacityId()
{
    static const ZHashedString id("BackdropOpacity");
    return id;
}

// Channels are not masked, so each must lie in 0 to 255 or it spills into its neighbour: Argb(192,
// 32, 32, 32) gives 0xC0202020.
u32 Argb(u32 a, u32 r, u32 g, u32 b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
}  // namespace

ZBackdropQuad::ZBackdropQuad()
{
    Build();
    Upload();
}

ZBackdropQuad::ZBackdropQuad(i32 menuForm)
{
    (void)menuForm;
    Build();
    // Replaces the console colours before Upload, which hands this array to the vertex buffer;
    // vertices 0 and 1 are the top edge.
    colors[0] = colors[1] = Argb(128, 0, 0, 0);
    colors[2] = colors[3] = Argb(192, 0, 0, 0);
    Upload();
}

ZBackdropQuad::~ZBackdropQuad()
{
    // These pointers may refer to the quad's own buffers, which are destroyed after this body but
    // before the base class, so they are cleared first.
    vertexData = nullptr;
    indexBuffer = nullptr;
}

void ZBackdropQuad::Build()
{
    const f32 corners[kVertexCount][3] = {{-1, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {1, 1, 0}};
    memcpy(positions, corners, sizeof(positions));
    colors[0] = Argb(255, 0, 0, 0);
    colors[1] = Argb(192, 0, 0, 0);
    colors[2] = Argb(255, 32, 32, 32);
    colors[3] = Argb(192, 32, 32, 32);
    memset(world, 0, sizeof(world));
    world[0] = world[5] = world[10] = world[15] = 1.0f;
    enabled = true;
    shader = nullptr;
}

void ZBackdropQuad::Upload()
{
    // Geometry lives on the device only once a renderer runs; the quad is
    // complete on the CPU side either way.
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer || !renderer->IsInitialised())
        return;
    ZStreamDesc streams[2];
    streams[0].data = positions;
    streams[0].stride = 12;
    streams[0].usageHint = kStreamPosition;
    streams[1].data = colors;
    streams[1].stride = 4;
    streams[1].usageHint = kStreamColor;
    // The drawable is pointed at the buffers only when both were created.
    if (ownVertexData.Create(streams, 2, kVertexCount) && ownIndexBuffer.Create(kIndexCount, indices))
    {
        vertexData = &ownVertexData;
        indexBuffer = &ownIndexBuffer;
    }
}

void ZBackdropQuad::SetRows(i32 rows, f32 lineHeight)
{
    memset(world, 0, sizeof(world));
    world[0] = 1.0f;
    // The quad's y runs from 0 to 1, so this scale is the band's height, negated: 10 rows of 16
    // pixels give -160.
    world[5] = -static_cast<f32>(rows) * lineHeight;
    world[10] = 0.0f;
    world[15] = 1.0f;
}

bool ZBackdropQuad::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    if (param && param->name == WvpMatId())
    {
        param->SetMatrix(world);
        return true;
    }
    return ZDrawable::SetShaderParam(param, passName, owner);
}

ZConsoleBackdropShader::ZConsoleBackdropShader(bool followsMenuFade) : followsMenuFade(followsMenuFade)
{
    effect = ZShaderMgr::GetInstance()->AcquireEffect("__ZOLT_Console_Backdrop.fxo",
                                                      ZHashedString("__Console_Backdrop Shader"));
    if (effect)
        defaultTechnique = effect->FindTechnique(ZHashedString("Backdrop"));
}

ZConsoleBackdropShader::~ZConsoleBackdropShader()
{
    if (effect)
        if (ZShaderMgr* manager = ZShaderMgr::GetExisting())
            manager->ReleaseEffect(ZHashedString("__Console_Backdrop Shader"));
    effect = nullptr;
}

f32 ZConsoleBackdropShader::GetInvHalfScreenHeight() const
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    // A height of 720 gives about 0.00278; no game or a height of 0 gives 0 instead of a division
    // by zero.
    return (game && game->GameHeight > 0) ? 2.0f / static_cast<f32>(game->GameHeight) : 0.0f;
}

f32 ZConsoleBackdropShader::GetOpacity() const
{
    return followsMenuFade ? ZUIHooks::Get()->GetTopMenuFade() : 1.0f;
}

bool ZConsoleBackdropShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    if (param && param->name == InvHalfScreenHeightId())
    {
        param->SetFloat(GetInvHalfScreenHeight());
        return true;
    }
    if (param && param->name == BackdropOpacityId())
    {
        param->SetFloat(GetOpacity());
        return true;
    }
    return ZShaderBase::SetShaderParam(param, passName, owner);
}
