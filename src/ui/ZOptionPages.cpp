// Option pages: audio, accessibility, the translators' help with the string
// export, and the notice box.
#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "render/ZFont.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZLocMgr.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZMenuSlider.h"
#include "ui/ZUIShaders.h"

namespace
{
// Adds the text first and then changes its alignment, which is why the layout has to be refreshed
// again before anyone reads the element's position.
ZMenuElement* PlaceAligned(ZMenu* menu, ZMenuElement* element, const char* section, const char* key, f32 x, f32 y,
                           i32 alignment, f32 factor)
{
    ZAddMenuText(menu, element, section, key, x, y, factor);
    element->alignment = alignment;
    element->RefreshLayout();
    return element;
}

// False when nothing is selected, so callers need no null check of their own.
bool SelectedNameIs(const ZMenu* menu, const ZHashedString& name)
{
    const ZMenuElement* element = menu->GetSelectedElement();
    return element && element->GetName() == name;
}
}  // namespace

// --- ZAudioMenu -------------------------------------------------------------------------

ZAudioMenu::ZAudioMenu()
{
    // Back is added ahead of the volume rows because HandleEvent recognises it by index 0, not by
    // its name, which is cleared here.
    ZAddMenuText(this, new ZMenuElement(), "AudioMenu", "Back", 512.0f, 576.0f)->name = ZHashedString();
    ZAddVolumeRows(this);
}

// Builds one spinner for each table row, 64 units apart. The text key and the variable are
// separate columns because they differ: the VolumeBGM text belongs to the row that changes
// MusicVolume in the Audio section.
void ZAddVolumeRows(ZMenu* menu)
{
    struct Row
    {
        const char* key;
        const char* variable;
        f32 y;
    };
    static const Row kRows[] = {
        {"MasterVolume", "MasterVolume", 256.0f},
        {"VolumeBGM", "MusicVolume", 320.0f},
        {"VolumeSFX", "SoundVolume", 384.0f},
    };
    for (const Row& row : kRows)
        ZMenu::AddSpinner(menu, 332.8f, row.y, 0.5f, 0.8f, ZHashedString("Audio"), ZHashedString(row.variable),
                          ZMenuString("AudioMenu", row.key), ZString(), nullptr, "%.2f");
    ZCentreUnderlay(menu->AddUnderlay(80.0f, 64.0f));
}

void ZAudioMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    // The selection is read after the base menu has handled the event, and a null event is passed
    // on to the base but goes no further here.
    if (event && event->id == kMenuEventAccept && selected == 0)
        ZMenuMgr::GetInstance()->CloseMenu();
}

// --- ZAccessibilityMenu ---------------------------------------------------------------------

