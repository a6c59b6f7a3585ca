// Every text of the campaign's string tables, shown in the dialog box of
// the running game in English and in German, is drawn whole: the glyphs
// the dialog font lays out for the box, page after page, read back as
// characters, are the text the table writes (placeholders filled in, line
// breaks aside) to its last character, and each of them is on the drawn
// picture (white pixels where it stands). The entries are read from the
// string tables as they stand, so a text added to either table is checked
// too.
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GameRun.h"
#include "ShownText.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogProviderComponent.h"
#include "components/ZDialogText.h"
#include "game/ZLanguageSetting.h"
#include "render/ZFont.h"

namespace
{
using Entry = std::pair<std::string, std::string>;  // section, key

// Every entry of a string table source with its text as written, in file
// order.
std::vector<std::pair<Entry, std::string>> Entries(const std::string& file)
{
    std::vector<std::pair<Entry, std::string>> out;
    std::istringstream in(game_run::ReadText(game_run::ContentFolder() + file));
    std::string line;
    std::string section;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[' && line.back() == ']')
        {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos || section.empty())
            continue;
        size_t text = colon + 1;
        while (text < line.size() && line[text] == ' ')
            ++text;
        out.push_back({{section, line.substr(0, colon)}, line.substr(text)});
    }
    return out;
}

// Runs of blanks and line breaks as one space, none at either end.
std::string Words(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        const bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank)
        {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        }
        else
            out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

struct Quad
{
    f32 left, top;
    u32 code;
};

struct Collected
{
    std::map<std::tuple<f32, f32, f32, f32>, u32> codes;  // texture rectangle -> character
    std::vector<Quad> quads;
    u32 colour = 0;
};

void Collect(void* user, const ZTextVertex* vertices, u32 quads)
{
    Collected& c = *static_cast<Collected*>(user);
    for (u32 q = 0; q < quads; ++q)
    {
        const ZTextVertex* v = vertices + q * 4;
        if (v[0].color != c.colour)
            continue;  // a shadow, or another text's colour
        const auto found = c.codes.find({v[0].u, v[0].v, v[3].u, v[3].v});
        // Layout y grows upward: the screen's top is its negative.
        c.quads.push_back({v[0].x, -v[0].y, found == c.codes.end() ? 0xFFFDu : found->second});
    }
}

// The characters the dialog font lays out inside the dialog page's box in
// the text colour, line by line from the top, the lines joined by spaces;
// their quads in glyphs.
std::string ShownPage(ZFont* font, const ZDialogConsumerComponent* consumer, std::vector<Quad>& glyphs)
{
    Collected collected;
    collected.colour = 0xFFFCFCFCu;
    for (u32 code = 0x20; code < 0x3000; ++code)
        if (const ZFontGlyph* g = font->FindGlyph(code))
            collected.codes.emplace(std::make_tuple(g->u1, g->v1, g->u2, g->v2), code);
    // The page's record: the text the consumer queued from its page.
    const char* pageChars = consumer->page.GetText();
    const std::string pageText = pageChars ? pageChars : "";
    const ZTextRecord* page = nullptr;
    for (const ZTextRecord& r : font->GetQueue())
        if (r.topColor == collected.colour && r.heightLimit > 0.0f && r.length > 0 && r.length <= pageText.size() &&
            std::string(r.text, r.length) == pageText.substr(0, r.length))
            page = &r;
    if (!page)
        return "<no page queued>";
    font->LayoutQueue(&Collect, &collected);
    std::vector<Quad> inside;
    for (const Quad& q : collected.quads)
    {
        bool other = false;  // a glyph of another text of the box (the accept prompt)
        for (const ZTextRecord& r : font->GetQueue())
            other = other || (&r != page && r.topColor == collected.colour && std::abs(q.top - r.y) < 1.0f &&
                              q.left >= r.x - 1.0f);
        if (!other && q.left >= page->x - 1.0f && q.left < page->x + page->widthLimit && q.top >= page->y - 1.0f &&
            q.top < page->y + page->heightLimit)
            inside.push_back(q);
    }
    std::stable_sort(inside.begin(), inside.end(), [](const Quad& a, const Quad& b) {
        return a.top + 0.5f < b.top || (std::abs(a.top - b.top) <= 0.5f && a.left < b.left);
    });
    std::string out;
    f32 lineTop = -1.0f;
    f32 lastRight = 0.0f;
    for (const Quad& q : inside)
    {
        if (lineTop >= 0.0f && std::abs(q.top - lineTop) > 0.5f)
            out += ' ';
        else if (lineTop >= 0.0f && q.left - lastRight > 2.0f)
            out += ' ';
        lineTop = q.top;
        const ZFontGlyph* g = font->FindGlyph(q.code);
        lastRight = q.left + (g ? g->width + 0.5f : 8.0f);
        shown_text::AppendUTF8(out, q.code);
    }
    glyphs = inside;
    return out;
}

