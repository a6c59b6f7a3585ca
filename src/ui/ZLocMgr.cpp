/*
 * Loads string tables from INI-style files and answers text look-ups from them. SetDefaultPath
 * fills defaultTables and SetLocalizedPath fills localizedTables, both keyed by the hashed file
 * name without its extension; GetString and HasString try the second map before the first. String
 * files and languages must be registered before a load, since the loaders walk those lists.
 * Default tables should be loaded before a language, because LoadStringFile counts coverage
 * against them. LoadLanguage works beside all this with temporary tables and leaves the current
 * language alone.
 */
#include "ui/ZLocMgr.h"

#include <cstdio>
#include <cstring>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "game/ZCore.h"
#include "game/ZLanguageSetting.h"

namespace
{
ZLocMgr* gInstance = nullptr;

// Gives an empty text where the hash has no string, so the result can go straight to a "%s" format
// or a ZString.
const char* TextOf(ZHashedString id)
{
    const char* text = id.GetString();
    return text ? text : "";
}

// A language name is a folder in a path: only a single component loads.
bool IsLoadableLanguage(const ZString& language)
{
    if (ZLanguageSetting::IsFolderName(language.GetText()))
        return true;
    ZLog::LogLine(ZTempString::Format("ZLocMgr: language \"%s\" is not a single folder name; nothing loaded.",
                                      language.GetText()));
    return false;
}

// The byte values a masked text keeps besides the control bytes and the
// space.
bool KeepsByte(u8 b)
{
    return b <= 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}
}  // namespace

// "Menus.txt" has 9 characters, so the stem is "Menus". A name of four characters or fewer gives
// an empty stem. The start-up test is case-sensitive: "startup.txt" is not a start-up file.
ZLocStringFile::ZLocStringFile(const char* fileName) : name(fileName ? fileName : "")
{
    const i32 length = name.Length();
    const ZString stem = length > 4 ? name.Left(length - 4) : ZString();
    id = ZHashedString(stem.GetText());
    startup = std::strcmp(stem.GetText(), "Startup") == 0;
}

ZLocMgr* ZLocMgr::GetInstance()
{
    if (!gInstance)
        gInstance = new ZLocMgr();
    return gInstance;
}

ZLocMgr* ZLocMgr::GetExisting()
{
    return gInstance;
}

void ZLocMgr::DestroyInstance()
{
    ZLocMgr* doomed = gInstance;
    // Cleared before the shutdown, so GetExisting already returns null while the tables are being
    // freed. The destructor calls Shutdown a second time, when the containers are already empty.
    gInstance = nullptr;
    if (doomed)
        doomed->Shutdown();
    delete doomed;
}

ZLocMgr::~ZLocMgr()
{
    Shutdown();
}

void ZLocMgr::AddStringFile(const char* fileName)
{
    stringFiles.Add(ZLocStringFile(fileName));
}

// The folder is put directly in front of the file name when a path is built, so it must bring its
// own trailing separator. Null arguments become empty texts.
void ZLocMgr::AddLanguage(const char* name, const char* folder)
{
    ZLocLanguage language;
    language.name = ZString(name ? name : "");
    language.folder = ZString(folder ? folder : "");
    languages.FindOrInsert(ZHashedString(language.name.GetText())) = language;
}

// Fails when there is no ZCore, as the folder, product and My Games names come from it. Callers
// then have registered languages only.
bool ZLocMgr::GetUserLocalizationFolder(char* out, u32 outSize)
{
    ZCore* core = ZCore::GetExisting();
    if (!core)
        return false;
    return ZFileUtil::GetUserFolderPath(core->GetLocalizationFolder(), out, outSize, core->GetProductName(), true,
                                        core->GetMyGamesFolderName());
}

// The caller owns the returned table, which is never null. The language name goes into the user
// path unchanged, so callers check it with IsLoadableLanguage first. A registered language wins
// over a player's folder of the same name.
ZINIFile* ZLocMgr::LoadStringFile(const ZLocStringFile& file, const ZString& language, bool recordCoverage)
{
    ZINIFile* table = new ZINIFile();
    if (const ZMap<ZHashedString, ZLocLanguage>::Node* registered =
            languages.FindNode(ZHashedString(language.GetText())))
    {
        const ZString path = registered->value.folder + file.name;
        table->LoadINIFile(path.GetText(), false);
    }
    else
    {
        // The player's own translation: a folder named after the language.
        char folder[ZFileUtil::kMaxPath];
        char path[ZFileUtil::kMaxPath];
        if (GetUserLocalizationFolder(folder, sizeof(folder)))
        {
            const i32 n =
                std::snprintf(path, sizeof(path), "%s%s/%s", folder, language.GetText(), file.name.GetText());
            // snprintf returns the length the full path would have had. A value of sizeof(path) or
            // more means the path was cut, and a cut path could name another file, so nothing is
            // loaded.
            if (n > 0 && static_cast<u32>(n) < sizeof(path))
                table->LoadINIFile(path, true);
        }
    }

    if (recordCoverage)
    {
        // Without a default table there is nothing to compare with, and the file gets no coverage
        // entry. An unreadable translation still counts: 200 default keys give known 200 and
        // translated 0.
        if (const ZMap<ZHashedString, ZINIFile*>::Node* defaults = defaultTables.FindNode(file.id))
        {
            ZLocCoverage counts;
            defaults->value->ForEachKey([&](ZHashedString section, ZHashedString key) {
                ++counts.known;
                if (table->HasValue(section, key))
                    ++counts.translated;
            });
            coverage.FindOrInsert(file.id) = counts;
        }
    }
    return table;
}

