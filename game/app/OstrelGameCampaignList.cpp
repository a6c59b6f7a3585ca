// The campaign list, the quick start, the strings file name and string
// resolution of the game object.
#include "game/app/OstrelGameCampaign.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/EZNode.h"
#include "core/ZDataFileCache.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZGUIDComponent.h"
#include "game/app/DemoStart.h"
#include "game/app/OstrelGame.h"
#include "game/world/GameEntities.h"
#include "game/world/PlayerComponents.h"
#include "game/world/RoomChanges.h"
#include "ui/ZLocMgr.h"

namespace
{
i32 WordToInt(const char* word)
{
    if (!word || !*word)
        return 0;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(word, &end, 10);
    if (end == word)
        return 0;
    if (errno == ERANGE || value > INT_MAX)
        return value > 0 ? INT_MAX : INT_MIN;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<i32>(value);
}

// The best of the game's start points, ranked by the room that holds each
// point (an empty handle when there is none); room is that room.
ZHandle BestStartPoint(OstrelGame* game, RoomCoord& room)
{
    ZArray<StartPointRank> ranks;
    ZArray<ZHandle> points;
    ZArray<RoomCoord> rooms;
    for (const ZHandle& handle : game->StartPoints)
    {
        DebugStartComponent* start = DynamicCast<DebugStartComponent>(ZHandleTable::GetInstance()->Resolve(handle));
        if (!start)
            continue;
        RoomCoord home{game->Map.CurrentRoomX, game->Map.CurrentRoomY};
        if (ZGUIDComponent* guid = start->GetOwner() ? start->GetOwner()->GetComponent<ZGUIDComponent>() : nullptr)
            if (const auto* found = game->EntityHomeRooms.FindNode(guid->GetGUID()))
                home = found->value;
        StartPointRank rank;
        rank.priority = start->Priority;
        rank.roomX = home.X;
        rank.roomY = home.Y;
        ranks.Add(rank);
        points.Add(handle);
        rooms.Add(home);
    }
    const i32 best = ChooseStartPoint(ranks);
    if (best < 0)
        return ZHandle();
    room = rooms[static_cast<u32>(best)];
    return points[static_cast<u32>(best)];
}

// Starts the campaign without its entry, loads the map and the room (again
// when it is current) with its entities, and puts the player at the best
// start point, ranked by the room that holds each point. When that point
// belongs to another room of the area, that room is entered, so that the
// player stands in the room the game holds as current, not beside it. A
// room the map does not have (or a map the campaign does not list) is
// asked for before anything of the map loads: the campaign then begins at
// its entry, as New Game begins it, with one log line.
void RunQuickStart(OstrelGame* game, const QuickStartArgs& args)
{
    ZLog::LogLine(ZTempString::Format("Quick start: campaign \"%s\", map \"%s\", room (%d, %d)",
                                      args.campaign.GetText(), args.map.GetText(), args.roomX, args.roomY));
    game->StartCampaign(args.campaign, false);
    if (!game->MapHasRoom(args.map, args.roomX, args.roomY))
    {
        ZLog::LogLine(ZTempString::Format("Quick start: the map \"%s\" has no room (%d, %d); the campaign begins at "
                                          "its entry.",
                                          args.map.GetText() ? args.map.GetText() : "", args.roomX, args.roomY));
        StartCampaignAtEntry(game, args.campaign);
        return;
    }
    game->LoadMap(args.map);
    game->LoadRoomEntities(args.roomX, args.roomY, true, false);
    PlayerBase* player = game->GetPlayer();
    if (!player)
        return;
    RoomCoord room{args.roomX, args.roomY};
    ZHandle best = BestStartPoint(game, room);
    if (best.GetId() != 0 && (room.X != game->Map.CurrentRoomX || room.Y != game->Map.CurrentRoomY))
    {
        ZLog::LogLine(ZTempString::Format("Quick start: the best start point lies in room (%d, %d), which is entered.",
                                          room.X, room.Y));
        game->LoadRoomEntities(room.X, room.Y, true, false);
        best = BestStartPoint(game, room);
    }
    ZArray<ZHandle> chosen;
    if (best.GetId() != 0)
        chosen.Add(best);
    PlacePlayerAtStartPoint(chosen, player, true, ZHashedString());
}

QuickStartRunner gRunner = &RunQuickStart;
} // namespace

