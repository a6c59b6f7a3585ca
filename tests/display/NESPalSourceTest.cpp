// The palette tool's settings source: what it reads (the demo's file, hand
// edits), and what it refuses with the line.
#include <gtest/gtest.h>

#include <string>

#include "zpack/ZToolFiles.h"
#include "znespal/ZNESPalSource.h"

// Runs ZNESPalSource::Parse over a table of short texts and then over the demo's own file. A text
// that is read must give the three settings, and one that is refused must give a message naming
// the line and leave the settings as they were.
TEST(NESPalSourceTest, ReadsSettingsAndRefusesWithTheLine)
{
    // The comment line is 302 characters long, and the setting after it must still be read as a
    // line of its own.
    const std::string longComment = "# " + std::string(300, 'c') + "\nIScalar 2\n";
    const struct
    {
        const char* what;
        // A std::string, because the zero byte row needs its explicit length of 7 to keep the byte
        // after "Tint 1".
        std::string text;
        bool read;
        // Settings that a text leaves out are expected at their defaults: "by hand" names no
        // IScalar and so expects 1.75.
        ZNESPalSettings settings;  // when read
        // 1e39 counts as not finite because it lies beyond the largest f32, about 3.4e38.
        const char* error;         // the refusal's beginning otherwise
    } cases[] = {
        {"empty", "", true, {}, ""},
        {"by hand", "# mine\r\n\r\nTint   4.9   # warmer\r\n\tQScalar 0.5", true, {4.9f, 1.75f, 0.5f}, ""},
        {"a comment longer than 255 bytes", longComment, true, {5.1831856f, 2.0f, 1.0f}, ""},
        {"a later line wins", "Tint 1\nTint 2\n", true, {2.0f, 1.75f, 1.0f}, ""},
        {"a typo in the name", "Tint 5.18\nIScaler 1.75\n", false, {}, "line 2: expected Tint, IScalar or QScalar"},
        {"a word too many", "QScalar 1 2\n", false, {}, "line 1: expected Tint, IScalar or QScalar"},
        {"no number", "\n\nTint\n", false, {}, "line 3: expected Tint"},
        {"not a number", "Tint 5x\n", false, {}, "line 1: expected a finite number"},
        {"not finite", "Tint 1\nIScalar nan\n", false, {}, "line 2: expected a finite number"},
        {"too large", "QScalar 1e39\n", false, {}, "line 1: expected a finite number"},
        {"a zero byte", std::string("Tint 1\0", 7), false, {}, "line 1: "},
    };
    for (const auto& c : cases)
    {
        ZNESPalSettings settings;
        // A value that is neither a default nor in any row, so a refused text that still wrote to
        // the settings would show.
        settings.tint = -7.0f;
        ZString error;
        EXPECT_EQ(ZNESPalSource::Parse(c.text.data(), static_cast<u32>(c.text.size()), settings, &error), c.read)
            << c.what << ": " << (error.GetText() ? error.GetText() : "");
        if (c.read)
        {
            EXPECT_FLOAT_EQ(settings.tint, c.settings.tint) << c.what;
            EXPECT_FLOAT_EQ(settings.iScalar, c.settings.iScalar) << c.what;
            EXPECT_FLOAT_EQ(settings.qScalar, c.settings.qScalar) << c.what;
        }
        else
        {
            EXPECT_EQ(settings.tint, -7.0f) << c.what << ": a refused source changes nothing";
            const std::string text = error.GetText() ? error.GetText() : "";
            // Finding the text at position 0 makes this a prefix test, so the rest of the message
            // is free to vary.
            EXPECT_EQ(text.rfind(c.error, 0), 0u) << c.what << ": " << text;
        }
    }

    // The demo's file gives the game's defaults.
    std::string demo;
    ASSERT_TRUE(ZToolFiles::Read(std::string(PALOVEX_GAME_CONTENT_DIR) + "nes_palette_w_trans.nespal.txt", demo));
    ZNESPalSettings settings;
    // Starting from 0 shows that the tint comes from the file and not from the constructor.
    settings.tint = 0.0f;
    ZString error;
    ASSERT_TRUE(ZNESPalSource::Parse(demo.data(), static_cast<u32>(demo.size()), settings, &error));
    EXPECT_FLOAT_EQ(settings.tint, ZNESPalSettings().tint);
    EXPECT_FLOAT_EQ(settings.iScalar, ZNESPalSettings().iScalar);
    EXPECT_FLOAT_EQ(settings.qScalar, ZNESPalSettings().qScalar);
}
