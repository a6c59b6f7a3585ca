// Actor entities: entities that tick on their own; and the plain entity,
// the engine's ready-made actor for a drawn object with a position.
//
// An actor is registered with the tick manager for the fixed-step and late
// phases (priority 0) from construction to destruction; derived classes
// supply Tick and PostTick.
//
// A plain entity brings a renderable, a camera and a spatial component,
// moves by its spatial component in each fixed step and answers the world
// and world-view-projection matrices of its drawables. Drawables put under
// a plain entity are named "__PLAIN_%d" from one counter shared by all
// plain entities.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"
#include "entity/ZTickManager.h"

class ZDrawable;
class ZShaderBase;

class ZActorEntity : public ZEntity, public ZTickable
{
    Z_DECLARE_TYPE(ZActorEntity, ZEntity)

public:
    ZActorEntity() : ZTickable(kPhaseFixed | kPhaseLate) {}
    ~ZActorEntity() override = default;

    // The render-object answer for an effect parameter of a drawable under
    // the entity: true when the entity set it. The matrix parameters are
    // answered into *matrix.
    virtual bool SetShaderParam(ZHashedString parameter, ZHashedString passName, ZMatrix4* matrix) = 0;
};

class ZPlainEntity : public ZActorEntity
{
    Z_DECLARE_TYPE(ZPlainEntity, ZActorEntity)

public:
    // Adds the renderable, camera and spatial components and gives the
    // camera component the game object's camera.
    ZPlainEntity();
    // Detaches the drawables (they are not deleted here).
    ~ZPlainEntity() override;

    // Puts a drawable under the entity: the entity's render group becomes
    // the group name, and the drawable is entered in the renderable
    // component under the next "__PLAIN_%d" name. Returns that name.
    // (Parenting the drawable to the entity, setting its shader and adding
    // it to the renderer's group come with the renderer's drawables.)
    static ZHashedString AddPlainTarget(ZShaderBase* shader, ZPlainEntity* entity, ZDrawable* drawable,
                                        ZHashedString groupName);

    void Tick(f32 dt, u8 phase) override {}
    // Fixed step only: moves by the spatial component.
    void PostTick(f32 dt, u8 phase) override;

    // "wvpMat": the spatial world matrix times the view-projection of the
    // game's camera for the pass; "worldMat": the world matrix; other
    // names go to the parent (none yet: false).
    bool SetShaderParam(ZHashedString parameter, ZHashedString passName, ZMatrix4* matrix) override;
    bool SetShaderConstants(ZHashedString parameter, ZHashedString passName, ZMatrix4* matrix)
    {
        return SetShaderParam(parameter, passName, matrix);
    }

    ZHashedString GetRenderGroup() const { return renderGroup; }

    // The shared counter of drawable names (tests start it again).
    static u32 GetPlainTargetCounter();
    static void ResetPlainTargetCounter();

private:
    ZHashedString renderGroup;
};
