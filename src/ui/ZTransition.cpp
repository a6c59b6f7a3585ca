#include "ui/ZTransition.h"

#include "game/ZBaseGame.h"
#include "game/ZUIHooks.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "render/ZFont.h"

namespace
{
struct SkipControls
{
    ZHashedString menus{"Menus"};
    ZHashedString gameTime{"GameTimeSubs"};
    ZHashedString actions[3] = {ZHashedString("Accept"), ZHashedString("Cancel"), ZHashedString("Click")};
};

const SkipControls& Controls()
{
    static const SkipControls names;
    return names;
}

// The first of the three actions pressed in this update of the group, or -1.
i32 FindPress(ZControlMap* controls, ZHashedString group)
{
    for (i32 i = 0; i < 3; ++i)
        if (controls->WasPressed(group, Controls().actions[i], 0.5f))
            return i;
    return -1;
}

// The skip prompt at the bottom right of the menu screen: "Confirm" of the
// engine's general texts with the binding's text for "%s", in the menu font
// with a shadow. Composed again when the binding's text changes.
void DrawPrompt(ZTransition& t, ZBaseGame* game)
{
    ZControlMap* controls = ZControlMap::GetInstance();
    bool changed = false;
    const ZString& binding = controls->GetBindingText(t.promptBinding, &changed);
    if (changed || !t.promptText.GetText() || !t.promptText.GetText()[0])
    {
        static const ZHashedString kGeneral("General"), kConfirm("Confirm");
        const ZString format = ZUIHooks::Get()->GetString(kGeneral, ZHashedString(), kConfirm);
        t.promptText = ZControlMap::FillInBindingText(format, binding);
    }
    ZFont* font = game ? game->GetMenuFont() : nullptr;
    const char* text = t.promptText.GetText();
    if (!font || font->GetLineHeight() <= 0 || !text || !text[0])
        return;
    const f32 scale = 0.65f * 56.0f / static_cast<f32>(font->GetLineHeight());
    f32 width = 0.0f, height = 0.0f;
    font->MeasureText(text, 0x7FFFFFFF, &width, &height, scale, scale, 0.0f, 0.0f, false);
    font->QueueTextWithShadow(text, t.promptText.Length(), 992.0f - width, 736.0f - height, scale, scale, 0xFFFFFFFFu, 0xFFFFFFFFu,
                              false, 0.0f, 0.0f, 2.0f, 2.0f);
}
}  // namespace

void ZTransition::Begin()
{
    elapsed = 0.0f;
}

void ZTransition::End() {}

f32 ZTransition::GetElapsed()
{
    return elapsed;
}

bool ZTransition::HasDuration()
{
    return duration > 0.0001f || duration < -0.0001f;
}

bool ZTransition::Update(f32 time, f32 dt)
{
    if (promptCountdown >= 0.0f)
        promptCountdown -= dt;

    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (skipDelay >= 0.0f && elapsed >= skipDelay && !(game && game->IsPaused()))
    {
        const SkipControls& n = Controls();
        ZControlMap* controls = ZControlMap::GetInstance();
        i32 pressed = FindPress(controls, fixedStep ? n.gameTime : n.menus);
        // While the input handler is paused or has lost its devices, what it
        // reports is no press.
        const ZInputHandler* input = ZInputHandler::GetExisting();
        if (input && (input->paused || input->deviceLost))
            pressed = -1;
        if (pressed >= 0)
        {
            if (promptTime <= 0.0f || promptCountdown > 0.0f)
                finished = true;
            else
            {
                promptCountdown = promptTime;
                const i32 shown = FindPress(controls, n.menus);
                promptBinding.group = n.menus;
                promptBinding.control = n.actions[shown >= 0 ? shown : pressed];
            }
        }
    }
    if (promptCountdown > 0.0f)
        DrawPrompt(*this, game);

    elapsed += dt;
    if (duration >= 0.0f && duration <= elapsed)
        finished = true;
    return !finished;
}
