/*
 * Builds an entity's textured quad from its definition and answers the shader parameters asked for
 * it. Define makes the drawable, hands it to the sprite render group and to the entity's
 * renderable component, and copies colours out of a subpalette table that all sprites share.
 * SetShaderParam looks up the sibling components at each call, so a change of facing, frame or
 * camera needs no notice to the sprite. The table has to be loaded before a sprite is defined for
 * its colours to be found then; later loads reach a sprite only through another
 * ZSpriteSheets::Find.
 */
#include "components/ZSpriteComponent.h"

#include "components/ZAnimComponent.h"
#include "components/ZFacingComponent.h"
#include "components/ZRenderableComponent.h"
#include "core/ZFileUtil.h"
#include "entity/ZCameraComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "physics/ZSpatialComponent.h"
#include "render/ZBitmap.h"
#include "render/ZCamera.h"
#include "render/ZEffect.h"
#include "render/ZRenderPass.h"
#include "render/ZRenderer.h"
#include "render/ZSpriteDrawable.h"
#include "render/ZTextureMgr.h"

namespace
{
// A component of the entity (none without an entity).
template <class T>
T* Of(ZEntity* entity)
{
    return entity ? entity->GetComponent<T>() : nullptr;
}

// Made at the first call, so it exists whenever another static object's constructor asks for it.
ZMap<ZHashedString, ZSpriteSheets::Colors>& Table()
{
    static ZMap<ZHashedString, ZSpriteSheets::Colors> table;
    return table;
}

struct Keys
{
    ZHashedString name{"Name"}, sheet{"Sheet"}, noPalette{"NoPalette"}, subpalette{"Subpalette"};
    ZHashedString colorR{"SubPalColorR"}, colorG{"SubPalColorG"}, colorB{"SubPalColorB"};
    ZHashedString mirror{"bMirror"}, wvp{"wvpMat"}, uv{"uvMat"};
    ZHashedString subpalettes{"Subpalettes"}, x{"X"}, y{"Y"};
};

// The names are hashed once, at the first call; after that each lookup compares ready-made hashes.
const Keys& K()
{
    static const Keys keys;
    return keys;
}

void SetMatrix(ZEffectParam* param, const ZMatrix4& m)
{
    param->SetMatrix(&m.m[0][0]);
}
} // namespace

ZSpriteComponent::ZSpriteComponent() = default;

ZSpriteComponent::~ZSpriteComponent()
{
    if (!drawable)
        return;
    if (!drawableOwned)
    {
        delete drawable;
        return;
    }
    // The renderable deletes it; while it lives it must not ask a deleted
    // parent for its parameters.
    ZRenderableComponent* renderable = Of<ZRenderableComponent>(GetOwner());
    // The drawable is touched only after Owns confirms the pointer, because the renderable may
    // have deleted it earlier.
    if (renderable && renderable->Owns(drawable))
        drawable->SetParent(nullptr);
}

void ZSpriteComponent::ReleaseDrawable()
{
    if (!drawable)
        return;
    if (drawableOwned)
    {
        // Still held: the renderable forgets and deletes it. Gone from it:
        // it was deleted or handed on already.
        ZRenderableComponent* renderable = Of<ZRenderableComponent>(GetOwner());
        if (renderable && renderable->Owns(drawable))
            renderable->DeleteDrawable(drawable);
    }
    else
    {
        // GetExisting is used so that a release without a renderer does not need one. The drawable
        // leaves the groups before the delete, or they would keep a pointer to freed memory.
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            renderer->RemoveFromAllGroups(drawable);
        delete drawable;
    }
    // Both fields are reset together, so a second release does nothing and Define starts from a
    // clean state.
    drawable = nullptr;
    drawableOwned = false;
}

void ZSpriteComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    const Keys& k = K();
    // Read before the drawable is made, because it decides which load callback SetTexture gets
    // below.
    if (const ZString* text = definition.FindValue(k.noPalette))
        noPalette = text->ToBool();
    const ZString* name = definition.FindValue(k.name);
    const ZString* sheet = definition.FindValue(k.sheet);
    // The content check stands last, so a missing or empty text is passed over without its log
    // line. When any condition fails, the drawable of an earlier definition stays in use.
    if (name && sheet && !name->IsEmpty() && !sheet->IsEmpty() &&
        IsContainedContentName(sheet->GetText(), "Sprite sheet"))
    {
        ReleaseDrawable();
        ZEntityHost* host = ZEntityHost::Get();
        drawable = new ZSpriteDrawable(host->GetSpriteAtlas(), host->GetSubpaletteAtlas());
        // Makes this component the parent, which is how the drawable's open parameters arrive in
        // SetShaderParam.
        drawable->SetParent(this);
        if (ZRenderer* renderer = ZRenderer::GetExisting())
            if (ZRenderGroup* group = renderer->FindGroup(host->GetSpriteGroupName()))
                group->AddDrawable(drawable);
        if (ZRenderableComponent* renderable = Of<ZRenderableComponent>(GetOwner()))
        {
            // From here on the renderable deletes the drawable. Without a renderable the flag
            // stays false, and this component has to delete it.
            renderable->AddDrawable(ZHashedString(), drawable);
            drawableOwned = true;
        }
        drawable->SetTexture(sheet->GetText(), ZHashedString(name->GetText()),
                             noPalette ? nullptr : &SetDefaultSubpaletteColors);
    }
    // Stands outside the drawable's block, so a definition with only a subpalette recolours the
    // sprite that is already there.
    if (const ZString* text = definition.FindValue(k.subpalette))
    {
        subpaletteName = ZHashedString(text->GetText());
        // Find prefers the override, so while one is set the new name is stored but its colours
        // are not taken.
        ZSpriteSheets::Find(this);
    }
}

void ZSpriteComponent::GetSheetSize(i32& width, i32& height) const
{
    width = 0;
    height = 0;
    if (drawable && drawable->texture)
    {
        width = drawable->texture->width;
        height = drawable->texture->height;
    }
}

bool ZSpriteComponent::IsMirrored()
{
    ZFacingComponent* facing = Of<ZFacingComponent>(GetOwner());
    return facing && facing->facing == ZFacingComponent::kLeft;
}

// The product runs frame, world, view-projection: the frame's transform acts in the sprite's own
// space before the world matrix places it. Changing the order would make the frame offset act on
// placed coordinates.
ZMatrix4 ZSpriteComponent::GetWorldViewProjection()
{
    ZEntity* owner = GetOwner();
    ZSpatialComponent* spatial = Of<ZSpatialComponent>(owner);
    ZCameraComponent* camera = Of<ZCameraComponent>(owner);
    ZAnimComponent* anim = Of<ZAnimComponent>(owner);
    if (!spatial || !camera || !anim)
        return ZMatrix4::Identity();
    ZVector3 reference;
    if (ZCamera* view = camera->GetCamera())
        reference = view->GetPosition();
    ZMatrix4 viewProjection;
    ZCameraComponent::GetViewProjection(camera, viewProjection);
    const ZMatrix4 world = spatial->GetSpriteMatrix(reference.x, reference.y, reference.z);
    return ZMatrix4::Multiply(ZMatrix4::Multiply(anim->GetFrameTransform(), world), viewProjection);
}

ZMatrix4 ZSpriteComponent::GetUVMatrix()
{
    ZAnimComponent* anim = Of<ZAnimComponent>(GetOwner());
    return anim ? anim->GetFrameUVTransform() : ZMatrix4::Identity();
}

