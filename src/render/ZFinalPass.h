// The two full-screen shaders that close the frame: the pre-HUD pass (the
// scene picture through one of five FXAA effects, with the fade) and the
// final pass (brightness, screen rotation, colour-blind correction and
// simulation) to the back buffer. Parameters they do not know go to the
// display shader.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZHmd.h"

// The colour-blind tables, indexed by the ColorBlindType setting 0..4,
// stored transposed (the form the effect receives).
extern f32 gColorBlindSimulation[5][16];
extern f32 gColorBlindCorrection[5][16];

// The correction for a simulation matrix (rows of 4 f32): by the smallest
// of the three pairwise row sums; the identity without a strictly smallest.
void ChooseColorBlindCorrection(const f32 simulation[16], f32 correction[16]);
// Fills both tables; the game calls it once at start-up.
void BuildColorBlindMatrices();

class ZFinalPassShader : public ZHmdShader
{
public:
    ZFinalPassShader();
    ~ZFinalPassShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    f32 rotation[4][16];
};

class ZPreHUDPassShader : public ZHmdShader
{
public:
    explicit ZPreHUDPassShader(i32 fxaaLevel);
    ~ZPreHUDPassShader() override;
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The effect file and hashed effect name of an FXAA level (clamped).
    static const char* GetEffectFile(i32 fxaaLevel);
    static const char* GetEffectName(i32 fxaaLevel);

    ZHashedString effectName;
};
