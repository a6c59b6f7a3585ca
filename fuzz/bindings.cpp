// Fuzz target: the bindings file reader over the engine's controls.
//
// Any bytes may be read; whatever the reader accepts must write back and
// read again to the same bytes, as a whole file.
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "game/ZBaseGame.h"
#include "input/ZControlMap.h"

namespace
{
ZControlMap* SetUp()
{
    ZBaseGame* game = ZCore::GetGameInstance<ZBaseGame>();
    game->DoLogging = false;
    game->CreateControls();
    return ZControlMap::GetInstance();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    static ZControlMap* map = SetUp();
    if (size > 1u << 20)
        return 0;
    map->ClearAllBindings(false);
    if (!map->ReadBindings(data, static_cast<u32>(size)))
        return 0;

    ZArray<u8> written;
    map->WriteBindings(written);
    map->ClearAllBindings(false);
    bool whole = false;
    if (!map->ReadBindings(written.Data(), written.Count(), &whole) || !whole)
        std::abort();
    ZArray<u8> again;
    map->WriteBindings(again);
    if (again.Count() != written.Count() || std::memcmp(again.Data(), written.Data(), written.Count()) != 0)
        std::abort();
    return 0;
}