// Returns true once a parameter is set. Names not handled here go on to the base class, whose
// answer is returned.
bool ZSpriteComponent::SetShaderParam(ZEffectParam* param, ZHashedString passName, ZRenderObject* owner)
{
    const Keys& k = K();
    const ZHashedString name = param->name;
    const ZHashedString colorNames[3] = {k.colorR, k.colorG, k.colorB};
    for (i32 c = 0; c < 3; ++c)
    {
        if (name != colorNames[c])
            continue;
        // Without a palette each parameter gets its own key colour back: c = 1 sets (0, 1, 0, 1),
        // pure green.
        if (noPalette)
            param->SetVector(c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f, 1.0f);
        else
            param->SetVector(subpaletteColors[c][0], subpaletteColors[c][1], subpaletteColors[c][2],
                             subpaletteColors[c][3]);
        return true;
    }
    if (name == k.mirror)
    {
        param->SetFloat(IsMirrored() ? 1.0f : 0.0f);
        return true;
    }
    if (name == k.wvp)
    {
        SetMatrix(param, GetWorldViewProjection());
        return true;
    }
    if (name == k.uv)
    {
        SetMatrix(param, GetUVMatrix());
        return true;
    }
    return ZRenderObject::SetShaderParam(param, passName, owner);
}

// ---- Subpalette table -------------------------------------------------------

void ZSpriteSheets::Find(ZSpriteComponent* sprite)
{
    if (!sprite)
        return;
    const ZHashedString key = sprite->subpaletteOverride != ZHashedString() ? sprite->subpaletteOverride
                                                                           : sprite->subpaletteName;
    const auto* node = Table().FindNode(key);
    // Leaves before the copy, so an unknown name never half-fills the colours.
    if (!node)
        return;
    for (i32 c = 0; c < 3; ++c)
        for (i32 i = 0; i < 4; ++i)
            sprite->subpaletteColors[c][i] = node->value.rgba[c][i];
}

void ZSpriteSheets::Load(const EZNode& node, const ZBitmap& bitmap)
{
    // Cleared before the child is looked up, so a node without subpalettes leaves an empty table.
    // Sprites hold copies and keep their colours.
    Clear();
    const Keys& k = K();
    const EZNode& table = node.FindChild(0, k.subpalettes);
    if (table.IsNull())
        return;
    for (const EZNode& entry : table.GetChildren())
    {
        if (entry.GetName() != ZHashedString("Subpalette"))
            continue;
        const ZString* name = entry.FindValue(k.name);
        const ZString* x = entry.FindValue(k.x);
        const ZString* y = entry.FindValue(k.y);
        if (!name || !x || !y)
            continue;
        // Held in 64 bits so that adding the column offset cannot overflow: 2147483647 + 1 becomes
        // 2147483648, fails the width test and gives a zero pixel.
        const i64 left = x->ToInt();
        const i32 row = y->ToInt();
        Colors colors;
        for (i32 c = 0; c < 3; ++c)
        {
            // Past the range of a column: outside the bitmap.
            const i64 column = left + c;
            ZColor32 pixel(0, 0, 0, 0);
            if (column >= 0 && column < bitmap.width)
                pixel = bitmap.GetPixel(static_cast<i32>(column), row);
            // Bytes become fractions of one: 255 gives 1.0 and 51 gives 0.2.
            colors.rgba[c][0] = pixel.red / 255.0f;
            colors.rgba[c][1] = pixel.green / 255.0f;
            colors.rgba[c][2] = pixel.blue / 255.0f;
            colors.rgba[c][3] = pixel.alpha / 255.0f;
        }
        Table().Insert(ZHashedString(name->GetText()), colors);
    }
}

void ZSpriteSheets::Clear()
{
    Table().Clear();
}

const ZMap<ZHashedString, ZSpriteSheets::Colors>& ZSpriteSheets::GetTable()
{
    return Table();
}

void SetDefaultSubpaletteColors(ZBitmap& bitmap)
{
    // The highest index written below is 32, hence at least 33 entries.
    if (bitmap.bytesPerPixel != 1 || bitmap.palette.Count() < 33)
        return;
    const u8 keys[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const u32 indices[3] = {0, 16, 32};
    for (u32 i = 0; i < 3; ++i)
    {
        ZColor32& entry = bitmap.palette[indices[i]];
        entry.red = keys[i][0];
        entry.green = keys[i][1];
        entry.blue = keys[i][2];
    }
}
