/*
 * Keeps a camera's position and axes and derives view, projection and frustum planes from them on
 * demand. Setters and turns only change inputs and mark the camera dirty; the matrix and plane
 * getters call Update, which rebuilds everything at once when needed. An optional headset query,
 * shared by all cameras, switches Update to a pair of eye views, and the getters then pick the one
 * for the eye being drawn.
 */
#include "render/ZCamera.h"

#include <cmath>

namespace
{
ZCamera::HmdQuery gHmdQuery = nullptr;

bool QueryHmd(ZCameraHmdState& state)
{
    // Cleared first because Update reads the eye even when this answers false; without a query the
    // state then holds its defaults.
    state = ZCameraHmdState();
    return gHmdQuery && gHmdQuery(state) && state.active;
}

ZVector3 Cross(const ZVector3& a, const ZVector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v x M for a direction (the upper 3x3 part).
ZVector3 TransformNormal(const ZVector3& v, const ZMatrix4& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

ZVector3 Rotate(const ZVector3& v, const ZVector3& axis, f32 angle)
{
    return TransformNormal(v, ZMatrix4::MakeRotationAxis(angle, axis));
}

// Points are row vectors multiplied from the left, so clip coordinate k of a point is its dot
// product with column k. The frustum planes rest on this.
ZVector4 Column(const ZMatrix4& m, int k)
{
    return {m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]};
}

ZVector4 Add(const ZVector4& a, const ZVector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
ZVector4 Sub(const ZVector4& a, const ZVector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

// Rounds to the nearest whole number and adds a half: 2.3 becomes 2.5 and 2.6 becomes 3.5.
f32 Snap(f32 c) { return ZMath::Floor(c + 0.5f) + 0.5f; }
} // namespace

ZCamera::ZCamera(f32 fieldOfViewDegrees, f32 aspectRatio_, f32 nearPlane_, f32 farPlane_)
    : fieldOfView(fieldOfViewDegrees * kRadiansPerDegree), aspectRatio(aspectRatio_), nearPlane(nearPlane_),
      farPlane(farPlane_)
{
    Update();
}

void ZCamera::SetHmdQuery(HmdQuery query) { gHmdQuery = query; }

void ZCamera::SetFieldOfView(f32 value)
{
    // In perspective the argument is degrees and radians are held; in orthographic mode it is the
    // height of the view, held as given. The mode at the time of the call decides, and
    // SetOrthographic converts nothing, so choose the mode first. An active headset's own angle
    // replaces either.
    fieldOfView = orthographic ? value : value * kRadiansPerDegree;
    ZCameraHmdState hmd;
    if (QueryHmd(hmd))
        fieldOfView = hmd.verticalFov;
    dirty = true;
}

void ZCamera::MoveRight(f32 distance)
{
    position = position + right * distance;
    dirty = true;
}

void ZCamera::MoveUp(f32 distance)
{
    position = position + up * distance;
    dirty = true;
}

void ZCamera::MoveForward(f32 distance)
{
    position = position + forward * distance;
    dirty = true;
}

ZVector3 ZCamera::UprightAxis() const { return fixedAxis ? ZVector3(0.0f, 0.0f, 1.0f) : forward; }

void ZCamera::Roll(f32 angle)
{
    // Only right is turned here; Update derives the other two axes from it and the upright axis.
    right = Rotate(right, UprightAxis(), angle).Normalized();
    dirty = true;
}

void ZCamera::Pitch(f32 angle)
{
    forward = Rotate(forward, right, angle).Normalized();
    dirty = true;
}

void ZCamera::Yaw(f32 angle)
{
    const ZVector3 a = UprightAxis().Normalized();
    up = Cross(a, right).Normalized();
    dirty = true;
    // Turning right about up (which is square to the upright axis) moves it
    // in the plane of the upright axis and its level direction: the turn
    // only changes its elevation, which is kept within the pitch limit.
    const ZVector3 level = (right - a * ZVector3::Dot(right, a)).Normalized();
    // Happens when right lies along the upright axis: there is no level direction to measure from,
    // so the turn is skipped.
    if (level.LengthSquared() == 0.0f || up.LengthSquared() == 0.0f)
    {
        right = right.Normalized();
        return;
    }
    const f32 sine = ZVector3::Dot(right.Normalized(), a);
    // Rounding can push the dot product of two unit vectors just past 1, where asin gives NaN, so
    // it is clamped first.
    const f32 elevation = static_cast<f32>(std::asin(sine < -1.0f ? -1.0f : (sine > 1.0f ? 1.0f : sine)));
    // Which way a turn by a positive angle moves the elevation.
    const f32 sense = ZVector3::Dot(Rotate(level, up, 1.5707964f), a) < 0.0f ? -1.0f : 1.0f;
    // With an elevation of 0.2, a sense of 1 and an angle of 0.5 the result is -0.3; a pitch limit
    // of 0.25 would hold it at -0.25.
    f32 turned = elevation + sense * -angle;
    if (turned > pitchLimit)
        turned = pitchLimit;
    if (turned < -pitchLimit)
        turned = -pitchLimit;
    // Rebuilt from two unit vectors at right angles, so the heading stays put and no error builds
    // up over many turns.
    right = (level * ZMath::Cos(turned) + a * ZMath::Sin(turned)).Normalized();
}

const ZMatrix4& ZCamera::GetView()
{
    Update();
    if (stereo)
        return stereoEye == 1 ? leftView : rightView;
    return view;
}

const ZMatrix4& ZCamera::GetProjection()
{
    Update();
    return projection;
}

const ZMatrix4& ZCamera::GetViewProjection()
{
    Update();
    if (stereo)
        return stereoEye == 1 ? leftViewProjection : rightViewProjection;
    return viewProjection;
}

const ZVector4& ZCamera::GetFrustumPlane(u32 index)
{
    Update();
    // An index past the end answers the last plane instead of reading outside the array.
    return frustum[index < 6 ? index : 5];
}

void ZCamera::SetPosition(const ZVector3& value)
{
    position = value;
    dirty = true;
}

// The axes need not be square to each other, as Update rebuilds up, and forward from right and up.
// With the fixed axis on, only right has a lasting effect.
void ZCamera::SetAxes(const ZVector3& right_, const ZVector3& up_, const ZVector3& forward_)
{
    right = right_;
    up = up_;
    forward = forward_;
    dirty = true;
}

void ZCamera::SetAspectRatio(f32 value)
{
    aspectRatio = value;
    dirty = true;
}

void ZCamera::SetNearPlane(f32 value)
{
    nearPlane = value;
    dirty = true;
}

void ZCamera::SetFarPlane(f32 value)
{
    farPlane = value;
    dirty = true;
}

void ZCamera::SetProjectionParameter(f32 value)
{
    projectionParameter = value;
    dirty = true;
}

void ZCamera::SetOrthographic(bool value)
{
    orthographic = value;
    dirty = true;
}

void ZCamera::SetPixelSnap(bool value)
{
    pixelSnap = value;
    dirty = true;
}

void ZCamera::SetFixedAxis(bool value)
{
    fixedAxis = value;
    dirty = true;
}

// Only Yaw reads the limit, so an elevation already beyond it stays until the next Yaw.
void ZCamera::SetPitchLimit(f32 radians)
{
    pitchLimit = radians;
    dirty = true;
}

void ZCamera::Update()
{
    ZCameraHmdState hmd;
    const bool hmdActive = QueryHmd(hmd);
    // The eye being drawn changes between the two passes of a frame
    // without marking the camera dirty; only the choice of matrix follows.
    stereoEye = hmd.eye;
    // Rebuilds after a change of inputs or when the headset has come or gone, since that switches
    // between one view and two.
    if (!dirty && hmdActive == stereo)
        return;
    dirty = false;
    stereo = hmdActive;

    const ZVector3 a = UprightAxis();
    // With the fixed axis on and right at (1, 0, 0), up becomes (0, 1, 0) and forward (0, 0, 1).
    // The order of the factors sets the handedness.
    up = Cross(a, right).Normalized();
    forward = Cross(right, up).Normalized();

    ZVector3 eye = position;
    // Snaps a copy, so position keeps its exact value and small moves still add up.
    if (orthographic && pixelSnap)
        eye = ZVector3(Snap(eye.x), Snap(eye.y), Snap(eye.z));

    if (!hmdActive)
    {
        view = ZMatrix4::MakeView(right, up, forward, eye);
    }
    else
    {
        // The head's turn goes into local axes only; the camera's own stay as they were, so it
        // does not pile up from one update to the next.
        const ZMatrix4 turn = ZQuaternion::ToMatrix(hmd.orientation, false);
        const ZVector3 r = TransformNormal(right, turn);
        const ZVector3 u = TransformNormal(up, turn);
        const ZVector3 f = TransformNormal(forward, turn);
        view = ZMatrix4::MakeView(r, u, f, eye);
        leftView = ZMatrix4::MakeView(r, u, f, eye + r * kEyeOffset);
        rightView = ZMatrix4::MakeView(r, u, f, eye - r * kEyeOffset);
    }

    if (!orthographic)
    {
        // The aspect is halved for each eye's view: 1.78 becomes 0.89.
        const f32 aspect = hmdActive ? aspectRatio * 0.5f : aspectRatio;
        projection = ZMatrix4::MakePerspective(fieldOfView, aspect, nearPlane, farPlane, projectionParameter);
    }
    else
    {
        const f32 h = fieldOfView * 0.5f;
        // A field of 10 with an aspect of 2 spans -10 to 10 across and 5 to -5 from top to bottom.
        projection = ZMatrix4::MakeOrthographic(-h * aspectRatio, h * aspectRatio, h, -h, nearPlane, farPlane);
    }

    viewProjection = ZMatrix4::Multiply(view, projection);
    // Without a headset the eye views are not refreshed above, so these two products mean
    // something only while stereo is set.
    leftViewProjection = ZMatrix4::Multiply(leftView, projection);
    rightViewProjection = ZMatrix4::Multiply(rightView, projection);

    const ZMatrix4& m = viewProjection;
    // Each plane is one clip limit written as a dot product: -w <= z gives column 2 + column 3, z
    // <= w gives column 3 - column 2, and likewise for y and x. A point inside gives values of 0
    // or more. The planes are not normalised, so the values are not true distances, and in stereo
    // they still come from the central view.
    frustum[0] = Add(Column(m, 2), Column(m, 3));
    frustum[1] = Sub(Column(m, 3), Column(m, 2));
    frustum[2] = Sub(Column(m, 3), Column(m, 1));
    frustum[3] = Add(Column(m, 1), Column(m, 3));
    frustum[4] = Add(Column(m, 0), Column(m, 3));
    frustum[5] = Sub(Column(m, 3), Column(m, 0));
}
