/*
 * Turns the tile map into collision edges and decides what each edge does to a mover. TestAgainst
 * and Overlaps turn bounds into a range of tiles, and BuildTileBoxes hands out each tile's edges
 * from a cache that FindOrBuildCell fills through the collisionType hook. An edge carries the name
 * of its tile type; when a contact comes back, CanTouch, IsBlocking and BlocksContact pass that
 * name to TestTileType. PushOut works apart from the edges: it asks SolidWithin, which reads the
 * tile codes directly, for the nearest free place of a body stuck in solid tiles.
 */
#include "physics/CollisionDynamic.h"

#include <cmath>
#include <iterator>

#include "entity/ZEntity.h"
#include "physics/TileTypes.h"
#include "physics/ZCollisionWorld.h"
#include "physics/ZPhysicsComponent.h"
#include "physics/ZPhysicsGameplayHooks.h"

namespace
{
constexpr f32 kTile = 8.0f;
// Half the size of the region the tile collision answers for.
constexpr f32 kReach = 10000.0f;

// Gives false for null, so callers can test and cast an optional object in one go.
template <class T>
bool IsOf(const ZCollisionInterface* object)
{
    u32 id;
    return object && object->IsA(*T::StaticTypeId(&id));
}

// Without a hook the whole map reads as empty, so no edges arise and nothing is solid.
u8 TypeAt(i32 tx, i32 ty)
{
    ZTileWorldHooks& hooks = TileWorldHooks();
    return hooks.collisionType ? hooks.collisionType(tx, ty) : static_cast<u8>(PM_OTT_None);
}

// The ends go into slots 0 and 3, the two that the code below reads back. Their order matters, as
// the side the edge faces is worked out from it.
ZCollisionPiece Segment(f32 x0, f32 y0, f32 x1, f32 y1, u8 type)
{
    ZCollisionPiece piece;
    piece.Kind = ZCollisionPiece::kSegment;
    piece.SetVec(0, ZVector3(x0, y0, 0.0f));
    piece.SetVec(3, ZVector3(x1, y1, 0.0f));
    piece.TileType = GetTileTypeName(type);
    return piece;
}

bool IsWaterLike(u8 type)
{
    return type == PM_OTT_Water || type == PM_OTT_Toxic;
}

// The types whose tiles block every mover from every side: the one list
// both the push-out (by code) and the edge rule (by name) read.
constexpr u8 kSolidTypes[] = {PM_OTT_Solid, PM_OTT_Ice,  PM_OTT_NoClimb,  PM_OTT_NoEffects,
                              PM_OTT_Soft,  PM_OTT_Hard, PM_OTT_Crumbling};

bool IsSolid(u8 type)
{
    for (u8 solid : kSolidTypes)
        if (type == solid)
            return true;
    return false;
}

// Whether the side of a tile of type t exists against a neighbour of type
// n. Sides: 0 top, 1 bottom, 2 left, 3 right.
bool HasEdge(u8 t, u8 n, u32 side)
{
    // Neighbours of one type share no edge, so a floor of equal tiles has no seams inside it. Two
    // different types, such as solid beside ice, each get their own edge on the common side.
    if (t == n)
        return false;
    // Empty tiles have edges against water and toxic alone; FindOrBuildCell names those as the
    // water's exit.
    if (t == PM_OTT_None && !IsWaterLike(n))
        return false;
    const bool vertical = side >= 2;
    if (t == PM_OTT_VKill && vertical)
        return false;
    if (t == PM_OTT_HKill && !vertical)
        return false;
    if ((t == PM_OTT_Ledge || t == PM_OTT_Ladder) && side != 0)
        return false;
    return true;
}

// The tile types the rule sorts edges by.
struct RuleNames
{
    RuleNames()
    {
        for (u32 i = 0; i < std::size(kSolidTypes); ++i)
            solid[i] = GetTileTypeName(kSolidTypes[i]);
    }
    bool IsSolid(const ZHashedString& type) const
    {
        for (const ZHashedString& name : solid)
            if (type == name)
                return true;
        return false;
    }

