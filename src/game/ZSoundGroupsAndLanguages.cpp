// The engine's share of the audio manager's sound groups and of the
// localization manager's string files and languages.
#include <cstdlib>

#include "core/ZFileUtil.h"
#include "core/ZINIFile.h"
#include "core/ZLog.h"
#include "core/ZMap.h"
#include "core/ZStreamMgr.h"
#include "audio/ZAudioMgr.h"
#include "game/ZBaseGame.h"
#include "game/ZUIHooks.h"

void ZBaseGame::CreateSoundGroups()
{
    ZLog::LogLine("ZBaseGame::CreateSoundGroups");
    ZAudioMgr* audio = ZAudioMgr::GetInstance();
    ZHashedString name;
    GetSFXSoundGroupName(name);
    audio->CreateSoundGroup(name.GetValue());
    GetBGMSoundGroupName(name);
    audio->CreateSoundGroup(name.GetValue());
    OnAudioVarChanged();
}

void ZBaseGame::AddLocStringFiles()
{
    ZLog::LogLine("ZBaseGame::AddLocStringFiles");
    ZUIHooks* loc = ZUIHooks::Get();
    loc->AddStringFile("Startup.txt");
    loc->AddStringFile("General.txt");
    loc->AddStringFile("Input.txt");
    loc->AddStringFile("EngineControls.txt");
    loc->AddStringFile("Menus.txt");
}

namespace
{
// The "Prefixes" section of the language list: entry name -> prefix, a
// later line of the same name replacing an earlier one.
typedef ZMap<ZHashedString, ZString> ZPrefixMap;

void CollectPrefix(const char* section, const char* key, const char* value, void* user)
{
    static const ZHashedString prefixes("Prefixes");
    if (!section || ZHashedString(section) != prefixes)
        return;
    static_cast<ZPrefixMap*>(user)->FindOrInsert(ZHashedString(key)) = ZString(value);
}
} // namespace

void ZBaseGame::AddLocLanguages()
{
    ZLog::LogLine("ZBaseGame::AddLocLanguages");
    const char* fileName = GetLanguageListFileName();
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    if (!fileName || streams->FindSource(fileName, false) < 0)
        return;
    char* text = nullptr;
    i32 size = -1;
    streams->ReadFile(fileName, &text, &size);
    ZPrefixMap languages;
    if (text && size >= 0)
    {
        ZINIFileParser parser;
        parser.ParseINIFileText(text, static_cast<u32>(size), CollectPrefix, &languages);
    }
    std::free(text);

    // In the order of the entry map: ascending identifier of the name.
    ZUIHooks* loc = ZUIHooks::Get();
    for (const auto& entry : languages)
    {
        const char* name = entry.key.GetString();
        if (!IsContainedContentName(entry.value.GetText(), "Language list"))
            continue;
        loc->AddLanguage(name ? name : "", entry.value.GetText());
    }
}
