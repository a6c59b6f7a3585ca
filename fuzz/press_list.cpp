// Press lists of any bytes: the reader must never crash; what it accepts is
// ordered by time within its limits, names a control on every change, and
// goes into a recorder's replay in frame order.
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "input/ZControlMap.h"
#include "input/ZInputReplay.h"
#include "input/ZPressList.h"

namespace
{
ZControlMap* SetUp()
{
    ZControlMap* map = ZControlMap::GetInstance();
    map->AddGroup(ZHashedString("Menus"), false, false, true, false);
    map->AddControl(ZHashedString("Menus"), ZHashedString("Accept"), false);
    map->AddGroup(ZHashedString("Gameplay"), true, true, false, false);
    for (const char* control : {"Jump", "MoveRight", "Enter"})
        map->AddControl(ZHashedString("Gameplay"), ZHashedString(control), false);
    return map;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    static ZControlMap* map = SetUp();
    (void)map;
    if (size > ZPressList::kMaxBytes)
        return 0;
    ZPressList list;
    if (!list.Parse(reinterpret_cast<const char*>(data), static_cast<u32>(size)))
    {
        if (list.errorLine < 0 || list.error.IsEmpty() || list.changes.Count() != 0)
            std::abort();
        return 0;
    }
    f32 last = 0.0f;
    for (const ZPressChange& change : list.changes)
    {
        if (change.time < last || change.time > ZPressList::kMaxSeconds || change.control.IsEmpty() ||
            change.group.IsEmpty())
            std::abort();
        last = change.time;
    }
    ZInputRecorder recorder;
    recorder.TogglePlayback();
    ZArray<ZPressChange> menus;
    list.AddToReplay(recorder, 1.0f / 60.0f, &menus);
    for (u32 i = 1; i < recorder.events.Count(); ++i)
        if (recorder.events[i].frame < recorder.events[i - 1].frame)
            std::abort();
    return 0;
}
