// The screen-image shaders of the menus and the start-up: the title image
// (TitleBackdrop), the brightness calibration picture (ZCalibrationShader)
// and the maker's logo of the intro (ZLogoShader). Each draws its owner's
// screen quad, which spans -1 to 1 in clip space; its "wvpMat" scales and
// moves that quad so that the image keeps its own aspect ratio inside the
// 4:3 area of the screen. The title and the calibration picture slide with
// the menus and follow their fade.
//
// Each acquires its effect and texture by name in its constructor and
// releases them in its destructor; the managers count the references, so
// several shaders of a kind may live at once.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"

class ZEffectParam;
class ZDrawable;

// An effect and a texture held by name for a shader's lifetime.
struct ZShaderResources
{
    ZShaderResources(const char* effectFile, ZHashedString effectName, ZHashedString technique,
                     const char* textureFile, ZHashedString textureName, ZEffectTechnique*& defaultTechnique);
    ~ZShaderResources();
    ZShaderResources(const ZShaderResources&) = delete;
    ZShaderResources& operator=(const ZShaderResources&) = delete;

    // The texture's width / height; 0 when it is missing or empty.
    f32 GetTextureAspect() const;

    ZHashedString effectName;
    ZHashedString textureName;
};

// The screen's width / height (4:3 before the game has a size).
f32 ZScreenAspect();
// The row-vector matrix that scales by (sx, sy, sz), then moves by (tx, ty).
ZMatrix4 ZScaleThenMove(f32 sx, f32 sy, f32 sz, f32 tx, f32 ty);

// The title image: the game's title texture at the game's title scale,
// never wider than 0.9 of the 4:3 area's height, at its title offset, with a
// colour that follows the menus' fade on a curve of its own.
class TitleBackdrop : public ZShaderBase
{
public:
    TitleBackdrop();
    ~TitleBackdrop() override = default;
    // "wvpMat", "OpacityColor" and "TitleTex"; others go up the parent chain.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The values the parameters take now.
    ZMatrix4 ComputeWorldViewProjection() const;
    static ZVector4 ComputeOpacity(f32 menuAlpha);

    ZShaderResources resources;
};

// A screen image whose aspect ratio the menus read to frame it.
class ZImageShader : public ZShaderBase
{
public:
    virtual f32 GetAspectRatio() = 0;
};

// The brightness calibration picture: the game's calibration texture at its
// calibration scale and vertical offset, tinted by the menus' colour.
class ZCalibrationShader : public ZImageShader
{
public:
    ZCalibrationShader();
    ~ZCalibrationShader() override = default;
    // "wvpMat", "OpacityColor" and "CalibrationTex".
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    // The texture's width / height; 0 without the texture.
    f32 GetAspectRatio() override;

    ZMatrix4 ComputeWorldViewProjection();

    ZShaderResources resources;
};

// The maker's logo image of the intro, centred at 0.618 of the 4:3 area's
// height. Without its texture the logo has no width.
class ZLogoShader : public ZShaderBase
{
public:
    static constexpr f32 kScale = 0.618f;

    ZLogoShader();
    ~ZLogoShader() override = default;
    // "wvpMat" and "VTLTexture".
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    ZMatrix4 ComputeWorldViewProjection() const;

    ZShaderResources resources;
};

// A drawable over the screen quad (-1..1, texture v down), owning its
// geometry; its shader is the caller's to set and delete.
ZDrawable* ZCreateScreenQuad();
// Leaves every render group, deletes the shader and the drawable with its
// geometry; nothing for null.
void ZDeleteScreenQuad(ZDrawable* quad);
