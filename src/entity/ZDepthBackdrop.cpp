#include "entity/ZDepthBackdrop.h"

#include "components/ZGameplayComponents.h"
#include "entity/ZComponentFactory.h"
#include "entity/ZEntityHost.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"

ZDepthBackdrop::ZDepthBackdrop()
{
    ZRenderableComponent* renderable = GetOrAddComponent<ZRenderableComponent>(this);
    ZEntityHost* host = ZEntityHost::Get();
    ZDrawable* quad = host->CreateDepthBackdropDrawable();
    if (!quad)
        return;
    if (ZRenderer* renderer = ZRenderer::GetExisting())
    {
        if (ZRenderGroup* group = renderer->FindGroup(host->GetDefaultBackdropGroupName()))
            group->AddDrawable(quad);
    }
    renderable->AddDrawable(ZHashedString(), quad);
}

ZDepthBackdrop::~ZDepthBackdrop()
{
    if (ZRenderableComponent* renderable = GetComponent<ZRenderableComponent>())
        renderable->DeleteDrawables();
}
