/*
 * Reads and writes the system clipboard through ZInputDevices. GetText and SetText check the
 * calling thread before they touch it; GetCodeText and SetString go through them and so get the
 * same check.
 */
#include "game/ZClipboard.h"

#include <cstdlib>
#include <thread>

#include "core/ZLog.h"
#include "platform/ZInputDevices.h"

namespace
{
// Static initialisation runs on the process's main thread.
const std::thread::id gMainThread = std::this_thread::get_id();

bool OnMainThread()
{
    if (std::this_thread::get_id() == gMainThread)
        return true;
    ZLog::LogLine("The clipboard is used from the main thread only; the request was ignored.");
    return false;
}
}  // namespace

ZString ZClipboard::GetText(void* window)
{
    if (!OnMainThread())
        return ZString();
    char* text = nullptr;
    if (!ZInputDevices::GetClipboardText(&text))
        return ZString();
    // The buffer is freed here with std::free, so its text goes into the result first.
    ZString result(text);
    std::free(text);
    return result;
}

void ZClipboard::SetText(void* window, ZString text)
{
    if (!OnMainThread())
        return;
    ZInputDevices::SetClipboardText(text.GetText());
}

void ZClipboard::SetString(void* window, ZString text)
{
    SetText(window, text);
}

ZString ZClipboard::GetCodeText(void* window)
{
    const ZString code = GetText(window).Trim();
    if (code.Length() != 29)
        return ZString();
    const char* t = code.GetText();
    // Five groups of five put the hyphens at these indexes; the other characters are not checked.
    for (i32 i : {5, 11, 17, 23})
        if (t[i] != '-')
            return ZString();
    return code;
}
