// The localization manager over string files in a content folder and
// translations in the player's folder: look-ups and their fall-backs, the
// placeholder mask, the two default passes, coverage, the language list,
// reading another language's strings, and names that are no folder name.
#include <algorithm>

#include "UITestUtil.h"

using ui_test::UITest;

namespace
{
// Starts with three default files loaded and no translation; each test adds the languages it
// needs.
class LocMgrTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        WriteContent("Startup.txt", "Autoglottonym: English\n");
        WriteContent("Menus.txt", "[PauseMenu]\nResume: Resume\nTitle: Quit\n\n[AboutMenu]\nBack: Back\nCredits: "
                                  "Credits\n");
        WriteContent("General.txt", "FPS: FPS\n[D3DInitWarnings]\nHeader: Missing:\n");
        loc = ZLocMgr::GetInstance();
        // Files are registered with their extension, while the look-ups name them without it, as
        // in "Menus".
        for (const char* file : {"Startup.txt", "General.txt", "Menus.txt"})
            loc->AddStringFile(file);
        // The start-up pass and then the pass for all other files; together they fill the default
        // tables.
        loc->SetDefaultPath(true);
        loc->SetDefaultPath(false);
    }

    // A translation in the player's own folder.
    void WriteTranslation(const std::string& language, const std::string& file, const std::string& text)
    {
        WriteUserFile("Localization/" + language + "/" + file, text);
    }

    // A null section stands for the keys that come before any section header, and is passed on as
    // a default-constructed hash.
    std::string Get(const char* file, const char* section, const char* key) const
    {
        return loc->GetString(ZHashedString(file), section ? ZHashedString(section) : ZHashedString(),
                              ZHashedString(key))
            .GetText();
    }

    // The manager is a singleton, so a test that destroys it must fetch this pointer again.
    ZLocMgr* loc = nullptr;
};
}  // namespace

TEST_F(LocMgrTest, LookUpsFallBackAndNeverFail)
{
    WriteTranslation("Francais", "Menus.txt", "[PauseMenu]\nResume: Reprendre\nExtra: Plus\n");
    loc->SetLocalizedPath("Francais", false);
    // A look-up tries the current language first, then the default tables, and in the end returns
    // a message naming what is missing. The message tells a file without any table from a missing
    // key in a known file. The placeholder masks found texts alone: "Reprendre" becomes nine X,
    // while the messages stay readable.
    const struct
    {
        const char* file;
        const char* section;
        const char* key;
        bool placeholder;
        const char* expected;
    } cases[] = {
        {"Menus", "PauseMenu", "Resume", false, "Reprendre"},  // the language's own text
        {"Menus", "PauseMenu", "Title", false, "Quit"},        // missing there: the default text
        {"Menus", "PauseMenu", "Extra", false, "Plus"},        // only in the language
        {"General", nullptr, "FPS", false, "FPS"},             // keys before any section
        {"Menus", "PauseMenu", "Nope", false, "[String Menus.PauseMenu.Nope not found]"},
        {"Story", "Intro", "Line", false, "[File Story for string Intro.Line not found]"},
        {"General", nullptr, "Nope", false, "[String General.NULL.Nope not found]"},
        {"Menus", "PauseMenu", "Resume", true, "XXXXXXXXX"},
        {"Menus", "AboutMenu", "Credits", true, "XXXXXXX"},
        {"Menus", "PauseMenu", "Nope", true, "[String Menus.PauseMenu.Nope not found]"},  // never masked
        {"Story", "Intro", "Line", true, "[File Story for string Intro.Line not found]"},
    };
    for (const auto& c : cases)
    {
        loc->placeholder = c.placeholder;
        EXPECT_EQ(Get(c.file, c.section, c.key), c.expected) << c.key << " " << c.placeholder;
    }
    loc->placeholder = false;

    // Starts as true, so the look-up that finds the default text has to write false itself. The
    // next call then has to set it back to true.
    bool fromLocalized = true;
    EXPECT_TRUE(loc->HasString(ZHashedString("Menus"), ZHashedString("PauseMenu"), ZHashedString("Title"),
                               fromLocalized));
    EXPECT_FALSE(fromLocalized);
    EXPECT_TRUE(loc->HasString(ZHashedString("Menus"), ZHashedString("PauseMenu"), ZHashedString("Resume"),
                               fromLocalized));
    EXPECT_TRUE(fromLocalized);
    EXPECT_FALSE(loc->HasString(ZHashedString("Menus"), ZHashedString("PauseMenu"), ZHashedString("Nope"),
                                fromLocalized));
}

