// The localization manager: every text the player reads, by string file,
// section and key.
//
// Two sets of string tables are kept: the default tables, read from the
// game's content, and the tables of at most one current language. A look-up
// tries the current language first and falls back to the default text, so
// a partial translation shows the default wording for what it lacks; a
// text that no table has comes back as a visible "not found" text, never
// as a failure. A language is either registered (its files live in the
// game's content under the language's folder) or a folder of the player's
// own under "Localization/" of the user's product folder.
//
// Placeholder mode replaces the letters of every found text by "X", so that
// layouts can be tried without a translation.
//
// One manager per process, made empty on first use and deleted by the
// engine's shut-down. Main thread only: texts must not be looked up while
// a language is loaded on another thread.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZINIFile.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

// One registered string file.
struct ZLocStringFile
{
    ZLocStringFile() = default;
    // The name with its extension ("Menus.txt"); the id is the hashed name
    // without its last four characters, and the file is a start-up file
    // when that stem is exactly "Startup".
    explicit ZLocStringFile(const char* fileName);

    ZString name;
    ZHashedString id;
    bool startup = false;
};

// A registered language: its name and the prefix of its files' paths in the
// game's content.
struct ZLocLanguage
{
    ZString name;
    ZString folder;
};

// How many keys of a default file exist, and how many of them the last
// loaded translation of that file has.
struct ZLocCoverage
{
    i32 known = 0;
    i32 translated = 0;
};

// One text asked of a language that need not be the current one.
struct ZLocStringRequest
{
    ZHashedString file;
    ZHashedString section;
    ZHashedString key;
};

class ZLocMgr
{
public:
    static ZLocMgr* GetInstance();
    static ZLocMgr* GetExisting();
    // Shuts the manager down and deletes it; a later GetInstance makes a
    // new, empty one.
    static void DestroyInstance();

    ~ZLocMgr();

    // ---- Registration (start-up, before the first load) -----------------
    void AddStringFile(const char* fileName);
    // Registers (or replaces) the language of that name.
    void AddLanguage(const char* name, const char* folder);

    // ---- Loading --------------------------------------------------------------
    // Loads the default tables of the start-up files (startupOnly) or of
    // every other file, each read from the content by its own name.
    void SetDefaultPath(bool startupOnly);
    // Makes a language current: empties the language's tables and the
    // coverage, then loads the language's files (only the start-up ones
    // when startupOnly). The empty text selects the default language. A
    // name that is not a single folder name loads nothing (logged) and
    // leaves the default language current.
    void SetLocalizedPath(const char* language, bool startupOnly);

    // ---- Look-ups ---------------------------------------------------------------
    // The text to show: the current language's, else the default one
    // (masked in placeholder mode), else "[String file.section.key not
    // found]", or "[File file for string section.key not found]" when the
    // default tables lack the file.
    ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key) const;
    // Whether a table has the key: the current language's (fromLocalized
    // set) or else the default one.
    bool HasString(ZHashedString file, ZHashedString section, ZHashedString key, bool& fromLocalized) const;
    // Empties out, then appends every registered file's name in order.
    void GetStringFiles(ZArray<ZString>& out) const;
    // Empties out, then appends the registered languages (ascending hashed
    // name) and the player's language folders (listed order) that are
    // neither registered nor called "English".
    void GetLanguages(ZArray<ZString>& out) const;
    // One text per request from the language (which stays as it is): the
    // language's own text, else the default text, else the empty text. Each
    // file is read once; nothing is masked and the coverage is left alone.
    ZArray<ZString> LoadLanguage(const ZString& language, const ZArray<ZLocStringRequest>& requests);
    // Whether the language has a readable string file of that name ("Startup.txt"):
    // in the game's content for a registered language, else in the player's
    // folder of that name. False for a name that is not a single folder name.
    bool HasStringFile(const ZString& language, const char* fileName) const;
    // Translated keys over known keys of every file of the current
    // language; 0 when nothing is known.
    f32 GetLocalizedFraction() const;

    // Frees every table, the coverage, the languages and the file list.
    void Shutdown();

    // Reads one string file of a language into a new table (empty when the
    // file cannot be read). With recordCoverage the file's coverage is
    // counted against its default table.
    ZINIFile* LoadStringFile(const ZLocStringFile& file, const ZString& language, bool recordCoverage);

    // Replaces every byte of the text by "X" except the control bytes, the
    // space and the bytes 0x7F, 0x81, 0x8D, 0x8F, 0x90 and 0x9D.
    static ZString Mask(const ZString& text);

    bool placeholder = false;
    bool hasLocalizedPath = false;
    ZString localizedPath;
    ZArray<ZLocStringFile> stringFiles;
    ZMap<ZHashedString, ZINIFile*> defaultTables;
    ZMap<ZHashedString, ZINIFile*> localizedTables;
    ZMap<ZHashedString, ZLocCoverage> coverage;
    ZMap<ZHashedString, ZLocLanguage> languages;

private:
    ZLocMgr() = default;
    ZLocMgr(const ZLocMgr&) = delete;
    ZLocMgr& operator=(const ZLocMgr&) = delete;

    void ClearLocalizedTables();
    // The player's localization folder (ending in a separator); false when
    // there is none.
    static bool GetUserLocalizationFolder(char* out, u32 outSize);
};