void FilterCampaignDefinitions(ZArray<ZString>& out)
{
    static const ZHashedString kCampaign("Campaign");
    static const ZHashedString kKernel("Kernel");
    out.Clear();
    ZArray<ZString> files;
    ZStreamMgr::GetInstance()->FindFiles("*.odd", files);
    for (const ZString& name : files)
    {
        const EZNode* root = ZDataFileCache::GetInstance()->GetOrLoad(ZHashedString(name.GetText()));
        const bool campaign = root && !root->FindChild(0, kCampaign).IsNull();
        const bool kernel = root && !root->FindChild(0, kKernel).IsNull();
        if (campaign || !kernel)
            out.Add(name);
    }
}

ZArray<QuickStartArgs> ParseQuickStarts(const ZWordList& words)
{
    ZArray<QuickStartArgs> starts;
    const u32 count = words.Count();
    for (u32 i = 0; i < count; ++i)
    {
        if (!words[i] || !ZString(words[i]).EqualsNoCase("QuickStart"))
            continue;
        const auto word = [&words, count](u32 at) -> const char* {
            return at < count && words[at] ? words[at] : "";
        };
        QuickStartArgs args;
        args.campaign = ZString(word(i + 1));
        args.map = ZString(word(i + 2));
        args.roomX = WordToInt(word(i + 3));
        args.roomY = WordToInt(word(i + 4));
        starts.Add(args);
    }
    return starts;
}

i32 ChooseStartPoint(const ZArray<StartPointRank>& points)
{
    i32 best = -1;
    i64 bestDistance = 0;
    for (u32 i = 0; i < points.Count(); ++i)
    {
        const StartPointRank& p = points[i];
        const i64 distance = std::llabs(static_cast<i64>(p.roomX)) + std::llabs(static_cast<i64>(p.roomY));
        if (best >= 0)
        {
            const StartPointRank& b = points[static_cast<u32>(best)];
            if (p.priority < b.priority || (p.priority == b.priority && distance >= bestDistance))
                continue;
        }
        best = static_cast<i32>(i);
        bestDistance = distance;
    }
    return best;
}

QuickStartRunner SetQuickStartRunner(QuickStartRunner runner)
{
    const QuickStartRunner previous = gRunner;
    gRunner = runner ? runner : &RunQuickStart;
    return previous;
}

void OstrelGame::RunCommandLineModes(ZWordList& words, i32 pass)
{
    ZBaseGame::RunCommandLineModes(words, pass);
    const ZArray<QuickStartArgs> starts = ParseQuickStarts(words);
    for (const QuickStartArgs& args : starts)
    {
        if (pass == 0)
        {
            // The start-up skips the intro splash and the title; the
            // picture shows as the intro leaves it. The flag lasts for the
            // run: the QuickStart setting stays as the player has it.
            QuickStartRequested = true;
            ScreenFadeOut = 1.0f;
            continue;
        }
        SetupScreenGroups();
        ScreenFadeOut = 1.0f;
        QuickStartRequested = true;
        gRunner(this, args);
    }
}

void OstrelGame::GetStringsFileName(ZHashedString& out)
{
    out = ZHashedString((CampaignPrefix + "Strings").GetText());
}

ZString OstrelGame::ResolveString(ZHashedString file, ZHashedString section, ZHashedString key)
{
    const char* name = file.GetString();
    const ZString fileName(name ? name : "");
    if (ZLocMgr* loc = ZLocMgr::GetExisting())
        for (const ZString* prefix : {&KernelPrefix, &CampaignPrefix})
        {
            const ZHashedString prefixed((*prefix + fileName).GetText());
            bool fromLocalized = false;
            if (loc->HasString(prefixed, section, key, fromLocalized))
                return loc->GetString(prefixed, section, key);
        }
    const char* sectionText = section.GetString();
    const char* keyText = key.GetString();
    return ZString(ZTempString::Format("[Unable to resolve string %s.%s.%s.]", fileName.GetText(),
                                       sectionText ? sectionText : "", keyText ? keyText : ""));
}