// Masking works byte by byte: control bytes, the space and six further byte values stay, and the
// other bytes become X. The length in bytes is unchanged, so "caf\xC3\xA9" gives five X for four
// characters.
TEST_F(LocMgrTest, ThePlaceholderKeepsControlBytesSpacesAndSixOthers)
{
    const struct
    {
        std::string text;
        std::string masked;
    } cases[] = {
        {"Two words", "XXX XXXXX"},
        {"line\nbreak\ttab\x01", "XXXX\nXXXXX\tXXX\x01"},
        {"\x7F\x81\x8D\x8F\x90\x9D", "\x7F\x81\x8D\x8F\x90\x9D"},
        {"\x80\x82\x9E\xFF!", "XXXXX"},
        {"caf\xC3\xA9", "XXXXX"},  // each byte of a two-byte character
        {"", ""},
    };
    for (const auto& c : cases)
    {
        const ZString masked = ZLocMgr::Mask(ZString(c.text.c_str()));
        EXPECT_EQ(std::string(masked.GetText(), static_cast<size_t>(masked.Length())), c.masked) << c.text;
    }

    // A found text comes back masked, with its encoding detected.
    WriteContent("Menus.txt", "[PauseMenu]\nResume: R\xC3\xA9sum\xC3\xA9 now\n");
    // Running the second default pass again reads the rewritten file and replaces the table from
    // SetUp.
    loc->SetDefaultPath(false);
    const ZString plain = loc->GetString(ZHashedString("Menus"), ZHashedString("PauseMenu"), ZHashedString("Resume"));
    EXPECT_EQ(plain.GetEncoding(), ZString::kEncodingUtf8);
    loc->placeholder = true;
    const ZString masked = loc->GetString(ZHashedString("Menus"), ZHashedString("PauseMenu"), ZHashedString("Resume"));
    // "R\xC3\xA9sum\xC3\xA9" is six characters but eight bytes, so eight X come before the space.
    EXPECT_STREQ(masked.GetText(), "XXXXXXXX XXX");
    // No byte above 0x7F is left after masking, so the result counts as ASCII although the text it
    // came from is UTF-8.
    EXPECT_EQ(masked.GetEncoding(), ZString::kEncodingAscii);
}

TEST_F(LocMgrTest, TheTwoDefaultPassesLoadComplementaryFiles)
{
    // SetUp has already run both passes, so the manager is destroyed and created anew to watch
    // them one at a time from empty tables.
    ZLocMgr::DestroyInstance();
    loc = ZLocMgr::GetInstance();
    for (const char* file : {"Startup.txt", "General.txt", "Menus.txt"})
        loc->AddStringFile(file);
    // Registering a file already decides which of the two passes will load it.
    EXPECT_TRUE(loc->stringFiles[0].startup);
    EXPECT_FALSE(loc->stringFiles[2].startup);

    loc->SetDefaultPath(true);
    EXPECT_EQ(Get("Startup", nullptr, "Autoglottonym"), "English");
    // The message says that the file is not found, not the string: Menus has no table at all until
    // the second pass.
    EXPECT_EQ(Get("Menus", "PauseMenu", "Resume"), "[File Menus for string PauseMenu.Resume not found]");
    EXPECT_EQ(loc->defaultTables.Count(), 1u);

    // The second pass reads every other file and leaves the start-up file.
    WriteContent("Startup.txt", "Autoglottonym: Changed\n");
    // The start-up file on disk differs from the loaded one by now. If this pass read it again,
    // the look-up below would return "Changed".
    loc->SetDefaultPath(false);
    EXPECT_EQ(Get("Menus", "PauseMenu", "Resume"), "Resume");
    EXPECT_EQ(Get("General", nullptr, "FPS"), "FPS");
    EXPECT_EQ(Get("Startup", nullptr, "Autoglottonym"), "English");
    EXPECT_EQ(loc->defaultTables.Count(), 3u);
}

