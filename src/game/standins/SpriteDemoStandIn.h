// Stand-in for the game class and map loading (not built yet): the demo
// campaign's sprites on screen.
//
// At the end of start-up it mounts the game's package ("Ostrel.zpk"), makes
// the shared sprite quad and the sprite shader through the factories the
// game display library installs (this library sits below it), loads the
// subpalette table, turns the game camera into an orthographic view of the
// 256 x 208 play area (y downward) and creates the demo entities. The base
// game hands the quad and shader to the sprites while the demo runs. At
// shut-down it destroys its entities, then the quad and the shader.
//
// Nothing happens without the factories (tools and tests that do not link
// the display library) or without the package.
#pragma once

#include "core/ZArray.h"
#include "core/ZHandle.h"

class ZBaseGame;
class ZDrawable;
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

    // The demo's files in the game's package.
    static constexpr const char* kPackage = "Ostrel.zpk";
    static constexpr const char* kSubpaletteTable = "Ostrel_Subpalettes.zdd";
    static constexpr const char* kSubpaletteBitmap = "Ostrel_Subpalettes.bmp";
    static constexpr const char* kEntities[] = {"Ostrel_DemoWalker.zdd", "Ostrel_DemoRecoloured.zdd",
                                                "Ostrel_DemoMirrored.zdd", "Ostrel_DemoBlob.zdd"};
};
