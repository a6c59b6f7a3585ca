/*
 * Fills font and screen-shader objects from fixed names: a font loads a glyph table, a shader gets
 * its effect, technique and two textures. The shader functions go through Define, the font
 * functions through LoadFont, and both helpers hand back the pointer they were given, null
 * included. A glyph table and its texture are tied only by the names written here
 * ("Structia_40_1024.uv" and "Structia_40_1024.dds"), so replace the two together or the
 * rectangles will point at the wrong pixels.
 */
#include "render/ZFontDefs.h"

#include "core/ZHashedString.h"
#include "render/ZFont.h"
#include "render/ZShader.h"

namespace
{
const char* const kFontEffect = "__ZOLT_Default_HUD.fxo";
const char* const kFontEffectName = "__Default_Font Shader";
const char* const kGlyphEffect = "__ZOLT_Default_Glyph.fxo";
const char* const kGlyphEffectName = "__Default_Glyph Shader";

// The font flag picks the effect file and the effect id together, so the two cannot disagree. A
// caller that names no modulation texture gets the default pair.
ZShader* Define(ZShader* shader, bool font, const char* texture, const char* textureName,
                const char* modTexture = "mod_white.dds", const char* modTextureName = "__Default_Mod")
{
    if (!shader)
        return nullptr;
    shader->effectFile = font ? kFontEffect : kGlyphEffect;
    shader->effectId = ZHashedString(font ? kFontEffectName : kGlyphEffectName);
    shader->techniqueName = ZHashedString("HUD");
    shader->elementTexture.fileName = texture;
    // The id is hashed from the texture's own name, not from the file: "PressStart2P_6_Var.dds"
    // goes by "Game Font Texture".
    shader->elementTexture.id = ZHashedString(textureName);
    shader->modulationTexture.fileName = modTexture;
    shader->modulationTexture.id = ZHashedString(modTextureName);
    return shader;
}

// The result of Load is not passed on: a non-null return does not mean that the table was read.
ZFont* LoadFont(ZFont* font, const char* table)
{
    if (font)
        font->Load(table);
    return font;
}
}  // namespace

ZFont* InitGameFont(ZFont* font) { return LoadFont(font, "Structia_40_1024.uv"); }
ZFont* InitPixelFont(ZFont* font) { return LoadFont(font, "PressStart2P_6_Var.uv"); }
ZFont* InitDefaultHUDFont(ZFont* font) { return LoadFont(font, "Font_Tahoma_8_256.uv"); }

ZShader* InitGameFontMenuShader(ZShader* s)
{
    // The same element texture as the HUD version below, but with an overlay in place of the
    // default modulation texture.
    return Define(s, true, "Structia_40_1024.dds", "FONT_Structia_40_1024", "ost_font_overlay.dds", "OST_FONT_MOD_TEX");
}
ZShader* InitGameFontHUDShader(ZShader* s) { return Define(s, true, "Structia_40_1024.dds", "FONT_Structia_40_1024"); }
ZShader* InitPixelFontShader(ZShader* s) { return Define(s, true, "PressStart2P_6_Var.dds", "Game Font Texture"); }
ZShader* InitXboxPixelGlyphShader(ZShader* s) { return Define(s, false, "xbox_pixel.dds", "XBOX_BUTTONS_GLYPHS_PIXEL"); }
ZShader* InitPSPixelGlyphShader(ZShader* s) { return Define(s, false, "ps_pixel.dds", "PS_BUTTONS_GLYPHS_PIXEL"); }
ZShader* InitGenericPixelGlyphShader(ZShader* s) { return Define(s, false, "gen_pixel.dds", "GEN_BUTTONS_GLYPHS_PIXEL"); }
ZShader* InitStatusGlyphShader(ZShader* s) { return Define(s, false, "status_glyphs.dds", "STATUS_GLYPHS"); }
ZShader* InitHUDGlyphShader(ZShader* s) { return Define(s, false, "hud_glyphs.dds", "HUD_GLYPHS"); }
ZShader* InitXboxHUDGlyphShader(ZShader* s) { return Define(s, false, "xbox_dxt5.dds", "XBOX_BUTTONS_GLYPHS"); }
// Same names as the HUD version; only the object passed in can differ.
ZShader* InitXboxMenuGlyphShader(ZShader* s) { return Define(s, false, "xbox_dxt5.dds", "XBOX_BUTTONS_GLYPHS"); }
ZShader* InitDefaultHUDFontShader(ZShader* s) { return Define(s, true, "Font_Tahoma_8_256.dds", "__Default_Font_Tahoma_8"); }
ZShader* InitDefaultMenuFontShader(ZShader* s) { return Define(s, true, "Font_Tahoma_8_256.dds", "__Default_Font_Tahoma_8"); }
ZShader* InitPSHUDGlyphShader(ZShader* s) { return Define(s, false, "ps_dxt5.dds", "PS_BUTTONS_GLYPHS"); }
ZShader* InitPSMenuGlyphShader(ZShader* s) { return Define(s, false, "ps_dxt5.dds", "PS_BUTTONS_GLYPHS"); }
ZShader* InitGenericHUDGlyphShader(ZShader* s) { return Define(s, false, "gen_dxt5.dds", "GEN_BUTTONS_GLYPHS"); }
ZShader* InitGenericMenuGlyphShader(ZShader* s) { return Define(s, false, "gen_dxt5.dds", "GEN_BUTTONS_GLYPHS"); }
ZShader* InitUIMenuGlyphShader(ZShader* s) { return Define(s, false, "uiglyphs.dds", "UI_GLYPHS"); }
