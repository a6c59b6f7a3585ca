/*
 * Compares ZCamera's view, projection and frustum planes with matrices built separately through
 * ZMatrix4. Setters and moves change the camera's values and a later getter rebuilds the matrices,
 * so the tests change first and read afterwards. Matrices act on row vectors, with the translation
 * in the last row. The head-mounted display state comes through a static query shared by all
 * cameras, which the fixture removes after each test.
 */
#include "render/ZCamera.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
void ExpectMatrixNear(const ZMatrix4& got, const ZMatrix4& want, f32 tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << "[" << r << "][" << c << "]";
}

// p x M as a homogeneous row vector.
ZVector4 Transform(const ZVector3& p, const ZMatrix4& m)
{
    // The components are filled through a pointer to x, which relies on x, y, z and w lying next
    // to each other in that order. The point's w is 1, so the last matrix row is added unscaled.
    ZVector4 out;
    f32* o = &out.x;
    for (int c = 0; c < 4; ++c)
        o[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
    return out;
}

// Positive on the inner side. The planes are not normalised, so only the sign can be compared
// between planes, not the amount.
f32 PlaneDistance(const ZVector4& plane, const ZVector3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// Kept at file scope because the query is a plain function that cannot capture. Changing it after
// UseDisplay changes what the camera is told at its next query.
ZCameraHmdState g_hmd;

class CameraTest : public ::testing::Test
{
protected:
    // The query belongs to the class and would otherwise carry a display over into the next test's
    // cameras.
    void TearDown() override { ZCamera::SetHmdQuery(nullptr); }

    static void UseDisplay(i32 eye)
    {
        g_hmd = ZCameraHmdState();
        g_hmd.active = true;
        g_hmd.eye = eye;
        g_hmd.verticalFov = 1.5f;
        // The plus sign turns the lambda into a function pointer, which is possible only because
        // it captures nothing.
        ZCamera::SetHmdQuery(+[](ZCameraHmdState& out) {
            out = g_hmd;
            return true;
        });
    }
};
} // namespace

TEST_F(CameraTest, NewCameraIsBuiltFromItsConstructorValues)
{
    ZCamera camera(60.0f, 16.0f / 9.0f, 0.5f, 100.0f);
    // The matrices are ready straight from the constructor, before a getter has been called.
    EXPECT_FALSE(camera.IsDirty());
    const ZVector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const ZMatrix4 view = ZMatrix4::MakeView(x, y, z, ZVector3());
    const ZMatrix4 projection = ZMatrix4::MakePerspective(60.0f * 0.01745329f, 16.0f / 9.0f, 0.5f, 100.0f, -1.0f);
    ExpectMatrixNear(camera.GetView(), view);
    ExpectMatrixNear(camera.GetProjection(), projection);
    ExpectMatrixNear(camera.GetViewProjection(), ZMatrix4::Multiply(view, projection));

    // Planes are the view-projection's columns combined, not normalised.
    const ZMatrix4& m = camera.GetViewProjection();
    // For a row vector, clip component k is the point times column k. A plane such as c0 + c3
    // therefore states x + w >= 0, the left edge of the clip volume.
    auto column = [&](int k) { return ZVector4(m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]); };
    const ZVector4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    // The order is part of the check, since callers address planes by index: the two z planes,
    // then top, bottom, left and right.
    const ZVector4 want[6] = {
        {c2.x + c3.x, c2.y + c3.y, c2.z + c3.z, c2.w + c3.w}, {c3.x - c2.x, c3.y - c2.y, c3.z - c2.z, c3.w - c2.w},
        {c3.x - c1.x, c3.y - c1.y, c3.z - c1.z, c3.w - c1.w}, {c1.x + c3.x, c1.y + c3.y, c1.z + c3.z, c1.w + c3.w},
        {c0.x + c3.x, c0.y + c3.y, c0.z + c3.z, c0.w + c3.w}, {c3.x - c0.x, c3.y - c0.y, c3.z - c0.z, c3.w - c0.w},
    };
    for (u32 i = 0; i < 6; ++i)
    {
        const ZVector4& p = camera.GetFrustumPlane(i);
        EXPECT_FLOAT_EQ(p.x, want[i].x) << "plane " << i;
        EXPECT_FLOAT_EQ(p.y, want[i].y) << "plane " << i;
        EXPECT_FLOAT_EQ(p.z, want[i].z) << "plane " << i;
        EXPECT_FLOAT_EQ(p.w, want[i].w) << "plane " << i;
    }
}

