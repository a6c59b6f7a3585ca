// The walls the player opened stay open for the rest of the journey: every
// tile of the main layer that the sword broke or a bomb blew up is kept in
// the save data, under a fixed GUID of its own, as a beaten creature's end
// is kept under its GUID. Reading a map again (entering it once more, the
// new start after a death, Continue) opens them again; New Game empties
// the save data and with it the list; "forcesave" writes it into the save
// file and "forceload" brings it back.
//
// The state node of kGUID holds one child "OpenedTiles" with a child
// "Room" per room (keys "Campaign" and "Map", their names, and "X", "Y")
// whose children "Tile" (keys "X" 0..31 and "Y" 0..25) name the tiles.
// Main thread only.
#pragma once

#include "core/ZTypes.h"

class RoomMap;

namespace OpenedTiles
{
// The save data's entry of the opened tiles.
constexpr u32 kGUID = 0x80000004u;

// Adds a tile of a room of the map's campaign and map (the map's
// CampaignId and MapId) to the list; a tile outside the room is not kept.
void Record(const RoomMap& map, i32 roomX, i32 roomY, i32 tileX, i32 tileY);

// Called on a map just read, its tiles as its file has them. Empties the
// main-layer tile of every listed tile of the map's campaign and map that
// the sword or a bomb breaks (a Soft or Hard tile of the main layer);
// creates no room. Entries that name no tile (a key missing or not a whole
// number, a tile outside the room, a room the map lacks) or another tile
// (plain rock, an empty tile) are dropped from the save data, with one log
// line for the map, so that a save does not write them back; a room entry
// left without tiles goes with them. Answers the count of tiles emptied.
u32 Reopen(RoomMap& map);
} // namespace OpenedTiles
