// The renderable component: the owner of an entity's drawables.
//
// Every piece of an entity that the renderer draws is stored here under a
// name (the sprite's quad under the empty hashed string), so the whole
// entity can be shown, hidden or torn down at once. Showing and hiding
// change only the drawables' enabled flags, never their render groups;
// there is no visible flag of its own. Data names "Renderable" and
// "Render"; no definition keys beyond the events, no saved state.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "entity/ZComponentDefaults.h"
#include "entity/ZSerialComponent.h"

class ZDrawable;

class ZRenderableComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZRenderableComponent, ZSerialComponent)

public:
    ZRenderableComponent() = default;
    // DeleteDrawables.
    ~ZRenderableComponent() override;
    ZRenderableComponent(const ZRenderableComponent&) = delete;
    ZRenderableComponent& operator=(const ZRenderableComponent&) = delete;

    Z_STATELESS_COMPONENT("Renderable")

    // Stores the drawable under the name; the component owns it from then
    // on. A different drawable stored under the name before is taken out of
    // every render group and deleted, unless it is still stored under
    // another name.
    void AddDrawable(ZHashedString name, ZDrawable* drawable);
    // Whether the drawable is stored under any name.
    bool Owns(const ZDrawable* drawable) const;
    // Forgets the drawable under every name it is stored under, takes it out
    // of every render group and deletes it; nothing for one it does not own.
    void DeleteDrawable(ZDrawable* drawable);

    // Sets every drawable's enabled flag.
    void SetVisible(bool visible);
    // True when at least one drawable is enabled; false for none.
    bool IsVisible() const;
    // Takes every drawable out of every render group and deletes it (each
    // once, also when stored under several names); the map is left empty.
    void DeleteDrawables();
    // Takes every drawable out of every render group and empties the map
    // without deleting them: the caller keeps them.
    void DetachDrawables();
    // The same for the drawable under one name.
    void DetachDrawable(ZHashedString name);
    // Asks the shader of every drawable that has one to reset its cached
    // parameters.
    void ResetShaders();

    const ZMap<ZHashedString, ZDrawable*>& GetDrawables() const { return drawables; }

private:
    ZMap<ZHashedString, ZDrawable*> drawables;
};
