// Lights and the light manager they register with.
//
// A light component marks its entity as a light source with a range and a
// colour. It registers with the light manager, the ZLightMgr entity the
// game keeps among its named entities as "Light Manager", when the light is
// made, and leaves its list when the light goes; a light made while there
// is no manager stays unregistered. What the manager does with its lights
// is the game's. Data name "Light"; no keys and no state.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"
#include "entity/ZEntity.h"
#include "entity/ZSerialComponent.h"

class ZLightComponent;

class ZLightMgr : public ZEntity
{
    Z_DECLARE_TYPE(ZLightMgr, ZEntity)

public:
    // The manager registered under "Light Manager", or null (also when that
    // entity is of another class).
    static ZLightMgr* Find();

    // The registered lights, each once.
    ZArray<ZLightComponent*> Lights;
};

class ZLightComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZLightComponent, ZSerialComponent)

public:
    ZLightComponent();
    ~ZLightComponent() override;

    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    f32 Range = 24.0f;
    // Red, green, blue, alpha.
    f32 Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
