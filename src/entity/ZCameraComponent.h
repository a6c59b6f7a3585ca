// The camera component: an entity standing for the game's camera.
//
// Drawing code finds an entity's camera component and asks it for the
// view-projection to draw with, shaken by the one global camera shake,
// which the component's fixed-step post-tick decays. Its definition has no
// keys of its own: Define reads the events and takes the game's camera.
// Data names "Camera" and "Cam"; it saves no state.
#pragma once

#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZSerialComponent.h"

class ZCamera;

// The one camera shake of the game; the game's shake command sets the
// interval, magnitude and decay rate.
struct ZCameraShake
{
    f32 lastUpdateTime = -1.0f;
    f32 interval = 0.0f;
    f32 direction[2] = {0.0f, 0.0f};
    f32 magnitude = 0.0f;
    f32 decayRate = 3.0f;

    static ZCameraShake& Get();
};

class ZCameraComponent : public ZSerialComponent, public ZTickable
{
    Z_DECLARE_TYPE(ZCameraComponent, ZSerialComponent)

public:
    // Registered for the fixed-step and late phases; no camera until Define.
    ZCameraComponent();
    ~ZCameraComponent() override = default;

    // Events, then the game's camera (ZEntityHost::GetGameCamera).
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    void Tick(f32 dt, u8 phase) override {}
    // Fixed step only: when the game's time has passed the last update plus
    // the interval, decays the shake's magnitude by the elapsed time (0
    // below 0.5) and draws a new random direction from the shared generator
    // (ZRand): the angle ZRand() / 32768 of a turn.
    void PostTick(f32 dt, u8 phase) override;

    // The camera's view-projection, shaken while the magnitude is 0.5 or
    // more; the identity without a camera.
    static void GetViewProjection(ZCameraComponent* component, ZMatrix4& out);

    ZCamera* GetCamera() const { return camera; }
    void SetCamera(ZCamera* value) { camera = value; }

private:
    ZCamera* camera = nullptr;
};
