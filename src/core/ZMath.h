// Value maths in single precision: scalar helpers, 2-, 3- and 4-component
// vectors, 4x4 matrices, quaternions and cubic curves.
//
// Conventions: points are row vectors multiplied on the left (p x M), so in
// a product A x B the matrix A applies first. Matrices are stored row after
// row; rows 0 to 2 hold the X, Y and Z axes and row 3 the translation.
// Projections are right-handed with depth 0 at the near plane and 1 at the
// far plane. Quaternions are stored w first.
//
// Everything here is plain value code: no allocation, no state, any thread.
#pragma once

#include "core/ZTypes.h"

struct ZMath
{
    // Single-precision results of the double-precision C functions.
    static f32 Sqrt(f32 x);
    static f32 Cos(f32 x);
    static f32 Sin(f32 x);
    static f32 Floor(f32 x);
    static f32 Pow(f32 base, f32 exponent);

    // a + (b - a) * t with t = u * v clamped to 0..1 (NaN counts as 0).
    static f32 LerpClamped(f32 a, f32 b, f32 u, f32 v);

    // max(lo, x), then min with hi; an x that is not a number gives lo.
    static f32 Clamp(f32 x, f32 lo, f32 hi);
    // The sine of x (radians, x >= 0) from a table of 256 steps of a turn,
    // linearly interpolated between neighbouring entries; the index wraps
    // after a whole turn. Negative or non-finite x gives the first entry.
    static f32 FastSin(f32 x);
    // The same table sine for any finite angle (for x >= 0 the two agree):
    // a negative angle interpolates between the entries around it as well.
    // An angle too large to index (or not a number) gives the first entry.
    static f32 TableSin(f32 x);
};

// 0 at or below 0 and for NaN, 1 at or above 1, otherwise the value.
f32 Clamp01(f32 x);

// t^3 (6t^2 - 15t + 10), not clamped.
f32 SmootherStep(f32 t);

struct ZVector2
{
    f32 x = 0.0f;
    f32 y = 0.0f;

    constexpr ZVector2() = default;
    constexpr ZVector2(f32 x_, f32 y_) : x(x_), y(y_) {}

    ZVector2 operator+(const ZVector2& o) const { return {x + o.x, y + o.y}; }
    ZVector2 operator-(const ZVector2& o) const { return {x - o.x, y - o.y}; }
    ZVector2 operator*(f32 s) const { return {x * s, y * s}; }

    // The vector scaled to length 1; a zero vector gives (0, 0).
    ZVector2 Normalized() const;
};

