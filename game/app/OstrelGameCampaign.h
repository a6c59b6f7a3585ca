// The game's campaign list and the command line's quick start.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "game/ZConsole.h"

class OstrelGame;

// Fills out with the campaign definition files ("*.odd") in the order the
// content sources list them: a definition with a "Campaign" child is kept,
// one with only a "Kernel" child is left out, and every other file (one
// that cannot be read too) is kept.
void FilterCampaignDefinitions(ZArray<ZString>& out);

// One quick start of the command line: the four words after "QuickStart"
// (a missing word is empty; the room's x and y are whole numbers, an empty
// or unreadable word giving 0).
struct QuickStartArgs
{
    ZString campaign;
    ZString map;
    i32 roomX = 0;
    i32 roomY = 0;
};

// Every "QuickStart" of the words (in any case), in order; the scan goes on
// with the word after each "QuickStart", so its own words are scanned too.
ZArray<QuickStartArgs> ParseQuickStarts(const ZWordList& words);

// A start point as the quick start ranks it: by priority, highest first,
// then by |room x| + |room y| of the room that holds it, smallest first.
struct StartPointRank
{
    i32 priority = 0;
    i32 roomX = 0;
    i32 roomY = 0;
};
// The index of the best start point (the first of equals), or -1 for none.
i32 ChooseStartPoint(const ZArray<StartPointRank>& points);

// What a quick start does once the screen groups, the fade and the flag are
// set: start the campaign without entering it, load the map, load the room
// with its entities (again when it is current) and place the player at the
// best start point (ranked as ChooseStartPoint does, by the room that holds
// each point). Tests put their own runner in place of the game's.
typedef void (*QuickStartRunner)(OstrelGame* game, const QuickStartArgs& args);
// Installs the runner (null: the default) and answers the previous one.
QuickStartRunner SetQuickStartRunner(QuickStartRunner runner);
