/*
 * Places and feeds the quads drawn over the game frame: the wipe, the save thumbnail and the
 * tuner's two pictures. A constructor takes its effect and pictures by name from the shared
 * managers and the destructor gives the same names back, so the two have to stay matched. In
 * between, SetShaderParam works out matrices, colours and texture ids from the fields and menu
 * state of that moment, so a changed field needs no further call. TunerBallTexture also ticks, and
 * its tick rewrites the position that the next wvpMat request reads.
 */
#include "game/display/OverlayShaders.h"

#include <cmath>

#include "game/ZBaseGame.h"
#include "render/ZEffect.h"
#include "render/ZTextureMgr.h"
#include "ui/ZMenu.h"
#include "ui/ZMenuMgr.h"

namespace
{
// 256 steps of a turn, each entry rounded to six decimal places.
struct SineTable
{
    f32 entries[256];
    SineTable()
    {
        // The rounding makes the quarter points exact: sin(pi) computes as about 1.2e-16, but
        // entry 128 becomes 0, while entries 64 and 192 are 1 and -1.
        for (i32 k = 0; k < 256; ++k)
            entries[k] = static_cast<f32>(std::round(std::sin(6.283185307179586 * k / 256.0) * 1e6) / 1e6);
    }
};

const SineTable& Sines()
{
    // Built at the first call and kept for the rest of the run, so later lookups cost no sine.
    static const SineTable table;
    return table;
}

// Gives null when the effect cannot be acquired, so the caller's defaultTechnique may be null
// after construction.
ZEffectTechnique* AcquireEffect(const char* file, const char* name, const char* technique)
{
    if (ZEffect* effect = ZShaderMgr::StaticAcquireEffect(file, ZHashedString(name)))
        return effect->FindTechnique(ZHashedString(technique));
    return nullptr;
}

void ReleaseEffect(const char* name)
{
    // A shader can be destroyed when the manager no longer exists; there is then nothing to give
    // back to.
    if (ZShaderMgr* effects = ZShaderMgr::GetExisting())
        effects->ReleaseEffect(ZHashedString(name));
}

void ReleaseTexture(ZHashedString id)
{
    if (ZTextureMgr* textures = ZTextureMgr::GetExisting())
        textures->ReleaseTexture(id);
}

void SetMatrix(ZEffectParam* param, const ZMatrix4& m)
{
    param->SetMatrix(&m.m[0][0]);
}

// The thumbnail's pictures: file and id.
struct ThumbnailPicture
{
    const char* file;
    const char* id;
};
// The constructor and destructor both walk this table, which keeps acquire and release in step. A
// new row also needs its id in ThumbnailShader::SetShaderParam before an effect can ask for it.
const ThumbnailPicture kThumbnailPictures[] = {
    {"thumb_mask.dds", "Thumbnail Mask Texture"},
    {"thumb_interp.dds", "Thumbnail Interp Texture"},
    {"thumb_opac.dds", "Thumbnail Opac Texture"},
};

const ZHashedString& TunerBackId()
{
    static const ZHashedString id("Tuner Texture (Back)");
    return id;
}

const ZHashedString& TunerBallId()
{
    static const ZHashedString id("Tuner Texture (Ball)");
    return id;
}
} // namespace

f32 FastSin(f32 x)
{
    // NaN and the infinities have no place in the table and would make the integer cast below
    // undefined.
    if (!std::isfinite(x))
        return 0.0f;
    // The factor is 256 / (2 pi), turning radians into table steps: x = 0.1 gives u = 4.074, so i
    // = 4 and f = 0.074, and the blend of 0.098017 and 0.122411 is about 0.09983.
    const f32 u = x * 40.7436637878418f;
    // Floor is trunc for the arguments of 0 or more; below 0 it keeps the
    // fraction in 0..1 so that negative arguments follow the same curve.
    const f64 whole = std::floor(static_cast<f64>(u));
    const f32 f = static_cast<f32>(static_cast<f64>(u) - whole);
    // fmod keeps the sign of its first argument, hence the added 256. For x = -0.1, whole is -5,
    // which becomes entry 251 with f = 0.926, giving about -0.09983.
    f64 wrapped = std::fmod(whole, 256.0);
    if (wrapped < 0.0)
        wrapped += 256.0;
    const i32 i = static_cast<i32>(wrapped) & 255;
    const f32* t = Sines().entries;
    // The mask on i + 1 joins entry 255 back to entry 0, closing the turn without a jump.
    return t[i] * (1.0f - f) + t[(i + 1) & 255] * f;
}

