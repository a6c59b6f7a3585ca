/*
 * Exercises a console built on its own, without a game: text added as lines, lines added by
 * several threads at once, and command lines cut into words. The line tests put text in through
 * AddLine and read it back by counting up from the bottom with Newest. The word tests go through
 * Words, which turns the list filled by Tokenize into plain strings, so that a whole result can be
 * compared at once. Tokenize needs no console, and the tests that do need one build their own, so
 * no lines pass between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "game/ZConsole.h"

namespace
{
std::vector<std::string> Words(const char* text, bool* endedBySpace = nullptr)
{
    ZWordList words;
    const bool ended = ZConsole::Tokenize(text, words);
    if (endedBySpace)
        *endedBySpace = ended;
    std::vector<std::string> out;
    // Copied into strings because the list hands out bare char pointers and goes out of scope on
    // return.
    for (const char* w : words)
        out.push_back(w);
    return out;
}

std::string Newest(const ZConsole& console, int back = 0)
{
    // The highest index is the bottom line, so back = 1 reads the line just above it.
    return console.GetLine(ZConsole::kLineCount - 1 - back).GetText();
}
} // namespace

TEST(ZConsole, AddLineSplitsAtLineBreaksAndScrolls)
{
    ZConsole console;
    console.AddLine("one\ntwo\nthree");
    EXPECT_EQ(Newest(console, 2), "one");
    EXPECT_EQ(Newest(console, 1), "two");
    EXPECT_EQ(Newest(console, 0), "three");
    EXPECT_EQ(Newest(console, 3), "");

    // Null is not ignored: it adds an empty line and pushes "three" up by one.
    console.AddLine(nullptr);
    EXPECT_EQ(Newest(console), "");
    EXPECT_EQ(Newest(console, 1), "three");

    // One line more than the 24 rows, so exactly one is lost.
    for (int i = 0; i < 25; ++i)
        console.AddLine(std::to_string(i).c_str());
    EXPECT_EQ(console.GetLine(0).GetText(), std::string("1")); // "0" scrolled out
    EXPECT_EQ(Newest(console), "24");

    console.ClearLines();
    for (int i = 0; i < ZConsole::kLineCount; ++i)
        EXPECT_TRUE(console.GetLine(i).IsEmpty());
}

TEST(ZConsole, LongPieceContinuesOnTheNextLineBetweenCharacters)
{
    ZConsole console;
    // 255 ASCII bytes and then a two-byte character: the character must not
    // be cut in half at the 256-byte limit.
    std::string text(255, 'a');
    text += "\xC3\xA9tail";
    // The text is longer than one row: bytes 255 and 256 are the two halves of one character, so
    // the first row ends after 255 bytes and the whole character starts the next.
    console.AddLine(text.c_str());
    EXPECT_EQ(Newest(console, 1), std::string(255, 'a'));
    EXPECT_EQ(Newest(console), "\xC3\xA9tail");

    // A piece that fills the row exactly must not leave an empty continuation row behind it.
    std::string exact(ZConsole::kLineBytes, 'b');
    console.AddLine(exact.c_str());
    EXPECT_EQ(Newest(console), exact);
    EXPECT_EQ(Newest(console, 1), "\xC3\xA9tail");
}

TEST(ZConsole, AddLineIsSafeFromManyThreads)
{
    ZConsole console;
    const std::string texts[] = {std::string(200, 'x'), std::string(120, 'y'), "short"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&console, &texts, t] {
            // The offset t makes the threads add texts of different lengths side by side, so a
            // mixed or half-written row would match none of the three. The 2000 lines overfill the
            // console, so no row is still empty at the end.
            for (int i = 0; i < 500; ++i)
                console.AddLine(texts[(t + i) % 3].c_str());
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < ZConsole::kLineCount; ++i)
    {
        const std::string line = console.GetLine(i).GetText();
        EXPECT_TRUE(line == texts[0] || line == texts[1] || line == texts[2]) << line;
    }
}

TEST(ZConsole, TokenizeSplitsWordsAndQuotes)
{
    const struct
    {
        const char* text;
        std::vector<std::string> words;
        // True once a blank or a closing quote has ended a word, wherever that happens: "say
        // don't" style text gives true without a trailing blank, while a lone "set" gives false.
        bool endedBySpace;
    } cases[] = {
        {"", {}, false},
        {"  \t\r\n ", {}, false},
        {"set", {"set"}, false},
        {"set ", {"set"}, true},
        {"set Video VSync false", {"set", "Video", "VSync", "false"}, true},
        {"say \"hello world\"", {"say", "hello world"}, true},
        {"say 'single quotes'x", {"say", "single quotes", "x"}, true},
        {"don't stop", {"don't", "stop"}, true},
        {"go \"to the end", {"go", "to the end"}, true},
        {"\"unclosed", {"unclosed"}, false},
        {"a\"b c", {"a\"b", "c"}, true},
        {"\"\" empty", {"", "empty"}, true},
        {"tab\tand\vfeed\fend", {"tab", "and", "feed", "end"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        bool ended = false;
        EXPECT_EQ(Words(c.text, &ended), c.words);
        EXPECT_EQ(ended, c.endedBySpace);
    }
}

TEST(ZConsole, TokenizeKeepsEveryWordOfAVeryLongLine)
{
    std::string line;
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i)
    {
        expected.push_back("word" + std::to_string(i));
        line += expected.back() + (i % 7 == 0 ? "\t" : " ");
    }
    line += "\"quoted tail with spaces\"";
    expected.push_back("quoted tail with spaces");
    EXPECT_EQ(Words(line.c_str()), expected);

    // A short line after it still works, and so does a word of the last
    // call handed back in.
    ZWordList words;
    ZConsole::Tokenize("alpha beta", words);
    // The input is the second word held by the list that is about to be refilled, so Tokenize must
    // not lose the text while it replaces the words.
    ZConsole::Tokenize(words[1], words);
    ASSERT_EQ(words.Count(), 1u);
    EXPECT_STREQ(words[0], "beta");

    // A line of exactly 64 characters and one of 65.
    EXPECT_EQ(Words(std::string(64, 'q').c_str()), std::vector<std::string>{std::string(64, 'q')});
    EXPECT_EQ(Words(std::string(65, 'r').c_str()), std::vector<std::string>{std::string(65, 'r')});
}
