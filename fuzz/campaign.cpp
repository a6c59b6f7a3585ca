// Campaign definitions and saved records from arbitrary .zdd bytes: the
// bytes are the campaign file the game starts (without its world: the
// lists, kernel, preload aliases, prefixes and subpalettes are read), and
// the same tree is read as the saved form of the world's entity records,
// written out and read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/TestTempFolder.h"
#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZSaveData.h"
#include "game/app/OstrelGame.h"
#include "game/world/RoomComponents.h"

namespace
{
std::string folder;

void SetUpOnce()
{
    if (!folder.empty())
        return;
    folder = MakeTestTempFolder("palovex-fuzz-campaign");
    if (folder.empty())
        std::abort();
    ZStreamMgr::GetInstance()->AddFolderSource(folder.c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    // The records' saved form.
    EZNode tree;
    if (tree.LoadFromMemory(data, size, "fuzz"))
    {
        ZSaveData::GetInstance()->FindOrAddEntityState(0xC0000001u);
        DynEntRecComponent records;
        records.Define(tree, true);
        EZNode saved;
        records.SerializeState(saved);
        DynEntRecComponent again;
        again.Define(saved, true);
        ZSaveData::GetInstance()->RemoveEntityState(0xC0000001u);
    }

    // The campaign start, from a fresh cache.
    FILE* file = std::fopen((folder + "/Fuzz.odd").c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ZDataFileCache::DestroyInstance();
    {
        OstrelGame game;
        game.StartCampaign(ZString("Fuzz.odd"), false);
        ZString name;
        game.EntityInstanceFileName(0x1234u, name);
    }
    ZDataFileCache::DestroyInstance();
    ZTempString::FreeAll();
    return 0;
}
