/*
 * Checks scalar helpers, vectors, 4x4 matrices, quaternions and a cubic curve against hand-worked
 * numbers, the standard library and one another. Points are row vectors multiplied from the left;
 * Transform does this on its own, so products, views and projections are judged by where they send
 * a point. Quaternions are compared with the matrix builders and converted back and forth.
 * Comparisons allow a small tolerance where rounding occurs and none where the result must be
 * exact. Zero lengths, NaN and ties have defined results, which the tests pin down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ZMath.h"

namespace
{
constexpr f32 kPi = 3.14159265358979f;
const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();
const f32 kInf = std::numeric_limits<f32>::infinity();

// p x M for a row vector p.
ZVector4 Transform(const ZVector4& p, const ZMatrix4& m)
{
    const f32 v[4] = {p.x, p.y, p.z, p.w};
    f32 r[4] = {};
    // Result j sums v[k] times column j, so the fourth row is added in proportion to w. A point
    // with w 1 picks up the translation stored in that row, and one with w 0 does not.
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            r[j] += v[k] * m.m[k][j];
    return {r[0], r[1], r[2], r[3]};
}

// A tolerance of 0 demands equal entries, which some callers use for copies and for products with
// the identity.
void ExpectMatrixNear(const ZMatrix4& a, const ZMatrix4& b, f32 tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "at [" << i << "][" << j << "]";
}

// The 16 numbers are read row by row, so entry [i][j] is rows[i * 4 + j] and a translation shows
// up as numbers 12 to 14, counted from 0.
void ExpectMatrixRows(const ZMatrix4& m, const f32 (&rows)[16])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(m.m[i][j], rows[i * 4 + j]) << "at [" << i << "][" << j << "]";
}

// Compares component by component, so q and -q count as different here. Tests that care only about
// the rotation use ExpectSameRotation.
void ExpectQuatNear(const ZQuaternion& a, const ZQuaternion& b, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(a.w, b.w, tolerance);
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The same rotation: q or -q.
void ExpectSameRotation(const ZQuaternion& a, const ZQuaternion& b)
{
    // Two unit quaternions for one rotation have a dot product of 1 or -1. Both arguments must
    // have unit length for this to tell anything.
    const f32 dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << a.w << " " << a.x << " " << a.y << " " << a.z;
}
} // namespace

TEST(ZMathScalars, Clamp01)
{
    // The last row pins down that NaN becomes 0 instead of passing through.
    const struct
    {
        f32 in, out;
    } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {kNaN, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(Clamp01(c.in), c.out) << c.in;
}

TEST(ZMathScalars, ClampTakesTheLowerBoundForNaN)
{
    const struct
    {
        f32 in, lo, hi, out;
    } cases[] = {{-2.0f, -1.0f, 3.0f, -1.0f}, {0.5f, -1.0f, 3.0f, 0.5f}, {7.0f, -1.0f, 3.0f, 3.0f},
                 {kNaN, -1.0f, 3.0f, -1.0f}, {-kInf, 0.0f, 1.0f, 0.0f}, {kInf, 0.0f, 1.0f, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(ZMath::Clamp(c.in, c.lo, c.hi), c.out) << c.in;
}

TEST(ZMathScalars, LerpClampedClampsTheProduct)
{
    // The last two arguments are multiplied first and their product is limited to 0..1: 0.5 * 0.5
    // is 0.25 and gives 2.5, while 2 * 1 is cut to 1 and gives 10. A NaN product counts as 0 and
    // gives the start value, 4.
    EXPECT_FLOAT_EQ(ZMath::LerpClamped(0.0f, 10.0f, 0.5f, 0.5f), 2.5f);
    EXPECT_FLOAT_EQ(ZMath::LerpClamped(0.0f, 10.0f, 2.0f, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(ZMath::LerpClamped(4.0f, 10.0f, -1.0f, 1.0f), 4.0f);
    EXPECT_FLOAT_EQ(ZMath::LerpClamped(4.0f, 10.0f, kNaN, 1.0f), 4.0f);
}

TEST(ZMathScalars, FastSinInterpolatesItsTable)
{
    const f32 pi = 3.14159265f;
    // The tolerance of 0.001 leaves room for interpolation. Angles beyond a full turn wrap, but -1
    // gives 0 rather than about -0.84, so a caller must bring negative angles into range first.
    const struct
    {
        f32 x, expected;
    } cases[] = {
        {0.0f, 0.0f}, {pi / 2.0f, 1.0f}, {pi, 0.0f}, {2.0f * pi, 0.0f}, {0.3f, std::sin(0.3f)},
        {5.0f, std::sin(5.0f)}, {pi / 2.0f + 6.0f * pi, 1.0f},
        // Nothing to interpolate: the first entry.
        {-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {1e30f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ZMath::FastSin(c.x), c.expected, 1e-3f) << c.x;
}

TEST(ZMathScalars, SmootherStepIsNotClamped)
{
    EXPECT_FLOAT_EQ(SmootherStep(0.0f), 0.0f);
    // At one half the polynomial is 0.125 * (1.5 - 7.5 + 10), which is 0.5.
    EXPECT_FLOAT_EQ(SmootherStep(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(SmootherStep(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(SmootherStep(2.0f), 32.0f); // 8 * (24 - 30 + 10)
}

TEST(ZVector, NormalizedAndZeroVectors)
{
    const ZVector3 n = ZVector3(3, 4, 0).Normalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_FLOAT_EQ(n.z, 0.0f);
    // Dividing by a length of 0 would give NaN, so a zero vector has to come back as zero.
    const ZVector3 z = ZVector3().Normalized();
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 0.0f);
    const ZVector2 z2 = ZVector2().Normalized();
    EXPECT_EQ(z2.x, 0.0f);
    EXPECT_EQ(z2.y, 0.0f);
    const ZVector2 n2 = ZVector2(0, -2).Normalized();
    EXPECT_FLOAT_EQ(n2.y, -1.0f);
}

TEST(ZVector, CrossIsRightHanded)
{
    const ZVector3 z = ZVector3::Cross(ZVector3(1, 0, 0), ZVector3(0, 1, 0));
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);
    // By components: 2*6 - 3*5 is -3, 3*4 - 1*6 is 6 and 1*5 - 2*4 is -3.
    const ZVector3 c = ZVector3::Cross(ZVector3(1, 2, 3), ZVector3(4, 5, 6));
    EXPECT_EQ(c.x, -3.0f);
    EXPECT_EQ(c.y, 6.0f);
    EXPECT_EQ(c.z, -3.0f);
}

TEST(ZVector, ProjectOnto)
{
    const ZVector3 v(1, 3, 5);
    // The dot product 6 over the squared length 4 gives 1.5, times (0, 2, 0) is (0, 3, 0). The
    // length of the target cancels out.
    const ZVector3 p = v.ProjectOnto(ZVector3(0, 2, 0));
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    // Projecting onto a zero vector returns v unchanged, not zero, so callers cannot take a zero
    // result as the sign of a missing direction.
    const ZVector3 same = v.ProjectOnto(ZVector3());
    EXPECT_EQ(same.x, 1.0f);
    EXPECT_EQ(same.y, 3.0f);
    EXPECT_EQ(same.z, 5.0f);
}

TEST(ZVector, LengthLerpScale)
{
    ZVector3 v(2, 3, 6);
    EXPECT_FLOAT_EQ(v.Length(), 7.0f);
    EXPECT_FLOAT_EQ(v.LengthSquared(), 49.0f);
    // Scale changes the vector itself: z goes from 6 to 12.
    v.Scale(2.0f);
    EXPECT_FLOAT_EQ(v.z, 12.0f);
    const ZVector3 l = ZVector3::Lerp(ZVector3(0, 0, 0), ZVector3(2, 4, 8), 1.5f); // not clamped
    EXPECT_FLOAT_EQ(l.x, 3.0f);
    EXPECT_FLOAT_EQ(l.z, 12.0f);
    const ZVector4 l4 = ZVector4::Lerp(ZVector4(0, 0, 0, 1), ZVector4(1, 1, 1, 0), 0.25f);
    EXPECT_FLOAT_EQ(l4.x, 0.25f);
    EXPECT_FLOAT_EQ(l4.w, 0.75f);
}

TEST(ZMatrix4, MultiplyAppliesLeftMatrixFirst)
{
    const ZMatrix4 t = ZMatrix4::MakeTranslation(ZVector3(1, 0, 0));
    const ZMatrix4 r = ZMatrix4::MakeRotationZ(kPi / 2);
    const ZVector4 p(1, 0, 0, 1);
    // Sends the point through the product once and through the two matrices in turn below, so a
    // swapped order in Multiply shows: turning first would end at (1, -1) instead of (0, -2).
    const ZVector4 a = Transform(p, ZMatrix4::Multiply(t, r));
    const ZVector4 b = Transform(Transform(p, t), r);
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    // Translated to (2, 0), then turned a quarter: the rows (c, -s), (s, c)
    // send +x to -y for row vectors.
    EXPECT_NEAR(a.x, 0.0f, 1e-6f);
    EXPECT_NEAR(a.y, -2.0f, 1e-6f);
    ExpectMatrixNear(ZMatrix4::Multiply(ZMatrix4::Identity(), r), r, 0.0f);
}

TEST(ZMatrix4, BuildersFillEveryEntry)
{
    ExpectMatrixRows(ZMatrix4::MakeScale(ZVector3(2, 3, 4)), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    ExpectMatrixRows(ZMatrix4::MakeUniformScale(5), {5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1});
    ExpectMatrixRows(ZMatrix4::MakeTranslation(ZVector3(7, 8, 9)), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1});
    ExpectMatrixRows(ZMatrix4::FromBasis(ZVector3(1, 2, 3), ZVector3(4, 5, 6), ZVector3(7, 8, 9)),
                     {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1});
    const f32 c = std::cos(0.3f), s = std::sin(0.3f);
    ExpectMatrixRows(ZMatrix4::MakeRotationX(0.3f), {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1});
    ExpectMatrixRows(ZMatrix4::MakeRotationZ(0.3f), {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

    // All sixteen numbers differ, so any entry put in the wrong place shows up.
    const f32 r0[4] = {1, 2, 3, 4}, r1[4] = {5, 6, 7, 8}, r2[4] = {9, 10, 11, 12}, r3[4] = {13, 14, 15, 16};
    const ZMatrix4 m = ZMatrix4::FromRows(r0, r1, r2, r3);
    ExpectMatrixRows(ZMatrix4::Transpose(m), {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16});
    ExpectMatrixNear(ZMatrix4::Copy(m), m, 0.0f);
}

TEST(ZMatrix4, RotationAxisMatchesTheAxisRotations)
{
    // The axis is normalised first.
    ExpectMatrixNear(ZMatrix4::MakeRotationAxis(0.7f, ZVector3(3, 0, 0)), ZMatrix4::MakeRotationX(0.7f));
    ExpectMatrixNear(ZMatrix4::MakeRotationAxis(-1.2f, ZVector3(0, 0, 0.5f)), ZMatrix4::MakeRotationZ(-1.2f));
}

TEST(ZMatrix4, AxesAndScale)
{
    // Scaling comes first, so each row is a rotated axis of length 2, 3 or 4, and rotation does
    // not change those lengths. In the other order the three factors would mix within each row.
    const ZMatrix4 m = ZMatrix4::Multiply(ZMatrix4::MakeScale(ZVector3(2, 3, 4)), ZMatrix4::MakeRotationAxis(0.9f, ZVector3(1, 1, 1)));
    const ZVector3 s = m.GetScale();
    EXPECT_NEAR(s.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s.y, 3.0f, 1e-5f);
    EXPECT_NEAR(s.z, 4.0f, 1e-5f);
    ZVector3 x, y, z;
    // The axes come back as rows: x is (1, 2, 3), so x.z is 3, y.x is 4 and z.y is 8.
    ZMatrix4::FromBasis(ZVector3(1, 2, 3), ZVector3(4, 5, 6), ZVector3(7, 8, 9)).GetAxes(x, y, z);
    EXPECT_EQ(x.z, 3.0f);
    EXPECT_EQ(y.x, 4.0f);
    EXPECT_EQ(z.y, 8.0f);
}

TEST(ZMatrix4, ViewPutsTheCameraAtTheOriginLookingDownMinusZ)
{
    const ZVector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1), P(3, -2, 5);
    // The first and third axes are negated, because a camera facing +Z must look down -Z. The last
    // row is the negated position seen in those axes: (-3, 2, -5) becomes (3, 2, 5).
    ExpectMatrixRows(ZMatrix4::MakeView(X, Y, Z, P), {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 3, 2, 5, 1});
    const ZMatrix4 v = ZMatrix4::MakeView(X, Y, Z, P);
    const ZVector4 eye = Transform(ZVector4(P.x, P.y, P.z, 1), v);
    EXPECT_FLOAT_EQ(eye.x, 0.0f);
    EXPECT_FLOAT_EQ(eye.y, 0.0f);
    EXPECT_FLOAT_EQ(eye.z, 0.0f);
    // Four units ahead of the camera along +Z must end at a depth of -4.
    const ZVector4 ahead = Transform(ZVector4(P.x, P.y, P.z + 4, 1), v);
    EXPECT_FLOAT_EQ(ahead.z, -4.0f);
}

TEST(ZMatrix4, OrthographicMapsTheBoxToClipSpace)
{
    // The arguments are left, right, top, bottom, near and far. The middle case lies halfway on
    // each axis: x 2 between -2 and 6, y 1 between 3 and -1, and distance 6 between 1 and 11,
    // hence depth 0.5.
    const ZMatrix4 o = ZMatrix4::MakeOrthographic(-2, 6, 3, -1, 1, 11);
    const struct
    {
        ZVector4 p;
        f32 x, y, z;
    } cases[] = {
        {{-2, 3, -1, 1}, -1, 1, 0}, // left, top, near
        {{6, -1, -11, 1}, 1, -1, 1}, // right, bottom, far
        {{2, 1, -6, 1}, 0, 0, 0.5f},
    };
    for (const auto& c : cases)
    {
        const ZVector4 r = Transform(c.p, o);
        EXPECT_NEAR(r.x, c.x, 1e-6f);
        EXPECT_NEAR(r.y, c.y, 1e-6f);
        EXPECT_NEAR(r.z, c.z, 1e-6f);
        EXPECT_FLOAT_EQ(r.w, 1.0f);
    }
}

TEST(ZMatrix4, PerspectiveDepthRunsFromZeroToOne)
{
    const f32 n = 0.5f, f = 100.0f;
    const ZMatrix4 p = ZMatrix4::MakePerspective(1.0f, 16.0f / 9.0f, n, f, 4.0f / 3.0f);
    // This entry copies -z into w, so w is the distance in front of the camera, 0.5 at the near
    // plane and 100 at the far one. Depth is 0 and 1 only after dividing by it.
    EXPECT_EQ(p.m[2][3], -1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    const ZVector4 nearPoint = Transform(ZVector4(0, 0, -n, 1), p);
    const ZVector4 farPoint = Transform(ZVector4(0, 0, -f, 1), p);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
    // Wide window: the vertical field of view is kept.
    EXPECT_NEAR(p.m[1][1], 1.0f / std::tan(0.5f), 1e-5f);
    // The aspect 16/9 is above the reference 4/3, so only the horizontal scale adapts: about 1.83
    // / 1.78, or 1.03.
    EXPECT_NEAR(p.m[0][0], p.m[1][1] / (16.0f / 9.0f), 1e-5f);
}

TEST(ZMatrix4, PerspectiveNarrowWindowKeepsTheHorizontalView)
{
    const f32 v = 1.0f, R = 16.0f / 9.0f;
    const ZMatrix4 atReference = ZMatrix4::MakePerspective(v, R, 1, 10, R);
    // Either branch gives the same at a = R: just below R takes the other
    // branch and lands on the same values.
    const ZMatrix4 justBelow = ZMatrix4::MakePerspective(v, std::nextafter(R, 0.0f), 1, 10, R);
    ExpectMatrixNear(atReference, justBelow, 1e-5f);
    // A square window keeps the horizontal scale of the reference aspect and
    // widens vertically.
    const ZMatrix4 square = ZMatrix4::MakePerspective(v, 1.0f, 1, 10, R);
    // With an aspect of 1 both scales are equal, here about 1.03. The vertical one falls from
    // about 1.83, and a smaller scale means a wider view.
    EXPECT_NEAR(square.m[0][0], atReference.m[0][0], 1e-5f);
    EXPECT_NEAR(square.m[1][1], square.m[0][0], 1e-6f);
    EXPECT_LT(square.m[1][1], atReference.m[1][1]);
}

TEST(ZMatrix4, ChooseChannelMerge)
{
    const auto rows = [](ZVector3 a, ZVector3 b, ZVector3 c) { return ZMatrix4::FromBasis(a, b, c); };
    const ZVector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // Row pairs: d12 largest -> A smallest; d02 largest -> B; d01 -> C.
    ExpectMatrixRows(ZMatrix4::ChooseChannelMerge(rows(X, Y, Y)),
                     {0.72397095f, 0, 0.27602905f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    ExpectMatrixRows(ZMatrix4::ChooseChannelMerge(rows(X, Y, X)),
                     {0, 0, 1, 0, 0.33747178f, 0.66252822f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ExpectMatrixRows(ZMatrix4::ChooseChannelMerge(rows(X, X, Z)),
                     {1, 0, 0, 0, 1, 0, 0, 0, 0, 0.83737522f, 0.16262482f, 0, 0, 0, 0, 1});
    // A tie (A = B) and the all-equal case give the identity.
    ExpectMatrixNear(ZMatrix4::ChooseChannelMerge(rows(X, Y, ZVector3(1, 1, 0))), ZMatrix4::Identity(), 0.0f);
    ExpectMatrixNear(ZMatrix4::ChooseChannelMerge(ZMatrix4::Identity()), ZMatrix4::Identity(), 0.0f);
}

TEST(ZQuaternion, MultiplyIsTheHamiltonProduct)
{
    // The constructor takes w first, so these are the three imaginary units. Swapping the factors
    // changes the sign of the result, so the order of Multiply matters.
    const ZQuaternion i(0, 1, 0, 0), j(0, 0, 1, 0), k(0, 0, 0, 1);
    ExpectQuatNear(ZQuaternion::Multiply(i, j), k, 0.0f);
    ExpectQuatNear(ZQuaternion::Multiply(j, i), ZQuaternion(0, 0, 0, -1), 0.0f);
    ExpectQuatNear(ZQuaternion::Multiply(i, i), ZQuaternion(-1, 0, 0, 0), 0.0f);
    // Turns about one axis add up.
    const ZVector3 axis(1, 2, 2);
    ExpectQuatNear(ZQuaternion::Multiply(ZQuaternion::FromAxisAngle(0.4f, axis), ZQuaternion::FromAxisAngle(0.5f, axis)),
                   ZQuaternion::FromAxisAngle(0.9f, axis));
}

TEST(ZQuaternion, NormalizeDivideInverse)
{
    ZQuaternion q(0, 0, 3, 4);
    q.Normalize();
    ExpectQuatNear(q, ZQuaternion(0, 0, 0.6f, 0.8f));
    // A zero quaternion has no direction and must stay zero instead of turning into NaN.
    ZQuaternion zero(0, 0, 0, 0);
    zero.Normalize();
    ExpectQuatNear(zero, ZQuaternion(0, 0, 0, 0), 0.0f);
    ExpectQuatNear(ZQuaternion::Divide(ZQuaternion(2, 4, 6, 8), 2), ZQuaternion(1, 2, 3, 4));

    const ZQuaternion r = ZQuaternion::FromAxisAngle(1.1f, ZVector3(0, 1, 1));
    // This gives the identity only because r has unit length. For (2, 0, 0, 0) the inverse is (1,
    // 0, 0, 0), and their product would be (2, 0, 0, 0).
    ExpectQuatNear(ZQuaternion::Multiply(r, r.Inverse()), ZQuaternion(1, 0, 0, 0));
    // Conjugate over the length, not its square.
    ExpectQuatNear(ZQuaternion(2, 0, 0, 0).Inverse(), ZQuaternion(1, 0, 0, 0));
}

TEST(ZQuaternion, ToMatrixMatchesRotationAxisAndNormalisesInPlace)
{
    const ZVector3 axis(1, -2, 0.5f);
    ZQuaternion q = ZQuaternion::FromAxisAngle(0.8f, axis);
    ExpectMatrixNear(ZQuaternion::ToMatrix(q, false), ZMatrix4::MakeRotationAxis(0.8f, axis));
    // Passing true asks for the transposed matrix, which for a rotation is also the opposite turn.
    ExpectMatrixNear(ZQuaternion::ToMatrix(q, true), ZMatrix4::Transpose(ZMatrix4::MakeRotationAxis(0.8f, axis)));

    // ToMatrix normalises its argument, so the caller's variable itself changes from (2, 0, 0, 0)
    // to (1, 0, 0, 0).
    ZQuaternion scaled(2, 0, 0, 0);
    ExpectMatrixNear(ZQuaternion::ToMatrix(scaled, false), ZMatrix4::Identity());
    ExpectQuatNear(scaled, ZQuaternion(1, 0, 0, 0), 0.0f);
}

TEST(ZQuaternion, FromMatrixRoundTripsThroughEveryBranch)
{
    const struct
    {
        f32 angle;
        ZVector3 axis;
    } cases[] = {
        {0.0f, {0, 0, 1}},      // identity: trace branch
        {1.0f, {1, 2, 3}},      // trace branch
        {kPi, {1, 0, 0}},       // half turns: trace 0, the diagonal decides
        {kPi, {0, 1, 0}},
        {kPi, {0, 0, 1}},
        {3.0f, {0.2f, 1, 0.1f}}, // near half turn about y
    };
    for (const auto& c : cases)
    {
        ZQuaternion q = ZQuaternion::FromAxisAngle(c.angle, c.axis);
        // ToMatrix may write to its argument, so it gets a copy and q stays the value to compare
        // with. The comparison accepts -q because a matrix cannot tell the two apart.
        ZQuaternion copy = q;
        ExpectSameRotation(ZQuaternion::FromMatrix(ZQuaternion::ToMatrix(copy, false)), q);
    }
    // Equal diagonal entries: m00 wins the tie.
    ZMatrix4 m;
    // The largest-diagonal choice is tied here. Taking m00 gives x as half the root of 1 - 1/3 +
    // 1/3 + 1/3, that is of 4/3, or about 0.577; another choice would fill y or z instead.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = -1.0f / 3.0f;
    const ZQuaternion tie = ZQuaternion::FromMatrix(m);
    EXPECT_NEAR(tie.x, std::sqrt(4.0f / 3.0f) / 2.0f, 1e-6f);
    EXPECT_EQ(tie.y, 0.0f);
    EXPECT_EQ(tie.z, 0.0f);
    EXPECT_EQ(tie.w, 0.0f);
}

TEST(ZQuaternion, Slerp)
{
    const ZQuaternion a(1, 0, 0, 0);
    const ZQuaternion b = ZQuaternion::FromAxisAngle(kPi / 2, ZVector3(0, 0, 1));
    ExpectQuatNear(ZQuaternion::Slerp(0.0f, a, b), a);
    ExpectQuatNear(ZQuaternion::Slerp(1.0f, a, b), b);
    ExpectQuatNear(ZQuaternion::Slerp(0.5f, a, b), ZQuaternion::FromAxisAngle(kPi / 4, ZVector3(0, 0, 1)));

    // Opposite hemisphere: a is negated to take the shorter arc.
    const ZQuaternion negB(-b.w, -b.x, -b.y, -b.z);
    // negB is the same rotation as b with its signs turned, and its dot product with a is
    // negative. The start therefore comes out as -a, still the same rotation as a, while the end
    // is negB exactly as passed in.
    ExpectQuatNear(ZQuaternion::Slerp(0.0f, a, negB), ZQuaternion(-1, 0, 0, 0));
    ExpectQuatNear(ZQuaternion::Slerp(1.0f, a, negB), negB);

    // Equal within 0.00001: a itself.
    const ZQuaternion close(1, 0.000005f, 0, 0);
    // Returning a itself gives an x of exactly 0; any blending would give about 0.0000035.
    const ZQuaternion same = ZQuaternion::Slerp(0.7f, a, close);
    EXPECT_EQ(same.x, 0.0f);
    // Nearly equal beyond the tolerance: the linear weights, no NaN.
    const ZQuaternion near1(1, 0.0001f, 0, 0);
    // The dot product is 1, so the angle and its sine are 0 and the spherical weights would be 0 /
    // 0. Linear weights give half of 0.0001.
    const ZQuaternion mid = ZQuaternion::Slerp(0.5f, a, near1);
    EXPECT_FALSE(std::isnan(mid.w));
    EXPECT_NEAR(mid.x, 0.00005f, 1e-6f);
}

// The curve starts at the first point and ends at the last, while the two middle points only pull
// it towards them. At one half the weights are 1, 3, 3 and 1 over 8, so x is (0 + 3 + 9 + 4) / 8,
// which is 2.
TEST(ZCubicCurve, EndsOnItsEndPoints)
{
    const ZCubicCurve c(ZVector3(0, 0, 0), ZVector3(1, 2, 0), ZVector3(3, 2, 0), ZVector3(4, 0, 0));
    const ZVector3 start = c.Evaluate(0.0f), end = c.Evaluate(1.0f), mid = c.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(start.x, 0.0f);
    EXPECT_FLOAT_EQ(end.x, 4.0f);
    EXPECT_NEAR(end.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(mid.x, 2.0f);
    EXPECT_FLOAT_EQ(mid.y, 1.5f); // (0 + 3*2 + 3*2 + 0) / 8
}