TEST_F(LocMgrTest, CoverageCountsTheTranslatedKeysOfTheCurrentLanguage)
{
    // Without a language there are no counts, and the fraction is 0 instead of a division by zero.
    EXPECT_EQ(loc->GetLocalizedFraction(), 0.0f);
    // Menus: 3 of its 4 keys (the extra key does not count); General: no
    // file, so none of its 2; Startup: 1 of 1.
    WriteTranslation("Deutsch", "Menus.txt", "[PauseMenu]\nResume: Weiter\nTitle: Ende\nExtra: X\n"
                                             "[AboutMenu]\nBack: Zurueck\n");
    WriteTranslation("Deutsch", "Startup.txt", "Autoglottonym: Deutsch\n");
    loc->SetLocalizedPath("Deutsch", false);
    EXPECT_TRUE(loc->hasLocalizedPath);
    EXPECT_STREQ(loc->localizedPath.GetText(), "Deutsch");
    ASSERT_EQ(loc->coverage.Count(), 3u);
    EXPECT_EQ(loc->coverage.Get(ZHashedString("Menus")).known, 4);
    EXPECT_EQ(loc->coverage.Get(ZHashedString("Menus")).translated, 3);
    EXPECT_EQ(loc->coverage.Get(ZHashedString("General")).translated, 0);
    // Translated over known keys, summed over the three files: (3 + 0 + 1) / (4 + 2 + 1).
    EXPECT_FLOAT_EQ(loc->GetLocalizedFraction(), 4.0f / 7.0f);

    // Only the start-up files of a language: the rest fall back.
    loc->SetLocalizedPath("Deutsch", true);
    // The new call replaces the tables of the one before, so the Menus table loaded above is gone
    // and its keys fall back to English.
    EXPECT_EQ(loc->localizedTables.Count(), 1u);
    EXPECT_EQ(Get("Menus", "PauseMenu", "Resume"), "Resume");
    EXPECT_EQ(Get("Startup", nullptr, "Autoglottonym"), "Deutsch");
    // The fraction covers just the files this call took in: one known key in Startup, and it is
    // translated.
    EXPECT_FLOAT_EQ(loc->GetLocalizedFraction(), 1.0f);

    // The default language empties the tables and the coverage.
    loc->SetLocalizedPath("", false);
    EXPECT_FALSE(loc->hasLocalizedPath);
    EXPECT_EQ(loc->localizedTables.Count(), 0u);
    EXPECT_EQ(loc->coverage.Count(), 0u);
    EXPECT_EQ(loc->GetLocalizedFraction(), 0.0f);
}

// A registered language is read from the folder it was registered with, inside the content, and
// not from the player's Localization folder. The trailing slash is part of the folder given.
TEST_F(LocMgrTest, RegisteredLanguagesReadTheirFolderInTheContent)
{
    WriteContent("de/Menus.txt", "[PauseMenu]\nResume: Weiter\n");
    loc->AddLanguage("Deutsch", "de/");
    loc->AddLanguage("Deutsch", "de/");  // replaces, does not add
    EXPECT_EQ(loc->languages.Count(), 1u);
    loc->SetLocalizedPath("Deutsch", false);
    EXPECT_EQ(Get("Menus", "PauseMenu", "Resume"), "Weiter");
}

TEST_F(LocMgrTest, TheLanguageListHoldsRegisteredLanguagesThenThePlayersFolders)
{
    loc->AddLanguage("Deutsch", "de/");
    loc->AddLanguage("Italiano", "it/");
    // Of these four, "english" is left out whatever its case, as it is the default language, and
    // "Deutsch" is already registered. The other two follow the registered ones in alphabetical
    // order, not in the order they were created.
    for (const char* folder : {"Klingon", "english", "Deutsch", "Esperanto"})
        WriteTranslation(folder, "Menus.txt", "");
    ZArray<ZString> languages;
    // An entry left in the array shows that GetLanguages empties it before filling it.
    languages.Add(ZString("stale"));
    loc->GetLanguages(languages);
    std::vector<std::string> names;
    for (const ZString& name : languages)
        names.push_back(name.GetText());
    std::vector<std::string> registered = {"Deutsch", "Italiano"};
    // Registered languages come in the order of their hashed names, not by alphabet, so the
    // expected order is worked out with the same comparison.
    if (ZHashedString("Italiano") < ZHashedString("Deutsch"))
        std::swap(registered[0], registered[1]);
    EXPECT_EQ(names, (std::vector<std::string>{registered[0], registered[1], "Esperanto", "Klingon"}));
}

