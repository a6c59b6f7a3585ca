/*
 * Does scalar, vector, matrix, quaternion and curve arithmetic in single precision, with roots and
 * trigonometry computed in double and rounded back. Matrices keep translation in the last row, so
 * points are row vectors and the left matrix of a product acts first. The rotation builders and
 * the quaternions share one sign layout: ToMatrix without transposing agrees with MakeRotationAxis
 * for the same angle and axis. The only state kept between calls is the sine table, filled on
 * first use and only read afterwards.
 */
#include "core/ZMath.h"

#include <cmath>

f32 ZMath::Sqrt(f32 x) { return static_cast<f32>(std::sqrt(static_cast<f64>(x))); }
f32 ZMath::Cos(f32 x) { return static_cast<f32>(std::cos(static_cast<f64>(x))); }
f32 ZMath::Sin(f32 x) { return static_cast<f32>(std::sin(static_cast<f64>(x))); }
f32 ZMath::Floor(f32 x) { return static_cast<f32>(std::floor(static_cast<f64>(x))); }

f32 ZMath::Pow(f32 base, f32 exponent)
{
    return static_cast<f32>(std::pow(static_cast<f64>(base), static_cast<f64>(exponent)));
}

f32 ZMath::LerpClamped(f32 a, f32 b, f32 u, f32 v)
{
    // The product is clamped, not each factor: u = 2 and v = 0.25 give 0.5, halfway from a to b.
    return a + (b - a) * Clamp01(u * v);
}

f32 ZMath::Clamp(f32 x, f32 lo, f32 hi)
{
    if (!(x > lo)) // NaN as well
        x = lo;
    // The upper bound is applied last, so if lo is above hi the result is hi.
    return x < hi ? x : hi;
}

namespace
{
// The sine at 256 steps of a full turn, shared by the table sines.
struct SineTable
{
    // Entry k is the sine of k/256 of a turn, so entry 64 is the quarter turn. Entry 256 would
    // equal entry 0, which is why readers wrap the index with & 255.
    f32 s[256];
    SineTable()
    {
        for (i32 k = 0; k < 256; ++k)
            s[k] = static_cast<f32>(std::sin(6.283185307179586 * k / 256.0));
    }
};

const SineTable& TheSineTable()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialization; the language makes that first call thread-safe.
    static const SineTable table;
    return table;
}
} // namespace

// Blends linearly between the two nearest table entries. For x = 1, t is about 40.74, so entries
// 40 and 41 are mixed about 0.26 to 0.74, giving roughly 0.841. Negative angles, NaN and huge
// values all give entry 0; TableSin is the variant that handles negative angles.
f32 ZMath::FastSin(f32 x)
{
    const SineTable& table = TheSineTable();
    const f32 t = x * 40.7436638f; // 256 / (2 pi)
    // Truncation of a value past the range of an integer is undefined;
    // such steps are far beyond any angle the callers pass.
    if (!(t >= 0.0f && t < 2147483520.0f))
        return table.s[0];
    const i32 i = static_cast<i32>(t);
    const f32 f = t - static_cast<f32>(i);
    // The mask drops whole turns (step 300 reads entry 44) and joins entry 255 to entry 0.
    return table.s[i & 255] * (1.0f - f) + table.s[(i + 1) & 255] * f;
}

f32 ZMath::TableSin(f32 x)
{
    const SineTable& table = TheSineTable();
    const f32 u = x * 40.7436638f; // 256 / (2 pi)
    if (!(u > -2147483520.0f && u < 2147483520.0f))
        return table.s[0];
    // Toward zero for the angles at or above 0 that the blinking passes;
    // a negative angle steps down to the entry below it, so that the
    // fraction stays in 0..1 there as well.
    i32 i = static_cast<i32>(u);
    // The cast rounds toward zero. For u = -0.5 it gives 0, which is above u, so i becomes -1 and
    // f 0.5; -1 & 255 is 255, so entries 255 and 0 are averaged.
    if (static_cast<f32>(i) > u)
        --i;
    const f32 f = u - static_cast<f32>(i);
    return table.s[i & 255] * (1.0f - f) + f * table.s[(i + 1) & 255];
}

