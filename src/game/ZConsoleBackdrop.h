// The dark band behind the console (and, in its second colouring, behind
// the menus): a four-vertex quad from y = 0 (top) to y = 1, placed by its
// world matrix, drawn through the backdrop effect.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZTypes.h"
#include "render/ZShader.h"
#include "render/ZVertexData.h"

class ZEffect;

class ZBackdropQuad : public ZDrawable
{
public:
    static constexpr i32 kVertexCount = 4;
    static constexpr i32 kIndexCount = 6;

    // The console's colouring: black at the top edge, dark grey at the
    // bottom, opaque on the left and three quarters opaque on the right.
    ZBackdropQuad();
    // The menus' colouring: black, alpha 128 at the top and 192 at the
    // bottom. The int only selects this form.
    explicit ZBackdropQuad(i32 menuForm);
    ~ZBackdropQuad() override;

    // "wvpMat": the world matrix; any other parameter goes to the parent.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The console's placement: scale 1 across, -(rows x lineHeight) down,
    // 0 in depth, so the band covers the top rows of the screen.
    void SetRows(i32 rows, f32 lineHeight);
    // The pixel height of the band below the top edge (world y of the
    // bottom edge, negated).
    f32 GetCoveredHeight() const { return -world[5]; }

    // Built on the CPU; put on the device once a renderer runs.
    f32 positions[kVertexCount][3];
    u32 colors[kVertexCount];
    u16 indices[kIndexCount] = {0, 2, 1, 1, 2, 3};
    // Row-major, identity when built.
    f32 world[16];

private:
    void Build();
    void Upload();

    ZVertexData ownVertexData;
    ZIndexBuffer ownIndexBuffer;
};

class ZConsoleBackdropShader : public ZShaderBase
{
public:
    // Acquires "__ZOLT_Console_Backdrop.fxo" under "__Console_Backdrop
    // Shader" and keeps its "Backdrop" technique when it has one.
    explicit ZConsoleBackdropShader(bool followsMenuFade);
    ~ZConsoleBackdropShader() override;

    // "invHalfScreenHeight": 2 / the game's screen height; "BackdropOpacity":
    // the top menu's fade when following it, else 1; others go to the
    // parent.
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The values the two parameters get now.
    f32 GetInvHalfScreenHeight() const;
    f32 GetOpacity() const;

    bool followsMenuFade = false;
    ZEffect* effect = nullptr;
};
