// The choice of the campaign a new game starts: six campaigns to a page,
// numbered on across pages, with the highlighted one's name once more in
// the middle of the screen, and two page arrows when there are more than
// six. Choosing one deletes the save and starts it from its entry.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "ui/ZMenu.h"

class CampaignMenu : public ZMenu
{
public:
    static constexpr i32 kPerPage = 6;
    // Element indices.
    enum : i32
    {
        kBack = 0,
        kPrevious = 1,
        kNext = 2,
        kPageLabel = 3,
        kHeading = 4,
        kFirstCampaign = 5,
    };

    CampaignMenu();
    void HandleEvent(const ZMenuEvent* event, ZMenuPointerData* data) override;
    bool FadesOnClose() override { return true; }

    void Build(bool first);
    i32 GetPageCount() const;
    // The "Name" of the definition's "Campaign" node; empty when either is
    // missing.
    static ZString ReadCampaignName(const ZString& file);

    // The highlighted campaign's name and where it is drawn (canvas units);
    // empty while no campaign is highlighted.
    ZString GetSelectedName(ZVector2* topLeft, ZVector2* size) const;

    i32 page = 0;
    ZArray<ZString> campaignFiles;
    ZArray<ZString> campaignNames;

private:
    void AddCampaignEntry(i32 index);
    void UpdatePageLabel();
    void DrawSelectedName();
};
