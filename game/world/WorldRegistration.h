// How the engine's libraries below the world reach it.
#pragma once

class RoomMap;

// Installs the world's answers to the tile collision's two queries: the
// tile-type code of a tile of the current room of the room map set below
// (RoomMap::GetCollisionType at CurrentRoomX, CurrentRoomY), and whether an
// entity is the side-view player. The program calls it at start-up beside
// the other registrations, before any entity moves; calling it again
// changes nothing.
void RegisterWorldWithPhysics();

// The room map whose current room the tile collision reads (not owned).
// Without one every tile reads as empty. The game object sets the map it
// holds.
void SetCollisionRoomMap(const RoomMap* map);
const RoomMap* GetCollisionRoomMap();
