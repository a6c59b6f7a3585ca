// The per-frame update with the engine's global controls and shortcuts,
// the console's and status texts' output, the cursor's capture, and the
// small answers the console commands need of the game object.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/ZLog.h"
#include "game/ZBaseGame.h"
#include "game/ZConfigVars.h"
#include "game/ZConsoleBackdrop.h"
#include "game/ZFontTextOutput.h"
#include "game/ZUIHooks.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputReplay.h"
#include "input/ZKeyCodes.h"
#include "platform/ZDesktop.h"
#include "platform/ZWindow.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"

namespace
{
// The names are hashed when the object is built, so the control checks made each frame reuse them
// instead of hashing the texts again.
struct GlobalControlNames
{
    ZHashedString general{"General"};
    ZHashedString utility{"Utility"};
    ZHashedString pause{"Pause"};
    ZHashedString openConsole{"OpenConsole"};
    ZHashedString screenshot{"Screenshot"};
};

// The object is a function-local static: the first call builds it, not program load, and later
// calls return the same one.
const GlobalControlNames& Names()
{
    static const GlobalControlNames names;
    return names;
}

bool KeyDown(const ZInputHandler* input, u8 key)
{
    // The high bit of a key's byte is set while the key is held.
    return (input->current.keys[key] & 0x80) != 0;
}

// True only in the update where the key goes down: held in the current state and not in the
// previous one. A key kept down therefore triggers its shortcut once.
bool KeyPressed(const ZInputHandler* input, u8 key)
{
    return KeyDown(input, key) && (input->previous.keys[key] & 0x80) == 0;
}

// The status labels, looked up once and kept.
struct StatusLabels
{
    char fps[32] = {};
    char mute[40] = {};
    char recording[40] = {};
    char playing[40] = {};
    bool haveFps = false, haveMute = false, haveRecording = false, havePlaying = false;
};

// Copies the localized text into out on the first call and cuts it to size. The flag is set even
// when the text is empty, so a label is never looked up twice and keeps its first wording for the
// rest of the run.
void LookUpLabel(char* out, size_t size, bool& have, const char* key)
{
    if (have)
        return;
    const ZString text =
        ZUIHooks::Get()->GetString(ZHashedString("General"), ZHashedString(), ZHashedString(key));
    std::snprintf(out, size, "%s", text.GetText());
    have = true;
}
}  // namespace

void* ZBaseGame::GetWindowHandle() const
{
    return Window ? Window->GetHandle() : nullptr;
}

// An output set in ConsoleTextOutput wins. Otherwise one shared adapter is returned, its font
// fetched anew on each call because fonts can be replaced or released. The result is null when
// there is no font.
ZConsoleTextOutput* ZBaseGame::GetConsoleTextOutput()
{
    if (ConsoleTextOutput)
        return ConsoleTextOutput;
    static ZFontTextOutput output;
    output.font = GetConsoleFont();
    return output.font ? &output : nullptr;
}

void ZBaseGame::Update()
{
    RecordFrameRate();
    RecordStepCount();

    if (HasFocus())
        UpdateGlobalControls();

    // Status texts with the HUD's text output, when there is one.
    static ZFontTextOutput hudFont;
    hudFont.font = GetHUDFont();
    // HUDTextOutput comes first, then the HUD font; with neither, no status text is queued.
    if (ZConsoleTextOutput* hud = HUDTextOutput ? HUDTextOutput : (hudFont.font ? &hudFont : nullptr))
    {
        static StatusLabels labels;
        // Each status has its own row, whether or not the others show. With a line height of 16
        // the rows start at 8, 24 and 40.
        const f32 h = static_cast<f32>(hud->GetLineHeight());
        if (ShowFPS)
        {
            LookUpLabel(labels.fps, sizeof(labels.fps), labels.haveFps, "FPS");
            char line[40];
            // The cast drops the fraction, so an average of 59.9 shows as 59.
            std::snprintf(line, sizeof(line), "%s: %d\n", labels.fps, static_cast<i32>(GetAverageFrameRate()));
            hud->QueueTextWithShadow(line, 8.0f, 8.0f, ZConsole::kWhiteColor);
        }
        if (Mute)
        {
            LookUpLabel(labels.mute, sizeof(labels.mute), labels.haveMute, "Mute");
            hud->QueueTextWithShadow(labels.mute, 8.0f, h + 8.0f, ZConsole::kWhiteColor);
        }
        // GetExisting keeps the display from creating a replay object just to ask its mode.
        // Recording and playing share the third row, since mode holds one value at a time.
        if (const ZInputReplay* replay = ZInputReplay::GetExisting())
        {
            if (replay->mode == ZInputReplay::kModeRecording)
            {
                LookUpLabel(labels.recording, sizeof(labels.recording), labels.haveRecording, "RM_Rec");
                hud->QueueTextWithShadow(labels.recording, 8.0f, 2.0f * h + 8.0f, ZConsole::kWhiteColor);
            }
            else if (replay->mode == ZInputReplay::kModePlaying)
            {
                LookUpLabel(labels.playing, sizeof(labels.playing), labels.havePlaying, "RM_Play");
                hud->QueueTextWithShadow(labels.playing, 8.0f, 2.0f * h + 8.0f, ZConsole::kWhiteColor);
            }
        }
    }

    if (Console.IsOpen())
        Console.Draw();
}