ZAccessibilityMenu::ZAccessibilityMenu()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();

    // Kept in a local as well as in the quad, since the frame at the end of the constructor needs
    // its aspect ratio.
    ZCalibrationShader* shader = new ZCalibrationShader();
    preview = ZCreateScreenQuad();
    preview->shader = shader;
    // The picture starts hidden; HandleEvent shows it when the page becomes top or is revealed and
    // hides it when the page is covered or closing.
    preview->enabled = false;
    // Without a game, a renderer or the title screen's group, the quad is created but joins no
    // group, and the rest of the page is still built.
    if (game)
    {
        ZHashedString groupName;
        game->GetTitleScreenGroupName(groupName);
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            if (ZRenderGroup* group = renderer->FindGroup(groupName))
                group->AddDrawable(preview);
    }

    ZMenuElement* back =
        PlaceAligned(this, new ZMenuElement(), "BrightnessMenu", "Back", 128.0f, 672.0f, kMenuAlignMiddleLeft, 0.65f);
    back->name = ZHashedString();
    const ZHashedString section("Accessibility");
    AddSpinner(this, 576.0f, 635.6f, 0.5f, 0.5f, section, ZHashedString("ColorBlindCorrection"),
               ZMenuString("AccessibilityMenu", "Correction"), ZString(), nullptr, "%+.2f");
    // Index 0 is Back, so index 1 is the first element of the correction row. ShowMode uses its
    // left edge as the limit for the mode text, so this has to be set before ShowMode is called
    // below.
    correctionLabel = elements[1];
    // The row's last element is the one the links lead to, so its index must be taken before
    // another row is added.
    const i32 correction = static_cast<i32>(elements.Count()) - 1;
    AddSpinner(this, 576.0f, 672.0f, 0.5f, 0.5f, section, ZHashedString("ColorBlindSimulation"),
               ZMenuString("AccessibilityMenu", "Simulation"), ZString(), nullptr, "%+.2f");
    const i32 simulation = static_cast<i32>(elements.Count()) - 1;
    mode = game ? game->ColorBlindType : 0;
    // No text key is given because ShowMode composes the text from the current mode.
    ZMenuElement* modeElement =
        PlaceAligned(this, new ZMenuElement(), "AccessibilityMenu", nullptr, 128.0f, 635.6f, kMenuAlignMiddleLeft, 0.65f);
    // ChangeMode and HandleEvent find the element by this name, so the string must match theirs.
    modeElement->name = ZHashedString("Spinner_Mode");
    modeElement->kind = ZMenuElement::kHorizontalChoice;
    ShowMode(modeElement);
    const i32 modeIndex = static_cast<i32>(elements.Count()) - 1;

    // The controls stand in two columns: the mode over Back, the correction
    // over the simulation. Up and down run down a column and on into the
    // other (left and right change the mode and the strengths); from Back,
    // left and right lead to the simulation row beside it.
    const auto link = [this](i32 element, i32 up, i32 down) {
        elements[static_cast<u32>(element)]->links[ZMenuElement::kLinkUp] = up;
        elements[static_cast<u32>(element)]->links[ZMenuElement::kLinkDown] = down;
    };
    // Going down runs from the mode to Back, the correction, the simulation and round to the mode
    // again; going up takes the same ring backwards. A new row must be put into both directions,
    // or it cannot be reached or left.
    link(modeIndex, simulation, 0);
    link(0, modeIndex, correction);
    link(correction, 0, simulation);
    link(simulation, correction, modeIndex);
    back->links[ZMenuElement::kLinkLeft] = simulation;
    back->links[ZMenuElement::kLinkRight] = simulation;

    ZCentreUnderlay(AddUnderlay(80.0f, 64.0f));

    // The frame around the picture.
    const f32 scale = game ? game->GetCalibrationScale() : 0.45f;
    // With the defaults of 0.3 and 0.45, the frame's centre is at y = 384 - 115.2 = 268.8 and its
    // height is 345.6 + 128 = 473.6, which leaves 64 units above and below the picture and 80 at
    // each side.
    const f32 offset = game ? game->GetCalibrationVerticalOffset() : 0.3f;
    ZMenuUnderlay* frame = new ZMenuUnderlay();
    frame->anchor = ZVector2(512.0f, 384.0f - offset * 384.0f);
    frame->alignment = kMenuAlignCentre;
    frame->size = ZVector2(shader->GetAspectRatio() * scale * 768.0f + 160.0f, scale * 768.0f + 128.0f);
    frame->RefreshLayout();
    underlays.Add(frame);
}

ZAccessibilityMenu::~ZAccessibilityMenu()
{
    // The constructor created the quad, so it is given up here with the matching call, whether or
    // not it ever joined a render group.
    ZDeleteScreenQuad(preview);
    preview = nullptr;
}

// Sets the text and fits it again on each change, because the modes' names differ in length.
void ZAccessibilityMenu::ShowMode(ZMenuElement* element)
{
    element->text = ModeText();
    f32 room = kMenuTextWidth;
    if (correctionLabel && element->font)
    {
        // Three spaces of the mode's text before the label: the two never
        // read as one.
        f32 gap = 0.0f, height = 0.0f;
        const f32 scale = 0.65f * ZMenuFontScale();
        element->font->MeasureText("   ", 0x7FFFFFFF, &gap, &height, scale, scale, 0.0f, 0.0f, false);
        // The text starts at its anchor and may run up to the label less the gap: an anchor at
        // 128, a label at 400 and a gap of 12 leave 260 units.
        room = correctionLabel->topLeft.x - gap - element->anchor.x;
    }
    ZFitMenuText(element, 0.65f, room);
}