void ZLocMgr::SetDefaultPath(bool startupOnly)
{
    ZLog::LogLine("ZLocMgr::SetDefaultPath");
    for (const ZLocStringFile& file : stringFiles)
    {
        // The two modes exclude each other, so it takes one call with true and one with false to
        // load every default file. In SetLocalizedPath, false means all files.
        if (file.startup != startupOnly)
            continue;
        ZLog::LogLine("    Default INI Load");
        ZINIFile* table = new ZINIFile();
        table->LoadINIFile(file.name.GetText(), false);
        ZLog::LogLine("    Default string insert");
        // The slot refers to the pointer inside the map. Loading a file again frees its earlier
        // table first; for a new file this relies on the slot starting as null.
        ZINIFile*& slot = defaultTables.FindOrInsert(file.id);
        delete slot;
        slot = table;
    }
}

void ZLocMgr::ClearLocalizedTables()
{
    localizedTables.DeleteAll();
    coverage.Clear();
}

void ZLocMgr::SetLocalizedPath(const char* language, bool startupOnly)
{
    ZLog::LogLine("ZLocMgr::SetLocalizedPath");
    ClearLocalizedTables();
    ZString name(language ? language : "");
    if (!name.IsEmpty() && !IsLoadableLanguage(name))
        name = ZString();
    // Set from the checked name, so a rejected name ends up the same as the default language: no
    // localized tables, and every look-up goes to the defaults.
    hasLocalizedPath = !name.IsEmpty();
    localizedPath = name;
    if (!hasLocalizedPath)
        return;
    for (const ZLocStringFile& file : stringFiles)
    {
        if (startupOnly && !file.startup)
            continue;
        ZINIFile* table = LoadStringFile(file, localizedPath, true);
        ZINIFile*& slot = localizedTables.FindOrInsert(file.id);
        delete slot;
        slot = table;
    }
}

ZString ZLocMgr::GetString(ZHashedString file, ZHashedString section, ZHashedString key) const
{
    ZString result;
    const ZMap<ZHashedString, ZINIFile*>::Node* localized = localizedTables.FindNode(file);
    // A missing table and a missing key are treated alike, so a translation can lack whole files
    // or single texts.
    if (!localized || !localized->value->GetValue(section, key, result))
    {
        const ZMap<ZHashedString, ZINIFile*>::Node* defaults = defaultTables.FindNode(file);
        if (!defaults)
        {
            result = ZString(ZTempString::Format("[File %s for string %s.%s not found]", TextOf(file),
                                                 TextOf(section), TextOf(key)));
            result.DetectEncoding();
            return result;
        }
        if (!defaults->value->GetValue(section, key, result))
        {
            result = ZString(ZTempString::Format("[String %s.%s.%s not found]", TextOf(file), TextOf(section),
                                                 TextOf(key)));
            result.DetectEncoding();
            return result;
        }
    }
    // Only found texts get this far. The "not found" messages return earlier and stay readable in
    // placeholder mode.
    if (placeholder)
        result = Mask(result);
    result.DetectEncoding();
    return result;
}

bool ZLocMgr::HasString(ZHashedString file, ZHashedString section, ZHashedString key, bool& fromLocalized) const
{
    fromLocalized = false;
    const ZMap<ZHashedString, ZINIFile*>::Node* localized = localizedTables.FindNode(file);
    if (localized && localized->value->HasValue(section, key))
    {
        fromLocalized = true;
        return true;
    }
    const ZMap<ZHashedString, ZINIFile*>::Node* defaults = defaultTables.FindNode(file);
    return defaults && defaults->value->HasValue(section, key);
}

// Works byte by byte and keeps the length: "Hi 5!" becomes "XX XX". A character stored in several
// bytes becomes one "X" for each byte that KeepsByte refuses.
ZString ZLocMgr::Mask(const ZString& text)
{
    const i32 length = text.Length();
    if (length == 0)
        return text;
    ZArray<char> bytes;
    bytes.Resize(static_cast<u32>(length));
    // Read as unsigned, because where char is signed a byte such as 0x81 would be negative and
    // would pass the test for control bytes.
    const u8* source = reinterpret_cast<const u8*>(text.GetText());
    for (i32 i = 0; i < length; ++i)
        bytes[static_cast<u32>(i)] = KeepsByte(source[i]) ? static_cast<char>(source[i]) : 'X';
    return ZString(bytes.Data(), length);
}

