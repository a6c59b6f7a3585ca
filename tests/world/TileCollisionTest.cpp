// The tile collision on maps made by the content tool and read by the real
// room map: the edges of a tile from its type and its neighbours', corner
// pieces, edges grown by a box, the tile-type rule for each kind of mover,
// moves through the tiles (ledges, water, toxic, kill, ice, ladder and
// deadly tiles, hint walls at platform ends), neighbouring rooms and the
// overlap depths.
#include <cmath>
#include <string>
#include <vector>

#include "physics/TileTypes.h"
#include "physics/ZCollision.h"
#include "world/TileWorld.h"

namespace
{
struct Edge
{
    f32 x0, y0, x1, y1;
    const char* type;
    bool ice = false;
};

void ExpectPieces(const std::vector<ZCollisionPiece>& pieces, const std::vector<Edge>& edges)
{
    ASSERT_EQ(pieces.size(), edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
    {
        const ZCollisionPiece& p = pieces[i];
        const Edge& e = edges[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(p.Kind, ZCollisionPiece::kSegment);
        EXPECT_FLOAT_EQ(p.Data[0], e.x0);
        EXPECT_FLOAT_EQ(p.Data[1], e.y0);
        EXPECT_FLOAT_EQ(p.Data[3], e.x1);
        EXPECT_FLOAT_EQ(p.Data[4], e.y1);
        EXPECT_EQ(p.TileType, ZHashedString(e.type)) << e.type;
        EXPECT_EQ(p.HasFriction, e.ice);
        EXPECT_EQ(p.Friction, e.ice ? 1.5f : 0.0f);
    }
}

// Counts the contacts a move reports, with the last one's tile type.
struct ContactsSeen
{
    u32 count = 0;
    ZHashedString lastType;
    std::vector<ZHashedString> types;
};
ContactsSeen contactsSeen;

bool RecordContact(void* entity, void* contact, void*, void*, void*)
{
    const ZCollisionContact* c = static_cast<const ZCollisionContact*>(contact);
    ++contactsSeen.count;
    contactsSeen.lastType = c->Piece.TileType;
    contactsSeen.types.push_back(c->Piece.TileType);
    return false;
}

class TileCollisionTest : public TileWorld
{
protected:
    void SetUp() override
    {
        TileWorld::SetUp();
        contactsSeen = ContactsSeen();
    }

    // A box mover of the half extents (a plain entity, no physics).
    ZEntity* Box(f32 hx, f32 hy, const ZVector3& at)
    {
        return Place("<E><Spatial/><Collision><Primitive Name=\"Body\" Type=\"Box\" Default=\"true\"><Extents>"
                     "<Vector X=\"" +
                         std::to_string(hx) + "\" Y=\"" + std::to_string(hy) +
                         "\"/></Extents></Primitive></Collision></E>",
                     at);
    }
};
} // namespace

TEST_F(TileCollisionTest, EdgesOfATileFromItsTypeAndNeighbours)
{
    const struct
    {
        const char* what;
        std::vector<std::string> rows;
        i32 tx, ty;
        std::vector<Edge> edges;
    } cases[] = {
        {"a row of solid tiles: the first", {"", "", "..###"}, 2, 2,
         {{16, 16, 24, 16, "PM_OTT_Solid"}, {24, 24, 16, 24, "PM_OTT_Solid"}, {16, 24, 16, 16, "PM_OTT_Solid"}}},
        {"a row of solid tiles: the middle", {"", "", "..###"}, 3, 2,
         {{24, 16, 32, 16, "PM_OTT_Solid"}, {32, 24, 24, 24, "PM_OTT_Solid"}}},
        {"a row of solid tiles: the last", {"", "", "..###"}, 4, 2,
         {{32, 16, 40, 16, "PM_OTT_Solid"}, {40, 24, 32, 24, "PM_OTT_Solid"}, {40, 16, 40, 24, "PM_OTT_Solid"}}},
        {"solid beside ice", {"", "", "..#i"}, 2, 2,
         {{16, 16, 24, 16, "PM_OTT_Solid"},
          {24, 24, 16, 24, "PM_OTT_Solid"},
          {16, 24, 16, 16, "PM_OTT_Solid"},
          {24, 16, 24, 24, "PM_OTT_Solid"}}},
        {"ice beside solid: every side slippery", {"", "", "..#i"}, 3, 2,
         {{24, 16, 32, 16, "PM_OTT_Ice", true},
          {32, 24, 24, 24, "PM_OTT_Ice", true},
          {24, 24, 24, 16, "PM_OTT_Ice", true},
          {32, 16, 32, 24, "PM_OTT_Ice", true}}},
        {"water: inset by 2", {"", "", "", "..~"}, 2, 3,
         {{18, 26, 22, 26, "PM_OTT_Water"},
          {22, 30, 18, 30, "PM_OTT_Water"},
          {18, 30, 18, 26, "PM_OTT_Water"},
          {22, 26, 22, 30, "PM_OTT_Water"}}},
        {"the empty tile over water: the way out", {"", "", "", "..~"}, 2, 2,
         {{24, 24, 16, 24, "PM_OTT_Water_Exit"}}},
        {"toxic and deadly tiles are inset too", {"", "", "..t^"}, 3, 2,
         {{26, 18, 30, 18, "PM_OTT_Deadly"},
          {30, 22, 26, 22, "PM_OTT_Deadly"},
          {26, 22, 26, 18, "PM_OTT_Deadly"},
          {30, 18, 30, 22, "PM_OTT_Deadly"}}},
        {"a ledge: its top only", {"", "", "..="}, 2, 2, {{16, 16, 24, 16, "PM_OTT_Ledge"}}},
        {"a vertical kill tile: top and bottom", {"", "", "..v"}, 2, 2,
         {{16, 16, 24, 16, "PM_OTT_VKill"}, {24, 24, 16, 24, "PM_OTT_VKill"}}},
        {"a horizontal kill tile: left and right", {"", "", "..k"}, 2, 2,
         {{16, 24, 16, 16, "PM_OTT_HKill"}, {24, 16, 24, 24, "PM_OTT_HKill"}}},
        {"above the right end of a platform: a hint wall facing back", {"", "", "", "..###"}, 5, 2,
         {{40, 24, 40, 16, "PM_OTT_HintWall"}}},
        {"above the left end of a platform", {"", "", "", "..###"}, 1, 2, {{16, 16, 16, 24, "PM_OTT_HintWall"}}},
        {"the head of a ladder beside solid ground", {"", "", ".H", "#H"}, 1, 2,
         {{8, 16, 16, 16, "PM_OTT_Ladder"}, {8, 16, 16, 16, "PM_OTT_Ladder"}}},
        {"empty space", {"", "", ".."}, 1, 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LoadRoom(c.rows);
        ExpectPieces(Pieces(c.tx, c.ty), c.edges);
        // Served from the cache the second time, unchanged.
        EXPECT_TRUE(tiles->TileCells.Contains(CollisionDynamic::CellKey(c.tx, c.ty)));
        ExpectPieces(Pieces(c.tx, c.ty), c.edges);
    }
}

TEST_F(TileCollisionTest, ATileOutsideTheRoomIsReadInTheNeighbouringRoom)
{
    std::vector<std::string> left(6);
    left[5] = std::string(31, '.') + "#";
    LoadRooms({tool_made_map::Room(0, 0, {}), tool_made_map::Room(-1, 0, left)});
    ExpectPieces(Pieces(-1, 5), {{-8, 40, 0, 40, "PM_OTT_Solid"},
                                 {0, 48, -8, 48, "PM_OTT_Solid"},
                                 {-8, 48, -8, 40, "PM_OTT_Solid"},
                                 {0, 40, 0, 48, "PM_OTT_Solid"}});
    const i32 key = CollisionDynamic::CellKey(-1, 5);
    EXPECT_EQ(key & 0xFFFF, 0xFFFF);
    EXPECT_EQ(key >> 16, 5);
    EXPECT_TRUE(tiles->TileCells.Contains(key));

    // From room (-1, 0) the same tile is its own (31, 5).
    map.CurrentRoomX = -1;
    LoadRooms({tool_made_map::Room(0, 0, {}), tool_made_map::Room(-1, 0, left)});
    map.CurrentRoomX = -1;
    EXPECT_EQ(Pieces(31, 5).size(), 4u);
    EXPECT_TRUE(Pieces(-1, 5).empty());
}

TEST_F(TileCollisionTest, EdgesGrowByABoxMover)
{
    LoadRoom({"#"});
    ZEntity* box = Box(4, 8, ZVector3(30, -30, 0));
    const std::vector<ZCollisionPiece> grown = Pieces(0, 0, Body(box));
    ASSERT_EQ(grown.size(), 4u);
    ExpectPieces(grown, {{-4, -8, 12, -8, "PM_OTT_Solid"},
                         {12, 16, -4, 16, "PM_OTT_Solid"},
                         {-4, 16, -4, -8, "PM_OTT_Solid"},
                         {12, -8, 12, 16, "PM_OTT_Solid"}});

    // The box falling onto the tile stops with its centre 8 above it.
    Spatial(box)->Current.Position = ZVector3(4, -20, 0);
    MoveBy(box, ZVector3(0, 30, 0));
    EXPECT_NEAR(Spatial(box)->Current.Position.y, -8.015f, 1e-4f);
}

TEST_F(TileCollisionTest, TheTileTypeRule)
{
    LoadRoom({});
    ZEntity* plain = Box(1, 1, ZVector3(0, -100, 0));
    ZEntity* dropping = Character("Walker", ZVector3(20, -100, 0));
    Physics(dropping)->DropTimer = 0.05f;
    ZEntity* standing = Character("Walker", ZVector3(40, -100, 0));
    Physics(standing)->OnGround = true;
    Define("Guard.zdd", R"(<E><Class Name="OstrelEntity"/><Spatial/><AI/><Physics/>
        <Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="8"/></Extents>
        </Primitive></Collision></E>)");
    ZEntity* guard = Make<ZEntity>("Guard.zdd");
    ZEntity* flyingGuard = Make<ZEntity>("Guard.zdd");
    Physics(guard)->WasOnGround = true;
    Define("Hero.zdd", R"(<E><Class Name="Player"/><Spatial/><Physics/>
        <Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="8"/></Extents>
        </Primitive></Collision></E>)");
    ZEntity* player = Make<Player>("Hero.zdd");
    ASSERT_TRUE(guard && flyingGuard && player);
    ZCollisionBox ownerless;

    // Answers as CanTouch, IsBlocking, BlocksContact, for: a plain box, a
    // character dropping through, a character standing, an AI on the
    // ground, an AI in the air, the player, an object without owner.
    ZCollisionInterface* movers[] = {Body(plain), Body(dropping), Body(standing), Body(guard),
                                     Body(flyingGuard), Body(player), &ownerless};
    const struct
    {
        u8 type;
        const char* answers[7]; // "ttt": the three answers of one mover
    } cases[] = {
        {PM_OTT_Solid, {"ttt", "ttt", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_Ice, {"ttt", "ttt", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_NoClimb, {"ttt", "ttt", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_NoEffects, {"ttt", "ttt", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_Soft, {"ttt", "ttt", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_Hard, {"ttt", "ttt", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_Crumbling, {"ttt", "ttt", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_Water, {"tff", "tff", "tff", "tff", "tff", "tff", "tff"}},
        {PM_OTT_Water_Exit, {"tff", "tff", "tff", "tff", "tff", "tff", "tff"}},
        {PM_OTT_Toxic, {"tff", "tff", "tff", "tff", "tff", "tff", "tff"}},
        {PM_OTT_VKill, {"tff", "tff", "tff", "tff", "tff", "tff", "tff"}},
        {PM_OTT_HKill, {"tff", "tff", "tff", "tff", "tff", "tff", "tff"}},
        {PM_OTT_Ledge, {"ttt", "fff", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_Ladder, {"ttt", "fff", "ttt", "ttt", "ttt", "ttt", "ttt"}},
        {PM_OTT_HintWall, {"fff", "fff", "fff", "ttt", "fff", "fff", "fff"}},
        {PM_OTT_Deadly, {"ttt", "ttt", "ttt", "ttt", "ttt", "fft", "fft"}},
        {PM_OTT_None, {"fff", "fff", "fff", "fff", "fff", "fff", "fff"}},
        {PM_OTT_Reserved, {"fff", "fff", "fff", "fff", "fff", "fff", "fff"}},
        {PM_OTT_Custom, {"fff", "fff", "fff", "fff", "fff", "fff", "fff"}},
        {77, {"fff", "fff", "fff", "fff", "fff", "fff", "fff"}},
    };
    const CollisionDynamic::Question questions[3] = {CollisionDynamic::kCanTouch, CollisionDynamic::kIsBlocking,
                                                     CollisionDynamic::kBlocksContact};
    for (const auto& c : cases)
    {
        ZCollisionContact contact;
        contact.Piece.TileType = GetTileTypeName(c.type);
        for (u32 m = 0; m < 7; ++m)
        {
            for (u32 q = 0; q < 3; ++q)
            {
                const bool expected = c.answers[m][q] == 't';
                EXPECT_EQ(CollisionDynamic::TestTileType(contact.Piece.TileType, movers[m], questions[q]), expected)
                    << int(c.type) << " mover " << m << " question " << q;
            }
            EXPECT_EQ(tiles->CanTouch(movers[m], &contact), c.answers[m][0] == 't');
            EXPECT_EQ(tiles->IsBlocking(movers[m], &contact), c.answers[m][1] == 't');
            EXPECT_EQ(tiles->BlocksContact(movers[m], &contact), c.answers[m][2] == 't');
        }
    }
    // Asked without a contact: touched and blocking.
    EXPECT_TRUE(tiles->CanTouch(Body(plain), nullptr));
    EXPECT_TRUE(tiles->IsBlocking(Body(plain), nullptr));
}

// A body found inside a block of tiles of one type is pushed out of it
// when the type's edges block every kind of mover (a plain box, a
// character dropping through, the player), and stays where it is inside
// any other type.
TEST_F(TileCollisionTest, ABodyIsPushedOutOfTheTypesThatBlockEveryMover)
{
    LoadRoom({});
    ZEntity* plain = Box(1, 1, ZVector3(0, -100, 0));
    ZEntity* dropping = Character("Walker", ZVector3(20, -100, 0));
    Physics(dropping)->DropTimer = 0.05f;
    Define("Hero.zdd", R"(<E><Class Name="Player"/><Spatial/><Physics/>
        <Collision><Primitive Name="Body" Type="Box" Default="true"><Extents><Vector X="4" Y="8"/></Extents>
        </Primitive></Collision></E>)");
    ZEntity* player = Make<Player>("Hero.zdd");
    ASSERT_NE(player, nullptr);
    ZEntity* body = Box(3, 8, ZVector3(52, 52, 0));
    int pushedTypes = 0;
    for (const auto& cell : tool_made_map::Cells())
    {
        SCOPED_TRACE(cell.name);
        // Tiles 4 to 8 both ways (x and y 32 to 72), the body in the middle.
        std::vector<std::string> rows(12);
        for (int y = 4; y <= 8; ++y)
            rows[y] = std::string(4, '.') + std::string(5, cell.character);
        LoadRoom(rows);
        const ZHashedString type(("PM_OTT_" + std::string(cell.name)).c_str());
        bool blocksEvery = true;
        for (ZEntity* mover : {plain, dropping, player})
            blocksEvery = blocksEvery && CollisionDynamic::TestTileType(type, Body(mover), CollisionDynamic::kIsBlocking);
        ZVector3 at(52, 52, 0);
        EXPECT_EQ(tiles->PushOut(Body(body), at), blocksEvery);
        EXPECT_EQ(at.x != 52.0f || at.y != 52.0f, blocksEvery);
        pushedTypes += blocksEvery ? 1 : 0;
    }
    // Solid, Ice, NoClimb, NoEffects, Soft, Hard, Crumbling.
    EXPECT_EQ(pushedTypes, 7);
}

TEST_F(TileCollisionTest, FallingOntoAColumnOfEachType)
{
    // A walker dropped from above a column of two tiles of one type at
    // tiles (4, 10) and (4, 11) over solid ground at row 12.
    const struct
    {
        char tile;
        f32 restsOn; // the y of the surface it stands on
        const char* touched; // the tile type of its first contact
        bool icy;
    } cases[] = {
        {'#', 80, "PM_OTT_Solid", false},    {'i', 80, "PM_OTT_Ice", true},
        {'=', 80, "PM_OTT_Ledge", false},    {'H', 80, "PM_OTT_Ladder", false},
        {'^', 82, "PM_OTT_Deadly", false},   {'~', 96, "PM_OTT_Water", false},
        {'t', 96, "PM_OTT_Toxic", false},    {'v', 96, "PM_OTT_VKill", false},
        {'k', 96, "PM_OTT_Solid", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tile);
        std::vector<std::string> rows(13);
        rows[10] = std::string(4, '.') + c.tile;
        rows[11] = std::string(4, '.') + c.tile;
        rows[12] = std::string(32, '#');
        LoadRoom(rows);
        contactsSeen = ContactsSeen();
        ZEntity* walker = Character("Walker", ZVector3(36, 40, 0));
        Spatial(walker)->ContactCallback.function = &RecordContact;
        ASSERT_TRUE(Settle(walker, 120));
        EXPECT_NEAR(Spatial(walker)->Current.Position.y, c.restsOn - 8.015f, 1e-3f);
        ASSERT_FALSE(contactsSeen.types.empty());
        EXPECT_EQ(contactsSeen.types[0], ZHashedString(c.touched));
        // The walker's own ground friction, or the ice's.
        EXPECT_EQ(Physics(walker)->CurrentFriction, c.icy ? 1.5f : 16.0f);
        DestroyLiveEntities();
    }
}

TEST_F(TileCollisionTest, ALedgeIsPassedFromBelowAndLandedOnFromAbove)
{
    // Floor at row 20 (y 160), a ledge at row 16 (y 128): a full jump of 40
    // from the floor passes it and comes down on it.
    std::vector<std::string> rows(21);
    rows[16] = std::string(8, '.') + std::string(8, '=');
    rows[20] = std::string(32, '#');
    LoadRoom(rows);
    ZEntity* walker = Character("Walker", ZVector3(96, 150, 0));
    ASSERT_TRUE(Settle(walker));
    EXPECT_NEAR(Spatial(walker)->Current.Position.y, 160 - 8.015f, 1e-3f);
    StepInput jump;
    jump.jump = true;
    jump.held = true;
    Step(walker, jump);
    jump.jump = false;
    f32 top = 1000.0f;
    for (u32 i = 0; i < 90; ++i)
    {
        Step(walker, jump);
        top = std::fmin(top, Spatial(walker)->Current.Position.y);
    }
    EXPECT_LT(top + 8.0f, 128.0f); // its feet rose above the ledge
    EXPECT_TRUE(Physics(walker)->OnGround);
    EXPECT_NEAR(Spatial(walker)->Current.Position.y, 128 - 8.015f, 1e-3f);

    // Dropping through it lands on the floor again.
    StepInput drop;
    drop.drop = true;
    Step(walker, drop);
    ASSERT_TRUE(Settle(walker));
    EXPECT_NEAR(Spatial(walker)->Current.Position.y, 160 - 8.015f, 1e-3f);
}

TEST_F(TileCollisionTest, DeadlyTilesStopThePlayerAndReportTheirType)
{
    std::vector<std::string> rows(13);
    rows[12] = std::string(32, '^');
    LoadRoom(rows);
    Define("Hero.zdd", (std::string(R"(<E><Class Name="Player"/>)") +
                        FixtureText("characters/Walker.zdd.xml").substr(
                            FixtureText("characters/Walker.zdd.xml").find("<E>") + 3))
                           .c_str());
    Player* player = Make<Player>("Hero.zdd");
    ASSERT_NE(player, nullptr);
    Spatial(player)->Current.Position = ZVector3(40, 60, 0);
    Spatial(player)->ResetTransformHistory();
    Spatial(player)->ContactCallback.function = &RecordContact;
    ASSERT_TRUE(Settle(player));
    // Stopped on the inset edge, 2 below the tiles' top.
    EXPECT_NEAR(Spatial(player)->Current.Position.y, 96 + 2 - 8.015f, 1e-3f);
    EXPECT_EQ(contactsSeen.lastType, ZHashedString("PM_OTT_Deadly"));
    EXPECT_EQ(Count(player, "Landings"), 1);
}

TEST_F(TileCollisionTest, HintWallsTurnBackWalkingAICharactersOnly)
{
    // A platform of row 10, tiles 4 to 11 (x 32 to 96), over nothing.
    std::vector<std::string> rows(11);
    rows[10] = std::string(4, '.') + std::string(8, '#');
    LoadRoom(rows);
    Define("Guard.zdd", (std::string(R"(<E><Class Name="OstrelEntity"/><AI/>)") +
                         FixtureText("characters/Walker.zdd.xml").substr(
                             FixtureText("characters/Walker.zdd.xml").find("<E>") + 3))
                            .c_str());
    OstrelEntity* guard = Make<OstrelEntity>("Guard.zdd");
    ASSERT_NE(guard, nullptr);
    Spatial(guard)->Current.Position = ZVector3(64, 80 - 8.015f, 0);
    Physics(guard)->SettleOnGround(4, 12);
    guard->GetComponent<ZAIComponent>()->SetMoveAttempt(ZVector3(1, 0, 0), false);
    ZEntity* walker = Character("Walker", ZVector3(64, 80 - 8.015f, 0));
    Physics(walker)->SettleOnGround(4, 12);
    StepInput right;
    right.move = ZVector3(1, 0, 0);
    for (u32 i = 0; i < 120; ++i)
    {
        guard->Tick(kStep, ZTickable::kPhaseFixed);
        guard->PostTick(kStep, ZTickable::kPhaseFixed);
        Step(walker, right);
    }
    // The guard stands at the platform's end, its body against the hint
    // wall at x 96; the walker without an AI has walked off and fallen.
    EXPECT_NEAR(Spatial(guard)->Current.Position.x, 96 - 4 - 0.015f, 1e-3f);
    EXPECT_TRUE(Physics(guard)->OnGround);
    EXPECT_GT(Spatial(walker)->Current.Position.x, 96.0f);
    EXPECT_GT(Spatial(walker)->Current.Position.y, 100.0f);
}

TEST_F(TileCollisionTest, OverlapDepths)
{
    // A lone solid tile spanning x 8 to 16 and y 8 to 16; the empty tile
    // above and left of it carries the hint wall of that platform's left
    // end, at x 8 from y 0 to 8.
    LoadRoom({"", ".#"});
    const struct
    {
        const char* what;
        f32 hx, hy;
        ZVector3 at;
        std::vector<std::pair<const char*, f32>> contacts; // tile type, depth
    } cases[] = {
        {"the box from x 2 to 10, y 0 to 16", 4, 8, {6, 8, 0},
         {{"PM_OTT_HintWall", 0.75f}, {"PM_OTT_Solid", 0.5f}, {"PM_OTT_Solid", 1.0f}, {"PM_OTT_Solid", 0.25f}}},
        {"no height: 0 for the horizontal edges", 4, 0, {6, 8, 0},
         {{"PM_OTT_HintWall", 0.75f}, {"PM_OTT_Solid", 0.0f}, {"PM_OTT_Solid", 0.25f}}},
        {"no width: 0 for the vertical edges", 0, 8, {8, 8, 0},
         {{"PM_OTT_HintWall", 0.0f}, {"PM_OTT_Solid", 0.5f}, {"PM_OTT_Solid", 1.0f}, {"PM_OTT_Solid", 0.0f}}},
        {"far from every edge", 2, 2, {60, 60, 0}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZEntity* box = Box(c.hx, c.hy, c.at);
        ZArray<ZCollisionContact> contacts;
        EXPECT_EQ(tiles->Overlaps(Body(box), c.at, Body(box), contacts), !c.contacts.empty());
        ASSERT_EQ(contacts.Count(), c.contacts.size());
        for (u32 i = 0; i < contacts.Count(); ++i)
        {
            EXPECT_EQ(contacts[i].Piece.TileType, ZHashedString(c.contacts[i].first)) << i;
            EXPECT_FLOAT_EQ(contacts[i].Depth, c.contacts[i].second) << i;
            EXPECT_EQ(Resolve(contacts[i].Other), tiles);
        }
        ZEntity::Destroy(box);
    }

    // Only boxes overlap tiles; through the registry's query the registry
    // is left as it was.
    ZCollisionPoint point;
    ZArray<ZCollisionContact> none;
    EXPECT_FALSE(tiles->Overlaps(&point, ZVector3(12, 12, 0), &point, none));
    ZEntity* box = Box(4, 8, ZVector3(6, 8, 0));
    const u32 registered = ZCollisionWorld::GetInstance()->Instances.Count();
    ZArray<ZCollisionContact> found;
    EXPECT_TRUE(ZCollision::QueryOverlaps(Body(box), ZVector3(6, 8, 0), ZCollisionWorld::GetInstance()->Instances,
                                          found, 0, 0xFFFFFFFFu));
    EXPECT_EQ(found.Count(), 4u);
    EXPECT_EQ(ZCollisionWorld::GetInstance()->Instances.Count(), registered);
}

// One long diagonal step (2000 x 2000 pixels, from far outside the rooms)
// onto the floor of room (0, 0): the step's bounds reach about 63,000
// tiles, but the cell cache never holds more than its limit, and the step
// stops on the floor where a short step along the same line does.
TEST_F(TileCollisionTest, ALongStepKeepsTheCellCacheWithinItsLimit)
{
    std::vector<std::string> rows(13);
    rows[12] = std::string(32, '#');
    LoadRoom(rows);
    ZEntity* box = Box(4, 4, ZVector3(0, 0, 0));
    const struct
    {
        const char* what;
        ZVector3 from;
    } steps[] = {
        {"the long step", ZVector3(-1780, -1900, 0)},
        {"the short step", ZVector3(170, 50, 0)},
    };
    const ZVector3 to(220, 100, 0);
    std::vector<ZCollisionContact> firsts;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        ZArray<ZCollisionContact> contacts;
        ZCollision::SweepInstance(Body(box), s.from, to, Instances(), contacts, 0, ~0u);
        EXPECT_LE(tiles->TileCells.Count(), CollisionDynamic::kMaxCells);
        ASSERT_GT(contacts.Count(), 0u);
        firsts.push_back(contacts[0]);
    }
    EXPECT_EQ(firsts[0].Piece.TileType, ZHashedString("PM_OTT_Solid"));
    EXPECT_EQ(firsts[0].Piece.TileType, firsts[1].Piece.TileType);
    EXPECT_NEAR(firsts[0].Point.x, firsts[1].Point.x, 1e-3f);
    EXPECT_NEAR(firsts[0].Point.y, firsts[1].Point.y, 1e-3f);
    EXPECT_FLOAT_EQ(firsts[0].ResponseNormal.y, -1.0f);
    EXPECT_FLOAT_EQ(firsts[1].ResponseNormal.y, -1.0f);
}
