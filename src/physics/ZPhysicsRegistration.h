// How the entity framework comes to make and drive the physics components.
#pragma once

// Gives the entity framework the creators of the physics components
// (spatial, collision, physics, pusher, basing, attachment), the script
// commands that act on them, the spatial component's movement and world
// matrix, and the way from a collision object to its spatial component. The application framework calls it at start-up, before any entity
// is made; calling it again changes nothing.
void RegisterPhysicsWithEntities();
