/*
 * Lists the campaign definitions page by page and starts the one accepted. The constructor fills
 * campaignFiles and campaignNames in step, so one index serves both, and then calls Build, which
 * recreates the elements for the current page. Five fixed elements come first and the campaigns
 * follow, so page and selected together give a campaign's index. Flipping a page changes page and
 * builds again. The highlighted name is not an element: it is measured and drawn anew on each
 * frame event.
 */
#include "game/app/menus/CampaignMenu.h"

#include "core/EZNode.h"
#include "core/ZTempString.h"
#include "entity/ZSaveData.h"
#include "game/app/OstrelGame.h"
#include "game/app/menus/OstrelMenuText.h"
#include "game/app/menus/TitleServices.h"
#include "render/ZFont.h"
#include "ui/ZMenuMgr.h"

using namespace OstrelMenus;

namespace
{
ZString Text(const char* key)
{
    return Game("CampaignMenu", key);
}

// The entries' rows: an entry's line (0.8 of the 56 units of a full line)
// and a fifth of it between two.
constexpr f32 kEntryLine = 0.8f * 56.0f;
constexpr f32 kRowStep = 1.2f * kEntryLine;
// The highlighted campaign's name: in the middle of the screen, or below
// the list when the list reaches that far.
constexpr f32 kNameY = 368.0f;
constexpr f32 kNameGap = 16.0f;

// Both sizes start at zero, so a missing font or an empty text gives a zero size rather than stale
// values.
void MeasureAt(const ZString& text, f32 scale, f32 widthLimit, f32* w, f32* h)
{
    *w = 0.0f;
    *h = 0.0f;
    ZFont* font = Font();
    if (!font || text.IsEmpty())
        return;
    font->MeasureText(text.GetText(), 0x7FFFFFFF, w, h, scale, scale, widthLimit, widthLimit, false);
}
} // namespace

ZString CampaignMenu::ReadCampaignName(const ZString& file)
{
    static const ZHashedString kCampaign("Campaign"), kName("Name");
    EZNode root;
    root.LoadFile(file.GetText());
    const EZNode& campaign = root.FindChild(0, kCampaign);
    const ZString* name = campaign.IsNull() ? nullptr : campaign.FindValue(kName);
    // Returned by value, so the name outlives the local node tree it was found in.
    return name ? *name : ZString();
}

CampaignMenu::CampaignMenu()
{
    TitleServices::ListCampaignDefinitions(campaignFiles);
    for (const ZString& file : campaignFiles)
        campaignNames.Add(ReadCampaignName(file));
    Build(true);
}

i32 CampaignMenu::GetPageCount() const
{
    const i32 n = static_cast<i32>(campaignFiles.Count());
    // Rounds up: 13 campaigns give 13 / 6 = 2 full pages and one more for the remainder, 3 in all.
    // No campaigns give 0 pages.
    return n / kPerPage + (n % kPerPage ? 1 : 0);
}

void CampaignMenu::Build(bool first)
{
    ClearElements();
    const bool onePage = GetPageCount() <= 1;
    // With a single page the arrows and the page label are moved 10000 units down, out of sight,
    // rather than left out, because the campaigns are found from the fixed index kFirstCampaign.
    const f32 d = onePage ? 10000.0f : 0.0f;
    // These five must be added in the order of the element enum.
    Add(this, new ZMenuElement(), Text("Back"), 48.0f, 720.0f, 0.6f, kMenuAlignBottomLeft);
    Add(this, onePage ? new ZMenuLabel() : new ZMenuElement(), Text("PrevPage"), 48.0f, 640.0f + d, 0.6f,
        kMenuAlignMiddleLeft);
    Add(this, onePage ? new ZMenuLabel() : new ZMenuElement(), Text("NextPage"), 976.0f, 640.0f + d, 0.6f,
        kMenuAlignMiddleRight);
    Add(this, new ZMenuLabel(), ZString("1 / 1"), 512.0f, 640.0f + d, 0.6f, kMenuAlignCentre);
    Add(this, new ZMenuLabel(), Text("Select"), 512.0f, 32.0f, 1.2f, kMenuAlignTopCentre);
    const i32 count = static_cast<i32>(campaignFiles.Count());
    const i32 end = page * kPerPage + kPerPage < count ? page * kPerPage + kPerPage : count;
    for (i32 i = page * kPerPage; i < end; ++i)
        AddCampaignEntry(i);
    if (!first)
        SetElementsVisible(true);
}

