// Save files (autosave.zsd) from arbitrary bytes. Whatever is accepted must
// write back and read again to the same bytes; whatever is refused leaves
// the store empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "entity/ZSaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    ZSaveData* save = ZSaveData::GetInstance();
    save->SetNextGUID(ZSaveData::kFirstAssignedGUID);
    if (!save->LoadFromMemory(data, size, "fuzz.zsd"))
    {
        if (save->GetStateCount() != 0)
            __builtin_trap();
        return 0;
    }
    char* once = nullptr;
    size_t first = 0;
    if (!save->WriteToMemory(&once, &first))
        __builtin_trap();
    if (!save->LoadFromMemory(once, first, "again.zsd"))
        __builtin_trap();
    char* twice = nullptr;
    size_t second = 0;
    if (!save->WriteToMemory(&twice, &second) || first != second || std::memcmp(once, twice, first) != 0)
        __builtin_trap();
    std::free(once);
    std::free(twice);
    save->AllocateGUID();
    save->Clear();
    return 0;
}