f32 Clamp01(f32 x)
{
    if (!(x > 0.0f)) // NaN as well
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    return x;
}

f32 SmootherStep(f32 t)
{
    // Has zero slope and zero curvature at 0 and 1, and passes 0.5 at t = 0.5. The input is not
    // clamped: t = 2 gives 32, so callers must keep t in 0..1.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// ---------------------------------------------------------------- vectors

ZVector2 ZVector2::Normalized() const
{
    const f32 inv = 1.0f / ZMath::Sqrt(x * x + y * y);
    // A zero length makes the reciprocal infinite, and a NaN component makes it NaN; both end here
    // instead of spreading into the result.
    if (!std::isfinite(inv))
        return {};
    return {x * inv, y * inv};
}

f32 ZVector3::Length() const { return ZMath::Sqrt(LengthSquared()); }

ZVector3 ZVector3::Normalized() const
{
    const f32 inv = 1.0f / Length();
    if (!std::isfinite(inv))
        return {};
    return {x * inv, y * inv, z * inv};
}

ZVector3 ZVector3::ProjectOnto(const ZVector3& axis) const
{
    const f32 axisSquared = Dot(axis, axis);
    // A zero axis has no direction to project on and would divide by zero, so the vector comes
    // back unchanged.
    if (!(axisSquared > 0.0f))
        return *this;
    // Dividing by the squared length means the axis need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) scales the axis by 6/4 and gives (3, 0, 0).
    return axis * (Dot(*this, axis) / axisSquared);
}

ZVector3 ZVector3::Lerp(const ZVector3& a, const ZVector3& b, f32 t)
{
    // t is not clamped; values outside 0..1 extrapolate along the line.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

void ZVector3::Scale(f32 s)
{
    x *= s;
    y *= s;
    z *= s;
}

ZVector4 ZVector4::Lerp(const ZVector4& a, const ZVector4& b, f32 t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// --------------------------------------------------------------- matrices

namespace
{
// Lets the builders below list a matrix as it reads on paper; the first index of m is the row.
ZMatrix4 Rows(f32 a00, f32 a01, f32 a02, f32 a03, //
              f32 a10, f32 a11, f32 a12, f32 a13, //
              f32 a20, f32 a21, f32 a22, f32 a23, //
              f32 a30, f32 a31, f32 a32, f32 a33)
{
    ZMatrix4 r;
    const f32 v[16] = {a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30, a31, a32, a33};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = v[i * 4 + j];
    return r;
}
} // namespace

ZMatrix4 ZMatrix4::Identity()
{
    return Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

ZMatrix4 ZMatrix4::FromRows(const f32 row0[4], const f32 row1[4], const f32 row2[4], const f32 row3[4])
{
    ZMatrix4 r;
    const f32* rows[4] = {row0, row1, row2, row3};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = rows[i][j];
    return r;
}

ZMatrix4 ZMatrix4::Copy(const ZMatrix4& source) { return source; }

// For row vectors a acts before b. A uniform scale of 2 times a translation by 1 takes x = 3 to 7;
// with the operands swapped it becomes 8.
ZMatrix4 ZMatrix4::Multiply(const ZMatrix4& a, const ZMatrix4& b)
{
    ZMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            f32 sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

ZMatrix4 ZMatrix4::Transpose(const ZMatrix4& source)
{
    ZMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = source.m[j][i];
    return r;
}

ZMatrix4 ZMatrix4::MakeScale(const ZVector3& s)
{
    return Rows(s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1);
}

ZMatrix4 ZMatrix4::MakeUniformScale(f32 s)
{
    return MakeScale(ZVector3(s, s, s));
}

ZMatrix4 ZMatrix4::MakeTranslation(const ZVector3& t)
{
    return Rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1);
}

ZMatrix4 ZMatrix4::MakeRotationX(f32 angle)
{
    const f32 c = ZMath::Cos(angle), s = ZMath::Sin(angle);
    // As a row vector, (0, 1, 0) becomes (0, c, -s). Changing the signs here alone would break the
    // agreement with the axis and quaternion forms.
    return Rows(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

ZMatrix4 ZMatrix4::MakeRotationZ(f32 angle)
{
    const f32 c = ZMath::Cos(angle), s = ZMath::Sin(angle);
    return Rows(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

ZMatrix4 ZMatrix4::MakeRotationAxis(f32 angle, const ZVector3& axis)
{
    const ZVector3 n = axis.Normalized();
    const f32 x = n.x, y = n.y, z = n.z;
    const f32 c = ZMath::Cos(angle), s = ZMath::Sin(angle);
    const f32 k = 1.0f - c;
    // The axis-angle (Rodrigues) formula, which needs the unit axis made above. With axis (0, 0,
    // 1) it reduces to the matrix of MakeRotationZ.
    return Rows(x * x * k + c, x * y * k - z * s, x * z * k + y * s, 0, //
                x * y * k + z * s, y * y * k + c, y * z * k - x * s, 0, //
                x * z * k - y * s, y * z * k + x * s, z * z * k + c, 0, //
                0, 0, 0, 1);
}

ZMatrix4 ZMatrix4::FromBasis(const ZVector3& X, const ZVector3& Y, const ZVector3& Z)
{
    return Rows(X.x, X.y, X.z, 0, Y.x, Y.y, Y.z, 0, Z.x, Z.y, Z.z, 0, 0, 0, 0, 1);
}

void ZMatrix4::GetAxes(ZVector3& xAxis, ZVector3& yAxis, ZVector3& zAxis) const
{
    xAxis = ZVector3(m[0][0], m[0][1], m[0][2]);
    yAxis = ZVector3(m[1][0], m[1][1], m[1][2]);
    zAxis = ZVector3(m[2][0], m[2][1], m[2][2]);
}

ZVector3 ZMatrix4::GetScale() const
{
    ZVector3 X, Y, Z;
    GetAxes(X, Y, Z);
    // Row lengths give the scale when the matrix scales first and rotates afterwards. Signs are
    // lost: a scale of -2 reads as 2.
    return {X.Length(), Y.Length(), Z.Length()};
}

// Expects X, Y and Z to be perpendicular unit vectors. P lands on the origin, and X and Z are both
// negated, which is a half turn about Y and keeps handedness. A point 5 units from P along Z gets
// view depth -5, the side the projections below treat as in front.
ZMatrix4 ZMatrix4::MakeView(const ZVector3& X, const ZVector3& Y, const ZVector3& Z, const ZVector3& P)
{
    return Rows(-X.x, Y.x, -Z.x, 0, //
                -X.y, Y.y, -Z.y, 0, //
                -X.z, Y.z, -Z.z, 0, //
                ZVector3::Dot(P, X), -ZVector3::Dot(P, Y), ZVector3::Dot(P, Z), 1);
}

// Maps l..r to -1..1, b..t to -1..1, and view depths -n..-f to 0..1. Each pair of bounds must
// differ, or a division by zero follows. With l = 0 and r = 800, x = 400 becomes 1 - 1 = 0.
ZMatrix4 ZMatrix4::MakeOrthographic(f32 l, f32 r, f32 t, f32 b, f32 n, f32 f)
{
    return Rows(2.0f / (r - l), 0, 0, 0, //
                0, 2.0f / (t - b), 0, 0, //
                0, 0, 1.0f / (n - f), 0, //
                (l + r) / (l - r), (t + b) / (b - t), n / (n - f), 1);
}

ZMatrix4 ZMatrix4::MakePerspective(f32 fovY, f32 aspect, f32 n, f32 f, f32 referenceAspect)
{
    f32 xs, ys;
    if (aspect >= referenceAspect)
    {
        ys = static_cast<f32>(1.0 / std::tan(fovY * 0.5));
        xs = ys / aspect;
    }
    else
    {
        const f64 h = 2.0 * std::atan(std::tan(fovY * 0.5) * referenceAspect);
        xs = static_cast<f32>(1.0 / std::tan(h * 0.5));
        ys = xs * aspect;
    }
    // The -1 puts the negated view depth into w. After the division by w, depth -n becomes 0 and
    // -f becomes 1.
    return Rows(xs, 0, 0, 0, //
                0, ys, 0, 0, //
                0, 0, f / (n - f), -1, //
                0, 0, n * f / (n - f), 0);
}

ZMatrix4 ZMatrix4::ChooseChannelMerge(const ZMatrix4& m)
{
    ZVector3 r0, r1, r2;
    m.GetAxes(r0, r1, r2);
    const f32 d01 = ZVector3::Dot(r0, r1);
    const f32 d02 = ZVector3::Dot(r0, r2);
    const f32 d12 = ZVector3::Dot(r1, r2);
    // Each sum tells how much one row overlaps the other two. The strictly smallest picks the
    // matrix: with d01 = 0, d02 = 0.1 and d12 = 0.5 the sums are 0.1, 0.5 and 0.6, so the first is
    // returned. In each matrix the picked row blends two inputs and the other two rows are equal.
    const f32 A = d01 + d02, B = d01 + d12, C = d02 + d12;
    if (A < B && A < C)
        return Rows(0.72397095f, 0, 0.27602905f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1);
    if (B < A && B < C)
        return Rows(0, 0, 1, 0, 0.33747178f, 0.66252822f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    if (C < A && C < B)
        return Rows(1, 0, 0, 0, 1, 0, 0, 0, 0, 0.83737522f, 0.16262482f, 0, 0, 0, 0, 1);
    // Reached when the smallest sum is shared, as with perpendicular rows where all three are 0,
    // or when a sum is NaN.
    return Identity();
}

// ------------------------------------------------------------ quaternions

ZQuaternion ZQuaternion::FromAxisAngle(f32 angle, const ZVector3& axis)
{
    const ZVector3 n = axis.Normalized();
    // Quaternions carry half the angle: a quarter turn about z gives w and z of about 0.7071 each.
    const f32 s = ZMath::Sin(angle * 0.5f);
    return {ZMath::Cos(angle * 0.5f), n.x * s, n.y * s, n.z * s};
}

ZQuaternion ZQuaternion::Multiply(const ZQuaternion& a, const ZQuaternion& b)
{
    // Components are in the order w, x, y, z. The order of a and b matters and matches
    // ZMatrix4::Multiply on their untransposed matrices.
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, //
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, //
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, //
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

void ZQuaternion::Normalize()
{
    const f32 inv = 1.0f / ZMath::Sqrt(w * w + x * x + y * y + z * z);
    if (!std::isfinite(inv))
    {
        // A quaternion without length becomes all zeros, which ToMatrix then turns into the
        // identity matrix.
        w = x = y = z = 0.0f;
        return;
    }
    w *= inv;
    x *= inv;
    y *= inv;
    z *= inv;
}

ZQuaternion ZQuaternion::Divide(const ZQuaternion& q, f32 s)
{
    const f32 inv = 1.0f / s;
    return {q.w * inv, q.x * inv, q.y * inv, q.z * inv};
}

ZQuaternion ZQuaternion::Inverse() const
{
    const f32 length = ZMath::Sqrt(w * w + x * x + y * y + z * z);
    return Divide(ZQuaternion(w, -x, -y, -z), length);
}

// Expects a pure rotation in the upper 3x3, laid out as ToMatrix gives it untransposed; a
// transposed one yields the opposite rotation.
ZQuaternion ZQuaternion::FromMatrix(const ZMatrix4& matrix)
{
    const auto& m = matrix.m;
    ZQuaternion q;
    const f32 trace = m[0][0] + m[1][1] + m[2][2] + 1.0f;
    // For a rotation this sum is 4 w squared, and the other parts are found by dividing by 4 w.
    // Near a half turn w vanishes, so the branches below start from the largest diagonal element,
    // whose component is then safely away from zero. A half turn about x has the diagonal 1, -1,
    // -1: the sum is 0 and x comes out as 1.
    if (trace > 0.0001f)
    {
        q.w = ZMath::Sqrt(trace) * 0.5f;
        const f32 k = 0.25f / q.w;
        q.x = (m[2][1] - m[1][2]) * k;
        q.y = (m[0][2] - m[2][0]) * k;
        q.z = (m[1][0] - m[0][1]) * k;
    }
    else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2])
    {
        q.x = ZMath::Sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 0.5f;
        const f32 k = 0.25f / q.x;
        q.y = (m[1][0] + m[0][1]) * k;
        q.z = (m[2][0] + m[0][2]) * k;
        q.w = (m[2][1] - m[1][2]) * k;
    }
    else if (m[1][1] >= m[2][2])
    {
        q.y = ZMath::Sqrt(1.0f - m[0][0] + m[1][1] - m[2][2]) * 0.5f;
        const f32 k = 0.25f / q.y;
        q.x = (m[1][0] + m[0][1]) * k;
        q.z = (m[2][1] + m[1][2]) * k;
        q.w = (m[0][2] - m[2][0]) * k;
    }
    else
    {
        q.z = ZMath::Sqrt(1.0f - m[0][0] - m[1][1] + m[2][2]) * 0.5f;
        const f32 k = 0.25f / q.z;
        q.x = (m[2][0] + m[0][2]) * k;
        q.y = (m[2][1] + m[1][2]) * k;
        q.w = (m[1][0] - m[0][1]) * k;
    }
    return q;
}

ZMatrix4 ZQuaternion::ToMatrix(ZQuaternion& q, bool transposed)
{
    // Normalizes the caller's quaternion in place, since the formula below holds only for unit
    // length.
    q.Normalize();
    const f32 w = q.w, x = q.x, y = q.y, z = q.z;
    ZMatrix4 r = Rows(1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y, 0, //
                      2 * x * y + 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x, 0, //
                      2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0, //
                      0, 0, 0, 1);
    return transposed ? ZMatrix4::Transpose(r) : r;
}

ZQuaternion ZQuaternion::Slerp(f32 t, const ZQuaternion& a, const ZQuaternion& b)
{
    const f32 eps = 0.00001f;
    // Nearly equal ends need no blending, whatever t is.
    if (std::fabs(a.w - b.w) <= eps && std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
        std::fabs(a.z - b.z) <= eps)
        return a;

    ZQuaternion from = a;
    f32 c = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    if (c < 0.0f)
    {
        // q and -q are the same rotation; flipping one end makes the blend take the shorter way
        // round. At t = 0 the result is then -a, which still turns like a.
        from = ZQuaternion(-a.w, -a.x, -a.y, -a.z);
        c = -c;
    }
    // Rounding can push the dot product of unit quaternions just above 1, where acos would return
    // NaN.
    const f64 theta = std::acos(static_cast<f64>(c < 1.0f ? c : 1.0f));
    const f64 sinTheta = std::sin(theta);
    f32 w0, w1;
    // The ends now almost coincide, for instance when b was close to -a. Dividing by this sine
    // would be unstable, so plain linear weights are used.
    if (sinTheta < 0.00001)
    {
        w0 = 1.0f - t;
        w1 = t;
    }
    else
    {
        w0 = static_cast<f32>(std::sin((1.0 - t) * theta) / sinTheta);
        w1 = static_cast<f32>(std::sin(t * theta) / sinTheta);
    }
    return {from.w * w0 + b.w * w1, from.x * w0 + b.x * w1, from.y * w0 + b.y * w1, from.z * w0 + b.z * w1};
}

// ----------------------------------------------------------- cubic curves

ZCubicCurve::ZCubicCurve(const ZVector3& p0_, const ZVector3& p1_, const ZVector3& p2_, const ZVector3& p3_)
    : p0(p0_), p1(p1_), p2(p2_), p3(p3_)
{
    // Turns the four control points of a Bezier curve into polynomial coefficients. The order is
    // fixed, as b uses c and a uses both. Evaluate reads only these and p0, so a changed control
    // point needs them computed again. For one coordinate with points 0, 0, 1, 1 they are c = 0, b
    // = 3, a = -2.
    c = (p1 - p0) * 3.0f;
    b = (p2 - p1) * 3.0f - c;
    a = p3 - p0 - c - b;
}

ZVector3 ZCubicCurve::Evaluate(f32 t) const
{
    // Horner form of a t^3 + b t^2 + c t + p0. It gives p0 at t = 0 and, up to rounding, p3 at t =
    // 1; the values 0, 0, 1, 1 give 0.5 at t = 0.5.
    return ((a * t + b) * t + c) * t + p0;
}
