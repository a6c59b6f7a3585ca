/*
 * Builds and runs the four tuner pages of the television. A page hands its row table to BuildRows,
 * which lays out Back, the help text and one spinner per row; the page's Build can then reach
 * single sliders by row number to add detents or lock them. Those row numbers are written out in
 * the Build methods, so they depend on the order of the tables. The menu events of a page show and
 * hide the tuner's backdrop through OstrelCRTMenu.
 */
#include "game/app/menus/CRTTunerPages.h"

#include <algorithm>

#include "game/app/OstrelGame.h"
#include "game/app/menus/OstrelCRTMenu.h"
#include "game/app/menus/OstrelMenuText.h"
#include "render/ZFont.h"
#include "ui/ZEngineMenus.h"
#include "ui/ZMenuMgr.h"
#include "ui/ZMenuSlider.h"

namespace
{
constexpr const char* kTop = nullptr;

// CRTShapeMenu::Build refers to these rows by position: 0 to 2 are locked with the simulation off,
// and 2 and 3 get detents. Reordering them means changing the numbers there.
const CRTTunerPage::Row kShapeRows[] = {
    {kTop, "FOV", "%.2f"},
    {"CRT", "Overscan", "%.3f"},
    {"CRT", "Barrel", "%.2f"},
    {"CRT", "PixelAspectRatio", "%.2f"},
    {"CRT", "PixelSharpness", "%.2f"},
};

// Sat must stay at index 11, where CRTColorMenu::Build puts a detent.
const CRTTunerPage::Row kColorRows[] = {
    {"CRT", "ScanOpacity", "%.2f"}, {"CRT", "ScanBright", "%.2f"},   {"CRT", "NTSC", "%.2f"},
    {"CRT", "NTSCBlend", "%.2f"},   {"CRT", "Sharp", "%.2f"},        {"CRT", "Pers", "%.2f"},
    {"CRT", "Bleed", "%.2f"},       {"CRT", "NTSCLUTBlend", "%.2f"}, {"NTSC", "Tint", "%.2f"},
    {"NTSC", "IScalar", "%.2f"},    {"NTSC", "QScalar", "%.2f"},     {"CRT", "Sat", "%.2f"},
};

const CRTTunerPage::Row kLightingRows[] = {
    {"Lighting", "LightPosX", "%.2f"},     {"Lighting", "LightPosY", "%.2f"},
    {"Lighting", "DiffuseLight", "%.2f"},  {"Lighting", "SpecularLight", "%.2f"},
    {"Lighting", "SpecularPower", "%.2f"}, {"Lighting", "FresnelLight", "%.2f"},
    {"Lighting", "BorderBrightness", "%.2f"}, {"CRT", "Dim", "%.2f"},
    {"CRT", "Refl", "%.2f"},               {"CRT", "Bloom", "%.2f"},
    {"CRT", "BloomPower", "%.2f"},
};

const CRTTunerPage::Row kCameraRows[] = {
    {"CRT", "FilmicFOV", "%.2f"},     {"CRT", "ChrAbbSpread", "%.3f"},  {"CRT", "ChrAbbColor", "%.2f"},
    {"CRT", "ShakyCam", "%.2f"},      {"CRT", "ShakyCamRoll", "%.2f"},  {"CRT", "ShakyCamFOV", "%.2f"},
    {"CRT", "ShakyCamPower", "%.2f"}, {"CRT", "ShakyCamSpeed", "%.2f"}, {"CRT", "GrainIntensity", "%.2f"},
    {"CRT", "CameraEffects", "%.2f"},
};

// Takes the array by reference, so the count follows the table and passing a mere pointer does not
// compile.
template <class T, u32 N>
constexpr u32 CountOf(const T (&)[N])
{
    return N;
}
} // namespace

void CRTTunerPage::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    switch (event->id)
    {
    case kMenuEventAccept:
        // Element 0 is Back; accepting on a slider does nothing more here.
        if (selected == 0)
            ZMenuMgr::GetInstance()->CloseMenu();
        break;
    // The tuner's picture beside the rows shows while a page is shown.
    case kMenuEventBecameTop:
    case kMenuEventRevealed: OstrelCRTMenu::ShowTuner(true); break;
    case kMenuEventClosing:
    case kMenuEventCovered: OstrelCRTMenu::ShowTuner(false); break;
    default: break;
    }
}

