// Entities for the fuzz targets made straight from definition text, without
// the data-file cache: every component the root names is made first, then
// each is defined from its child.
#pragma once

#include <cstring>

#include "core/EZNode.h"
#include "core/ZXMLElement.h"
#include "entity/ZDefinedComponent.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityFactories.h"
#include "physics/ZSpatialComponent.h"

inline void DefineComponents(ZEntity* entity, const EZNode& root)
{
    const ZArray<EZNode>& children = root.GetChildren();
    for (const EZNode& child : children)
        RunComponentFactories(entity, child.GetName().GetValue());
    u32 definedId;
    ZDefinedComponent::StaticTypeId(&definedId);
    for (const EZNode& child : children)
    {
        ZComponent* component = RunComponentFactories(entity, child.GetName().GetValue());
        if (component && component->IsA(definedId))
            static_cast<ZDefinedComponent*>(component)->Define(child, false);
    }
}

// The entity of a definition's text (its one root element, or the elements
// themselves), placed at the position when it has a spatial component.
inline ZEntity* MakeFromText(const char* text, const ZVector3& position)
{
    EZNode root;
    ZArray<ZXMLElement*> elements;
    ZXMLElement::ParseContent(elements, text, static_cast<i32>(std::strlen(text)), nullptr);
    root.AddChildrenFromXML(elements);
    ZXMLElement::DeleteAll(elements);
    ZEntity* entity = new ZEntity();
    DefineComponents(entity, root.GetChildren().Count() == 1 ? root.GetChildren()[0] : root);
    if (ZSpatialComponent* spatial = entity->GetComponent<ZSpatialComponent>())
    {
        spatial->Current.Position = position;
        spatial->ResetTransformHistory();
    }
    return entity;
}