f32 FastCos(f32 x)
{
    const f32 sum = x + 1.5707964f;
    return FastSin(sum);
}

ZMatrix4 ThumbnailPlacement(f32 aspect, f32 slide, f32 offset)
{
    constexpr f32 kFourThirds = 4.0f / 3.0f;
    // Dividing by the aspect keeps the quad's shape on wider screens: at 16:9, sx is 0.75. An
    // aspect of 0 skips the division, and the branch below then scales the quad to nothing.
    f32 sx = aspect != 0.0f ? kFourThirds / aspect : 1.0f;
    f32 sy = 1.0f;
    f32 tx = slide + 0.625f;
    f32 ty = -0.5f - offset;
    if (aspect < kFourThirds)
    {
        // On screens narrower than 4:3 the height shrinks instead of the width. At aspect 1, k is
        // 0.75, sx goes from 1.333 back to 1, sy is 0.75 and ty moves from -0.5 to -0.375.
        const f32 k = aspect / kFourThirds;
        sx = sx * k;
        sy = k;
        ty = ty * k;
    }
    else
    {
        // The horizontal place is squeezed by the same ratio as the width, so at 16:9 with no
        // slide tx goes from 0.625 to 0.46875.
        tx = tx * kFourThirds / aspect;
    }
    return ZMatrix4::Multiply(ZMatrix4::MakeScale(ZVector3(0.2f * sx, 0.2f * sy, 0.2f)),
                              ZMatrix4::MakeTranslation(ZVector3(tx, ty, 0.0f)));
}

ZMatrix4 TunerPlacement(const ZVector3& position, const ZVector3& scale, f32 halfWidth)
{
    // The order matters: size and place in pixels first, then the shift to the frame's centre and
    // half a pixel, and the division into clip units last. With x = 160 and halfWidth = 128, the
    // quad's origin lands at (160 - 128 - 0.5) / 128 = 0.246.
    ZMatrix4 m = ZMatrix4::Multiply(ZMatrix4::MakeScale(scale), ZMatrix4::MakeTranslation(position));
    m = ZMatrix4::Multiply(m, ZMatrix4::MakeTranslation(ZVector3(-halfWidth, -120.0f, 0.0f)));
    m = ZMatrix4::Multiply(m, ZMatrix4::MakeTranslation(ZVector3(-0.5f, 0.5f, 0.0f)));
    return ZMatrix4::Multiply(m, ZMatrix4::MakeScale(ZVector3(1.0f / halfWidth, 1.0f / 120.0f, 1.0f)));
}

// ---- WipeShader ----------------------------------------------------------------------------

WipeShader::WipeShader()
{
    defaultTechnique = AcquireEffect(kEffectFile, kName, kTechnique);
}

WipeShader::~WipeShader()
{
    // The technique was obtained from the effect, so the pointer is dropped before the effect is
    // released.
    defaultTechnique = nullptr;
    ReleaseEffect(kName);
}

