// How the lower libraries reach the game display's pieces.
#pragma once

// Gives the sprite demo of the application framework the factories of the
// shared sprite quad (WorldQuad) and the sprite shader (SpritesShader).
// The program calls it once at start-up, before the game runs.
void RegisterDisplayWithGame();
