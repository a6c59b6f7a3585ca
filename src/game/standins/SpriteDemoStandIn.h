// Stand-in for the game class and map loading (not built yet): the demo
// campaign's sprites on screen, and a sign's dialog shown to a listener.
//
// At the end of start-up it mounts the game's package ("Ostrel.zpk"), makes
// the shared sprite quad and the sprite shader through the factories the
// game display library installs (this library sits below it), loads the
// subpalette table, turns the game camera into an orthographic view of the
// 256 x 208 play area (y downward) and creates the demo entities. The base
// game hands the quad and shader to the sprites while the demo runs. At
// shut-down it destroys its entities, then the quad and the shader.
//
// The dialog: the demo registers the game's "Strings" file and the
// dialog's sounds ("Talky", "Throw"), answers the game's string look-up
// from that file, makes the dialog backdrop entity (registered as "Dialog
// Backdrop", its quad in the "HUD Backdrop Group") and a dialog font laid
// out on the game's 256 x 240 picture, both drawn after the HUD. It then
// runs "initdialog" with the sign as the speaker and the walker as the
// listener, and types and draws the listener's dialog every frame (box at
// the top) until the player's own driving of dialogs takes over.
//
// Nothing happens without the factories (tools and tests that do not link
// the display library) or without the package.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"

class ZBaseGame;
class ZDrawable;
class ZFont;
class ZShaderBase;

class SpriteDemoStandIn
{
public:
    typedef ZDrawable* (*QuadFactory)();
    typedef ZShaderBase* (*ShaderFactory)();

    // Installed once at start-up by the display library's registration.
    static void SetFactories(QuadFactory quad, ShaderFactory shader);

    static void Start(ZBaseGame* game);
    static void Stop();

    // The demo's quad and shader; null while it does not run.
    static ZDrawable* GetQuad();
    static ZShaderBase* GetShader();
    // The dialog font while the demo runs, else null.
    static ZFont* GetDialogFont();
    // The demo's strings (the "Strings" file) while it runs, else the empty
    // text.
    static ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key);

    // The demo's files in the game's package.
    static constexpr const char* kPackage = "Ostrel.zpk";
    static constexpr const char* kSubpaletteTable = "Ostrel_Subpalettes.zdd";
    static constexpr const char* kSubpaletteBitmap = "Ostrel_Subpalettes.bmp";
    static constexpr const char* kEntities[] = {"Ostrel_DemoWalker.zdd", "Ostrel_DemoRecoloured.zdd",
                                                "Ostrel_DemoMirrored.zdd", "Ostrel_DemoBlob.zdd",
                                                "Ostrel_DemoSign.zdd",   "Ostrel_DemoSpawner.zdd"};
    // The templates the walkers' animation frames create, entered in the
    // definition name table (alias, then file) until campaigns enter
    // theirs.
    static constexpr const char* kAttachmentTemplates[][2] = {
        {"Ostrel_DemoHeldBlob", "Ostrel_DemoHeldBlob.zdd"},
        {"Ostrel_DemoPuff", "Ostrel_DemoPuff.zdd"},
    };
    // Seconds of game time before the sign speaks, so the characters' own
    // acting is seen first (a shown dialog stops the world).
    static constexpr f32 kDialogDelay = 1.5f;
    // The speaker and the listener of the demo dialog (among kEntities).
    static constexpr const char* kSpeaker = "Ostrel_DemoSign.zdd";
    static constexpr const char* kListener = "Ostrel_DemoWalker.zdd";
    static constexpr const char* kStringsFile = "Strings.txt";
    static constexpr const char* kSounds[] = {"Talky", "Throw"};
};
