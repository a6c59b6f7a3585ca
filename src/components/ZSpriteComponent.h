// The sprite component: its entity drawn as one quad cut from a sprite
// sheet.
//
// The quad is a ZSpriteDrawable on the game's shared unit quad, drawn
// through the game's sprite shader in the game's sprite render group and
// owned by the entity's renderable component. The animation component
// picks the frame's rectangle, size and offset; the facing mirrors it; a
// subpalette recolours the sheet's three key colours (palette indices 0,
// 16 and 32, which the sheet's load marks as pure red, green and blue). The
// component answers the shader parameters the drawable leaves to its parent
// chain. Data name "Sprite"; no saved state; does not tick.
//
// Definition: "Name" (the texture's registered name; sprites of one name
// share one texture) and "Sheet" (the file it is loaded from, the first
// time): both non-empty make the drawable, unless the sheet's name would
// leave the content (rooted or with a ".." part: refused with a log line,
// no drawable). "NoPalette" (boolean text): the
// sheet's own colours, no key colours. "Subpalette": the subpalette's name
// in the subpalette table (ZSpriteSheets).
//
// Shader parameters: "SubPalColorR", "SubPalColorG", "SubPalColorB" (the
// three subpalette colours; pure red, green and blue with NoPalette),
// "bMirror" (1 when the entity faces left), "wvpMat" (frame x sprite world
// x view-projection; the identity without a spatial, camera or animation
// component) and "uvMat" (the frame's rectangle; the identity without an
// animation component). Others go to the parent render object.
#pragma once

#include "core/EZNode.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZMath.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"
#include "render/ZShader.h"

class ZBitmap;
class ZSpriteDrawable;

class ZSpriteComponent : public ZSerialComponent, public ZRenderObject
{
    Z_DECLARE_TYPE(ZSpriteComponent, ZSerialComponent)

public:
    ZSpriteComponent();
    // Deletes the drawable when no renderable component owns it.
    ~ZSpriteComponent() override;
    ZSpriteComponent(const ZSpriteComponent&) = delete;
    ZSpriteComponent& operator=(const ZSpriteComponent&) = delete;

    void Define(const EZNode& definition, bool fromSavedState) override;
    Z_STATELESS_COMPONENT("Sprite")

    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The matrices answered for "wvpMat" and "uvMat".
    ZMatrix4 GetWorldViewProjection();
    ZMatrix4 GetUVMatrix();
    // Whether "bMirror" is 1.
    bool IsMirrored();

    // The width and height in pixels of the drawable's texture; 0 and 0
    // without a drawable or texture.
    void GetSheetSize(i32& width, i32& height) const;

    ZSpriteDrawable* GetDrawable() const { return drawable; }

    // Red, green, blue, alpha of the three key colours' replacements.
    f32 subpaletteColors[3][4] = {
        {1.0f, 1.0f, 1.0f, 1.0f},
        {0.667f, 0.667f, 0.667f, 1.0f},
        {0.333f, 0.333f, 0.333f, 1.0f},
    };
    ZHashedString subpaletteName;
    // Used in place of the name while it is not the empty hashed string.
    ZHashedString subpaletteOverride;
    bool noPalette = false;

private:
    // Deletes the drawable of an earlier definition, or leaves it to the
    // renderable component that owns it.
    void ReleaseDrawable();

    ZSpriteDrawable* drawable = nullptr;
    // Whether the drawable was handed to a renderable component.
    bool drawableOwned = false;
};

// The subpalette table: subpalette name -> three colours, for every sprite.
class ZSpriteSheets
{
public:
    struct Colors
    {
        f32 rgba[3][4];
    };

    // Copies the colours of the sprite's subpalette (its override when that
    // is not the empty hashed string, else its name) into the sprite; the
    // sprite keeps its colours when the table has no such entry.
    static void Find(ZSpriteComponent* sprite);

    // Refills the table from the node's first "Subpalettes" child: each
    // "Subpalette" child with "Name", "X" and "Y" takes the bitmap's pixels
    // (X, Y), (X + 1, Y), (X + 2, Y), rows counted from the top, as its
    // three colours (a pixel outside the bitmap is 0, 0, 0, 0). A later
    // entry of a name replaces an earlier one.
    static void Load(const EZNode& node, const ZBitmap& bitmap);

    static void Clear();
    static const ZMap<ZHashedString, Colors>& GetTable();
};

// The sprite sheets' bitmap load callback: palette entries 0, 16 and 32
// become pure red, green and blue (their fourth bytes kept). Only 8-bit
// bitmaps with at least 33 palette entries are changed.
void SetDefaultSubpaletteColors(ZBitmap& bitmap);
