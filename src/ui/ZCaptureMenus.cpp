// The brightness page with its calibration picture, and the binding
// capture with the check of its translated prompt.
#include <cctype>

#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "input/ZControlMap.h"
#include "input/ZInputHandler.h"
#include "input/ZKeyCodes.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZUIShaders.h"

// --- ZBrightnessMenu ----------------------------------------------------------------------

ZBrightnessMenu::ZBrightnessMenu()
{
    // The game may be absent. The picture is then created but joins no render group, and the frame
    // further down takes 0.45 and 0.3 as its scale and offset.
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Back must be added first: HandleEvent recognises it by index, as selected == 0.
    ZAddMenuText(this, new ZMenuElement(), "BrightnessMenu", "Back", 512.0f, 672.0f);
    AddSpinner(this, 332.8f, 608.0f, 0.5f, 0.8f, ZHashedString("Video"), ZHashedString("Brightness"),
               ZMenuString("BrightnessMenu", "Brightness"), ZString(), nullptr, "%+.2f");
    ZCentreUnderlay(AddUnderlay(80.0f, 64.0f));

    ZCalibrationShader* shader = new ZCalibrationShader();
    calibration = ZCreateScreenQuad();
    calibration->shader = shader;
    // The picture starts switched off. HandleEvent switches it on when the page comes to the top
    // or is revealed, and off when the page is covered or closing, so it does not show behind
    // another page.
    calibration->enabled = false;
    if (game)
    {
        ZHashedString groupName;
        game->GetTitleScreenGroupName(groupName);
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            if (ZRenderGroup* group = renderer->FindGroup(groupName))
                group->AddDrawable(calibration);
    }

    // The frame around the picture.
    const f32 scale = game ? game->GetCalibrationScale() : 0.45f;
    // With the fallback values the frame is centred at y = 384 - 384 * 0.3 = 268.8 and is 768 *
    // 0.45 + 128 = 473.6 high. Its width follows the shader's aspect ratio, so the frame keeps the
    // picture's shape.
    const f32 offset = game ? game->GetCalibrationVerticalOffset() : 0.3f;
    ZMenuUnderlay* frame = new ZMenuUnderlay();
    frame->anchor = ZVector2(512.0f, 384.0f - 384.0f * offset);
    frame->alignment = kMenuAlignCentre;
    frame->size = ZVector2(768.0f * scale * shader->GetAspectRatio() + 160.0f, 768.0f * scale + 128.0f);
    frame->RefreshLayout();
    underlays.Add(frame);
}

ZBrightnessMenu::~ZBrightnessMenu()
{
    ZDeleteScreenQuad(calibration);
    calibration = nullptr;
}

void ZBrightnessMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    switch (event->id)
    {
    case kMenuEventAccept:
        if (selected == 0)
            ZMenuMgr::GetInstance()->CloseMenu();
        break;
    case kMenuEventBecameTop:
    case kMenuEventRevealed: calibration->enabled = true; break;
    case kMenuEventClosing:
    case kMenuEventCovered: calibration->enabled = false; break;
    default: break;
    }
}

// --- The prompt's format -----------------------------------------------------------------

namespace
{
// The longest width or precision a prompt's conversion may ask for.
constexpr int kMaxFieldDigits = 3;

// Steps over up to kMaxFieldDigits digits; false when there are more.
bool SkipNumber(const char*& p)
{
    // No digits at all is fine too, since width and precision are optional. "123s" leaves p on the
    // 's', while "1234s" fails at the fourth digit.
    int digits = 0;
    // The cast matters because isdigit is undefined for the negative values a plain char can hold.
    while (std::isdigit(static_cast<unsigned char>(*p)))
    {
        if (++digits > kMaxFieldDigits)
            return false;
        ++p;
    }
    return true;
}
}  // namespace

