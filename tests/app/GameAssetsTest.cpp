// The game's fonts and glyph sets, the HUD's hearts drawn for real and the
// release at shut-down: the game started headless as the program starts it
// (quick start, the built packages), with the HUD's glyph picture replaced
// by a fixture whose heart cells are flat colours, so that the hearts can
// be found in the final picture.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest-spi.h>

#include "../game/GameObjectTestUtil.h"
#include "../game/GameTestUtil.h"
#include "components/ZHealthComponent.h"
#include "core/ZStreamMgr.h"
#include "game/ZConfigVars.h"
#include "game/app/DemoStart.h"
#include "game/app/OstrelGame.h"
#include "game/display/DisplayRegistration.h"
#include "game/display/LowResTargets.h"
#include "game/world/GameEntities.h"
#include "game/world/WorldRegistration.h"
#include "platform/ZGraphicsDevice.h"
#include "render/ZFont.h"
#include "render/ZGlyphSet.h"
#include "render/ZGlyphSetRegistry.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderTarget.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"
#include "render/ZTextureMgr.h"
#include "ui/ZLocMgr.h"

namespace
{
// A 64 x 64 picture of 8 x 8 cells, clear but for the heart cells: full
// red, empty blue, half green (their places in the HUD's glyph table).
std::string HeartFixture()
{
    const u32 side = 64;
    std::string dds = "DDS ";
    auto u32le = [&dds](u32 v) {
        for (int i = 0; i < 4; ++i)
            dds += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    for (u32 v : {124u, 0x100Fu, side, side, side * 4, 0u, 1u})
        u32le(v);
    for (int i = 0; i < 11; ++i)
        u32le(0);
    for (u32 v : {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        u32le(v);
    for (u32 v : {0x1000u, 0u, 0u, 0u, 0u})
        u32le(v);
    for (u32 y = 0; y < side; ++y)
        for (u32 x = 0; x < side; ++x)
        {
            u32 argb = 0;
            if (y < 8 && x >= 8 && x < 16)
                argb = 0xFFFF0000u;
            else if (y < 8 && x >= 16 && x < 24)
                argb = 0xFF0000FFu;
            else if (y < 8 && x >= 24 && x < 32)
                argb = 0xFF00FF00u;
            u32le(argb); // bytes blue, green, red, alpha
        }
    return dds;
}

// Red, green and blue each at least 200 or at most 60, as the mask says.
bool Pure(u32 argb, u32 mask)
{
    for (int shift : {0, 8, 16})
    {
        const u32 c = (argb >> shift) & 0xFF;
        const bool on = ((mask >> shift) & 0xFF) != 0;
        if (on ? c < 200 : c > 60)
            return false;
    }
    return true;
}

bool InGroup(const char* group, ZDrawable* drawable)
{
    ZRenderGroup* g = ZRenderer::GetInstance()->FindGroup(ZHashedString(group));
    if (!g)
        return false;
    for (ZDrawable* d : g->drawables)
        if (d == drawable)
            return true;
    return false;
}

// The set name a font gives an alias, as the hashed name ("-" for none).
u32 Alias(ZFont* font, const char* alias)
{
    const auto* node = font->glyphSetAliases.FindNode(ZHashedString(alias));
    return node ? node->value.GetValue() : ZHashedString("-").GetValue();
}

// Starts the game as the program does (quick start, the built packages),
// with the HUD's glyph picture replaced by the heart fixture when asked.
OstrelGame* StartGame(ScopedHome& home, bool heartFixture)
{
    const std::string folder = home.ProductFolder("Palovex") + "/Config";
    std::error_code notMade;
    std::filesystem::create_directories(folder, notMade);
    EXPECT_FALSE(notMade) << notMade.message();
    EXPECT_TRUE(WriteFileBytes(folder + "/Config.ini",
                               "QuickStart: true\r\n\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 512\r\n"
                               "HeightWindowed: 480\r\nFixedAspectRatio: 1.066667\r\n"));
    if (heartFixture)
    {
        const std::string fixtures = home.Path() + "/fixtures/";
        std::error_code notMade;
        std::filesystem::create_directories(fixtures, notMade);
        EXPECT_FALSE(notMade) << notMade.message();
        EXPECT_TRUE(WriteFileBytes(fixtures + "hud_glyphs.dds", HeartFixture()));
        ZStreamMgr::GetInstance()->AddFolderSource(fixtures.c_str());
    }
    const std::string run = std::string(PALOVEX_RUN_DIR) + "/";
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Engine.zpk").c_str());
    ZStreamMgr::GetInstance()->AddPackageSource((run + "Ostrel.zpk").c_str());
    RegisterWorldWithPhysics();
    RegisterDisplayWithWorld();
    OstrelGame* game = OstrelGame::GetInstance();
    game->preinit();
    game->init();
    game->postinit();
    return game;
}

// The characters of a UTF-8 text (a bad byte as U+FFFD).
std::vector<u32> Characters(const std::string& text)
{
    std::vector<u32> out;
    for (size_t i = 0; i < text.size();)
    {
        const u8 b = static_cast<u8>(text[i]);
        const u32 n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        u32 value = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool good = n > 0 && i + n <= text.size();
        for (u32 k = 1; good && k < n; ++k)
        {
            const u8 c = static_cast<u8>(text[i + k]);
            good = (c & 0xC0) == 0x80;
            value = (value << 6) | (c & 0x3F);
        }
        out.push_back(good ? value : 0xFFFD);
        i += good ? n : 1;
    }
    return out;
}

// The placeholders of a text, sorted: each "{...}" and "[...]" (a key's
// name, a data value, a picture) and each "%" with the character after it
// (a format's value), "%%" aside.
std::vector<std::string> Placeholders(const std::string& text)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '{' || c == '[')
        {
            const size_t close = text.find(c == '{' ? '}' : ']', i);
            if (close == std::string::npos)
                break;
            found.push_back(text.substr(i, close + 1 - i));
            i = close;
        }
        else if (c == '%' && i + 1 < text.size())
        {
            if (text[i + 1] != '%')
                found.push_back(text.substr(i, 2));
            ++i;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Every string table the game ships, in English and in each language that
// comes with it: every character of every text has a glyph in the fonts
// that draw it (the menu and dialog fonts draw them all, the engine's HUD
// font also the status lines of "General"), and each language has an
// entry for every key of the English tables, the campaigns' stories
// ("<ID>_Strings.txt") among them, with the English text's placeholders.
void CheckShippedTexts(OstrelGame* game)
{
    ZLocMgr* loc = ZLocMgr::GetExisting();
    ASSERT_NE(loc, nullptr);
    std::vector<std::string> languages = {""};
    for (const auto& entry : loc->languages)
        languages.push_back(entry.value.name.GetText());
    ASSERT_GE(languages.size(), 2u) << "the game comes with a translation";
    u32 files = 0;
    for (const ZLocStringFile& file : loc->stringFiles)
    {
        const std::string name = file.name.GetText();
        const auto* english = loc->defaultTables.FindNode(file.id);
        ASSERT_NE(english, nullptr) << name;
        std::vector<ZFont*> fonts = {game->GameMenuFont, game->GameDialogFont};
        if (name == "General.txt")
            fonts.push_back(game->GetHUDFont());
        for (const std::string& language : languages)
        {
            ZINIFile* table = language.empty() ? english->value
                                               : loc->LoadStringFile(file, ZString(language.c_str()), false);
            u32 texts = 0;
            table->ForEachKey([&](ZHashedString section, ZHashedString key) {
                ZString text;
                table->GetValue(section, key, text);
                ++texts;
                for (u32 c : Characters(text.GetText()))
                    for (ZFont* font : fonts)
                        EXPECT_NE(font->FindGlyph(c), nullptr)
                            << "U+" << std::hex << c << std::dec << " of " << language << "/" << name << " "
                            << (section.GetString() ? section.GetString() : "") << "." << key.GetString();
            });
            if (!language.empty())
            {
                english->value->ForEachKey([&](ZHashedString section, ZHashedString key) {
                    const std::string where = language + "/" + name + " " +
                                              (section.GetString() ? section.GetString() : "") + "." +
                                              (key.GetString() ? key.GetString() : "");
                    ZString text;
                    ZString original;
                    english->value->GetValue(section, key, original);
                    EXPECT_TRUE(table->GetValue(section, key, text)) << where << " is missing";
                    EXPECT_EQ(Placeholders(text.GetText()), Placeholders(original.GetText())) << where;
                });
            }
            if (table != english->value)
                delete table;
            EXPECT_GT(texts, 0u) << language << "/" << name;
        }
        ++files;
    }
    EXPECT_GE(files, 9u);

    // The television's reset question has "No" and "Cancel" under it, which
    // both keep the settings: in every language it names the two to say so.
    // The bindings prompt names no key it does not mean.
    for (const std::string& language : languages)
    {
        auto text = [&](const char* fileName, const char* section, const char* key) {
            for (const ZLocStringFile& file : loc->stringFiles)
            {
                if (std::string(file.name.GetText()) != fileName)
                    continue;
                const auto* english = loc->defaultTables.FindNode(file.id);
                ZINIFile* table = language.empty() || !english
                                      ? (english ? english->value : nullptr)
                                      : loc->LoadStringFile(file, ZString(language.c_str()), false);
                ZString value;
                if (table)
                    table->GetValue(ZHashedString(section), ZHashedString(key), value);
                if (english && table != english->value)
                    delete table;
                return std::string(value.GetText());
            }
            return std::string();
        };
        // The bindings prompt asks for the input to bind: it names no key
        // but the two whose use it tells of (a key's name there reads as
        // "press that key").
        std::string prompt = text("Menus.txt", "BindingsMenu", "HowTo");
        auto isLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); };
        for (int key = 2; key < 256; ++key)
        {
            const std::string name = text("Input.txt", "Keyboard", ("Key" + std::to_string(key)).c_str());
            if (key == 14 || name.size() < 3)
                continue;  // Backspace, and names of one letter or digit
            for (size_t at = prompt.find(name); at != std::string::npos; at = prompt.find(name, at + 1))
            {
                const bool whole = (at == 0 || !isLetter(prompt[at - 1])) &&
                                   (at + name.size() == prompt.size() || !isLetter(prompt[at + name.size()]));
                EXPECT_FALSE(whole) << language << ": the bindings prompt names the key " << name << ": " << prompt;
            }
        }

        const std::string question = text("OstrelMenus.txt", "OstrelCRTMenu", "ConfirmReset");
        for (const char* button : {"No", "Cancel"})
        {
            const std::string name = text("Menus.txt", "ConfirmationMenu", button);
            EXPECT_FALSE(name.empty()) << language << " " << button;
            EXPECT_NE(question.find(name), std::string::npos)
                << language << ": the television's reset question does not name " << name << ": " << question;
        }
    }

    // What the translators' help promises: the pixel fonts draw Latin-1 and
    // the Cyrillic letters.
    const u32 promised[][2] = {{0xA0, 0xFF}, {0x400, 0x45F}};
    for (ZFont* font : {game->GameMenuFont, game->GameDialogFont})
        for (const auto& range : promised)
            for (u32 c = range[0]; c <= range[1]; ++c)
                EXPECT_NE(font->FindGlyph(c), nullptr) << "U+" << std::hex << c;
}

void CheckAssets(ScopedHome& home)
{
    OstrelGame* game = StartGame(home, true);
    if (::testing::Test::HasFailure())
        return;

    // The glyph sets, registered under their aliases, in the glyph group.
    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    const char* const sets[][2] = {{"xbox", "xbox_pixel"}, {"ps", "ps_pixel"}, {"gen", "gen_pixel"},
                                   {"stat", "stat_glyphs"}, {"hud", "hud_glyphs"}};
    for (u32 i = 0; i < OstrelGame::kPixelGlyphSetCount; ++i)
    {
        ZGlyphAtlas* set = game->PixelGlyphSets[i];
        ASSERT_NE(set, nullptr) << sets[i][1];
        EXPECT_EQ(registry->Find(ZHashedString(sets[i][0]), ZHashedString(sets[i][1])), set) << sets[i][1];
        EXPECT_TRUE(InGroup("Glyph Group", set)) << sets[i][1];
        EXPECT_NE(set->shader, nullptr);
    }
    EXPECT_NE(game->PixelGlyphSets[OstrelGame::kHudGlyphs]->FindGlyph(ZHashedString("heart_full")), nullptr);
    EXPECT_NE(game->PixelGlyphSets[OstrelGame::kPSPixel]->FindGlyph(ZHashedString("touchpad")), nullptr);

    // The fonts: ours, from the content, in their groups, with their
    // alias tables.
    ASSERT_NE(game->GameMenuFont, nullptr);
    ASSERT_NE(game->OverlayFont, nullptr);
    ASSERT_NE(game->GameDialogFont, nullptr);
    EXPECT_EQ(game->GetMenuFont(), game->GameMenuFont);
    EXPECT_EQ(game->GetDialogFont(), game->GameDialogFont);
    EXPECT_EQ(game->GameDialogFont->GetLineHeight(), 8);
    EXPECT_EQ(game->GameMenuFont->GetLineHeight(), 40);
    EXPECT_EQ(game->GameDialogFont->GetGlyphCount(), 308u);
    EXPECT_EQ(game->GameMenuFont->GetGlyphCount(), 308u);
    EXPECT_TRUE(InGroup("__ZOLT_Menu_Group", game->GameMenuFont));
    EXPECT_TRUE(InGroup("__ZOLT_Menu_Group", game->OverlayFont));
    EXPECT_TRUE(InGroup("Font Group", game->GameDialogFont));
    const struct
    {
        ZFont* font;
        const char* aliases[6]; // xbox, ps, gen, ui, stat, hud
    } tables[] = {
        {game->GameMenuFont, {"xbox_menu", "ps_menu", "gen_menu", "ui_menu", "-", "-"}},
        {game->GameDialogFont, {"xbox_pixel", "ps_pixel", "gen_pixel", "-", "stat_glyphs", "hud_glyphs"}},
        {game->OverlayFont, {"-", "-", "-", "-", "-", "-"}},
    };
    const char* const aliasNames[] = {"xbox", "ps", "gen", "ui", "stat", "hud"};
    for (const auto& t : tables)
        for (int a = 0; a < 6; ++a)
            EXPECT_EQ(Alias(t.font, aliasNames[a]), ZHashedString(t.aliases[a]).GetValue())
                << aliasNames[a] << " " << t.aliases[a];
    CheckShippedTexts(game);

    // The demo room with the HUD: a heart for every two of the stick
    // figure's four points at (8, 24) and (16, 24) of the 256 x 240 frame,
    // full, half or empty as its health says, and nothing after them. The
    // figure starts unhurt, and at full health every heart shown is full
    // (a half heart there would read as a hurt figure).
    for (int pass = 0; pass < 600 && !game->DemoRunning && game->PumpMessages(); ++pass)
        game->RunLoopPass();
    ASSERT_TRUE(game->DemoRunning);
    ZHealthComponent* health = game->GetPlayer() ? game->GetPlayer()->GetComponent<ZHealthComponent>() : nullptr;
    ASSERT_NE(health, nullptr);
    ASSERT_EQ(health->maxHealth, 4);
    EXPECT_EQ(health->health, health->maxHealth) << "the figure starts unhurt";
    const u32 full = 0xFF0000u, empty = 0x0000FFu, half = 0x00FF00u;
    const struct
    {
        i32 health; // -1: as the figure starts
        u32 hearts[2];
    } cases[] = {{-1, {full, full}}, {3, {full, half}}, {1, {half, empty}}};
    for (const auto& c : cases)
    {
        if (c.health >= 0)
            health->health = c.health;
        for (int pass = 0; pass < 3 && game->PumpMessages(); ++pass)
            game->RunLoopPass();
        ASSERT_NE(game->CleanFrame, nullptr);
        ZRenderTarget& final = game->CleanFrame->target;
        ASSERT_EQ(final.width, 256);
        ASSERT_EQ(final.height, 240);
        std::vector<u32> pixels(static_cast<size_t>(final.width) * final.height);
        ASSERT_TRUE(ZRenderer::GetInstance()->GetDevice()->ReadPixels(final.texture, pixels.data(),
                                                                      u32(pixels.size() * 4)));
        auto frame = [&](f32 x, f32 y) {
            return pixels[static_cast<size_t>(y) * final.width + static_cast<size_t>(x)];
        };
        for (f32 d : {2.5f, 4.0f, 5.5f})
        {
            for (int slot = 0; slot < 2; ++slot)
            {
                const u32 seen = frame(8.0f + 8.0f * slot + d, 24 + d);
                EXPECT_TRUE(Pure(seen, c.hearts[slot])) << std::hex << seen << " heart " << slot << " at health "
                                                        << std::dec << health->health;
            }
            const u32 after = frame(24 + d, 24 + d);
            EXPECT_FALSE(Pure(after, full) || Pure(after, half) || Pure(after, empty)) << std::hex << after
                                                                                         << " no third heart";
        }
    }
    health->health = health->maxHealth;

    // The release (after the demo's characters go, as at shut-down):
    // everything the game made goes, the world's textures to no
    // reference, and a second call finds nothing left.
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    EXPECT_GT(textures->GetRefCount(ZHashedString("Texture_WorldTiles")), 0);
    EXPECT_GT(textures->GetRefCount(ZHashedString("NTSC_LUT_Texture")), 0);
    StopDemo(game);
    game->ReleaseGameResources();
    for (ZGlyphAtlas* set : game->PixelGlyphSets)
        EXPECT_EQ(set, nullptr);
    EXPECT_EQ(registry->Find(ZHashedString("hud"), ZHashedString("hud_glyphs")), nullptr);
    EXPECT_EQ(registry->Find(ZHashedString("xbox"), ZHashedString("xbox_pixel")), nullptr);
    EXPECT_NE(registry->Find(ZHashedString("xbox"), ZHashedString("xbox_menu")), nullptr); // the engine's stays
    EXPECT_EQ(game->GameMenuFont, nullptr);
    EXPECT_EQ(game->OverlayFont, nullptr);
    EXPECT_EQ(game->GameDialogFont, nullptr);
    EXPECT_FALSE(InGroup("Font Group", game->GetDialogFont()));
    EXPECT_EQ(game->GetPlayer(), nullptr);
    EXPECT_EQ(game->World, nullptr);
    EXPECT_EQ(game->DynWorld, nullptr);
    EXPECT_EQ(game->SpriteQuad, nullptr);
    EXPECT_EQ(game->CameraViews[0], nullptr);
    EXPECT_EQ(game->CleanFrame, nullptr);
    EXPECT_EQ(game->TuneVoice, nullptr);
    EXPECT_EQ(textures->GetRefCount(ZHashedString("Texture_WorldTiles")), 0);
    EXPECT_EQ(textures->GetRefCount(ZHashedString("NTSC_LUT_Texture")), 0);
    game->ReleaseGameResources();
}

// One cell of a glyph set's picture as the set draws it: the texels of its
// texture under the cell's rectangle, 0xAARRGGBB.
struct CellPicture
{
    int width = 0;
    int height = 0;
    std::vector<u32> argb;

    u32 At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    bool operator==(const CellPicture& other) const
    {
        return width == other.width && height == other.height && argb == other.argb;
    }
};

CellPicture ReadCell(ZGlyphSet* set, const char* name)
{
    CellPicture picture;
    ZShader* shader = set ? dynamic_cast<ZShader*>(set->shader) : nullptr;
    ZTexture* texture = shader ? ZTextureMgr::GetInstance()->FindTexture(shader->elementTexture.id) : nullptr;
    const ZGlyphCell* cell = set ? set->FindGlyph(ZHashedString(name)) : nullptr;
    EXPECT_TRUE(texture && texture->texture && cell) << name;
    if (!texture || !texture->texture || !cell)
        return picture;
    const ZGfxTextureDesc& desc = ZGraphicsDevice::GetTextureDesc(texture->texture);
    std::vector<u32> texels(static_cast<size_t>(desc.width) * desc.height);
    EXPECT_EQ(ZGfxBytesPerPixel(desc.format), 4u);
    EXPECT_TRUE(ZRenderer::GetInstance()->GetDevice()->ReadTextureLevel(texture->texture, 0, 0, texels.data(),
                                                                        u32(texels.size() * 4)));
    const int x0 = static_cast<int>(cell->u * desc.width + 0.5f);
    const int y0 = static_cast<int>(cell->v * desc.height + 0.5f);
    picture.width = static_cast<int>(cell->du * desc.width + 0.5f);
    picture.height = static_cast<int>(cell->dv * desc.height + 0.5f);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.argb.push_back(texels[static_cast<size_t>(y0 + y) * desc.width + x0 + x]);
    return picture;
}

// The colour that covers most of a cell's opaque texels: the button's.
u32 ButtonColour(const CellPicture& picture)
{
    std::map<u32, int> counts;
    for (u32 texel : picture.argb)
        if ((texel >> 24) >= 0x80)
            ++counts[texel & 0xFFFFFFu];
    u32 best = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most)
            best = colour, most = count;
    return best;
}

// Whether a texel is of the picture on the button: opaque and far from the
// button's colour.
bool Ink(const CellPicture& picture, u32 button, int x, int y)
{
    const u32 texel = picture.At(x, y);
    if ((texel >> 24) < 0x80)
        return false;
    int distance = 0;
    for (int shift : {0, 8, 16})
        distance += std::abs(static_cast<int>((texel >> shift) & 0xFF) - static_cast<int>((button >> shift) & 0xFF));
    return distance >= 120;
}

// The button pictures of the three controller families, in the engine's
// menu sets and in the game's pixel sets: each family's face buttons are
// its own. The PlayStation pad's bottom face button is a cross (its middle
// and its four diagonal arms inked, the points straight above, below and
// beside the middle not), never the Xbox pad's letter; the four face
// buttons of a family differ, and no two families share a face button.
void CheckButtonPictures(ScopedHome& home)
{
    OstrelGame* game = StartGame(home, false);
    ZGlyphSetRegistry* registry = ZGlyphSetRegistry::GetInstance();
    const char* const families[] = {"xbox", "ps", "gen"};
    const char* const faces[] = {"a", "b", "x", "y"};
    const struct
    {
        const char* place;
        ZGlyphSet* sets[3];
        int arm;  // texels from the middle to a point on a cross's arm
    } places[] = {
        {"menu",
         {registry->Find(ZHashedString("xbox"), ZHashedString("xbox_menu")),
          registry->Find(ZHashedString("ps"), ZHashedString("ps_menu")),
          registry->Find(ZHashedString("gen"), ZHashedString("gen_menu"))},
         4},
        {"pixel",
         {game->PixelGlyphSets[OstrelGame::kXboxPixel], game->PixelGlyphSets[OstrelGame::kPSPixel],
          game->PixelGlyphSets[OstrelGame::kGenPixel]},
         1},
    };
    for (const auto& place : places)
    {
        CellPicture pictures[3][4];
        for (int f = 0; f < 3; ++f)
        {
            ASSERT_NE(place.sets[f], nullptr) << place.place << " " << families[f];
            for (int b = 0; b < 4; ++b)
                pictures[f][b] = ReadCell(place.sets[f], faces[b]);
        }
        for (int f = 0; f < 3; ++f)
            for (int b = 0; b < 4; ++b)
            {
                ASSERT_GT(pictures[f][b].width, 0);
                for (int g = 0; g < 3; ++g)
                {
                    if (g == f)
                        continue;
                    EXPECT_FALSE(pictures[f][b] == pictures[g][b])
                        << place.place << ": " << families[f] << " and " << families[g] << " share \"" << faces[b]
                        << "\"";
                }
                for (int c = b + 1; c < 4; ++c)
                    EXPECT_FALSE(pictures[f][b] == pictures[f][c])
                        << place.place << " " << families[f] << ": \"" << faces[b] << "\" and \"" << faces[c]
                        << "\" look alike";
            }

        // The cross, found around the middle of the inked texels.
        const CellPicture& cross = pictures[1][0];
        const u32 button = ButtonColour(cross);
        int inked = 0, sumX = 0, sumY = 0;
        for (int y = 0; y < cross.height; ++y)
            for (int x = 0; x < cross.width; ++x)
                if (Ink(cross, button, x, y))
                    ++inked, sumX += x, sumY += y;
        ASSERT_GT(inked, 0) << place.place << ": the cross is drawn";
        const int cx = sumX / inked, cy = sumY / inked;
        const int a = place.arm;
        EXPECT_TRUE(Ink(cross, button, cx, cy)) << place.place << ": the cross's middle";
        for (const auto& [dx, dy] : {std::pair{-a, -a}, {a, -a}, {-a, a}, {a, a}})
            EXPECT_TRUE(Ink(cross, button, cx + dx, cy + dy)) << place.place << ": the arm at " << dx << ", " << dy;
        for (const auto& [dx, dy] : {std::pair{0, -a - 1}, {0, a + 1}, {-a - 1, 0}, {a + 1, 0}})
            EXPECT_FALSE(Ink(cross, button, cx + dx, cy + dy))
                << place.place << ": between the arms at " << dx << ", " << dy;
        // Its colour is the cross's blue.
        const u32 ink = cross.At(cx + a, cy + a);
        EXPECT_GT(ink & 0xFF, (ink >> 16) & 0xFF) << std::hex << ink << " is blue rather than red";
    }
    game->ReleaseGameResources();
}

TEST(GameAssetsTest, EachControllerFamilyShowsItsOwnButtons)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([] {
            ResetGameSingletons();
            ScopedHome home;
            CheckButtonPictures(home);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                game->Shutdown();
            ResetGameSingletons();
            ZConfigVars::Clear();
        }),
        ::testing::ExitedWithCode(0), "");
}

TEST(GameAssetsTest, FontsGlyphSetsHeartsAndRelease)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        RunChecksAndExit([] {
            ResetGameSingletons();
            ScopedHome home;
            CheckAssets(home);
            if (ZBaseGame* game = ZBaseGame::GetExistingGame())
                game->Shutdown();
            ResetGameSingletons();
            ZConfigVars::Clear();
        }),
        ::testing::ExitedWithCode(0), "");
}
} // namespace
