// Shaders of single quads drawn over the game frame:
// - WipeShader: the wipe that covers the frame while a door changes rooms
//   ("wipe.fxo", technique "WipeTech"); the transition moves its offset.
// - ThumbnailShader: the save thumbnail beside the title menu, fading with
//   the menus ("thumbnail.fxo", "ThumbnailTech", with its mask,
//   interpolation and opacity pictures).
// - TunerShader: a picture of the CRT tuner placed in pixels of the game
//   frame ("tuner.fxo", "TunerTech"); TunerBackTexture and TunerBallTexture
//   are its two pictures, the ball moving in a figure of eight.
// Each acquires its effect and pictures in its constructor and releases
// them in its destructor; parameters they do not know go to the parent
// render object. Main thread only.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "render/ZShader.h"

// A sine from a 256-entry table with linear steps between entries; the
// index wraps into 0..255 for every argument, negative ones included.
f32 FastSin(f32 x);
// FastSin(x + pi/2), the sum rounded to a 32-bit float.
f32 FastCos(f32 x);

// The thumbnail's placement for a screen aspect (width / height), the menu
// manager's horizontal slide and the top menu's vertical offset.
ZMatrix4 ThumbnailPlacement(f32 aspect, f32 slide, f32 offset);
// The tuner placement: a quad scaled by scale and moved to position (in
// pixels of the 2 * halfWidth x 240 game frame, y down) onto the frame's
// clip square (y up).
ZMatrix4 TunerPlacement(const ZVector3& position, const ZVector3& scale, f32 halfWidth);

class WipeShader : public ZShaderBase
{
public:
    WipeShader();
    ~WipeShader() override;
    WipeShader(const WipeShader&) = delete;
    WipeShader& operator=(const WipeShader&) = delete;

    // "Offset": the offset field.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    f32 offset[4] = {0.0f, 0.0f, 0.0f, 0.0f};

    static constexpr const char* kEffectFile = "wipe.fxo";
    static constexpr const char* kName = "Wipe Shader";
    static constexpr const char* kTechnique = "WipeTech";
};

class ThumbnailShader : public ZShaderBase
{
public:
    ThumbnailShader();
    ~ThumbnailShader() override;
    ThumbnailShader(const ThumbnailShader&) = delete;
    ThumbnailShader& operator=(const ThumbnailShader&) = delete;

    // "wvpMat" (ThumbnailPlacement from the live screen and menus),
    // "OpacityColor" (the menus' fade colour, 0 to 1 a channel), and the
    // four pictures: the save thumbnail and the mask, interpolation and
    // opacity pictures.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // How far above its place the thumbnail stands, in menu canvas units
    // (the title moves it and its frame up, clear of what the picture
    // shows below them).
    f32 raise = 0.0f;

    static constexpr const char* kEffectFile = "thumbnail.fxo";
    static constexpr const char* kName = "Thumbnail Shader";
    static constexpr const char* kTechnique = "ThumbnailTech";
};

class TunerShader : public ZShaderBase
{
public:
    TunerShader();
    ~TunerShader() override;
    TunerShader(const TunerShader&) = delete;
    TunerShader& operator=(const TunerShader&) = delete;

    // "wvpMat" (TunerPlacement of position and scale) and "DiffuseMap"
    // (the texture id).
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    ZHashedString textureId;
    ZVector3 position;
    ZVector3 scale;

    // Half the game frame's width in pixels.
    static constexpr f32 kHalfFrameWidth = 128.0f;
    static constexpr const char* kEffectFile = "tuner.fxo";
    static constexpr const char* kName = "Tuner Shader";
    static constexpr const char* kTechnique = "TunerTech";
};

// The tuner's background: "Tuner Texture (Back)", 64 x 128 pixels at
// (160, 64).
class TunerBackTexture : public TunerShader
{
public:
    TunerBackTexture();
};

// The tuner's ball: "Tuner Texture (Ball)", 16 x 16 pixels; each frame
// (also while the game is paused) it moves to
// (184 + 14 FastCos(6t + 3pi/2), 120 + 46 FastSin(3t)) for the base game's
// real-time clock t.
class TunerBallTexture : public TunerShader, public ZTickable
{
public:
    TunerBallTexture();
    ~TunerBallTexture() override = default;

    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}
    // The position at clock t.
    static ZVector3 BallPosition(f32 t);
};