void CampaignMenu::AddCampaignEntry(i32 index)
{
    // The row comes from the number of elements already present, so the five fixed ones must be in
    // place before the first call.
    const i32 r = static_cast<i32>(elements.Count()) - kFirstCampaign;
    const ZString name = ReadCampaignName(campaignFiles[static_cast<u32>(index)]);
    const ZString text(ZTempString::Format("%d. %s", index + 1, name.GetText()));
    f32 w = 0.0f;
    f32 h = 0.0f;
    MeasureAt(text, Scale(0.8f), 0.0f, &w, &h);
    // A line wider than 928 units (from 48 to 976, the anchors of the two arrows) is scaled down
    // to fit: a measured width of 1160 gives 0.8 * 928 / 1160 = 0.64.
    const f32 base = w > 928.0f ? 0.8f * 928.0f / w : 0.8f;
    Add(this, new ZMenuElement(), text, 48.0f, 128.0f + static_cast<f32>(r) * kRowStep, base, kMenuAlignMiddleLeft);
    UpdatePageLabel();
}

void CampaignMenu::UpdatePageLabel()
{
    if (IsValidIndex(kPageLabel))
        elements[kPageLabel]->SetText(ZString(ZTempString::Format("%d / %d", page + 1, GetPageCount())));
}

ZString CampaignMenu::GetSelectedName(ZVector2* topLeft, ZVector2* size) const
{
    if (selected < kFirstCampaign)
        return ZString();
    // On page 1 with element 7 selected this is 1 * 6 + (7 - 5) = 8, the ninth campaign.
    const i32 c = page * kPerPage + (selected - kFirstCampaign);
    if (c < 0 || c >= static_cast<i32>(campaignNames.Count()))
        return ZString();
    const ZString& name = campaignNames[static_cast<u32>(c)];
    MeasureAt(name, Scale(0.5f), 768.0f, &size->x, &size->y);
    f32 y = kNameY;
    for (u32 i = kFirstCampaign; i < elements.Count(); ++i)
    {
        // An entry ending at 400 pushes the name down to 416; a list that ends above 352 leaves it
        // at 368.
        const f32 below = elements[i]->topLeft.y + elements[i]->size.y + kNameGap;
        if (below > y)
            y = below;
    }
    *topLeft = ZVector2(512.0f - size->x / 2.0f, y);
    return name;
}

void CampaignMenu::DrawSelectedName()
{
    ZVector2 at;
    ZVector2 size;
    const ZString name = GetSelectedName(&at, &size);
    ZFont* font = Font();
    if (!font || name.IsEmpty())
        return;
    const ZMenuMgr* menus = ZMenuMgr::GetExisting();
    // The name is not a menu element, so the manager's fade colour and slide are applied by hand
    // to keep it in step with the rest.
    const u32 colour = menus ? menus->fadeColour.ToArgb() : 0xFFFFFFFFu;
    font->QueueTextWithShadow(name.GetText(), name.Length(), at.x + (menus ? menus->slide : 0.0f), at.y, Scale(0.5f),
                              Scale(0.5f), colour, colour, false, 768.0f, 768.0f, 1.0f, 1.0f);
}

void CampaignMenu::HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data)
{
    ZMenu::HandleEvent(event, data);
    if (!event)
        return;
    switch (event->id)
    {
    case kMenuEventAccept:
        if (selected == kBack)
            ZMenuMgr::GetInstance()->CloseMenu();
        else if (selected == kPrevious || selected == kNext)
        {
            const i32 pages = GetPageCount();
            page += selected == kPrevious ? -1 : 1;
            if (page < 0)
                page = pages - 1;
            else if (page >= pages)
                page = 0;
            Build(false);
        }
        else if (selected >= kFirstCampaign)
        {
            const i32 c = page * kPerPage + (selected - kFirstCampaign);
            if (c >= 0 && c < static_cast<i32>(campaignFiles.Count()))
            {
                ZSaveData::GetInstance()->Delete(0);
                if (OstrelGame* game = OstrelGame::GetExisting())
                {
                    game->ShowWorld();
                    TitleServices::StartCampaign(game, campaignFiles[static_cast<u32>(c)]);
                }
            }
        }
        break;
    case kMenuEventBecameTop:
        if (IsValidIndex(kFirstCampaign))
        {
            selected = kFirstCampaign;
            elements[kFirstCampaign]->OnSelected();
        }
        break;
    case kMenuEventRevealed: Build(false); break;
    case kMenuEventFrame: DrawSelectedName(); break;
    default: break;
    }
}