ZMenuSpinner* CRTTunerPage::RowSlider(u32 row) const
{
    // Two fixed elements come first, then three per row with the slider last: row 0 is element 4,
    // row 3 is element 13.
    const u32 index = 4 + 3 * row;
    return index < elements.Count() ? dynamic_cast<ZMenuSpinner*>(elements[index]) : nullptr;
}

void CRTTunerPage::AddDetent(ZMenuSpinner* slider, f32 value)
{
    if (!slider || slider->maximum == slider->minimum)
        return;
    // Snap points are fractions of the slider's range: on a slider from 0.5 to 1.5 the value 1.0
    // is stored as 0.5. An empty range would divide by zero, hence the test above.
    slider->snapPoints.Add((value - slider->minimum) / (slider->maximum - slider->minimum));
}

void CRTTunerPage::BuildRows(const Row* rows, u32 count)
{
    using namespace OstrelMenus;
    // Back and the help stand high enough that their panel's border keeps
    // clear of the canvas's bottom edge.
    ZMenuElement* back = Add(this, new ZMenuElement(), Engine("AudioMenu", "Back"), 64.0f, 640.0f, 1.0f,
                             kMenuAlignTopLeft);
    // Three blank lines: the help panel's height before a row is chosen.
    ZMenuElement* help = Add(this, new ZMenuLabel(), ZString(" \n \n "), 960.0f, 640.0f, 0.375f, kMenuAlignTopRight);
    // The rows stand right of their labels, which keep Back's margin: the
    // column moves right when the widest label would reach past it.
    const f32 labelScale = 0.375f * ZMenuFontScale();
    f32 column = 160.0f;
    for (u32 r = 0; r < count && help->font; ++r)
    {
        const ZString label = Game("CRTTunerMenu", rows[r].variable);
        f32 width = 0.0f, height = 0.0f;
        help->font->MeasureText(label.GetText(), 0x7FFFFFFF, &width, &height, labelScale, labelScale, 0.0f, 0.0f,
                                false);
        // Back's anchor is at 64 and the gap is 16, so a label up to 80 wide leaves the column at
        // 160 and one of 120 moves it to 200.
        column = std::max(column, back->anchor.x + width + 16.0f);
    }
    for (u32 r = 0; r < count; ++r)
    {
        const Row& row = rows[r];
        // One variable name serves as setting id, as label key and, with Desc added, as help key.
        ZString descKey(row.variable);
        descKey += "Desc";
        const ZString helpText = Game("CRTTunerMenu", descKey.GetText());
        const ZString label = Game("CRTTunerMenu", row.variable);
        AddSpinner(this, column, 64.0f + 28.0f * static_cast<f32>(r), 0.375f, 0.5f,
                   row.section ? ZHashedString(row.section) : ZHashedString(), ZHashedString(row.variable), label,
                   helpText, help, row.format);
    }
    ZArray<ZMenuElement*> panel;
    panel.Add(back);
    panel.Add(help);
    AddUnderlayTo(panel, 60.0f, 48.0f);
}

void CRTShapeMenu::Build()
{
    BuildRows(kShapeRows, CountOf(kShapeRows));
    const OstrelGame* game = OstrelGame::GetExisting();
    if (game && !game->CRTSim)
        for (u32 row = 0; row < 3; ++row)
            if (ZMenuSpinner* slider = RowSlider(row))
                slider->selectable = false;
    AddDetent(RowSlider(3), 1.0f);
    AddDetent(RowSlider(2), 0.0f);
}

void CRTColorMenu::Build()
{
    BuildRows(kColorRows, CountOf(kColorRows));
    AddDetent(RowSlider(11), 1.0f);
}

void CRTLightingMenu::Build()
{
    BuildRows(kLightingRows, CountOf(kLightingRows));
}

void CRTCameraMenu::Build()
{
    BuildRows(kCameraRows, CountOf(kCameraRows));
}