struct ZVector3
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;

    constexpr ZVector3() = default;
    constexpr ZVector3(f32 x_, f32 y_, f32 z_) : x(x_), y(y_), z(z_) {}

    ZVector3 operator+(const ZVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ZVector3 operator-(const ZVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ZVector3 operator*(f32 s) const { return {x * s, y * s, z * s}; }

    static f32 Dot(const ZVector3& a, const ZVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // a x b (right-handed).
    static ZVector3 Cross(const ZVector3& a, const ZVector3& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    f32 Length() const;
    f32 LengthSquared() const { return x * x + y * y + z * z; }

    // The vector times 1 / length; when that reciprocal is not finite (a
    // zero vector) the result is (0, 0, 0).
    ZVector3 Normalized() const;

    // axis * (dot(this, axis) / dot(axis, axis)); an axis whose squared
    // length is not above 0 gives this vector unchanged.
    ZVector3 ProjectOnto(const ZVector3& axis) const;

    // a + (b - a) * t per component, t not clamped.
    static ZVector3 Lerp(const ZVector3& a, const ZVector3& b, f32 t);

    // Multiplies the three components by s in place.
    void Scale(f32 s);
};

// Four components; also used for float colours (red, green, blue, alpha).
struct ZVector4
{
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    f32 w = 0.0f;

    constexpr ZVector4() = default;
    constexpr ZVector4(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}

    // a + (b - a) * t per component, t not clamped.
    static ZVector4 Lerp(const ZVector4& a, const ZVector4& b, f32 t);
};

struct ZMatrix4
{
    f32 m[4][4] = {};

    static ZMatrix4 Identity();
    static ZMatrix4 FromRows(const f32 row0[4], const f32 row1[4], const f32 row2[4], const f32 row3[4]);
    static ZMatrix4 Copy(const ZMatrix4& source);

    // A x B: (A x B)[i][j] = sum over k of A[i][k] * B[k][j].
    static ZMatrix4 Multiply(const ZMatrix4& a, const ZMatrix4& b);
    static ZMatrix4 Transpose(const ZMatrix4& source);

    // Diagonal (s.x, s.y, s.z, 1), or (s, s, s, 1).
    static ZMatrix4 MakeScale(const ZVector3& s);
    static ZMatrix4 MakeUniformScale(f32 s);
    // Identity with row 3 = (t.x, t.y, t.z, 1).
    static ZMatrix4 MakeTranslation(const ZVector3& t);
    static ZMatrix4 MakeRotationX(f32 angle);
    static ZMatrix4 MakeRotationZ(f32 angle);
    // Rotation by angle about the axis (normalised here).
    static ZMatrix4 MakeRotationAxis(f32 angle, const ZVector3& axis);
    // Rows (X, 0), (Y, 0), (Z, 0), (0, 0, 0, 1).
    static ZMatrix4 FromBasis(const ZVector3& xAxis, const ZVector3& yAxis, const ZVector3& zAxis);

    // The first three components of rows 0 to 2, and their lengths.
    void GetAxes(ZVector3& xAxis, ZVector3& yAxis, ZVector3& zAxis) const;
    ZVector3 GetScale() const;

    // View matrix of a camera with the given axes at position p.
    static ZMatrix4 MakeView(const ZVector3& xAxis, const ZVector3& yAxis, const ZVector3& zAxis,
                             const ZVector3& p);
    static ZMatrix4 MakeOrthographic(f32 left, f32 right, f32 top, f32 bottom, f32 nearZ, f32 farZ);
    // Perspective projection. At an aspect of at least referenceAspect the
    // vertical field of view is kept; a narrower window keeps the horizontal
    // field of view that referenceAspect would give and widens vertically.
    static ZMatrix4 MakePerspective(f32 fovY, f32 aspect, f32 nearZ, f32 farZ, f32 referenceAspect);

    // One of four fixed channel-merge matrices, chosen by which pair sums of
    // the dot products of rows 0 to 2 of m is strictly the smallest; the
    // identity on ties.
    static ZMatrix4 ChooseChannelMerge(const ZMatrix4& m);
};

struct ZQuaternion
{
    f32 w = 1.0f;
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;

    constexpr ZQuaternion() = default;
    constexpr ZQuaternion(f32 w_, f32 x_, f32 y_, f32 z_) : w(w_), x(x_), y(y_), z(z_) {}

    // (cos(angle / 2), normalised axis * sin(angle / 2)).
    static ZQuaternion FromAxisAngle(f32 angle, const ZVector3& axis);
    // The Hamilton product a b.
    static ZQuaternion Multiply(const ZQuaternion& a, const ZQuaternion& b);
    // Divides by the length in place; a length whose reciprocal is not
    // finite gives (0, 0, 0, 0).
    void Normalize();
    // Each component times 1 / s.
    static ZQuaternion Divide(const ZQuaternion& q, f32 s);
    // The conjugate divided by the length (the inverse of a unit quaternion).
    ZQuaternion Inverse() const;
    static ZQuaternion FromMatrix(const ZMatrix4& m);
    // Normalises q in place first (the caller's quaternion changes), then
    // gives its rotation matrix in the layout of MakeRotationAxis, or with
    // the upper 3x3 part transposed.
    static ZMatrix4 ToMatrix(ZQuaternion& q, bool transposed);
    // Spherical interpolation along the shorter arc; not normalised again.
    static ZQuaternion Slerp(f32 t, const ZQuaternion& a, const ZQuaternion& b);
};

// Cubic Bezier curve of four control points, kept with its power-form
// coefficients: the point at t is ((a t + b) t + c) t + p0.
struct ZCubicCurve
{
    ZVector3 p0, p1, p2, p3;
    ZVector3 a, b, c;

    ZCubicCurve() = default;
    ZCubicCurve(const ZVector3& p0_, const ZVector3& p1_, const ZVector3& p2_, const ZVector3& p3_);

    ZVector3 Evaluate(f32 t) const;
};
