// The demonstration build's idle popup: a countdown and, unless it is made
// without, a prompt to resume. Resuming (or back) closes every menu and
// play goes on; when the countdown runs out the game quits to the title and
// a new title menu opens, once. The countdown runs in real seconds, also
// while the popup pauses the game.
#pragma once

#include "core/ZString.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "ui/ZMenu.h"

class DemoIdleMenu : public ZMenu, public ZTickable
{
public:
    static constexpr f32 kDefaultSeconds = 15.99f;
    static constexpr u32 kCountdownBytes = 256;

    // seconds 0 or less: the default.
    DemoIdleMenu(bool withoutResume, f32 seconds);
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    // The countdown.
    void Tick(f32 dt, u8 phase) override;
    // The end of the countdown (acted on once).
    void PostTick(f32 dt, u8 phase) override;

    // Whether a translated "Countdown" text may serve as the format of the
    // whole seconds: at most one conversion, "%d" or "%i" with flags and a
    // width of up to three digits; "%%" anywhere.
    static bool IsCountdownFormatSafe(const char* format);
    // The countdown text: the format filled with the seconds when it is
    // safe, else the seconds alone; at most kCountdownBytes - 1 bytes.
    static ZString FormatCountdown(const ZString& format, i32 seconds);

    f32 remaining = kDefaultSeconds;
    ZMenuElement* countdown = nullptr;
    bool ended = false;

private:
    void RefreshCountdown();
};