bool WipeShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kOffset("Offset");
    if (param->name == kOffset)
    {
        param->SetVector(offset[0], offset[1], offset[2], offset[3]);
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

// ---- ThumbnailShader -----------------------------------------------------------------------

ThumbnailShader::ThumbnailShader()
{
    defaultTechnique = AcquireEffect(kEffectFile, kName, kTechnique);
    for (const ThumbnailPicture& picture : kThumbnailPictures)
        ZTextureMgr::StaticAcquireTexture(picture.file, ZHashedString(picture.id));
}

ThumbnailShader::~ThumbnailShader()
{
    defaultTechnique = nullptr;
    ReleaseEffect(kName);
    for (const ThumbnailPicture& picture : kThumbnailPictures)
        ReleaseTexture(ZHashedString(picture.id));
}

bool ThumbnailShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kWvp("wvpMat"), kOpacity("OpacityColor"), kThumb("ThumbnailTex"),
        kMask("ThumbnailMaskTex"), kInterp("ThumbnailInterpTex"), kOpac("ThumbnailOpacTex"),
        kThumbId("Texture_Thumbnail"), kMaskId("Thumbnail Mask Texture"), kInterpId("Thumbnail Interp Texture"),
        kOpacId("Thumbnail Opac Texture");
    const ZHashedString name = param->name;
    if (name == kWvp)
    {
        // Without a game the 4:3 default leaves the placement unstretched; without menus, slide
        // and offset stay 0.
        f32 aspect = 4.0f / 3.0f;
        if (ZBaseGame* game = ZBaseGame::GetExistingGame())
            aspect = game->GameAspect;
        f32 slide = 0.0f;
        f32 offset = 0.0f;
        if (ZMenuMgr* menus = ZMenuMgr::GetExisting())
        {
            slide = menus->slide;
            // AdjustSlideY writes through the pointer. Raise is then subtracted because
            // ThumbnailPlacement negates the offset: a raise of 96 lifts the quad by 0.25 at 4:3
            // or wider.
            if (ZMenu* top = menus->GetTopMenu())
                top->AdjustSlideY(&offset);
        }
        // A canvas unit is 1/384 of the clip square's height.
        SetMatrix(param, ThumbnailPlacement(aspect, slide, offset - raise / 384.0f));
        return true;
    }
    if (name == kOpacity)
    {
        // Opaque white stands in when there is no menu manager, so all four channels are sent as
        // 1.
        ZColor32 colour{255, 255, 255, 255};
        if (ZMenuMgr* menus = ZMenuMgr::GetExisting())
            colour = menus->fadeColour;
        param->SetVector(colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, colour.alpha / 255.0f);
        return true;
    }
    // Texture_Thumbnail is named here but neither acquired nor released by this class, unlike the
    // other three. An unmatched name leaves the pointer null and goes to the parent.
    const ZHashedString* texture = name == kThumb    ? &kThumbId
                                   : name == kMask   ? &kMaskId
                                   : name == kInterp ? &kInterpId
                                   : name == kOpac   ? &kOpacId
                                                     : nullptr;
    if (texture)
    {
        param->SetTexture(*texture);
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

// ---- TunerShader ---------------------------------------------------------------------------

TunerShader::TunerShader()
{
    defaultTechnique = AcquireEffect(kEffectFile, kName, kTechnique);
    // Both pictures are taken by each tuner object, whichever one it shows; the derived
    // constructor picks its own through textureId.
    ZTextureMgr::StaticAcquireTexture("crttuner_back.bmp", TunerBackId());
    ZTextureMgr::StaticAcquireTexture("crttuner_ball.bmp", TunerBallId());
}

TunerShader::~TunerShader()
{
    defaultTechnique = nullptr;
    ReleaseEffect(kName);
    ReleaseTexture(TunerBackId());
    ReleaseTexture(TunerBallId());
}

bool TunerShader::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    static const ZHashedString kWvp("wvpMat"), kDiffuse("DiffuseMap");
    if (param->name == kWvp)
    {
        SetMatrix(param, TunerPlacement(position, scale, kHalfFrameWidth));
        return true;
    }
    if (param->name == kDiffuse)
    {
        param->SetTexture(textureId);
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

TunerBackTexture::TunerBackTexture()
{
    textureId = TunerBackId();
    position = ZVector3(160.0f, 64.0f, 0.0f);
    scale = ZVector3(64.0f, 128.0f, 1.0f);
}

TunerBallTexture::TunerBallTexture() : ZTickable(kPhaseFrame)
{
    textureId = TunerBallId();
    position = ZVector3(0.0f, 0.0f, 0.0f);
    scale = ZVector3(16.0f, 16.0f, 1.0f);
}

ZVector3 TunerBallTexture::BallPosition(f32 t)
{
    // 4.712389 is 3 pi / 2, so the cosine equals sin(6t) and x swings twice for each swing of y.
    // At t = 0 the ball is at (184, 120); it stays within x 170 to 198 and y 74 to 166.
    const f32 across = 6.0f * t + 4.712389f;
    return ZVector3(184.0f + 14.0f * FastCos(across), 120.0f + 46.0f * FastSin(3.0f * t), 0.0f);
}

void TunerBallTexture::Tick(f32, u8 phase)
{
    if (phase != kPhaseFrame)
        return;
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    // The place comes from the clock itself, not from added-up steps, so skipped ticks cause no
    // drift. Without a game, t is 0.
    position = BallPosition(game ? game->RealTime : 0.0f);
}
