// The shape tests: the pieces each class emits, the sweep of a point
// against each kind of piece with the back-off, and the static overlaps.
#include "physics/PhysicsWorld.h"

namespace
{
class ShapeTestsTest : public PhysicsWorld
{
};

ZCollisionPiece Segment(f32 x0, f32 y0, f32 x1, f32 y1)
{
    // The order of the end points sets the side that can be hit. For a direction (dx, dy) the
    // normal points along (dy, -dx), so left to right, (8, 0), faces up. Exchanging the ends would
    // turn the segment round.
    ZCollisionPiece piece;
    piece.Kind = ZCollisionPiece::kSegment;
    piece.SetVec(0, ZVector3(x0, y0, 0));
    piece.SetVec(3, ZVector3(x1, y1, 0));
    return piece;
}

ZCollisionPiece Circle(f32 x, f32 y, f32 r)
{
    ZCollisionPiece piece;
    piece.Kind = ZCollisionPiece::kCircle;
    // The centre fills Data[0] to Data[2], which leaves Data[3] for the radius.
    piece.SetVec(0, ZVector3(x, y, 0));
    piece.Data[3] = r;
    return piece;
}
} // namespace

TEST_F(ShapeTestsTest, SweepPiece)
{
    // The top edge of a box of half extents 4 x 4 at the origin (normal up,
    // y growing downward), a circle of radius 2, a triangle facing -z and a
    // capsule along y.
    const ZCollisionPiece top = Segment(-4, -4, 4, -4);
    const ZCollisionPiece circle = Circle(0, 0, 2);
    ZCollisionPiece triangle;
    triangle.Kind = ZCollisionPiece::kTriangle;
    // The order of the corners sets the facing: (0, 10, 0) x (10, 0, 0) = (0, 0, -100), which
    // points to -z. Exchanging two corners would make the triangle face +z.
    triangle.SetVec(0, ZVector3(0, 0, 0));
    triangle.SetVec(3, ZVector3(0, 10, 0));
    triangle.SetVec(6, ZVector3(10, 0, 0));
    ZCollisionPiece capsule;
    capsule.Kind = ZCollisionPiece::kCapsule;
    capsule.SetVec(0, ZVector3(0, -5, 0));
    capsule.SetVec(3, ZVector3(0, 5, 0));
    capsule.Data[6] = 1;
    // Both this piece and the one of kind 0 keep the geometry of the top edge and are swept along
    // the path that hits it head-on, so the kind alone makes them miss.
    ZCollisionPiece nothing = top;
    nothing.Kind = ZCollisionPiece::kNothing;
    ZCollisionPiece unknown = top;
    unknown.Kind = 0;

    struct Case
    {
        const char* what;
        const ZCollisionPiece* piece;
        // Start and end of the swept point. A start inside the circle gives no hit, so a point
        // already within it can move out.
        ZVector3 s, e;
        bool hit;
        // The share of the path covered, less the margin of 0.015. Head-on, the edge is 6 away on
        // a path of 20: (6 - 0.015) / 20 = 0.29925. A start only 0.01 away would give a negative
        // time and is held at 0, with the point left where it began.
        f32 time = 0.0f;
        // These defaults let the rows that expect a miss end after the flag; the values are not
        // read for them.
        ZVector3 point{}, normal{};
    };
    const Case cases[] = {
        {"head-on: backed off by the margin", &top, {0, -10, 0}, {0, 10, 0}, true, 0.29925f, {0, -4.015f, 0}, {0, -1, 0}},
        {"from behind: one-sided", &top, {0, 10, 0}, {0, -10, 0}, false},
        {"sliding along the edge", &top, {-10, -4, 0}, {10, -4, 0}, false},
        {"starting inside the margin: time 0", &top, {0, -4.01f, 0}, {0, 0, 0}, true, 0.0f, {0, -4.01f, 0}, {0, -1, 0}},
        {"an end point counts as inside", &top, {4, -10, 0}, {4, 10, 0}, true, 0.29925f, {4, -4.015f, 0}, {0, -1, 0}},
        {"past the end point", &top, {4.5f, -10, 0}, {4.5f, 10, 0}, false},
        {"stopping short", &top, {0, -10, 0}, {0, -5, 0}, false},
        {"circle", &circle, {-10, 0, 0}, {10, 0, 0}, true, 0.39925f, {-2.015f, 0, 0}, {-1, 0, 0}},
        {"circle in x and y only", &circle, {-10, 0, 7}, {10, 0, 7}, true, 0.39925f, {-2.015f, 0, 7}, {-1, 0, 0}},
        {"circle started inside", &circle, {0.5f, 0, 0}, {10, 0, 0}, false},
        {"circle missed", &circle, {-10, 5, 0}, {10, 5, 0}, false},
        {"circle, path of zero length", &circle, {-10, 0, 0}, {-10, 0, 0}, false},
        {"triangle", &triangle, {2, 2, -10}, {2, 2, 10}, true, 0.49925f, {2, 2, -0.015f}, {0, 0, -1}},
        {"triangle, outside an edge", &triangle, {20, 20, -10}, {20, 20, 10}, false},
        {"capsule", &capsule, {-10, 0, 0}, {10, 0, 0}, true, 0.44925f, {-1.015f, 0, 0}, {-1, 0, 0}},
        {"capsule, beyond an end", &capsule, {-10, 6, 0}, {10, 6, 0}, false},
        {"nothing is never hit", &nothing, {0, -10, 0}, {0, 10, 0}, false},
        {"kind 0 is never hit", &unknown, {0, -10, 0}, {0, 10, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZCollisionContact contact;
        // A wrong answer ends the whole test here, not just this row, so the checks below read a
        // contact only after a hit that was expected.
        ASSERT_EQ(ZCollision::SweepPiece(*c.piece, c.s, c.e, contact), c.hit);
        if (!c.hit)
            continue;
        EXPECT_NEAR(contact.Time, c.time, 1e-5f);
        EXPECT_NEAR(contact.Point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(contact.Point.y, c.point.y, 1e-4f);
        EXPECT_NEAR(contact.Point.z, c.point.z, 1e-4f);
        EXPECT_NEAR(contact.ResponseNormal.x, c.normal.x, 1e-6f);
        EXPECT_NEAR(contact.ResponseNormal.y, c.normal.y, 1e-6f);
        EXPECT_NEAR(contact.ResponseNormal.z, c.normal.z, 1e-6f);
        // The sweep works on bare geometry and leaves Other unset, so a contact from it does not
        // tell whose piece was hit.
        EXPECT_EQ(contact.Other.GetId(), 0u);
    }
}

TEST_F(ShapeTestsTest, PiecesPerPairOfClasses)
{
    enum Kind
    {
        // The values index the rows of the pick table below, so the two orders have to match.
        kBox,
        kPoint,
        kSphere
    };
    const struct
    {
        const char* what;
        Kind self, other;
        // Separate from the number of pieces: true with no pieces means that the pair is handled
        // but leaves nothing to hit. Among these rows only point against point answers false.
        bool answer;
        u32 pieces;
    } cases[] = {
        {"box for a box: four grown edges", kBox, kBox, true, 4},
        {"box for a point: its own edges", kBox, kPoint, true, 4},
        {"box for a sphere: nothing", kBox, kSphere, true, 0},
        {"sphere for a box: exchanged, nothing", kSphere, kBox, true, 0},
        {"sphere for a sphere: one circle", kSphere, kSphere, true, 1},
        {"sphere for a point: nothing", kSphere, kPoint, true, 0},
        {"point for a box: exchanged", kPoint, kBox, true, 4},
        {"point for a point: false", kPoint, kPoint, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Two of each class, index 0 for self and 1 for other, so that a pair of the same class
        // still consists of two objects with different sizes.
        ZCollisionBox boxes[2];
        ZCollisionPoint points[2];
        ZCollisionSphere spheres[2];
        boxes[0].HalfExtents = ZVector3(4, 2, 1);
        // Off the origin, so that an edge built without the position shows up. Half extents (4, 2)
        // grown by (1, 3) give (5, 5), hence x from 5 to 15 and y from 15 to 25 around (10, 20).
        boxes[0].SetOffset(ZVector3(10, 20, 0));
        boxes[1].HalfExtents = ZVector3(1, 3, 1);
        spheres[0].Radius = 2;
        spheres[1].Radius = 3;
        ZCollisionInstance* pick[3][2] = {
            {&boxes[0], &boxes[1]}, {&points[0], &points[1]}, {&spheres[0], &spheres[1]}};
        ZCollisionInstance* self = pick[c.self][0];
        ZCollisionInstance* other = pick[c.other][1];
        ZArray<ZCollisionPiece> pieces;
        EXPECT_EQ(self->TestAgainst(pieces, other, other, ZCollisionBounds()), c.answer);
        ASSERT_EQ(pieces.Count(), c.pieces);
        if (c.self == kBox && c.other == kBox)
        {
            // Top, right, bottom, left; corners of the box grown to (5, 5).
            const f32 expected[4][4] = {{5, 15, 15, 15}, {15, 15, 15, 25}, {15, 25, 5, 25}, {5, 25, 5, 15}};
            // Data[0] and Data[1] hold the start, Data[3] and Data[4] the end. Each edge begins
            // where the one before it ended, and going round this way makes all four face
            // outwards.
            for (u32 i = 0; i < 4; ++i)
            {
                EXPECT_EQ(pieces[i].Kind, static_cast<u32>(ZCollisionPiece::kSegment));
                EXPECT_EQ(pieces[i].Data[0], expected[i][0]);
                EXPECT_EQ(pieces[i].Data[1], expected[i][1]);
                EXPECT_EQ(pieces[i].Data[3], expected[i][2]);
                EXPECT_EQ(pieces[i].Data[4], expected[i][3]);
                // The position's z is 0 and the grown half extent 1 + 1, which gives 2.
                EXPECT_EQ(pieces[i].Data[2], 2.0f); // z = P.z + H.z
            }
        }
        if (c.self == kSphere && c.other == kSphere)
        {
            // The radii add up, 2 + 3 = 5, so sweeping a point against this one circle stands for
            // sweeping one sphere against the other.
            EXPECT_EQ(pieces[0].Data[3], 5.0f);
        }
    }
}

TEST_F(ShapeTestsTest, Overlaps)
{
    ZCollisionBox box;
    box.HalfExtents = ZVector3(4, 4, 1);
    ZCollisionBox small;
    small.HalfExtents = ZVector3(1, 1, 1);
    ZCollisionPoint point;
    ZCollisionSphere sphere;
    sphere.Radius = 10;
    const struct
    {
        const char* what;
        ZCollisionInterface* self;
        ZCollisionInterface* other;
        // The offset between the two shapes. Touching counts as overlapping: half widths 4 and 1
        // meet at exactly 5, while 5.01 is apart.
        ZVector3 at;
        // The answer depends on which shape is asked: a box finds a point inside it, but a point
        // asked about a box says false even at the same place.
        bool overlaps;
    } cases[] = {
        {"boxes touching edge to edge", &box, &small, {5, 0, 0}, true},
        {"boxes apart", &box, &small, {5.01f, 0, 0}, false},
        {"corners touching", &box, &small, {-5, 5, 0}, true},
        {"z is ignored", &box, &small, {0, 0, 100}, true},
        {"a point on the corner", &box, &point, {4, 4, 0}, true},
        {"a point outside", &box, &point, {4.01f, 0, 0}, false},
        {"a box never overlaps a sphere", &box, &sphere, {0, 0, 0}, false},
        {"a point overlaps nothing", &point, &box, {0, 0, 0}, false},
        {"a sphere overlaps nothing", &sphere, &box, {0, 0, 0}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZArray<ZCollisionContact> contacts;
        EXPECT_EQ(c.self->Overlaps(c.other, c.at, c.other, contacts), c.overlaps);
        // Stops the test on a wrong count, which also keeps the index below within the array.
        ASSERT_EQ(contacts.Count(), c.overlaps ? 1u : 0u);
        if (c.overlaps)
        {
            // The contact carries the handle of the shape that was asked, not of the one passed
            // in.
            EXPECT_EQ(contacts[0].Other.GetId(), c.self->GetHandleId());
        }
    }
}