TEST_F(CameraTest, FrustumHoldsWhatProjectsIntoTheClipVolume)
{
    ZCamera camera(60.0f, 1.0f, 1.0f, 50.0f);
    const ZMatrix4& vp = camera.GetViewProjection();
    // The view looks down -Z of the view builder: find a point in front by
    // its clip coordinates, then check every plane agrees.
    const ZVector3 points[] = {{0, 0, -10}, {0, 0, 10}, {30, 0, -10}, {0, 0, -80}};
    for (const ZVector3& p : points)
    {
        const ZVector4 clip = Transform(p, vp);
        // Comparing against w avoids the division, and requiring a positive w rules out points
        // behind the eye.
        const bool inside = clip.w > 0 && std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w &&
                            clip.z >= 0 && clip.z <= clip.w;
        bool allPlanes = true;
        for (u32 i = 0; i < 6; ++i)
            allPlanes = allPlanes && PlaneDistance(camera.GetFrustumPlane(i), p) >= 0.0f;
        EXPECT_EQ(allPlanes, inside) << p.x << ", " << p.y << ", " << p.z;
    }
}

TEST_F(CameraTest, OrthographicPixelSnapMovesTheEyeToPixelCentres)
{
    struct Case
    {
        const char* name;
        bool orthographic, snap;
        ZVector3 position, eye;
    };
    // The snap takes the floor plus a half on each axis: 10.2 gives 10.5 and -3.7 gives -4 + 0.5 =
    // -3.5. The negative value matters, because cutting off towards zero would give -2.5.
    const Case cases[] = {
        {"orthographic, snapped", true, true, {10.2f, -3.7f, 0.49f}, {10.5f, -3.5f, 0.5f}},
        {"orthographic, not snapped", true, false, {10.2f, -3.7f, 0.49f}, {10.2f, -3.7f, 0.49f}},
        {"perspective ignores the snap", false, true, {10.2f, -3.7f, 0.49f}, {10.2f, -3.7f, 0.49f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZCamera camera(60.0f, 1.0f, 0.1f, 10.0f);
        camera.SetOrthographic(c.orthographic);
        camera.SetPixelSnap(c.snap);
        camera.SetPosition(c.position);
        ExpectMatrixNear(camera.GetView(),
                         ZMatrix4::MakeView(ZVector3(1, 0, 0), ZVector3(0, 1, 0), ZVector3(0, 0, 1), c.eye));
        // Only the eye used for the view is snapped. The stored position keeps its fraction, so
        // small moves can add up.
        EXPECT_FLOAT_EQ(camera.GetPosition().x, c.position.x);
    }
}

TEST_F(CameraTest, FieldOfViewIsDegreesForPerspectiveAndHeightForOrthographic)
{
    ZCamera camera(60.0f, 2.0f, 0.1f, 10.0f);
    camera.SetFieldOfView(90.0f);
    // The value is set in degrees but read back in radians, here about 1.5708.
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 90.0f * 0.01745329f);
    ExpectMatrixNear(camera.GetProjection(),
                     ZMatrix4::MakePerspective(90.0f * 0.01745329f, 2.0f, 0.1f, 10.0f, -1.0f));

    // The mode is switched first, so that 240 is taken as a height and not as an angle.
    camera.SetOrthographic(true);
    camera.SetFieldOfView(240.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 240.0f);
    // Height 240 with aspect 2 gives a width of 480, hence 240 to each side and 120 up and down.
    ExpectMatrixNear(camera.GetProjection(), ZMatrix4::MakeOrthographic(-240.0f, 240.0f, 120.0f, -120.0f, 0.1f, 10.0f));
}

TEST_F(CameraTest, MovesFollowTheAxesAndMarkTheMatricesForRecomputing)
{
    ZCamera camera(60.0f, 1.0f, 0.1f, 10.0f);
    // A copy, because the camera's own matrix is rebuilt by the later GetView, which also clears
    // the dirty flag.
    const ZMatrix4 before = camera.GetView();
    camera.MoveRight(2.0f);
    camera.MoveUp(3.0f);
    camera.MoveForward(4.0f);
    EXPECT_TRUE(camera.IsDirty());
    EXPECT_FLOAT_EQ(camera.GetPosition().x, 2.0f);
    EXPECT_FLOAT_EQ(camera.GetPosition().y, 3.0f);
    EXPECT_FLOAT_EQ(camera.GetPosition().z, 4.0f);
    ExpectMatrixNear(camera.GetView(), ZMatrix4::MakeView(ZVector3(1, 0, 0), ZVector3(0, 1, 0), ZVector3(0, 0, 1),
                                                          ZVector3(2, 3, 4)));
    EXPECT_FALSE(camera.IsDirty());
    EXPECT_NE(camera.GetView().m[3][0], before.m[3][0]);
}

TEST_F(CameraTest, YawTiltsRightAgainstTheUprightAxisAndStopsAtThePitchLimit)
{
    // 89 degrees, about 1.553 radians. An angle of 1.5 still passes unchanged while 2.0 stops at
    // the limit. -7.0 stops there too, which shows that the angle is clamped and not wrapped round
    // a full turn.
    const f32 limit = 89.0f * 0.01745329f;
    struct Case
    {
        f32 angle;
        f32 elevation; // of the right axis above the plane square to (0, 0, 1)
    };
    // A positive angle turns right away from the axis (the rotation by minus
    // the angle about up).
    const Case cases[] = {{0.3f, -0.3f}, {-0.3f, 0.3f}, {1.5f, -1.5f}, {2.0f, -limit}, {-7.0f, limit}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        ZCamera camera(60.0f, 1.0f, 0.1f, 10.0f);
        camera.Yaw(c.angle);
        const ZVector3 right = camera.GetRight();
        EXPECT_NEAR(right.Length(), 1.0f, 1e-5f);
        // Right has unit length, so the arcsine of its z is its elevation. The tolerance is wider
        // here because the arcsine is very steep near 89 degrees.
        EXPECT_NEAR(std::asin(right.z), c.elevation, 1e-4f);
    }
    // A small turn is the rotation of right about up by minus the angle.
    ZCamera camera(60.0f, 1.0f, 0.1f, 10.0f);
    camera.Yaw(0.25f);
    // Row 0 of the rotation is where it sends the x axis, the camera's starting right axis.
    const ZMatrix4 turn = ZMatrix4::MakeRotationAxis(-0.25f, ZVector3(0, 1, 0));
    EXPECT_NEAR(camera.GetRight().x, turn.m[0][0], 1e-5f);
    EXPECT_NEAR(camera.GetRight().z, turn.m[0][2], 1e-5f);
}

TEST_F(CameraTest, RollTurnsRightAboutTheUprightAxis)
{
    ZCamera camera(60.0f, 1.0f, 0.1f, 10.0f);
    camera.Roll(0.5f);
    // Called only to bring the camera up to date, so that the three axes are read after the
    // rebuild.
    camera.GetView();
    const ZVector3 r = camera.GetRight(), u = camera.GetUp(), f = camera.GetForward();
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);
    // The absolute value checks the size of the turn, cos 0.5 = 0.878, and leaves its direction
    // open.
    EXPECT_NEAR(std::fabs(r.x), std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(ZVector3::Dot(r, u), 0.0f, 1e-5f);
    EXPECT_NEAR(ZVector3::Dot(r, f), 0.0f, 1e-5f);
    EXPECT_NEAR(u.Length(), 1.0f, 1e-5f);
}

TEST_F(CameraTest, DisplayGivesEachEyeItsViewAndTheDisplayFieldOfView)
{
    ZCamera camera(60.0f, 2.0f, 0.1f, 10.0f);
    camera.SetPosition(ZVector3(1, 2, 3));
    UseDisplay(1);
    const ZMatrix4 left = camera.GetView();
    const ZMatrix4 leftVp = camera.GetViewProjection();
    // No setter is called between the two views, so GetView has to ask the display for the current
    // eye itself.
    g_hmd.eye = 2;
    const ZMatrix4 right = camera.GetView();
    // The eyes sit 0.2 either side of the position along the right axis.
    EXPECT_NEAR(left.m[3][0] - right.m[3][0], 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(left.m[3][1], right.m[3][1]);
    EXPECT_FLOAT_EQ(left.m[3][2], right.m[3][2]);
    // The projection is fetched while eye 2 is current, yet fits the left eye's matrix: both eyes
    // share one projection.
    ExpectMatrixNear(leftVp, ZMatrix4::Multiply(left, camera.GetProjection()));

    camera.SetFieldOfView(75.0f); // the display's field of view wins
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 1.5f);
    // The display also replaces the aspect ratio: 1.0 is expected, not the 2.0 given to the
    // constructor.
    ExpectMatrixNear(camera.GetProjection(), ZMatrix4::MakePerspective(1.5f, 1.0f, 0.1f, 10.0f, -1.0f));

    ZCamera::SetHmdQuery(nullptr); // back to one view
    ExpectMatrixNear(camera.GetView(), ZMatrix4::MakeView(ZVector3(1, 0, 0), ZVector3(0, 1, 0), ZVector3(0, 0, 1),
                                                          ZVector3(1, 2, 3)));
}
