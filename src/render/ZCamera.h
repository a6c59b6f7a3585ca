// A camera: a position and three axes turned into the view, projection and
// view-projection matrices that shaders read, for a perspective or an
// orthographic (2D) projection, with optional pixel snapping, and per eye
// while a head-mounted display is active.
//
// Matrices follow core/ZMath.h (row-major, row vectors). They are
// recomputed lazily: every change marks the camera dirty and the next
// matrix query recomputes everything.
#pragma once

#include "core/ZMath.h"
#include "core/ZTypes.h"

// What the camera reads of the head-mounted display.
struct ZCameraHmdState
{
    bool active = false;
    // Eye being drawn: 0 none, 1 left, 2 right.
    i32 eye = 0;
    // The display's vertical field of view in radians.
    f32 verticalFov = 1.0471976f;
    // Head orientation that turns the camera's axes.
    ZQuaternion orientation;
};

class ZCamera
{
public:
    // Fills the state of the head-mounted display; false when there is none
    // (the camera then takes its single-view path).
    typedef bool (*HmdQuery)(ZCameraHmdState& out);

    static constexpr f32 kRadiansPerDegree = 0.01745329f;
    static constexpr f32 kEyeOffset = 0.2f;

    // Field of view in degrees (converted to radians), aspect ratio, near
    // and far planes; the matrices are computed at once.
    ZCamera(f32 fieldOfViewDegrees, f32 aspectRatio, f32 nearPlane, f32 farPlane);
    virtual ~ZCamera() = default;

    // The display wrapper installs its query here; null removes it. Without
    // one no display is active.
    static void SetHmdQuery(HmdQuery query);

    // Degrees for a perspective camera, the visible height in world units
    // for an orthographic one; the display's vertical field of view
    // replaces it while a display is active.
    void SetFieldOfView(f32 value);

    // Add distance times the right, up or forward axis to the position.
    void MoveRight(f32 distance);
    void MoveUp(f32 distance);
    void MoveForward(f32 distance);
    // Turn the axes by an angle in radians.
    void Yaw(f32 angle);
    void Pitch(f32 angle);
    void Roll(f32 angle);

    // The view (with a display: the left eye's for eye 1, else the right
    // eye's), the projection and the view-projection (per eye as the view).
    const ZMatrix4& GetView();
    const ZMatrix4& GetProjection();
    const ZMatrix4& GetViewProjection();
    // Plane i (0 to 5) of the view-projection's frustum as (a, b, c, d),
    // not normalised: 0 near, 1 far, 2 top, 3 bottom, 4 left, 5 right.
    const ZVector4& GetFrustumPlane(u32 index);

    void SetPosition(const ZVector3& value);
    // Right, up and forward; re-orthonormalised at the next recompute.
    void SetAxes(const ZVector3& right, const ZVector3& up, const ZVector3& forward);
    void SetAspectRatio(f32 value);
    void SetNearPlane(f32 value);
    void SetFarPlane(f32 value);
    void SetProjectionParameter(f32 value);
    void SetOrthographic(bool value);
    void SetPixelSnap(bool value);
    void SetFixedAxis(bool value);
    void SetPitchLimit(f32 radians);
    // For derived cameras that change fields themselves.
    void MarkDirty() { dirty = true; }

    const ZVector3& GetPosition() const { return position; }
    const ZVector3& GetRight() const { return right; }
    const ZVector3& GetUp() const { return up; }
    const ZVector3& GetForward() const { return forward; }
    f32 GetFieldOfView() const { return fieldOfView; }
    f32 GetAspectRatio() const { return aspectRatio; }
    f32 GetNearPlane() const { return nearPlane; }
    f32 GetFarPlane() const { return farPlane; }
    bool IsOrthographic() const { return orthographic; }
    bool IsPixelSnap() const { return pixelSnap; }
    bool IsFixedAxis() const { return fixedAxis; }
    bool IsDirty() const { return dirty; }

protected:
    // Recomputes axes, matrices and planes when dirty.
    void Update();
    // The axis the others are kept upright against.
    ZVector3 UprightAxis() const;

    ZVector3 position;
    ZVector3 right{1.0f, 0.0f, 0.0f};
    ZVector3 up{0.0f, 1.0f, 0.0f};
    ZVector3 forward{0.0f, 0.0f, 1.0f};
    ZMatrix4 view = ZMatrix4::Identity();
    ZMatrix4 leftView = ZMatrix4::Identity();
    ZMatrix4 rightView = ZMatrix4::Identity();
    ZMatrix4 projection = ZMatrix4::Identity();
    ZMatrix4 viewProjection = ZMatrix4::Identity();
    ZMatrix4 leftViewProjection = ZMatrix4::Identity();
    ZMatrix4 rightViewProjection = ZMatrix4::Identity();
    f32 fieldOfView = 0.0f;
    f32 aspectRatio = 1.0f;
    f32 nearPlane = 0.0f;
    f32 farPlane = 1.0f;
    f32 projectionParameter = -1.0f;
    bool orthographic = false;
    bool pixelSnap = false;
    bool fixedAxis = true;
    f32 pitchLimit = 89.0f * kRadiansPerDegree;
    ZVector4 frustum[6];
    bool dirty = true;
    // Whether the matrices were last built for a display.
    bool stereo = false;
    i32 stereoEye = 0;
};