// Runs only while the game has focus, as Update checks that first. The console, pause and menu
// branches exclude one another, so one press cannot both close the console and open the pause
// menu.
void ZBaseGame::UpdateGlobalControls()
{
    ZInputHandler* input = ZInputHandler::GetInstance();
    const GlobalControlNames& n = Names();
    ZControlMap* controls = ZControlMap::GetInstance();
    ZUIHooks* menus = ZUIHooks::Get();
    // While a binding is being captured, the console's control is ignored, so its key can be
    // assigned without opening the console.
    const bool consolePressed = controls->WasPressed(n.utility, n.openConsole, 0.5f) && !BindingCaptureActive;
    const bool pausePressed = controls->WasPressed(n.general, n.pause, 0.5f);

    // Console and pause.
    if (consolePressed || (pausePressed && Console.IsOpen()))
    {
        // In demo mode without console permission the press is still used up here: neither the
        // pause menu nor menu input is handled in that update.
        if (!DemoMode || AllowConsoleInDemoMode())
            Console.Toggle();
    }
    else if (!IsPaused())
    {
        if (pausePressed && !SuppressPauseOnce)
            menus->OpenMenu(CreatePauseMenu());
    }
    else if (!Console.IsOpen())
    {
        menus->HandleMenuInput();
    }
    // Cleared on every call, used or not, so the suppression covers a single run of this method.
    SuppressPauseOnce = false;

    const bool alt = KeyDown(input, ZKeyCodes::kLeftAlt) || KeyDown(input, ZKeyCodes::kRightAlt);
    const bool ctrl = KeyDown(input, ZKeyCodes::kLeftCtrl) || KeyDown(input, ZKeyCodes::kRightCtrl);

    if (alt && KeyPressed(input, ZKeyCodes::kF4))
        Exit();

    if (DevMode && ctrl)
    {
        if (KeyPressed(input, ZKeyCodes::kM))
        {
            Mute = !Mute;
            OnAudioVarChanged();
            SaveConfig();
        }
        if (KeyPressed(input, ZKeyCodes::kF))
        {
            ShowFPS = !ShowFPS;
            SaveConfig();
        }
        if (KeyPressed(input, ZKeyCodes::kR))
        {
            ZInputReplay* replay = ZInputReplay::GetInstance();
            // The step length is set before the toggle so that a recording starts with the
            // configured value.
            replay->stepLength = RecStepLength;
            replay->ToggleRecording();
        }
        if (KeyPressed(input, ZKeyCodes::kP))
            ZInputReplay::GetInstance()->TogglePlayback();
    }

    if (alt && (KeyPressed(input, ZKeyCodes::kEnter) || KeyPressed(input, ZKeyCodes::kKeypadEnter)))
    {
        ZLog::LogLine("************************** Alt + Enter **************************");
        ToggleFullscreen();
    }

    if (KeyPressed(input, ZKeyCodes::kLeftWindows) || KeyPressed(input, ZKeyCodes::kRightWindows))
    {
        ZLog::LogLine("************************** Windows key **************************");
        // Exclusive fullscreen keeps its input devices; windowed and borderless modes give them
        // up.
        if (!(Fullscreen && !FullscreenWindowed))
            input->UnacquireDevices();
    }

    if (controls->WasPressed(n.utility, n.screenshot, 0.5f))
        RequestScreenshot();
}

// Recomputes whether the cursor is free and applies it only on a change, or always with force.
// Start-up forces it because no change may have happened yet.
void ZBaseGame::UpdateCursorCapture(bool force)
{
    const bool wasFree = CursorFree;
    CursorFree = IsPaused() || WantsFreeCursor();
    const ZControlMap* controls = ZControlMap::GetExisting();
    // With another device family active, such as a gamepad, the cursor is held even in menus.
    if (controls && controls->GetActiveDeviceFamily() != kInputFamilyKeyboardMouse)
        CursorFree = false;
    if (CursorFree == wasFree && !force)
        return;

    ZInputHandler::GetInstance()->ReacquireDevices(GetWindowHandle(), !CursorFree);
    // The old confinement is lifted first, because ClipCursorToWindow only ever adds one. It reads
    // CursorFree, which must already hold the new value.
    ZDesktop::ConfineCursor(GetWindowHandle(), false);
    ClipCursorToWindow(false);
    // The position is saved when the cursor is captured and put back when it is freed.
    if (CursorFree)
        ZDesktop::SetCursorPosition(SavedCursorPos[0], SavedCursorPos[1]);
    else
        ZDesktop::GetCursorPosition(SavedCursorPos[0], SavedCursorPos[1]);
}

