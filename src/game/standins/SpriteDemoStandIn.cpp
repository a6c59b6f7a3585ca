#include "game/standins/SpriteDemoStandIn.h"

#include "components/ZSpriteComponent.h"
#include "core/EZNode.h"
#include "core/ZHashedString.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityCreation.h"
#include "game/ZBaseGame.h"
#include "render/ZBitmap.h"
#include "render/ZCamera.h"
#include "render/ZShader.h"

namespace
{
SpriteDemoStandIn::QuadFactory quadFactory = nullptr;
SpriteDemoStandIn::ShaderFactory shaderFactory = nullptr;
ZDrawable* quad = nullptr;
ZShaderBase* shader = nullptr;
ZArray<ZHandle> entities;

// An orthographic view of the play area: x to the right, y downward, the
// area's centre in the middle of the picture and its height filling it.
void ViewPlayArea(ZCamera* camera)
{
    if (!camera)
        return;
    camera->SetOrthographic(true);
    camera->SetFieldOfView(208.0f);
    camera->SetNearPlane(1.0f);
    camera->SetFarPlane(1000.0f);
    camera->SetPosition(ZVector3(128.0f, 104.0f, -100.0f));
    camera->SetAxes(ZVector3(-1.0f, 0.0f, 0.0f), ZVector3(0.0f, -1.0f, 0.0f), ZVector3(0.0f, 0.0f, 1.0f));
}
} // namespace

void SpriteDemoStandIn::SetFactories(QuadFactory makeQuad, ShaderFactory makeShader)
{
    quadFactory = makeQuad;
    shaderFactory = makeShader;
}

void SpriteDemoStandIn::Start(ZBaseGame* game)
{
    if (!quadFactory || !shaderFactory || quad || !game)
        return;
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    streams->AddPackageSource(kPackage);
    if (streams->FindSource(kSubpaletteTable, false) < 0)
    {
        ZLog::LogLine(ZTempString::Format("Sprite demo: %s holds no %s; no demo sprites.", kPackage,
                                          kSubpaletteTable));
        return;
    }
    quad = quadFactory();
    shader = shaderFactory();

    EZNode table;
    ZBitmap colours;
    if (table.LoadFile(kSubpaletteTable) && colours.LoadFromFile(kSubpaletteBitmap))
        ZSpriteSheets::Load(table, colours);
    else
        ZLog::LogLine("Sprite demo: the subpalette table did not load.");

    ViewPlayArea(game->GetGameCamera());
    for (const char* name : kEntities)
    {
        ZEntity* entity = CreateEntity<ZEntity>(ZHashedString(name).GetValue(), ZHandle(), 0xFFFFFFFFu);
        if (entity)
            entities.Add(ZHandle::FromObject(entity));
        else
            ZLog::LogLine(ZTempString::Format("Sprite demo: %s made no entity.", name));
    }
}

void SpriteDemoStandIn::Stop()
{
    for (const ZHandle& handle : entities)
        if (ZEntity* entity = DynamicCast<ZEntity>(ZHandleTable::GetInstance()->Resolve(handle)))
            ZEntity::Destroy(entity);
    entities.Clear();
    delete quad;
    quad = nullptr;
    delete shader;
    shader = nullptr;
    ZSpriteSheets::Clear();
}

ZDrawable* SpriteDemoStandIn::GetQuad()
{
    return quad;
}

ZShaderBase* SpriteDemoStandIn::GetShader()
{
    return shader;
}
