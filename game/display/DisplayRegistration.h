// How the world reaches the game display's pieces.
#pragma once

// Gives the world entities the makers of their meshes and shaders: an empty
// WorldQuad for fixed tiles, a TileMesh for animated ones, a WorldShader
// for each, and TileMesh's building, gathering and unlinking; and the NPCs
// their shared NPCShader and NpcPalette colour blocks. The program
// calls it once at start-up, before the game runs; calling it again
// changes nothing.
void RegisterDisplayWithWorld();