void ZBaseGame::ClipCursorToWindow(bool force)
{
    if (!GetWindowHandle() || !WindowActive)
        return;
    // LockCursor overrides both the free cursor and the missing focus. Without it, force skips
    // only the focus check: a free cursor stays unconfined.
    if (!LockCursor && (CursorFree || (!force && !HasFocus())))
        return;
    ZDesktop::ConfineCursor(GetWindowHandle(), true);
}

void ZBaseGame::PrintLibraryConfig(ZString& out)
{
    out = ZString("ZOLT Math:  _FINALRELEASE _PLAT_WIN\r\n"
                  "ZOLT Util:  _FINALRELEASE _PLAT_WIN\r\n"
                  "ZOLT Renderer:  _FINALRELEASE _PLAT_WIN\r\n"
                  "ZOLT Audio:  _FINALRELEASE _PLAT_WIN\r\n"
                  "ZOLT Game:  _FINALRELEASE _PLAT_WIN\r\n");
}

// Reads a width and a height parted by spaces or by one letter directly after the width.
// "1920x1080", "1920 1080" and "1920x 1080" pass; "1920 x 1080" and "1920" fail. The outputs are
// written only on success. Zero is accepted, and text after the height is ignored.
bool ZBaseGame::ParseResolution(const char* text, i32& width, i32& height)
{
    if (!text)
        return false;
    enum { kBeforeWidth, kInWidth, kAfterWidth, kAfterLetter } state = kBeforeWidth;
    i32 w = 0;
    // Bytes are read unsigned, as std::isspace requires, and so that 0xD7, the Latin-1
    // multiplication sign, compares equal.
    for (const u8* p = reinterpret_cast<const u8*>(text); *p; ++p)
    {
        const u8 c = *p;
        const bool digit = c >= '0' && c <= '9';
        const bool space = std::isspace(c) != 0;
        const bool letter = c == 'x' || c == 'X' || c == 0xD7;
        switch (state)
        {
        case kBeforeWidth:
            if (space)
                continue;
            if (!digit)
                return false;
            w = c - '0';
            state = kInWidth;
            break;
        case kInWidth:
            if (digit)
            {
                // Further digits are dropped once the value has nine, so it cannot overflow:
                // "12345678901" gives 123456789. The height is limited the same way.
                if (w < 100000000)
                    w = w * 10 + (c - '0');
                continue;
            }
            if (letter)
                state = kAfterLetter;
            else if (space)
                state = kAfterWidth;
            else
                return false;
            break;
        case kAfterWidth:
        case kAfterLetter:
            if (digit)
            {
                i32 h = 0;
                for (; *p >= '0' && *p <= '9'; ++p)
                    if (h < 100000000)
                        h = h * 10 + (*p - '0');
                width = w;
                height = h;
                return true;
            }
            if (space)
                continue;
            // A letter after a space or after another letter, or anything
            // else, makes the text invalid.
            return false;
        }
    }
    return false;
}

void ZBaseGame::CreateConsoleBackdrop()
{
    if (ConsoleBackdrop)
        return;
    ConsoleBackdrop = new ZBackdropQuad();
    ConsoleBackdrop->shader = new ZConsoleBackdropShader(false);
    ZHashedString name;
    GetConsoleBackdropGroupName(name);
    // If no group has this name, the backdrop still exists and the console still gets it, but it
    // is added to no group.
    if (ZRenderGroup* group = ZRenderer::GetInstance()->FindGroup(name))
        group->AddDrawable(ConsoleBackdrop);
    // Takes over the console's present state, in case it was opened before the backdrop existed.
    ConsoleBackdrop->enabled = Console.IsOpen();
    Console.SetBackdrop(ConsoleBackdrop);
}

void ZBaseGame::ReleaseConsoleBackdrop()
{
    if (!ConsoleBackdrop)
        return;
    // The console drops its pointer before the object goes. The shader is deleted separately, and
    // clearing both pointers lets a second call return early and CreateConsoleBackdrop build a new
    // one.
    Console.SetBackdrop(nullptr);
    delete ConsoleBackdrop->shader;
    ConsoleBackdrop->shader = nullptr;
    delete ConsoleBackdrop;
    ConsoleBackdrop = nullptr;
}