void ZLocMgr::GetStringFiles(ZArray<ZString>& out) const
{
    out.Clear();
    for (const ZLocStringFile& file : stringFiles)
        out.Add(file.name);
}

void ZLocMgr::GetLanguages(ZArray<ZString>& out) const
{
    out.Clear();
    for (const auto& entry : languages)
        out.Add(entry.value.name);
    char folder[ZFileUtil::kMaxPath];
    // Without a user folder the list still holds the registered languages added above.
    if (!GetUserLocalizationFolder(folder, sizeof(folder)))
        return;
    ZArray<ZString> folders;
    ZFileUtil::ListFolders(folder, "*", folders, false);
    for (const ZString& name : folders)
    {
        // Registered names are skipped because LoadStringFile would read the registered files for
        // them anyway. "English" is skipped in any letter case, as the language menu has its own
        // row for it.
        if (languages.Contains(ZHashedString(name.GetText())) || name.EqualsNoCase("English"))
            continue;
        out.Add(name);
    }
}

ZArray<ZString> ZLocMgr::LoadLanguage(const ZString& language, const ZArray<ZLocStringRequest>& requests)
{
    ZArray<ZString> result;
    // A name that is not a single folder name reads nothing: its tables
    // stay empty and every request gets the default text.
    const bool loadable = IsLoadableLanguage(language);
    ZMap<ZHashedString, ZINIFile*> tables;
    for (const ZLocStringRequest& request : requests)
    {
        // Several requests for one file share a table, so asking for two "Startup" texts reads the
        // file once.
        if (tables.Contains(request.file))
            continue;
        ZLocStringFile record;
        // The file name is rebuilt from the text behind the hash, so the file need not be in
        // stringFiles. The id must be the name without ".txt", as in ZLocStringFile.
        record.name = ZString(TextOf(request.file)) + ".txt";
        record.id = request.file;
        tables.Insert(request.file, loadable ? LoadStringFile(record, language, false) : new ZINIFile());
    }
    for (const ZLocStringRequest& request : requests)
    {
        ZString text;
        // The first loop made a table for every requested file, so this look-up finds one even
        // when the language could not be loaded.
        if (!tables.Get(request.file)->GetValue(request.section, request.key, text))
        {
            const ZMap<ZHashedString, ZINIFile*>::Node* defaults = defaultTables.FindNode(request.file);
            if (!defaults || !defaults->value->GetValue(request.section, request.key, text))
                text = ZString();
        }
        // Added for failed requests too, so result[i] belongs to requests[i] and callers can use
        // fixed positions.
        result.Add(text);
    }
    tables.DeleteAll();
    return result;
}

// Follows the same choice between registered and player's languages as LoadStringFile, so that a
// yes here refers to the file that would be loaded. A bad name is refused without a log line.
bool ZLocMgr::HasStringFile(const ZString& language, const char* fileName) const
{
    if (!fileName || !ZLanguageSetting::IsFolderName(language.GetText()))
        return false;
    if (const ZMap<ZHashedString, ZLocLanguage>::Node* registered =
            languages.FindNode(ZHashedString(language.GetText())))
    {
        const ZString path = registered->value.folder + fileName;
        return ZStreamMgr::GetInstance()->FindSource(path.GetText(), false) >= 0;
    }
    char folder[ZFileUtil::kMaxPath];
    char path[ZFileUtil::kMaxPath];
    if (!GetUserLocalizationFolder(folder, sizeof(folder)))
        return false;
    const i32 n = std::snprintf(path, sizeof(path), "%s%s/%s", folder, language.GetText(), fileName);
    if (n <= 0 || static_cast<u32>(n) >= sizeof(path))
        return false;
    // Opening the file shows that it can be read, not just that it exists. The handle is closed at
    // once.
    FILE* file = ZFileUtil::OpenFile(path, "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

f32 ZLocMgr::GetLocalizedFraction() const
{
    i64 known = 0;
    i64 translated = 0;
    for (const auto& entry : coverage)
    {
        known += entry.value.known;
        translated += entry.value.translated;
    }
    // Avoids a division by zero while the coverage is empty, as it is for the default language.
    if (known <= 0)
        return 0.0f;
    // Files weigh by their number of keys: 150 of 200 and 0 of 50 give 150 / 250 = 0.6, not the
    // average of 0.75 and 0.
    return static_cast<f32>(static_cast<f64>(translated) / static_cast<f64>(known));
}

void ZLocMgr::Shutdown()
{
    defaultTables.DeleteAll();
    localizedTables.DeleteAll();
    coverage.Clear();
    languages.Clear();
    stringFiles.Clear();
    hasLocalizedPath = false;
    localizedPath = ZString();
}
