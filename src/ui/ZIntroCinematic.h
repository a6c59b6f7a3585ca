// The start-up sequence: the maker's logo as a mesh that the camera swings
// around and zooms onto over the logo image, with a short stinger, while
// the screen fades in and out; then the title menu (or, with quick start,
// the world).
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "render/ZShader.h"
#include "ui/ZTransition.h"
#include "ui/ZUIShaders.h"

class ZDrawable;
class ZScreenCamera;

// The skippable base of the intro: named "Intro Splash Cinematic",
// skippable by one press from its first update; its end opens the title
// menu at once (or shows the world with quick start).
class IntroSplashState : public ZSkippableTransition
{
public:
    IntroSplashState();
    void Begin() override;
    void End() override;
    bool Update(f32 time, f32 dt) override;
};

// The logo mesh's shader: a grid texture wiped in through a mask as the
// zoom runs (Progress 0 to 1).
class ZVTLMeshPass : public ZShaderBase
{
public:
    ZVTLMeshPass();
    ~ZVTLMeshPass() override;
    // "VTLMeshTexture", "VTLMeshMaskTexture" and "MaskOffset"; the rest
    // from the parent (the intro).
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;
    // The wipe's offset: 0.75 - 1.4 x clamp01(Progress).
    f32 GetMaskOffset() const;

    ZShaderResources resources;
    ZHashedString maskTexture;
    f32 progress = 0.0f;
};

class ZIntroCinematic : public IntroSplashState, public ZRenderObject
{
public:
    static constexpr f32 kDuration = 4.5f;

    // The instants of the timeline for a duration.
    struct Timeline
    {
        f32 b, e1, e2, f1, f2, c, d;
        explicit Timeline(f32 duration);
    };

    // 4.5 s, or untimed with quick start.
    ZIntroCinematic();
    ~ZIntroCinematic() override;
    // Builds the logo image, the mesh, the camera and the stinger; the
    // screen goes black.
    void Begin() override;
    // The screen shows again; the title follows; everything built goes.
    void End() override;
    // The base update, then the timeline at the new elapsed time.
    bool Update(f32 time, f32 dt) override;
    // "wvpMat", "worldMat", "camPos", "MeshModColor" and "ModColor".
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The mesh's and the image's brightness at the current time.
    f32 GetMeshModColor() const;
    f32 GetModColor() const;
    // Places the camera and the screen fade for the current time.
    void ApplyTimeline();

    ZDrawable* backdrop = nullptr;
    ZDrawable* mesh = nullptr;
    ZVTLMeshPass* meshPass = nullptr;
    ZScreenCamera* camera = nullptr;
    bool stingerPlayed = false;
    bool stingerCreated = false;

private:
    void ReleaseResources();
};

// x^3 (6x^2 - 15x + 10).
f32 ZSmootherStep(f32 x);
