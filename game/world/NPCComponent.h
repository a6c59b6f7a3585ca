// The townsperson: wanders left and right on the floor, standing still now
// and then, and wears one of the palettes of "NPC_Palettes.bmp" (one per
// pixel row, its pixels 0, 1 and 2 taking the place of the sheet's pure
// red, green and blue), always the same one for the same entity.
//
// Definition: "Stationary" ("true" in any case: never starts walking) and
// "WalkSpeed" (pixels per second, 48 by default). The entity needs a
// spatial component, an animation component with the sequences "Idle" and
// "Walk" and a dialog provider to wander, and a sprite, a renderable and a
// GUID component for its palette, which the script command "initnpc"
// applies (Init). Until then, and without it, the NPC's choices follow a
// generator seeded with the clock. Saves nothing.
//
// Every fixed step the state timer runs down; below zero it is reset to 1
// to 3 seconds and a walking NPC (|x velocity| > 0.1) stops on a whole
// pixel and plays "Idle", a standing one (not stationary) plays "Walk" and
// walks left or right with even odds. While its dialog shows on a listener
// (its provider bound to a consumer that shows it) the NPC stands instead
// (StandFor): stopped as above, turned to the listener, the timer held at
// a second at least, so it strolls on a moment after the talk.
//
// The palette is drawn by the game display's NPC shader, one shared by all
// NPCs, with one colour block per NPC: the display installs their makers
// in NPCDisplayHooks at start-up; without them NPCs keep their colours to
// themselves.
#pragma once

#include "core/EZNode.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZRandom.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"
#include "render/ZShader.h"

class ZBitmap;

struct NPCDisplayHooks
{
    // The shader all NPCs share, made with the first live NPC.
    ZSharedShader* (*makeSharedShader)() = nullptr;
    // One NPC's colour block in front of the shared shader (it holds a
    // counted reference: the shader goes with the last block).
    ZShaderParamBlock* (*makePalette)(ZSharedShader* shared) = nullptr;
    // Gives a block its three colours (red, green, blue, alpha; 0 to 1).
    void (*setColors)(ZShaderParamBlock* palette, const f32 colors[3][4]) = nullptr;
};

NPCDisplayHooks& GetNPCDisplayHooks();

class NPCComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(NPCComponent, ZSerialComponent)

public:
    static constexpr const char* kPalettesFile = "NPC_Palettes.bmp";

    NPCComponent();
    ~NPCComponent() override;
    NPCComponent(const NPCComponent&) = delete;
    NPCComponent& operator=(const NPCComponent&) = delete;

    void Define(const EZNode& definition, bool fromSavedState) override;
    Z_STATELESS_COMPONENT("NPC")

    // The component's own initialisation does nothing: the palette waits
    // for "initnpc".
    void Init() override {}
    // The palette: reseeds the NPC's generator with the entity's GUID,
    // picks a row of the palettes and has the sprite drawn through the
    // NPC's colour block. Nothing without a sprite, animation, renderable
    // and GUID component.
    static void Init(NPCComponent* npc);

    void Tick(f32 dt, u8 phase) override;
    void PostTick(f32 dt, u8 phase) override {}
    // Stops and turns to the listener (nothing turns without the listener's
    // spatial component or the NPC's facing component).
    void StandFor(ZEntity* listener);

    // The palettes shared by all NPCs (loaded with the first one).
    static const ZBitmap& GetPalettes();
    // How many NPC components live.
    static i32 GetLiveCount();

    // RedColor, GreenColor, BlueColor.
    f32 colors[3][4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    // The palette row Init picked; -1 before.
    i32 paletteRow = -1;
    ZRandom random;
    f32 stateTimer = -1.0f;
    bool stationary = false;
    f32 walkSpeed = 48.0f;

    // The colour block (null without the display's hooks).
    ZShaderParamBlock* GetPalette() const { return palette; }

private:
    void ApplyPalette();

    ZShaderParamBlock* palette = nullptr;
    // The sprite drawn through the block, and what it drew with before.
    ZHandle paletteSprite;
    ZShaderBase* spriteShaderBefore = nullptr;
};
