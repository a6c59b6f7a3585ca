// The collision queries: a sweep of one collision object (the mover) along
// a path through a list of candidates, and the overlaps of one object at a
// position.
//
// Positions given to both are owner positions; the queries add the mover's
// faced offset to get the reference point the shape tests work with, and a
// sweep gives its contact points back as owner positions.
//
// A sweep reduces every pair to a point moving against pieces of geometry
// (ZCollisionPiece) that the candidate emits, already grown by the mover's
// shape. Each pass finds the earliest piece hit on the remaining path
// (equal times keep the earlier piece or candidate), records it and, when
// the candidate blocks the mover, continues by the mover's active response
// (stop, slide, redirect, bounce, penetrate). A touch leaves the path as it
// is and is recorded once, in path order: a piece already recorded as a
// touch is not swept again, while the candidate's other pieces still
// block (the world's tiles are one candidate whose water only touches and
// whose rock blocks). The sweep ends at the fifth blocking contact or when
// the rest of the path is free; a final record holds where the mover ends.
//
// Skip rule, shared by both queries; a candidate is skipped when
//   1. it is the mover;
//   2. it has no owner;
//   3. it fails its filter for the mask (or is disabled);
//   4. mover and candidate belong to the same spatial component or entity,
//      or, both entities having basing components, the candidate's entity
//      rides the mover's, or the mover's entity rides the candidate's and
//      also has an attachment component;
//   5. it is already in the contact list as a touch and blocks the mover
//      nowhere (asked without a contact);
//   6. its margin-widened bounds do not meet the mover's in x and y.
// All six are pure tests; they run cheapest first.
//
// Main thread only; the sweep keeps scratch arrays (the pieces, and the
// candidates near its path, gathered once and again only when a pass leaves
// their area) and is not re-entrant: nothing called during a sweep may start
// another one, or move, make or destroy collision objects.
#pragma once

#include "core/ZArray.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "physics/ZCollisionInstance.h"
#include "physics/ZCollisionTypes.h"

struct ZCollision
{
    // Options bit: after a blocking contact the mover does not go on along
    // the surface.
    static constexpr u32 kOptionStopAtContact = 1;
    // A sweep ends at this blocking contact.
    static constexpr i32 kMaxBlockingContacts = 5;

    // Sweeps the reference point from s to e against one piece: true when
    // hit, with the contact's Point (backed off by the margin), Time and
    // ResponseNormal filled (Other is left for the caller). Segments are hit
    // from their outward side only, and at once from a start that lies
    // behind one by no more than the skin (ZCollisionWorld::GetSkin);
    // circles are tested in x and y.
    static bool SweepPiece(const ZCollisionPiece& piece, const ZVector3& s, const ZVector3& e,
                           ZCollisionContact& out);

    // Moves the mover from start to end through the candidates, appending
    // the contacts met in order and one final record whose Point is where
    // the mover ends; the records it appends hold owner positions (records
    // already in the list are left as they are). True when nothing was met.
    static bool SweepInstance(ZCollisionInterface* mover, const ZVector3& start, const ZVector3& end,
                              const ZArray<ZCollisionInterface*>& candidates, ZArray<ZCollisionContact>& contacts,
                              u32 options, u32 mask);

    // Appends a contact for every candidate the mover overlaps when its
    // owner stands at position; true when the list holds any contact.
    static bool QueryOverlaps(ZCollisionInterface* mover, const ZVector3& position,
                              const ZArray<ZCollisionInterface*>& candidates, ZArray<ZCollisionContact>& contacts,
                              u32 options, u32 mask);

    // Moves the owner position of a mover that stands inside the solid
    // interior of a candidate (ZCollisionInterface::PushOut) out of it:
    // each candidate whose filter meets the mask is asked in list order,
    // and its push is taken unless the skip rule (with no contacts) skips
    // the candidate. True when the position changed. The spatial move
    // passes the registry's interiors.
    static bool PushOut(ZCollisionInterface* mover, ZVector3& position,
                        const ZArray<ZCollisionInterface*>& candidates, u32 options, u32 mask);

    // The skip rule above.
    static bool ShouldSkipCandidate(const ZArray<ZCollisionContact>& contacts, ZCollisionInterface* mover,
                                    const ZCollisionBounds& moverBounds, u32 options, u32 mask,
                                    ZCollisionInterface* candidate);
};
