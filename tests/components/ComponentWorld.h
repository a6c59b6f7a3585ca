// The entity test world for the gameplay components: definitions made from
// text under fresh names, a sprite sheet registered at 128 x 64 pixels (no
// device is needed for its size), and data values that count what event
// actions did.
#pragma once

#include <string>

#include "components/ZGameplayComponents.h"
#include "entity/EntityWorld.h"
#include "entity/ZDataComponent.h"
#include "render/ZBitmap.h"
#include "render/ZTextureMgr.h"

class ComponentWorld : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZBitmap sheet;
        ASSERT_TRUE(sheet.CreateDIB(8, 8, 1, 8));
        ASSERT_TRUE(sheet.SaveBMP((folder + "/sheet.bmp").c_str()));
        ZTexture* texture = ZTextureMgr::GetInstance()->AcquireTexture("sheet.bmp", ZHashedString("Sheet"));
        texture->width = 128;
        texture->height = 64;
    }

    void TearDown() override
    {
        DestroyLiveEntities();
        ZTextureMgr::DestroyInstance();
        ZSpriteSheets::Clear();
        EntityWorld::TearDown();
    }

    // An entity of the definition text (the root element's children are
    // its components).
    ZEntity* Entity(const std::string& definition)
    {
        const std::string name = "Def" + std::to_string(++made) + ".zdd";
        Define(name.c_str(), definition.c_str());
        ZEntity* entity = Make<ZEntity>(name.c_str());
        EXPECT_NE(entity, nullptr);
        return entity;
    }

    // A data value of the entity (-1 when it has none).
    static i32 Count(ZEntity* entity, const char* name)
    {
        ZDatum value;
        ZDataComponent* data = entity->GetComponent<ZDataComponent>();
        return data && data->GetDatum(ZHashedString(name), value) ? value.intValue : -1;
    }

    // A data component with the named counters at 0.
    static std::string Counters(std::initializer_list<const char*> names)
    {
        std::string out = "<Data>";
        for (const char* n : names)
            out += std::string("<Datum Name=\"") + n + "\" Type=\"Int\" Value=\"0\"/>";
        return out + "</Data>";
    }

    // An "OnBegin" or "OnEnd" node whose action adds 1 to the counter.
    static std::string Adds(const char* node, const char* counter)
    {
        return std::string("<") + node + "><Action Text=\"add Self " + counter + " 1\"/></" + node + ">";
    }

    static constexpr const char* kSprite = R"(<Sprite Name="Sheet" Sheet="sheet.bmp"/>)";
    u32 made = 0;
};
