/*
 * Creates and frees a target's device objects through the renderer and keeps the texture manager's
 * entry for its name in step with them.
 */
#include "render/ZRenderTarget.h"

#include "render/ZRenderer.h"
#include "render/ZTextureMgr.h"

ZRenderTarget::~ZRenderTarget()
{
    if (texture || depthStencil)
        Free(false);
    if (ZRenderer* r = ZRenderer::GetExisting())
    {
        ZArray<ZRenderTarget*>& list = r->GetRenderTargets();
        // Backwards, so that a removal does not disturb the indices still to be visited.
        for (u32 i = list.Count(); i-- > 0;)
            if (list[i] == this)
                list.RemoveAt(i);
    }
}

void ZRenderTarget::Create(ZHashedString targetName, bool alreadyListed)
{
    ZRenderer::GetInstance()->initRenderTarget(this, &texture, &depthStencil, alreadyListed);
    // When already listed, the stored name stays and the new texture is registered under it.
    if (!alreadyListed && !targetName.IsNull())
        name = targetName;
    if (!name.IsNull())
        ZTextureMgr::GetInstance()->AddRenderTargetTexture(this, texture, name);
}

void ZRenderTarget::Free(bool keepListed)
{
    if (ZTextureMgr* mgr = ZTextureMgr::GetExisting())
        mgr->ReleaseTexture(name);
    if (ZRenderer* r = ZRenderer::GetExisting())
        r->freeRenderTarget(this, &texture, &depthStencil, keepListed);
}
