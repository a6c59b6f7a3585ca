// The game object's part of the television's first stages: the
// low-resolution passes' targets, the NTSC and composite quads, the
// composite frames' swap each frame, and the dialog's box.
#include "components/ZDialogBackdrop.h"
#include "components/ZRenderableComponent.h"
#include "core/ZTempString.h"
#include "entity/ZActorEntity.h"
#include "entity/ZEntityCreation.h"
#include "game/app/OstrelGame.h"
#include "game/display/LowResTargets.h"
#include "game/display/TelevisionShaders.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"

namespace
{
// Sets up and tears down the first stages of the television picture. The scene and HUD passes draw
// into one clean frame, the NTSC pass into its own, and the composite pass into one of two frames
// that swap on each call. Passes and groups are found by name, and a missing one is skipped. The
// game object owns the quads, shaders and entities made here, and DestroyTelevision releases them
// and clears the pointers so that they can be created again.
const ZHashedString& CompositePassName()
{
    static const ZHashedString name("Composite Pass");
    return name;
}

const ZHashedString& DialogBackdropName()
{
    static const ZHashedString name("Dialog Backdrop");
    return name;
}

// The HUD strip (the frame's top 32 of 240 lines) and the world's 208 lines
// below it, as fractions of the frame.
constexpr f32 kHUDHeight = 0.13333334f;
constexpr f32 kWorldTop = 0.13333333f;
constexpr f32 kWorldHeight = 0.8666667f;

void Target(ZRenderer* renderer, const char* passName, ZRenderTarget* target, f32 y, f32 height)
{
    ZRenderPass* pass = renderer->FindPass(ZHashedString(passName));
    if (!pass || !target)
        return;
    // Adding uniquely lets the set-up run again without attaching the same frame twice.
    pass->targets.AddUnique(target);
    pass->viewport[0] = 0.0f;
    pass->viewport[1] = y;
    pass->viewport[2] = 1.0f;
    pass->viewport[3] = height;
}
} // namespace

void OstrelGame::SwapCompositeFrames()
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (ZRenderPass* pass = renderer ? renderer->FindPass(CompositePassName()) : nullptr)
    {
        // The toggle picks the frame to draw into, and the shader and screen get the same value
        // before it flips, so all three agree. With false, frame 0 is drawn, false is passed on,
        // and the next call uses frame 1.
        LowResRenderTarget* frame = CompositeFrames[CompositeToggle ? 1 : 0];
        if (frame)
        {
            // Slot 0 is replaced rather than added to, or the pass would end up drawing into both
            // frames.
            if (pass->targets.Count() == 0)
                pass->targets.Add(&frame->target);
            else
                pass->targets[0] = &frame->target;
        }
    }
    if (CompositeQuadShader)
        CompositeQuadShader->FrameToggle = CompositeToggle;
    SetScreenFrameToggle(CompositeToggle);
    CompositeToggle = !CompositeToggle;
}

void OstrelGame::SetUpLowResPasses()
{
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer)
        return;
    ZRenderTarget* clean = CleanFrame ? &CleanFrame->target : nullptr;
    Target(renderer, "HUD Clear Pass", clean, 0.0f, kHUDHeight);
    Target(renderer, "Clear Pass", clean, kWorldTop, kWorldHeight);
    if (ZRenderPass* pass = renderer->FindPass(ZHashedString("Clear Pass")))
        pass->clearColor = true;
    for (i32 layer = 0; layer < 3; ++layer)
    {
        Target(renderer, ZTempString::Format("World Layer %d Pass", layer), clean, kWorldTop, kWorldHeight);
    }
    for (const char* name : {"HUD Backdrop Pass", "Debug Background Pass", "World Sprites Pass"})
        Target(renderer, name, clean, kWorldTop, kWorldHeight);
    for (const char* name : {"Wipe Pass", "Static Pass", "HUD Pass", "Tuner Back Pass", "Tuner Ball Pass"})
        Target(renderer, name, clean, 0.0f, 1.0f);
    Target(renderer, "NTSC Pass", NTSCFrame ? &NTSCFrame->target : nullptr, 0.0f, 1.0f);
    Target(renderer, "Composite Pass", CompositeFrames[0] ? &CompositeFrames[0]->target : nullptr, 0.0f, 1.0f);
    for (const char* name : {"NTSC Pass", "Composite Pass"})
        if (ZRenderPass* pass = renderer->FindPass(ZHashedString(name)))
            pass->enabled = CRTSim;
    // Both start disabled; OnCRTSimChanged later enables the one that fits the setting.
    for (const char* name : {"Screen Group", "No CRT Group"})
        if (ZRenderGroup* group = renderer->FindGroup(ZHashedString(name)))
            group->enabled = false;
}