// Accepts a format that takes at most one argument, and that one a string, because BuildPrompt
// passes exactly one string. "Press %s", "%-10.3s" and "100%%" pass. "%d", "%*s", "%s %s" and a
// lone "%" at the end are refused.
bool ZHowToFormatIsSafe(const char* format)
{
    if (!format)
        return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        // p stands on the second percent sign here, and the loop's own step moves past it.
        if (*p == '%')
            continue;
        // A leading zero is taken as a flag, so it does not count towards the digits SkipNumber
        // allows.
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
            ++p;
        if (!SkipNumber(p))
            return false;
        if (*p == '.')
        {
            ++p;
            if (!SkipNumber(p))
                return false;
        }
        // The counter goes up just for an 's', so the second string conversion is the one that
        // fails.
        if (*p != 's' || ++conversions > 1)
            return false;
    }
    return true;
}

// --- ZBindingsMenu -------------------------------------------------------------------------

ZString ZBindingsMenu::BuildPrompt(const ZString& howTo, const ZString& controlName)
{
    // A refused format is not run through Format but shown as it is, with the name after it:
    // "Press %d" and "Jump" give "Press %d Jump". Newlines are unescaped last, so a backslash-n in
    // either part becomes a line break.
    ZString text;
    if (ZHowToFormatIsSafe(howTo.GetText()))
        text = ZString(ZTempString::Format(howTo.GetText(), controlName.GetText()));
    else
        text = howTo + " " + controlName;
    return ZString::UnescapeNewlines(text);
}

ZBindingsMenu::ZBindingsMenu(ZHashedString group, ZHashedString control) : group(group), control(control)
{
    handlesBack = true;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (game)
    {
        // The flag stays set for as long as the page exists; the destructor clears it.
        game->BindingCaptureActive = true;
        // The capture starts from fresh device states.
        game->DeinitInput();
        game->InitInput();
    }
    // The group decides which file holds the control's name. A group that is not found is looked
    // up in "Controls", like a game group.
    const ZControlGroup* found = ZControlMap::GetInstance()->GetGroup(group);
    const ZHashedString file(found && found->engine ? "EngineControls" : "Controls");
    ZLocMgr* loc = ZLocMgr::GetInstance();
    const ZString name = loc->GetString(file, group, control);
    const ZString howTo = ZMenuString("BindingsMenu", "HowTo");

    ZMenuLabel* label = static_cast<ZMenuLabel*>(ZAddMenuText(this, new ZMenuLabel(), "BindingsMenu", nullptr, 512.0f,
                                                              128.0f));
    label->alignment = kMenuAlignTopCentre;
    // A long prompt goes on more lines rather than being cut short: broken
    // where its lines would be too wide at four fifths of their size, then
    // shrunk as far as it needs.
    label->text = ZWrapMenuText(label->font, BuildPrompt(howTo, name), 0.8f * label->textScale, kMenuTextWidth);
    ZFitMenuText(label, 1.0f);
    done = false;
    AddUnderlay(80.0f, 64.0f);
}

ZBindingsMenu::~ZBindingsMenu()
{
    if (ZBaseGame* game = ZBaseGame::GetExistingGame())
        game->BindingCaptureActive = false;
}

void ZBindingsMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    if (event->id == kMenuEventBecameTop)
    {
        selected = 0;
        if (elements.Count() > 0)
            elements[0]->OnSelected();
        return;
    }
    // Once a key has been taken, later frames are ignored, so one page cannot bind or close twice.
    if (event->id != kMenuEventFrame || done)
        return;
    const ZInputHandler* input = ZInputHandler::GetExisting();
    if (!input)
        return;
    // A key counts on the frame its high bit appears: 0x80 now and 0 before is a press, 0x80 in
    // both is a key still held, such as the one that opened the page.
    auto wentDown = [input](u8 key) {
        return (input->current.keys[key] & 0x80) != 0 && (input->previous.keys[key] & 0x80) == 0;
    };
    ZControlMap* controls = ZControlMap::GetInstance();
    ZInputBinding binding;
    // Escape and Backspace are tested before DetectNewBinding, so pressing them leaves or clears
    // and does not bind them. Escape keeps the bindings as they were.
    if (wentDown(ZKeyCodes::kEscape))
        done = true;
    else if (wentDown(ZKeyCodes::kBackspace))
    {
        done = true;
        controls->ClearBindings(group, control);
    }
    else if (input->DetectNewBinding(binding))
    {
        done = true;
        controls->SetBinding(group, control, binding);
    }
    if (done)
        ZMenuMgr::GetInstance()->CloseMenu();
}
