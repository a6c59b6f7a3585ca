// How the entity framework comes to make and drive the gameplay components.
#pragma once

// Gives the entity framework the creators of the gameplay components, the
// dialog and popup backdrop entities, the script commands that act on the
// components, the renderable and respawn operations it uses, the script
// queries and condition tests that read the components, and what the physics
// library asks of facing, sprites and renderables. The application framework
// calls it at start-up, after the physics registration and before any entity
// is made; calling it again changes nothing.
void RegisterComponentsWithEntities();