void EveryTextIsShownWhole()
{
    ScopedHome home;
    GameRun run(home);
    ASSERT_TRUE(run.Started());
    run.StepFor(0.3f);
    ZEntity* sign = GameRun::FindByGuid(0x12);
    ASSERT_NE(sign, nullptr);
    ZDialogProviderComponent* provider = sign->GetComponent<ZDialogProviderComponent>();
    ZDialogConsumerComponent* consumer = run.Player()->GetComponent<ZDialogConsumerComponent>();
    ZFont* font = run.game->GetDialogFont();
    ASSERT_TRUE(provider && consumer && font);

    // The texts of each language as its table writes them: German ones
    // where the German table has the entry, else the English ones.
    const std::vector<std::pair<Entry, std::string>> english = Entries("Ostrel_Strings.txt");
    const std::vector<std::pair<Entry, std::string>> german = Entries("de/Ostrel_Strings.txt");
    ASSERT_GT(english.size(), 20u);
    std::map<Entry, std::string> written[2];
    for (const auto& [entry, text] : english)
        written[0][entry] = written[1][entry] = text;
    for (const auto& [entry, text] : german)
        written[1][entry] = text;

    // As the speaker shows a dialog text: placeholders filled in for the
    // listener, line breaks written out.
    auto asShown = [&](ZString text) {
        provider->consumer = ZHandle::FromObject(consumer);
        FormatDialogText(provider, text);
        return UnescapeDialogNewlines(text);
    };
    for (int language = 0; language < 2; ++language)
    {
        ZLanguageSetting::Apply(language == 0 ? "" : "Deutsch");
        run.StepFor(0.1f);
        for (const auto& [entry, source] : written[language])
        {
            const auto& [section, key] = entry;
            const std::string where = std::string(language == 0 ? "English " : "Deutsch ") + section + "/" + key;
            // The game's own look-up, shown; the source's text, filled in.
            const ZString text = asShown(run.game->ResolveString(
                ZHashedString("Strings"), ZHashedString(section.c_str()), ZHashedString(key.c_str())));
            const ZString expected = asShown(ZString(source.c_str()));
            EXPECT_EQ(std::string(text.GetText()), std::string(expected.GetText())) << where;
            provider->text = text;
            consumer->BindTo(provider);
            std::string shown;
            for (int page = 0; page < 8 && consumer->GetProvider(); ++page)
            {
                ASSERT_TRUE(run.StepUntil([&] { return consumer->revealed >= consumer->page.CharCount() -
                                                           consumer->pending.CharCount(); },
                                          600))
                    << where;
                run.Step();  // laid out once more, whole
                std::vector<Quad> glyphs;
                shown += (shown.empty() ? "" : " ") + ShownPage(font, consumer, glyphs);
                // Each glyph laid out is on the picture: white pixels where
                // it stands (a blank is a glyph without any).
                run.Draw();
                const game_run::Picture picture = run.ReadFrame();
                for (const Quad& q : glyphs)
                {
                    const ZFontGlyph* g = font->FindGlyph(q.code);
                    if (q.code == ' ' || !g || picture.pixels.empty())
                        continue;
                    int lit = 0;
                    for (int y = static_cast<int>(q.top); y < static_cast<int>(q.top) + font->GetLineHeight(); ++y)
                        for (int x = static_cast<int>(q.left); x <= static_cast<int>(q.left + g->width); ++x)
                            if (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                                game_run::Near(picture.At(x, y), 0xFCFCFCu, 24))
                                ++lit;
                    std::string c;
                    shown_text::AppendUTF8(c, q.code);
                    EXPECT_GT(lit, 0) << where << ": \"" << c << "\" at " << q.left << "," << q.top
                                      << " is not on the picture";
                }
                if (consumer->pending.IsEmpty())
                    break;
                consumer->Advance();
            }
            EXPECT_EQ(Words(shown), Words(expected.GetText())) << where;
            consumer->CloseDialog();
            run.StepFor(0.05f);
        }
    }
}

TEST(ShownDialogTextTest, EveryEntryOfTheStringTablesIsDrawnWholeInEnglishAndGerman)
{
    RunGameInChild(&EveryTextIsShownWhole);
}
} // namespace