ZString ZAccessibilityMenu::ModeText() const
{
    const ZString label = ZMenuString("AccessibilityMenu", "Mode");
    // The mode's number is part of the text key, so mode 2 reads the string Mode2. A new mode
    // needs a string of its own under that pattern.
    const ZString value = ZMenuString("AccessibilityMenu", ZTempString::Format("Mode%d", mode));
    return ZString(ZTempString::Format("< %s: %s >", label.GetText(), value.GetText()));
}

void ZAccessibilityMenu::ChangeMode(i32 step)
{
    static const ZHashedString kMode("Spinner_Mode");
    if (!SelectedNameIs(this, kMode))
        return;
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return;
    // The stepped number is stored without a range check here. The mode is read back after the
    // notification, so the page shows what the game then holds and not simply mode + step.
    game->ColorBlindType = mode + step;
    ZBaseGame::OnColorBlindTypeChanged();
    mode = game->ColorBlindType;
    ShowMode(GetSelectedElement());
}

void ZAccessibilityMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    // The base menu sees the event first; the selection tested below is the one it leaves behind.
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    static const ZHashedString kMode("Spinner_Mode");
    switch (event->id)
    {
    case kMenuEventLeft: ChangeMode(-1); break;
    case kMenuEventRight: ChangeMode(1); break;
    case kMenuEventAccept:
        // Accept on the mode row steps forward just as Right does. Back is told by index 0, since
        // its name was cleared.
        if (SelectedNameIs(this, kMode))
            ChangeMode(1);
        else if (selected == 0)
            ZMenuMgr::GetInstance()->CloseMenu();
        break;
    case kMenuEventBecameTop:
    case kMenuEventRevealed: preview->enabled = true; break;
    case kMenuEventClosing:
    case kMenuEventCovered: preview->enabled = false; break;
    default: break;
    }
}

// --- ZLanguageHelpMenu --------------------------------------------------------------------

ZLanguageHelpMenu::ZLanguageHelpMenu()
{
    // These two entries keep their names, because HandleEvent tells them apart by name and not by
    // index.
    ZAddMenuText(this, new ZMenuElement(), "LanguageMenu", "Export", 320.0f, 640.0f, 0.65f);
    ZAddMenuText(this, new ZMenuElement(), "LanguageMenu", "Back", 704.0f, 640.0f, 0.65f);
    ZMenuUnderlay* panel = AddUnderlay(80.0f, 64.0f);
    // The size and anchor set by hand make the panel span 1024 by 768 units around its centre,
    // whatever the two entries would need; the layout must be refreshed for them to count.
    panel->size = ZVector2(1024.0f, 768.0f);
    panel->anchor = ZVector2(512.0f, 384.0f);
    panel->alignment = kMenuAlignCentre;
    panel->RefreshLayout();
}

ZString ZLanguageHelpMenu::GetHelpText()
{
    const ZBaseGame* game = ZBaseGame::GetExistingGame();
    const ZHashedString address = game ? ZHashedString::FromValue(game->ContactEmail) : ZHashedString();
    // Stays null when there is no game or no address, and the contact paragraph below is then
    // skipped.
    const char* text = address.IsNull() ? nullptr : address.GetString();
    // The first string is a backslash followed by the letter n, as the string table spells a
    // break; the second is a real line feed.
    const ZString lineBreak("\\n"), newLine("\n");
    ZString help = ZString::Replace(ZMenuString("LanguageMenu", "HelpText"), lineBreak, newLine);
    // The last paragraph tells whom to write to; without an address there
    // is no one the player can reach, and it is left out. The address
    // takes the place of each "%s" (the text is never a format).
    if (text && *text)
    {
        help += "\n\n";
        help += ZString::Replace(ZString::Replace(ZMenuString("LanguageMenu", "HelpContact"), lineBreak, newLine),
                                 ZString("%s"), ZString(text));
    }
    return help;
}

ZString ZLanguageHelpMenu::BuildExportedText(const ZString& format, const ZString& folder)
{
    // Breaks are converted before the folder goes in. In the other order a path such as C:\new
    // would have its own backslash and n turned into a line break.
    const ZString lines = ZString::Replace(format, ZString("\\n"), ZString("\n"));
    return ZString::Replace(lines, ZString("%s"), folder);
}

