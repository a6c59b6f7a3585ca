// The engine's and the game's font and screen-shader definitions: each
// fills one object with names (glyph table; effect, technique and
// textures). Nothing is acquired here: the creator of a shader calls
// ZShader::AcquireResources afterwards.
#pragma once

class ZFont;
class ZShader;

// Fonts: load their glyph tables.
ZFont* InitGameFont(ZFont* font);          // "Structia_40_1024.uv"
ZFont* InitPixelFont(ZFont* font);         // "PressStart2P_6_Var.uv"
ZFont* InitDefaultHUDFont(ZFont* font);    // "Font_Tahoma_8_256.uv"

// Font shaders ("__ZOLT_Default_HUD.fxo", "__Default_Font Shader") and glyph
// shaders ("__ZOLT_Default_Glyph.fxo", "__Default_Glyph Shader"), all with
// the technique "HUD" and, unless noted, the modulation texture
// "mod_white.dds" ("__Default_Mod"). The class of the object (HUD screen
// shader, menu shader or a game class) is the caller's.
ZShader* InitGameFontMenuShader(ZShader* shader);
ZShader* InitGameFontHUDShader(ZShader* shader);
ZShader* InitPixelFontShader(ZShader* shader);
ZShader* InitXboxPixelGlyphShader(ZShader* shader);
ZShader* InitPSPixelGlyphShader(ZShader* shader);
ZShader* InitGenericPixelGlyphShader(ZShader* shader);
ZShader* InitStatusGlyphShader(ZShader* shader);
ZShader* InitHUDGlyphShader(ZShader* shader);
ZShader* InitXboxHUDGlyphShader(ZShader* shader);
ZShader* InitXboxMenuGlyphShader(ZShader* shader);
ZShader* InitDefaultHUDFontShader(ZShader* shader);
ZShader* InitDefaultMenuFontShader(ZShader* shader);
ZShader* InitPSHUDGlyphShader(ZShader* shader);
ZShader* InitPSMenuGlyphShader(ZShader* shader);
ZShader* InitGenericHUDGlyphShader(ZShader* shader);
ZShader* InitGenericMenuGlyphShader(ZShader* shader);
ZShader* InitUIMenuGlyphShader(ZShader* shader);