    ZHashedString solid[std::size(kSolidTypes)];
    ZHashedString water = GetTileTypeName(PM_OTT_Water);
    ZHashedString waterExit = GetTileTypeName(PM_OTT_Water_Exit);
    ZHashedString toxic = GetTileTypeName(PM_OTT_Toxic);
    ZHashedString vKill = GetTileTypeName(PM_OTT_VKill);
    ZHashedString hKill = GetTileTypeName(PM_OTT_HKill);
    ZHashedString ledge = GetTileTypeName(PM_OTT_Ledge);
    ZHashedString ladder = GetTileTypeName(PM_OTT_Ladder);
    ZHashedString hintWall = GetTileTypeName(PM_OTT_HintWall);
    ZHashedString deadly = GetTileTypeName(PM_OTT_Deadly);
};

// Built at the first call and kept, so contacts compare against ready names instead of looking
// them up again.
const RuleNames& Rule()
{
    static const RuleNames names;
    return names;
}

// floor(v / 8) for a value already limited to the tile collision's reach.
i32 TileOf(f32 v)
{
    // floor, not a plain cast: -1 / 8 is -0.125 and belongs to tile -1, while a cast would give
    // tile 0.
    return static_cast<i32>(std::floor(v / kTile));
}

f32 Limit(f32 v, f32 lo, f32 hi)
{
    // A NaN fails both comparisons and comes out unchanged, so callers have to turn it away before
    // converting to a tile.
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

ZTileWorldHooks& TileWorldHooks()
{
    static ZTileWorldHooks hooks;
    return hooks;
}

CollisionDynamic::CollisionDynamic()
{
    ZCollisionWorld::GetInstance()->RegisterInterior(this);
}

CollisionDynamic::~CollisionDynamic()
{
    // GetExisting can give null, in which case there is no world left to unregister from.
    if (ZCollisionWorld* world = ZCollisionWorld::GetExisting())
        world->UnregisterInterior(this);
}

// Packs ty into the high and tx into the low 16 bits: tx -1, ty 2 gives 0x2FFFF. The mask keeps a
// negative tx from overwriting ty. Keys are unique because TileRange limits tiles to -1252 to
// 1252, which fits in 16 bits.
i32 CollisionDynamic::CellKey(i32 tx, i32 ty)
{
    return static_cast<i32>((static_cast<u32>(ty) << 16) | (static_cast<u32>(tx) & 0xFFFFu));
}

bool CollisionDynamic::TileRange(const ZCollisionBounds& bounds, i32& x0, i32& x1, i32& y0, i32& y1)
{
    const f32 values[4] = {bounds.Min.x, bounds.Min.y, bounds.Max.x, bounds.Max.y};
    // An infinite or NaN bound has no tile; the callers then gather no edges at all.
    for (f32 v : values)
        if (!std::isfinite(v))
            return false;
    // Nothing lies beyond the region the object answers for.
    const f32 lo = -kReach - kTile;
    const f32 hi = kReach + kTile;
    // One tile more on each side, since an edge on a tile's border may belong to the tile next
    // door. Bounds from 4 to 20 cover tiles 0 to 2 and give -1 to 3.
    x0 = TileOf(Limit(bounds.Min.x, lo, hi)) - 1;
    x1 = TileOf(Limit(bounds.Max.x, lo, hi)) + 1;
    y0 = TileOf(Limit(bounds.Min.y, lo, hi)) - 1;
    y1 = TileOf(Limit(bounds.Max.y, lo, hi)) + 1;
    return true;
}

// The result lies in pieces, to which the edges are appended; true comes back even when none were
// added.
bool CollisionDynamic::TestAgainst(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other,
                                   ZCollisionInterface* other2, const ZCollisionBounds& bounds)
{
    i32 x0, x1, y0, y1;
    if (!TileRange(bounds, x0, x1, y0, y1))
        return true;
    for (i32 tx = x0; tx <= x1; ++tx)
        for (i32 ty = y0; ty <= y1; ++ty)
            BuildTileBoxes(pieces, other, tx, ty);
    return true;
}

const CollisionDynamic::TileCell& CollisionDynamic::FindOrBuildCell(i32 tx, i32 ty)
{
    const i32 key = CellKey(tx, ty);
    // A kept cell answers without asking the hook again. It also depends on the tiles around it,
    // so a changed tile shows in the edges only after its own cell and those of its neighbours
    // have been dropped.
    if (const auto* node = TileCells.FindNode(key))
        return node->value;

    const u8 t = TypeAt(tx, ty);
    const u8 above = TypeAt(tx, ty - 1);
    const u8 below = TypeAt(tx, ty + 1);
    const u8 left = TypeAt(tx - 1, ty);
    const u8 right = TypeAt(tx + 1, ty);
    const u8 belowLeft = TypeAt(tx - 1, ty + 1);
    const u8 belowRight = TypeAt(tx + 1, ty + 1);

    TileCell cell;
    auto add = [&cell](const ZCollisionPiece& piece) {
        // Cells have a fixed number of places; a piece beyond kMaxPieces is left out.
        if (cell.Count < TileCell::kMaxPieces)
            cell.Pieces[cell.Count++] = piece;
    };

    const f32 x = kTile * static_cast<f32>(tx);
    const f32 y = kTile * static_cast<f32>(ty);
    // Top, bottom, left, right: end points, outward normal, neighbour.
    const struct
    {
        // y grows downwards, and the ends run so that a direction u has its outward normal at
        // (u.y, -u.x): the top runs right, (1, 0), and faces (0, -1). BuildTileBoxes and Overlaps
        // rely on this, so swapping two ends turns an edge inside out.
        f32 x0, y0, x1, y1, nx, ny;
        u8 neighbour;
    } sides[4] = {
        {x, y, x + kTile, y, 0.0f, -1.0f, above},
        {x + kTile, y + kTile, x, y + kTile, 0.0f, 1.0f, below},
        {x, y + kTile, x, y, -1.0f, 0.0f, left},
        {x + kTile, y, x + kTile, y + kTile, 1.0f, 0.0f, right},
    };
    // Deadly and water-like tiles take effect a little way in, so a body that just brushes their
    // border does not touch them.
    const bool inset = t == PM_OTT_Deadly || IsWaterLike(t);
    for (u32 side = 0; side < 4; ++side)
    {
        const auto& s = sides[side];
        if (!HasEdge(t, s.neighbour, side))
            continue;
        // An empty tile's edge against water or toxic is the way out.
        const u8 named = t == PM_OTT_None ? static_cast<u8>(PM_OTT_Water_Exit) : t;
        ZCollisionPiece piece = Segment(s.x0, s.y0, s.x1, s.y1, named);
        if (inset)
        {
            // Two units inside the tile and two shorter at each end.
            const ZVector3 d = (piece.Vec(3) - piece.Vec(0)).Normalized();
            // For the top of tile (0, 0), d is (1, 0) and n is (0, -1): the edge from (0, 0) to
            // (8, 0) becomes (2, 2) to (6, 2).
            const ZVector3 n(s.nx, s.ny, 0.0f);
            piece.SetVec(0, piece.Vec(0) + (d - n) * 2.0f);
            piece.SetVec(3, piece.Vec(3) + (ZVector3() - d - n) * 2.0f);
        }
        if (t == PM_OTT_Ice)
        {
            piece.HasFriction = true;
            piece.Friction = 1.5f;
        }
        add(piece);
    }

    // Corner pieces from the 2 x 2 blocks the tile is the top-right and the
    // top-left corner of (codes compared exactly).
    if (left == PM_OTT_None && t == PM_OTT_None && belowLeft == PM_OTT_Solid && below == PM_OTT_None)
        add(Segment(x, y + kTile, x, y, PM_OTT_HintWall)); // facing back over the platform
    // A ladder beside a platform gets a top edge here even where it goes on above, a case in which
    // HasEdge gives none. The platform's surface is at y + 8, so this edge lies one tile above it.
    if (left == PM_OTT_None && t == PM_OTT_Ladder && belowLeft == PM_OTT_Solid && below == PM_OTT_Ladder)
        add(Segment(x, y, x + kTile, y, PM_OTT_Ladder));
    // The mirror of the first case: a wall one tile high over the left end of the platform at the
    // lower right. It runs downwards, so its normal (1, 0) points back over that platform.
    if (t == PM_OTT_None && right == PM_OTT_None && below == PM_OTT_None && belowRight == PM_OTT_Solid)
        add(Segment(x + kTile, y, x + kTile, y + kTile, PM_OTT_HintWall));
    if (t == PM_OTT_Ladder && right == PM_OTT_None && below == PM_OTT_Ladder && belowRight == PM_OTT_Solid)
        add(Segment(x, y, x + kTile, y, PM_OTT_Ladder));

    // Emptying the whole table keeps it bounded, and has to come before the insert or the new cell
    // would go too. References from earlier calls end here, so a caller must finish with one cell
    // before asking for the next.
    if (TileCells.Count() >= kMaxCells)
        TileCells.Clear();
    return TileCells.FindOrInsert(key) = cell;
}

void CollisionDynamic::BuildTileBoxes(ZArray<ZCollisionPiece>& pieces, ZCollisionInterface* other, i32 tx, i32 ty)
{
    const TileCell& cell = FindOrBuildCell(tx, ty);
    // Anything but a box, null included, gets the edges as they are and is treated as a point.
    const bool box = IsOf<ZCollisionBox>(other);
    const ZVector3 h = box ? static_cast<ZCollisionBox*>(other)->HalfExtents : ZVector3();
    for (u32 i = 0; i < cell.Count; ++i)
    {
        if (!box)
        {
            pieces.Add(cell.Pieces[i]);
            continue;
        }
        // Out by the box's half size along the normal, longer by it at both
        // ends.
        ZCollisionPiece piece = cell.Pieces[i];
        // The growing is done on a copy, since the cached cell serves movers of other sizes too.
        const ZVector3 p0 = piece.Vec(0);
        const ZVector3 p1 = piece.Vec(3);
        const ZVector3 u = (p1 - p0).Normalized();
        const ZVector3 n(u.y, -u.x, 0.0f);
        // Growing the edge lets the box be tested as its centre point. With half extents (4, 6), a
        // top edge from (0, 0) to (8, 0) becomes (-4, -6) to (12, -6).
        piece.SetVec(0, p0 + ZVector3((n.x - u.x) * h.x, (n.y - u.y) * h.y, 0.0f));
        piece.SetVec(3, p1 + ZVector3((n.x + u.x) * h.x, (n.y + u.y) * h.y, 0.0f));
        pieces.Add(piece);
    }
}

bool CollisionDynamic::Overlaps(ZCollisionInterface* other, const ZVector3& position, ZCollisionInterface* other2,
                                ZArray<ZCollisionContact>& contacts)
{
    if (!IsOf<ZCollisionBox>(other))
        return false;
    ZCollisionBounds padded;
    ZCollisionBounds box;
    other->GetSweptBounds(padded, position, position, ZCollisionInterface::kBoundsMargin);
    other->GetSweptBounds(box, position, position, 0);

    // The edges as they are, not grown: gathered as for a point.
    static ZArray<ZCollisionPiece> pieces;
    // The list is static and keeps its memory between calls, so one call has to end before another
    // begins.
    pieces.SetNoShrink(true);
    pieces.Reset();
    i32 x0, x1, y0, y1;
    if (TileRange(padded, x0, x1, y0, y1))
        for (i32 tx = x0; tx <= x1; ++tx)
            for (i32 ty = y0; ty <= y1; ++ty)
                BuildTileBoxes(pieces, nullptr, tx, ty);

    // The margin serves the gathering alone; the tests and depths below use the box's exact
    // bounds.
    const f32 width = box.Max.x - box.Min.x;
    const f32 height = box.Max.y - box.Min.y;
    bool any = false;
    for (u32 i = 0; i < pieces.Count(); ++i)
    {
        const ZCollisionPiece& piece = pieces[i];
        const ZVector3 p0 = piece.Vec(0);
        const ZVector3 p1 = piece.Vec(3);
        const bool flatX = std::fabs(p0.x - p1.x) < 0.0001f;
        const bool flatY = std::fabs(p0.y - p1.y) < 0.0001f;
        f32 depth;
        if (!flatX && flatY)
        {
            // A horizontal edge: the share of the box's height inside its
            // tile.
            const bool reaches = (p0.x >= box.Min.x || p1.x >= box.Min.x) && (p0.x <= box.Max.x || p1.x <= box.Max.x);
            if (!(box.Min.y <= p0.y && p0.y <= box.Max.y) || !reaches)
                continue;
            // The first value is the share of the box above the edge, which is right for a bottom
            // edge. A top edge runs rightwards and has its tile below, so the share is turned
            // round: a box from -12 to 4 on an edge at 0 gives 0.75, then 0.25.
            depth = height > 0.0f ? (p0.y - box.Min.y) / height : 0.0f;
            if (height > 0.0f && p0.x < p1.x)
                depth = 1.0f - depth;
        }
        else if (flatX)
        {
            // A vertical edge: the share of the box's width.
            const bool reaches = (p0.y >= box.Min.y || p1.y >= box.Min.y) && (p0.y <= box.Max.y || p1.y <= box.Max.y);
            if (!(box.Min.x <= p0.x && p0.x <= box.Max.x) || !reaches)
                continue;
            // Likewise across: a left edge runs upwards and has its tile to the right. With a box
            // from 0 to 10 and the edge at 8, 0.8 becomes 0.2.
            depth = width > 0.0f ? (p0.x - box.Min.x) / width : 0.0f;
            if (width > 0.0f && p1.y < p0.y)
                depth = 1.0f - depth;
        }
        else
        {
            continue;
        }
        ZCollisionContact contact;
        contact.Other = ZHandle::FromObject(this);
        contact.Depth = depth;
        // The piece brings its tile type along, which CanTouch and the other questions need to
        // judge the contact.
        contact.Piece = piece;
        contacts.Add(contact);
        any = true;
    }
    pieces.Reset();
    return any;
}

bool CollisionDynamic::SolidWithin(f32 x0, f32 y0, f32 x1, f32 y1)
{
    // Written as negations so that a NaN also ends here, before it could reach TileOf.
    if (!(x0 < x1) || !(y0 < y1))
        return false;
    const f32 lo = -kReach - kTile;
    const f32 hi = kReach + kTile;
    // The tiles [8 t, 8 t + 8) that meet the open interval.
    const i32 tx0 = TileOf(Limit(x0, lo, hi));
    // A side that just touches a tile does not count: x1 = 16 gives tile 1 as the last, x1 = 17
    // gives tile 2. A rectangle wholly beyond the reach has both sides limited to one value, so
    // the last tile falls below the first and the loops do not run.
    const i32 tx1 = static_cast<i32>(std::ceil(Limit(x1, lo, hi) / kTile)) - 1;
    const i32 ty0 = TileOf(Limit(y0, lo, hi));
    const i32 ty1 = static_cast<i32>(std::ceil(Limit(y1, lo, hi) / kTile)) - 1;
    for (i32 tx = tx0; tx <= tx1; ++tx)
        for (i32 ty = ty0; ty <= ty1; ++ty)
            if (IsSolid(TypeAt(tx, ty)))
                return true;
    return false;
}

// Returns true only when it has moved position; false covers both a body that was free already and
// one with no way out.
bool CollisionDynamic::PushOut(ZCollisionInterface* mover, ZVector3& position)
{
    if (!IsOf<ZCollisionBox>(mover) || !std::isfinite(position.x) || !std::isfinite(position.y))
        return false;
    ZCollisionBounds body;
    mover->GetLocalBounds(body);
    const f32 skin = ZCollisionWorld::GetSkin();
    const f32 margin = ZCollisionWorld::GetMargin();
    // The body is taken smaller by the skin on each side, so one resting against a tile or
    // slightly into it does not count as stuck.
    const auto inside = [&](f32 x, f32 y) {
        return SolidWithin(x + body.Min.x + skin, y + body.Min.y + skin, x + body.Max.x - skin,
                           y + body.Max.y - skin);
    };
    if (!inside(position.x, position.y))
        return false;

    // Each way out moves the body's leading side to the next tile boundary
    // behind it, then the next, until the body is free there.
    f32 best = INFINITY;
    ZVector3 found = position;
    const auto consider = [&](f32 x, f32 y) {
        // Each candidate moves along one axis, so the sum is simply the distance moved. The
        // comparison is strict, so on a tie the first one tried wins: up, then left, right and
        // down.
        const f32 distance = std::fabs(x - position.x) + std::fabs(y - position.y);
        if (distance < best && !inside(x, y))
        {
            best = distance;
            found = ZVector3(x, y, position.z);
        }
    };
    const f32 top = position.y + body.Min.y, bottom = position.y + body.Max.y;
    const f32 left = position.x + body.Min.x, right = position.x + body.Max.x;
    for (i32 k = 0; k <= kMaxPushTiles; ++k)
    {
        // Every way is at least this far now.
        const f32 step = kTile * static_cast<f32>(k);
        if (best <= step)
            break;
        // With position.y 14 and body.Max.y 6 the bottom is at 20, and the boundary above it at
        // 16. For k = 0, up is 10 - margin, which leaves the bottom just above 16; k = 1 aims at
        // the boundary at 8.
        const f32 up = std::floor(bottom / kTile) * kTile - step - body.Max.y - margin;
        const f32 toLeft = std::floor(right / kTile) * kTile - step - body.Max.x - margin;
        const f32 toRight = std::ceil(left / kTile) * kTile + step - body.Min.x + margin;
        const f32 down = std::ceil(top / kTile) * kTile + step - body.Min.y + margin;
        consider(position.x, up);
        consider(toLeft, position.y);
        consider(toRight, position.y);
        consider(position.x, down);
    }
    // No free place within kMaxPushTiles in any of the four directions; position keeps its value.
    if (best == INFINITY)
        return false;
    position = found;
    return true;
}

// One object stands for the whole map, so its bounds are the full region, 10000 units or 1250
// tiles each way from the origin.
void CollisionDynamic::GetLocalBounds(ZCollisionBounds& out) const
{
    out.Min = ZVector3(-kReach, -kReach, -kReach);
    out.Max = ZVector3(kReach, kReach, kReach);
}

// Without a contact there is no tile type to judge, so the answer is yes; the same holds for the
// two questions below.
bool CollisionDynamic::CanTouch(ZCollisionInterface* other, const ZCollisionContact* contact)
{
    return !contact || TestTileType(contact->Piece.TileType, other, kCanTouch);
}

bool CollisionDynamic::IsBlocking(ZCollisionInterface* other, const ZCollisionContact* contact)
{
    return !contact || TestTileType(contact->Piece.TileType, other, kIsBlocking);
}

bool CollisionDynamic::BlocksContact(ZCollisionInterface* other, const ZCollisionContact* contact)
{
    return !contact || TestTileType(contact->Piece.TileType, other, kBlocksContact);
}

bool CollisionDynamic::TestTileType(ZHashedString type, ZCollisionInterface* mover, Question question)
{
    const RuleNames& r = Rule();
    if (r.IsSolid(type))
        return true;
    // These can be touched, so contacts with them are reported, but they neither block nor stop a
    // mover.
    if (type == r.water || type == r.waterExit || type == r.toxic || type == r.vKill || type == r.hKill)
        return question == kCanTouch;
    if (type == r.ledge || type == r.ladder)
    {
        // One-way platforms hold everything but a character dropping
        // through.
        ZPhysicsComponent* physics = mover ? ComponentCast<ZPhysicsComponent>(mover) : nullptr;
        // A mover that is null or has no physics component cannot be dropping through, so the
        // platform holds it.
        return !(physics && physics->IsDroppingThrough());
    }
    if (type == r.hintWall)
    {
        // Walking AI characters turn at the ends of platforms.
        ZEntity* entity = mover ? ComponentCast<ZEntity>(mover) : nullptr;
        ZPhysicsGameplayHooks& hooks = PhysicsGameplayHooks();
        // With no hasAI hook nobody counts as an AI character, and the walls at platform ends have
        // no effect.
        if (!entity || !hooks.hasAI || !hooks.hasAI(entity))
            return false;
        ZPhysicsComponent* physics = entity->GetComponent<ZPhysicsComponent>();
        // Either flag is enough, so the wall still holds a walker whose OnGround is off while
        // WasOnGround is set; one with neither passes.
        return physics && (physics->OnGround || physics->WasOnGround);
    }
    if (type == r.deadly)
    {
        // Deadly edges stop everyone; the player's contact goes to its own
        // handler.
        if (question == kBlocksContact)
            return true;
        // Left are kCanTouch and kIsBlocking: yes for an entity, no for the player and for a mover
        // without an entity. With no isPlayer hook, no entity is taken for the player.
        ZEntity* entity = mover ? ComponentCast<ZEntity>(mover) : nullptr;
        if (!entity)
            return false;
        ZTileWorldHooks& hooks = TileWorldHooks();
        return !(hooks.isPlayer && hooks.isPlayer(entity));
    }
    // A type not listed above has edges but no effect on movers; a new tile type needs its own
    // case here to get one.
    return false;
}