void ZLanguageHelpMenu::Export()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    // Stays empty when there is no game or the folder cannot be found or resolved. The notice
    // opens all the same, with nothing in the place of the path.
    ZString shown;
    if (game)
    {
        game->DumpStringTables();
        char folder[ZFileUtil::kMaxPath];
        char resolved[ZFileUtil::kMaxPath];
        if (game->GetStringTableFolder(folder, sizeof(folder), false) &&
            ZFileUtil::ResolvePath(folder, resolved, sizeof(resolved)))
            shown = ZString(resolved);
    }
    ZNoticeMenu* notice = new ZNoticeMenu();
    notice->SetMessage(BuildExportedText(ZMenuString("LanguageMenu", "Exported"), shown));
    notice->callback = &CloseTopMenu;
    // ZNoticeMenu::Dismiss calls back only when the argument is not null, so the page passes
    // itself.
    notice->callbackArgument = this;
    ZMenuMgr::GetInstance()->OpenMenu(notice);
}

void ZLanguageHelpMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    static const ZHashedString kBack("Back"), kExport("Export");
    if (event->id == kMenuEventFrame)
    {
        ZBaseGame* game = ZBaseGame::GetExistingGame();
        ZFont* font = game ? game->GetMenuFont() : nullptr;
        // Without a usable font there is nothing to draw with. The text is queued again on each
        // frame event, so skipping one costs only that frame.
        if (!font || font->GetLineHeight() <= 0)
            return;
        const ZString text = GetHelpText();
        const f32 scale = 0.5f * ZMenuFontScale();
        // Starting at 64 with a width of 896, the text ends at 960, which leaves the same margin
        // on the right as on the left.
        font->QueueTextWithShadow(text.GetText(), text.Length(), 64.0f, 64.0f, scale, scale, 0xFFFFFFFFu,
                                  0xFFFFFFFFu, false, 896.0f, 2000.0f, 1.0f, 1.0f);
    }
    else if (event->id == kMenuEventAccept)
    {
        if (SelectedNameIs(this, kBack))
            ZMenuMgr::GetInstance()->CloseMenu();
        else if (SelectedNameIs(this, kExport))
            Export();
    }
}

// --- ZNoticeMenu --------------------------------------------------------------------------

ZNoticeMenu::ZNoticeMenu()
{
    // OK must be the first element: Accept tests for index 0, and becoming top selects that index.
    ZAddMenuText(this, new ZMenuElement(), "ConfirmationMenu", "OK", 512.0f, 496.0f, 0.65f)->name = ZHashedString();
    // The pointer is kept for SetMessage, which supplies the text later; until then the label has
    // no text key.
    message = static_cast<ZMenuLabel*>(
        ZAddMenuText(this, new ZMenuLabel(), "ConfirmationMenu", nullptr, 512.0f, 328.0f, 0.5f));
    AddUnderlay(80.0f, 64.0f);
}

void ZNoticeMenu::SetMessage(ZString text)
{
    // Long lines (a folder's whole path) wrap, so that the panel, and the
    // message's glow within it, stay on every screen.
    message->SetText(ZWrapMenuText(message->font, text, message->textScale, kMenuRowWidth));
    // The earlier underlay is removed first, or each call would stack another one. The new one is
    // added only once the wrapped text is in place.
    ClearUnderlays();
    ZCentreUnderlay(AddUnderlay(80.0f, 64.0f));
}

// Does nothing unless both the callback and its argument are set, so a notice without them simply
// closes.
void ZNoticeMenu::Dismiss()
{
    if (callbackArgument && callback)
        callback(callbackArgument);
}

void ZNoticeMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    switch (event->id)
    {
    case kMenuEventAccept:
        if (selected == 0)
        {
            // Closing comes first, so that the callback runs with the notice already closed.
            // Dismiss then still reads this object's fields, so the notice has to outlive the
            // CloseMenu call.
            ZMenuMgr::GetInstance()->CloseMenu();
            Dismiss();
        }
        break;
    // The base menu has already had the Back event above; this branch adds only the callback.
    case kMenuEventBack: Dismiss(); break;
    // Puts the selection on OK, so that Accept works without any navigation first.
    case kMenuEventBecameTop:
        if (elements.Count() > 0)
        {
            selected = 0;
            elements[0]->OnSelected();
        }
        break;
    default: break;
    }
}