TEST_F(LocMgrTest, AnotherLanguageIsReadOncePerFileAndLeavesTheCurrentOne)
{
    WriteTranslation("Deutsch", "Menus.txt", "[PauseMenu]\nResume: Weiter\n");
    WriteTranslation("Suomi", "Menus.txt", "[PauseMenu]\nResume: Jatka\n");
    loc->SetLocalizedPath("Deutsch", false);
    // Kept to show at the end that reading another language leaves the coverage of the current one
    // as it was.
    const f32 fraction = loc->GetLocalizedFraction();

    // Logging is on just around LoadLanguage, so the reads counted below are its own and not those
    // of SetUp or SetLocalizedPath.
    game->DoLogging = true;
    ZArray<ZLocStringRequest> requests;
    const struct
    {
        const char* file;
        const char* section;
        const char* key;
    } asked[] = {
        {"Menus", "PauseMenu", "Resume"}, {"Menus", "PauseMenu", "Title"}, {"Menus", "PauseMenu", "Nope"},
        {"Startup", nullptr, "Autoglottonym"},
    };
    // The texts come back in the order of the requests, one for each, so the index ties an answer
    // to its question.
    for (const auto& a : asked)
    {
        ZLocStringRequest request;
        request.file = ZHashedString(a.file);
        request.section = a.section ? ZHashedString(a.section) : ZHashedString();
        request.key = ZHashedString(a.key);
        requests.Add(request);
    }
    const ZArray<ZString> texts = loc->LoadLanguage(ZString("Suomi"), requests);
    game->DoLogging = false;
    ASSERT_EQ(texts.Count(), 4u);
    EXPECT_STREQ(texts[0].GetText(), "Jatka");    // the language's own text
    EXPECT_STREQ(texts[1].GetText(), "Quit");     // the default text
    // Unlike GetString, which answers with a message, LoadLanguage returns an empty text for a key
    // that is found nowhere.
    EXPECT_STREQ(texts[2].GetText(), "");         // neither
    EXPECT_STREQ(texts[3].GetText(), "English");  // no file of the language: the default

    // Two files asked for, each read once.
    const std::string log = LogText();
    size_t reads = 0;
    // Counts the reads by their log entries. The search resumes one character after each hit, so
    // it moves on and finds the next entry.
    for (size_t at = log.find("ZINIFile::LoadINIFile"); at != std::string::npos;
         at = log.find("ZINIFile::LoadINIFile", at + 1))
        ++reads;
    // Three of the four requests share Menus; a read for each request would give four entries.
    EXPECT_EQ(reads, 2u);

    // The current language and its coverage stay.
    EXPECT_STREQ(loc->localizedPath.GetText(), "Deutsch");
    EXPECT_EQ(Get("Menus", "PauseMenu", "Resume"), "Weiter");
    EXPECT_EQ(loc->GetLocalizedFraction(), fraction);
}

TEST_F(LocMgrTest, ANameThatIsNoFolderNameLoadsNothing)
{
    // A file the names below would reach if they were paths.
    WriteUserFile("Menus.txt", "[PauseMenu]\nResume: Outside\n");
    // Taken as paths below Localization, "." and "Deutsch/.." would lead to this file, and ".." to
    // the one above it. Either would turn the text into "Outside".
    WriteUserFile("Localization/Menus.txt", "[PauseMenu]\nResume: Outside\n");
    WriteTranslation("Deutsch", "Menus.txt", "[PauseMenu]\nResume: Weiter\n");
    game->DoLogging = true;
    for (const char* name : {"..", ".", "../Localization", "a/b", "a\\b", "/abs", "Deutsch/.."})
    {
        SCOPED_TRACE(name);
        // A valid language is set first in each round, so a refused name has to clear the tables
        // already loaded, not just load none of its own.
        loc->SetLocalizedPath("Deutsch", false);
        loc->SetLocalizedPath(name, false);
        EXPECT_FALSE(loc->hasLocalizedPath);
        EXPECT_STREQ(loc->localizedPath.GetText(), "");
        EXPECT_EQ(loc->localizedTables.Count(), 0u);
        EXPECT_EQ(Get("Menus", "PauseMenu", "Resume"), "Resume");

        ZArray<ZLocStringRequest> requests;
        ZLocStringRequest request;
        request.file = ZHashedString("Menus");
        request.section = ZHashedString("PauseMenu");
        request.key = ZHashedString("Resume");
        requests.Add(request);
        // Reading the same name without switching to it is refused as well: the request is still
        // answered, with the default text.
        const ZArray<ZString> texts = loc->LoadLanguage(ZString(name), requests);
        ASSERT_EQ(texts.Count(), 1u);
        EXPECT_STREQ(texts[0].GetText(), "Resume");
    }
    // The refusal is logged with the name as it was given.
    EXPECT_NE(LogText().find("ZLocMgr: language \"../Localization\" is not a single folder name; nothing loaded."),
              std::string::npos);
}

// After Shutdown the manager still answers look-ups: with no tables left, it returns the message
// for a missing file.
TEST_F(LocMgrTest, ShutdownForgetsEverything)
{
    loc->AddLanguage("Deutsch", "de/");
    loc->SetLocalizedPath("Deutsch", false);
    loc->Shutdown();
    EXPECT_EQ(loc->stringFiles.Count(), 0u);
    EXPECT_EQ(loc->defaultTables.Count(), 0u);
    EXPECT_EQ(loc->localizedTables.Count(), 0u);
    EXPECT_EQ(loc->languages.Count(), 0u);
    EXPECT_EQ(Get("Menus", "PauseMenu", "Resume"), "[File Menus for string PauseMenu.Resume not found]");
    ZArray<ZString> files;
    // The list is emptied even when there is nothing to put into it.
    files.Add(ZString("stale"));
    loc->GetStringFiles(files);
    EXPECT_EQ(files.Count(), 0u);
}
