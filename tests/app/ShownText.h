// Words read from a picture of the game as the pixel font draws them: each
// glyph as the font's source gives it (its rows, one empty column between
// glyphs), found where every drawn pixel is in the text's colour and every
// other one is not.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GameRun.h"

namespace shown_text
{
// A glyph of the pixel font's source: its rows, top first, '#' drawn.
using Glyph = std::vector<std::string>;

// Appends the UTF-8 form of a character of the Basic Multilingual Plane.
inline void AppendUTF8(std::string& out, u32 code)
{
    if (code < 0x80)
        out += static_cast<char>(code);
    else if (code < 0x800)
    {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The glyphs of PressStart2P_6_Var.font.txt by character (UTF-8 bytes).
inline std::map<std::string, Glyph> ReadFontSource()
{
    std::map<std::string, Glyph> glyphs;
    std::ifstream in(game_run::ContentFolder() + "PressStart2P_6_Var.font.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        Glyph rows;
        for (std::string row; words >> row;)
            rows.push_back(row);
        if (rows.size() != 8)
            continue;  // the header's settings
        if (name.size() == 6 && name.compare(0, 2, "U+") == 0)
        {
            const unsigned long code = std::stoul(name.substr(2), nullptr, 16);
            name.clear();
            AppendUTF8(name, static_cast<u32>(code));
        }
        glyphs[name] = rows;
    }
    return glyphs;
}

// The words as the font draws them: eight rows, '#' drawn, a column
// between glyphs.
inline Glyph Draw(const std::map<std::string, Glyph>& font, const std::string& words)
{
    Glyph drawn(8);
    for (size_t i = 0; i < words.size();)
    {
        const unsigned char b = static_cast<unsigned char>(words[i]);
        const size_t n = b < 0x80 ? 1 : b >= 0xE0 ? 3 : 2;
        const auto glyph = font.find(words.substr(i, n));
        EXPECT_NE(glyph, font.end()) << "the font lacks a character of " << words;
        if (glyph == font.end())
            return Glyph();
        for (size_t row = 0; row < 8; ++row)
            drawn[row] += (i > 0 ? "." : "") + glyph->second[row];
        i += n;
    }
    return drawn;
}

// Where the picture shows the words, with the rows top <= y < bottom (the
// whole picture when bottom is 0): the top left corner of each place whose
// drawn pixels are in the text's colour (the dialog's white unless given)
// and whose others are not.
inline std::vector<std::pair<int, int>> WhereShown(const game_run::Picture& picture, const Glyph& words,
                                                   u32 colour = 0xFCFCFCu, int top = 0, int bottom = 0)
{
    std::vector<std::pair<int, int>> found;
    if (words.empty())
        return found;
    const int w = static_cast<int>(words[0].size());
    const int end = bottom > 0 && bottom < picture.height ? bottom : picture.height;
    auto white = [&](int x, int y) { return game_run::Near(picture.At(x, y), colour, 8); };
    for (int y = top; y + 8 <= end; ++y)
        for (int left = 0; left + w <= picture.width; ++left)
        {
            bool match = true;
            for (int row = 0; row < 8 && match; ++row)
                for (int x = 0; x < w && match; ++x)
                    match = white(left + x, y + row) == (words[row][x] == '#');
            if (match)
                found.emplace_back(left, y);
        }
    return found;
}

// Whether the picture shows the words somewhere, as above.
inline bool Shows(const game_run::Picture& picture, const Glyph& words, u32 colour = 0xFCFCFCu)
{
    return !WhereShown(picture, words, colour).empty();
}

// The knives' count as the HUD shows it over the play area: its counters
// are two rows of two digits each, coins and keys over knives and bombs,
// so the knives' are the leftmost number of the lower row. -1 when no
// number shows there.
inline int ShownKnives(const game_run::Picture& frame)
{
    static const std::map<std::string, Glyph> font = ReadFontSource();
    int count = -1, row = -1, column = 0;
    for (int n = 0; n < 100; ++n)
    {
        const std::string digits = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
        for (const auto& [left, top] : WhereShown(frame, Draw(font, digits), 0xFCFCFCu, 0, GameRun::kPlayTop))
            if (top > row || (top == row && left < column))
                count = n, row = top, column = left;
    }
    return count;
}
} // namespace shown_text
