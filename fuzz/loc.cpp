// The localization manager over string tables and names of any bytes:
// loading the default and a player's translation, switching languages,
// look-ups with and without the placeholder mask, reading another
// language's strings and listing the languages must never crash, a masked
// text keeps its length, and every request gives one text.
//
// Input: the default "Menus.txt", a line "%%", the player's translation of
// it, a line "%%", then one query per line: file|section|key|language (a
// missing field is empty; an empty section is the keys before any section).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TestTempFolder.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "game/ZCore.h"
#include "ui/ZLocMgr.h"

namespace
{
std::string gContent;
std::string gTranslation;

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::string home = MakeTestTempFolder("zolt-fuzz-loc");
    if (home.empty())
        std::abort();
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    gContent = std::string(home) + "/content/";
    std::filesystem::create_directories(gContent);
    ZCore* core = ZCore::GetInstance();
    gTranslation = std::string(home) + "/Documents/My Games/" + core->GetProductName() + "/Localization/Fuzz/";
    std::filesystem::create_directories(gTranslation);
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

ZHashedString Name(const std::string& text, bool emptyIsNull)
{
    return emptyIsNull && text.empty() ? ZHashedString() : ZHashedString(text.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    SetUpOnce();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> parts = Split(input, "\n%%\n");
    WriteFile(gContent + "Menus.txt", parts.size() > 0 ? parts[0] : "");
    WriteFile(gTranslation + "Menus.txt", parts.size() > 1 ? parts[1] : "");
    const std::vector<std::string> queries = parts.size() > 2 ? Split(parts[2], "\n") : std::vector<std::string>();

    ZStreamMgr::GetInstance()->AddFolderSource(gContent.c_str());
    {
        ZLocMgr* loc = ZLocMgr::GetInstance();
        loc->AddStringFile("Startup.txt");
        loc->AddStringFile("Menus.txt");
        ZArray<ZLocStringRequest> requests;
        for (const std::string& query : queries)
        {
            std::vector<std::string> fields = Split(query, "|");
            fields.resize(4);
            // Names from the input as string files and languages too.
            loc->AddStringFile((fields[0] + ".txt").c_str());
            loc->AddLanguage(fields[3].c_str(), fields[1].c_str());
            ZLocStringRequest request;
            request.file = Name(fields[0], false);
            request.section = Name(fields[1], true);
            request.key = Name(fields[2], false);
            requests.Add(request);
        }
        loc->SetDefaultPath(true);
        loc->SetDefaultPath(false);
        loc->SetLocalizedPath("Fuzz", false);

        for (const std::string& query : queries)
        {
            std::vector<std::string> fields = Split(query, "|");
            fields.resize(4);
            const ZHashedString file = Name(fields[0], false);
            const ZHashedString section = Name(fields[1], true);
            const ZHashedString key = Name(fields[2], false);
            for (const ZHashedString f : {file, ZHashedString("Menus")})
            {
                loc->placeholder = false;
                const ZString plain = loc->GetString(f, section, key);
                loc->placeholder = true;
                const ZString masked = loc->GetString(f, section, key);
                if (masked.Length() != plain.Length())
                    std::abort();
                bool fromLocalized = false;
                loc->HasString(f, section, key, fromLocalized);
            }
            loc->SetLocalizedPath(fields[3].c_str(), false);
            const ZArray<ZString> texts = loc->LoadLanguage(ZString(fields[3].c_str()), requests);
            if (texts.Count() != requests.Count())
                std::abort();
            loc->SetLocalizedPath("Fuzz", true);
        }
        ZArray<ZString> names;
        loc->GetLanguages(names);
        const f32 fraction = loc->GetLocalizedFraction();
        if (!(fraction >= 0.0f && fraction <= 1.0f))
            std::abort();
    }
    ZLocMgr::DestroyInstance();
    ZStreamMgr::DestroyInstance();
    ZTempString::FreeAll();
    // Every input starts from an empty identifier table (with "NULL" first,
    // as at start-up), so the table does not grow across runs.
    ZHashedStringTable::GetInstance()->Destroy();
    ZHashedString("NULL");
    return 0;
}
