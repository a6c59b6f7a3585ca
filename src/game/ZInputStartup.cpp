// Input start-up and re-initialisation, and the game object's answers to
// what the input subsystem asks of the application.
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "game/ZBaseGame.h"
#include "game/ZUIHooks.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZInputHost.h"

namespace
{
// Every answer reads the game object without creating one.
class GameInputHost : public ZInputHost
{
public:
    void SetUpDefaultControlBindings() override
    {
        if (ZBaseGame* game = ZBaseGame::GetExistingGame())
            game->SetUpDefaultControlBindings();
    }
    bool IsBlockingInput() override
    {
        return ZUIHooks::Get()->IsBlockingInput();
    }
    void OnActiveFamilyChanged() override
    {
        if (ZBaseGame* game = ZBaseGame::GetExistingGame())
            game->RefreshCursorCapture();
    }
    ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key) override
    {
        return ZUIHooks::Get()->GetString(file, section, key);
    }
    i32 GetDemoFamily() override
    {
        const ZBaseGame* game = ZBaseGame::GetExistingGame();
        // The answer is either 0 or a positive family number: a negative DemoModeHLD, or any value
        // while DemoMode is off, reads as 0.
        return (game && game->DemoMode && game->DemoModeHLD > 0) ? game->DemoModeHLD : 0;
    }
    bool UsesUTF8Strings() override
    {
        ZCore* core = ZCore::GetExisting();
        // UTF-8 is assumed while no core object exists.
        return !core || core->UsesUTF8Strings();
    }
};

// Has static storage, so the pointer that InstallInputHost hands out stays valid between calls.
GameInputHost gGameInputHost;

void* WindowHandle(const ZBaseGame* game)
{
    return game->Window ? game->Window->GetHandle() : nullptr;
}
}  // namespace

void ZBaseGame::InstallInputHost()
{
    ZInputHost::Set(&gGameInputHost);
}

void ZBaseGame::RefreshCursorCapture()
{
    UpdateCursorCapture(false);
}

void ZBaseGame::InitInput()
{
    ZLog::LogLine(" -- Init input");
    ZInputHandler* input = ZInputHandler::GetInstance();
    input->BuildKeyCharTable();
    input->InitInputDevices(WindowHandle(this), Instance);

    ZLog::LogLine(" -- Update controller state");
    input->DetectXInputPads();

    ZLog::LogLine(" -- Toggle XInput");
    input->EnableXInput(true);

    // Controller holds a name's hash. Both the null value and the hash of the empty text mean that
    // no controller is named, so the search by name is skipped for them.
    if (Controller != ZHashedString::kNullValue && Controller != ZHashedString("").GetValue())
    {
        ZLog::LogLine(" -- Select joystick by name");
        input->SelectControllerByName(ZHashedString::FromValue(Controller).GetString(), WindowHandle(this),
                                      UsePreferredController);
    }

    // Also reached when a name was given but its selection left selectedController negative, so
    // the preference acts as the fallback. A controller already selected by name is kept. The
    // handler's selected id is then written back to Controller, replacing a name that led to no
    // selection.
    if (UsePreferredController && input->selectedController < 0)
    {
        ZLog::LogLine(" -- Select joystick by default preference");
        input->SelectPreferredController(WindowHandle(this));
        Controller = input->GetSelectedControllerId().GetValue();
    }
}

void ZBaseGame::DeinitInput()
{
    ZLog::LogLine(" -- Init deinit");
    // GetExisting keeps shut-down from creating a handler just to destroy it. The joysticks are
    // released first, while the handler still exists.
    if (ZInputHandler* input = ZInputHandler::GetExisting())
    {
        input->ReleaseJoysticks();
        ZInputHandler::DestroyInstance();
    }
}
