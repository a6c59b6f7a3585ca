/*
 * Keeps the registered languages and string files in plain lists and answers look-ups without any
 * table. Registration only appends, so a name given twice is listed twice, and Shutdown empties
 * the lists and the path.
 */
#include "game/standins/UIStandIn.h"

#include <cstring>

void ZLocMgr::AddLanguage(const char* name, const char* prefix)
{
    Language language;
    language.name = ZHashedString(name ? name : "");
    language.prefix = ZString(prefix ? prefix : "");
    languages.Add(language);
}

void ZLocMgr::AddStringFile(const char* fileName)
{
    if (!fileName)
        fileName = "";
    StringFile file;
    file.fileName = ZString(fileName);
    // Only the last dot ends the base name: "Strings.txt" gives "Strings", "a.b.txt" gives "a.b",
    // and a name without a dot is kept whole.
    const char* dot = std::strrchr(fileName, '.');
    const i32 baseLength = dot ? static_cast<i32>(dot - fileName) : static_cast<i32>(std::strlen(fileName));
    file.baseName = ZString(fileName, baseLength);
    file.id = ZHashedString(file.baseName.GetText());
    file.critical = file.baseName.EqualsText("Startup");
    stringFiles.Add(file);
}

void ZLocMgr::GetStringFiles(ZArray<ZString>& out) const
{
    for (u32 i = 0; i < stringFiles.Count(); ++i)
        out.Add(stringFiles.Data()[i].fileName);
}

void ZLocMgr::SetLocalizedPath(const char* language, bool critical)
{
    localizedPath = ZString(language ? language : "");
}

ZString ZLocMgr::GetString(ZHashedString file, ZHashedString section, ZHashedString key) const
{
    const char* text = key.GetString();
    return ZString(text ? text : "");
}

void ZLocMgr::Shutdown()
{
    languages.Clear();
    stringFiles.Clear();
    localizedPath = ZString();
}
