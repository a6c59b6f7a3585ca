/*
 * Keeps an entity's drawables in a map from name to pointer, where one pointer may sit under
 * several names and an entry may be null. Replacing and deleting therefore go by pointer, so that
 * a shared drawable is freed once. Each path that deletes a drawable first takes it out of the
 * renderer's groups, so the renderer is not left with a pointer to freed memory.
 */
#include "components/ZRenderableComponent.h"

#include "core/ZArray.h"
#include "render/ZRenderer.h"
#include "render/ZShader.h"

namespace
{
// Does nothing once the renderer is gone, so a component may be destroyed after it.
void TakeOutOfGroups(ZDrawable* drawable)
{
    if (ZRenderer* renderer = ZRenderer::GetExisting())
        renderer->RemoveFromAllGroups(drawable);
}
} // namespace

ZRenderableComponent::~ZRenderableComponent()
{
    DeleteDrawables();
}

void ZRenderableComponent::AddDrawable(ZHashedString name, ZDrawable* drawable)
{
    ZDrawable* replaced = nullptr;
    if (const auto* node = drawables.FindNode(name))
        replaced = node->value;
    drawables.Insert(name, drawable);
    // Owns runs after the insert and sees the new map: with A under two names, replacing the first
    // keeps A alive and replacing the second deletes it.
    if (replaced && replaced != drawable && !Owns(replaced))
    {
        TakeOutOfGroups(replaced);
        delete replaced;
    }
}

bool ZRenderableComponent::Owns(const ZDrawable* drawable) const
{
    if (!drawable)
        return false;
    for (const auto& entry : drawables)
        if (entry.value == drawable)
            return true;
    return false;
}

void ZRenderableComponent::DeleteDrawable(ZDrawable* drawable)
{
    if (!Owns(drawable))
        return;
    // The names are gathered first because erasing would disturb the map being walked.
    ZArray<ZHashedString> names;
    for (const auto& entry : drawables)
        if (entry.value == drawable)
            names.Add(entry.key);
    for (const ZHashedString& name : names)
        drawables.Erase(name);
    TakeOutOfGroups(drawable);
    delete drawable;
}

void ZRenderableComponent::SetVisible(bool visible)
{
    for (auto& entry : drawables)
        if (entry.value)
            entry.value->enabled = visible;
}

bool ZRenderableComponent::IsVisible() const
{
    for (const auto& entry : drawables)
        if (entry.value && entry.value->enabled)
            return true;
    return false;
}

void ZRenderableComponent::DeleteDrawables()
{
    // A drawable under two names is listed once here, which prevents a second delete.
    ZArray<ZDrawable*> unique;
    for (const auto& entry : drawables)
        if (entry.value)
            unique.AddUnique(entry.value);
    drawables.Clear();
    for (ZDrawable* drawable : unique)
    {
        TakeOutOfGroups(drawable);
        delete drawable;
    }
}

void ZRenderableComponent::DetachDrawables()
{
    for (const auto& entry : drawables)
        if (entry.value)
            TakeOutOfGroups(entry.value);
    drawables.Clear();
}

void ZRenderableComponent::DetachDrawable(ZHashedString name)
{
    const auto* node = drawables.FindNode(name);
    if (!node)
        return;
    if (ZDrawable* drawable = node->value)
        TakeOutOfGroups(drawable);
    // Last, because node points into the entry that goes here.
    drawables.Erase(name);
}

void ZRenderableComponent::ResetShaders()
{
    for (const auto& entry : drawables)
        if (entry.value)
            if (ZShaderBase* shader = entry.value->GetShader())
                shader->ResetParams();
}
