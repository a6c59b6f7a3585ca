// The box behind dialog text: one entity of the class ZDialogBackdrop,
// registered by the game under the name "Dialog Backdrop", holding one
// quad in the HUD backdrop render group. Its shader stretches the bordered
// box picture over the box that the dialog consumer lays out each frame:
// whether it is drawn, its width and height as fractions of the play
// area (256 x 208 pixels, which clip space spans) and whether it sits at
// the top or the bottom. The effect and its parameters are in
// docs/effects.md.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"
#include "render/ZShader.h"

class ZDialogBackdrop : public ZEntity
{
    Z_DECLARE_TYPE(ZDialogBackdrop, ZEntity)

public:
    // Deletes the drawables of its renderable component before the entity
    // goes.
    ~ZDialogBackdrop() override;

    // Gives the entity a new quad drawn by a ZHUDBackdropShader: stored in
    // its renderable component (added when missing) under the empty name,
    // replacing an earlier one, and put in the render group of that name
    // when the renderer has one.
    static void CreateDrawable(ZEntity* entity, ZHashedString groupName);
};

class ZHUDBackdropShader : public ZShaderBase
{
public:
    // Acquires "__ZOLT_Default_HUD_Backdrop.fxo" (technique "BackdropTech")
    // and the box picture "brel_textbox.bmp".
    ZHUDBackdropShader();
    // Releases both.
    ~ZHUDBackdropShader() override;

    // "MaskColor", "BackdropOpacity", "wvpMat" (placement 0 or 1; another
    // placement leaves it as it was but still answers true),
    // "BackdropTexture", "AspectRatio", "TexSize", "TexSplit",
    // "CornerScale", "CenterScale"; others are asked of the parent.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The box as fractions of the play area's width and height, and its
    // placement (0 top, 1 bottom).
    f32 boxWidth = 0.0f;
    f32 boxHeight = 0.0f;
    i32 placement = 0;
};
