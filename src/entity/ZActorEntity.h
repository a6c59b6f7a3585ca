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

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZTickManager.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"
#include "render/ZShader.h"

class ZDrawable;
class ZEffectParam;
class ZShaderBase;

class ZActorEntity : public ZEntity, public ZTickable, public ZRenderObject
{
    Z_DECLARE_TYPE(ZActorEntity, ZEntity)

public:
    ZActorEntity() : ZTickable(kPhaseFixed | kPhaseLate) {}
    ~ZActorEntity() override = default;

    // The render-object answer for an effect parameter of a drawable under
    // the entity: a matrix parameter the entity answers through the matrix
    // form below is handed to the parameter; anything else goes to the
    // render-object parent (false without one).
    bool SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner) override;

    // The matrix form derived classes supply: true when the entity knows the
    // parameter, its value in *matrix.
    virtual bool SetShaderParam(ZHashedString parameter, ZHashedString passName, ZMatrix4* matrix) = 0;
};

class ZPlainEntity : public ZActorEntity
{
    Z_DECLARE_TYPE(ZPlainEntity, ZActorEntity)

public:
    // Adds the renderable, camera and spatial components and gives the
    // camera component the game object's camera.
    ZPlainEntity();
    // Detaches the plain targets (their callers keep them); the components'
    // own drawables, a sprite's say, go with the renderable.
    ~ZPlainEntity() override;

    // Puts a drawable under the entity: the entity's render group becomes
    // the group name, the entity becomes the drawable's render-object
    // parent, a given shader becomes the drawable's shader, the drawable
    // joins the renderer's group of that name (once; no group, no joining)
    // and is entered in the renderable component under the next
    // "__PLAIN_%d" name. Returns that name.
    static ZHashedString AddPlainTarget(ZShaderBase* shader, ZPlainEntity* entity, ZDrawable* drawable,
                                        ZHashedString groupName);

    void Tick(f32 dt, u8 phase) override {}
    // Fixed step only: moves by the spatial component.
    void PostTick(f32 dt, u8 phase) override;

    // "wvpMat": the spatial world matrix times the view-projection of the
    // game's camera for the pass; "worldMat": the world matrix; the
    // effect-parameter form hands other names to the render-object parent
    // (false without one), the matrix form answers false for them.
    using ZActorEntity::SetShaderParam;
    bool SetShaderParam(ZHashedString parameter, ZHashedString passName, ZMatrix4* matrix) override;
    bool SetShaderConstants(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
    {
        return SetShaderParam(param, passName, owner);
    }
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
    // The names of the drawables entered by AddPlainTarget.
    ZArray<ZHashedString> plainTargets;
};
