/*
 * Ties a backdrop quad to the lifetime of an entity. The renderable component is created first,
 * because the addDrawable hook files the quad in it.
 */
#include "entity/ZDepthBackdrop.h"

#include "entity/ZComponentFactory.h"
#include "entity/ZEngineComponentHooks.h"
#include "entity/ZEntityHost.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"

ZDepthBackdrop::ZDepthBackdrop()
{
    CreateEngineComponentByName(this, ZHashedString("Renderable").GetValue());
    ZEntityHost* host = ZEntityHost::Get();
    ZDrawable* quad = host->CreateDepthBackdropDrawable();
    // Without a quad the entity stays valid, with only its component.
    if (!quad)
        return;
    if (ZRenderer* renderer = ZRenderer::GetExisting())
    {
        if (ZRenderGroup* group = renderer->FindGroup(host->GetDefaultBackdropGroupName()))
            group->AddDrawable(quad);
    }
    if (EngineComponentHooks().addDrawable)
        EngineComponentHooks().addDrawable(this, ZHashedString(), quad);
}

ZDepthBackdrop::~ZDepthBackdrop()
{
    // This body runs before the base destructor, so the hook still gets an intact ZEntity.
    if (EngineComponentHooks().deleteDrawables)
        EngineComponentHooks().deleteDrawables(this);
}