void OstrelGame::CreateTelevisionQuads()
{
    if (!NTSCQuad)
    {
        NTSCEntity = CreateEntity<ZPlainEntity>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
        NTSCQuad = new LowResScreenQuad(FrameWidth);
        // The shader is given the texture pointer as it stands now, so CreateNTSCLookUp has to
        // come first.
        NTSCQuadShader = new NTSCShader(NTSCLUTTexture);
        if (NTSCEntity)
            ZPlainEntity::AddPlainTarget(NTSCQuadShader, NTSCEntity, NTSCQuad, ZHashedString("NTSC Group"));
    }
    if (!CompositeQuad)
    {
        CompositeEntity = CreateEntity<ZPlainEntity>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
        CompositeQuad = new LowResScreenQuad(FrameWidth);
        CompositeQuadShader = new CompositeShader();
        if (CompositeEntity)
            ZPlainEntity::AddPlainTarget(CompositeQuadShader, CompositeEntity, CompositeQuad,
                                         ZHashedString("Composite Group"));
    }
}

// Sharing hands out the addresses of members, so it must be withdrawn with false before the game
// object goes away.
void OstrelGame::ShareTelevisionSettings(bool share)
{
    TelevisionSettings& settings = TelevisionSettings::Get();
    settings.NTSCLUTBlend = share ? &NTSCLUTBlend : nullptr;
    settings.Sharp = share ? &Sharp : nullptr;
    settings.Pers = share ? &Pers : nullptr;
    settings.PersColor = share ? PersColor : nullptr;
    settings.Bleed = share ? &Bleed : nullptr;
    settings.NTSC = share ? &NTSC : nullptr;
    settings.NTSCBlend = share ? &NTSCBlend : nullptr;
}

void OstrelGame::CreateDialogBackdrop()
{
    const auto* node = EntityMap.FindNode(DialogBackdropName());
    if (node && node->value)
        return;
    ZEntity* backdrop = CreateEntity<ZDialogBackdrop>(ZHashedString().GetValue(), ZHandle(), 0xFFFFFFFFu);
    if (!backdrop)
        return;
    EntityMap.Insert(DialogBackdropName(), backdrop);
    // Looked up again because the earlier result predates the insertion; the drawable is made for
    // what the map really holds.
    node = EntityMap.FindNode(DialogBackdropName());
    if (ZDialogBackdrop* filed = node ? DynamicCast<ZDialogBackdrop>(node->value) : nullptr)
        ZDialogBackdrop::CreateDrawable(filed, ZHashedString("HUD Backdrop Group"));
}

void OstrelGame::HideDialogBackdrop()
{
    const auto* node = EntityMap.FindNode(DialogBackdropName());
    if (ZEntity* backdrop = node ? node->value : nullptr)
        if (ZRenderableComponent* renderable = backdrop->GetComponent<ZRenderableComponent>())
            renderable->SetVisible(false);
}

void OstrelGame::DestroyTelevision()
{
    if (const auto* node = EntityMap.FindNode(DialogBackdropName()))
    {
        // The pointer is saved before Erase removes the node, and the entry goes before the entity
        // is destroyed, so the map never holds a dead pointer.
        ZEntity* backdrop = node->value;
        EntityMap.Erase(DialogBackdropName());
        if (backdrop)
            ZEntity::Destroy(backdrop);
    }
    // The entities let go of their quads; the quads leave their groups.
    for (ZPlainEntity** entity : {&NTSCEntity, &CompositeEntity})
    {
        if (*entity)
            ZEntity::Destroy(*entity);
        *entity = nullptr;
    }
    // Deleted after the entities that were given them. The null pointers matter too:
    // CreateTelevisionQuads tests the quads to decide whether to build.
    delete NTSCQuad;
    NTSCQuad = nullptr;
    delete CompositeQuad;
    CompositeQuad = nullptr;
    delete NTSCQuadShader;
    NTSCQuadShader = nullptr;
    delete CompositeQuadShader;
    CompositeQuadShader = nullptr;
    ShareTelevisionSettings(false);
}
