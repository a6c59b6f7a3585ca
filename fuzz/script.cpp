// Script lines and component definitions from arbitrary text, through the
// script evaluator: event delivery, actions now and deferred, condition
// lines and trees, comparisons, and the data values' saved form read back.
// The game's command hook follows the engine's, as in the game, with a
// group and an equipment component on the entity.
//
// Input: an XML definition (the children of a component's node), then a
// line "%%", then one script line per line.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "components/ZComponentRegistration.h"
#include "core/EZNode.h"
#include "core/ZTokenizer.h"
#include "core/ZXMLElement.h"
#include "entity/ZDataComponent.h"
#include "entity/ZDefinedComponent.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntity.h"
#include "entity/ZScriptConditions.h"
#include "entity/ZScriptHandlers.h"
#include "entity/ZScriptLogic.h"
#include "game/world/EquipmentComponent.h"
#include "game/world/GameScriptCommands.h"
#include "game/world/GroupComponent.h"
#include "physics/ZPhysicsRegistration.h"

namespace
{
template <class T>
T* AddComponent(ZEntity* entity)
{
    T* component = new T();
    component->SetOwner(entity);
    component->Init();
    u32 id;
    T::StaticTypeId(&id);
    entity->EnterComponent(id, component);
    return component;
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ZTokenizer::BuildOperatorTable();
    RegisterPhysicsWithEntities();
    RegisterComponentsWithEntities();
    RegisterScriptCommandHandler(&RunEngineScriptCommand);
    RegisterScriptCommandHandler(&RunGameScriptCommand);
    RegisterScriptConditionHandler(&EvaluateEngineScriptCondition);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    SetUpOnce();
    const char* text = reinterpret_cast<const char*>(data);
    const char* end = text + size;
    const char* split = nullptr;
    for (const char* p = text; p + 2 <= end; ++p)
    {
        if (p[0] == '%' && p[1] == '%' && (p == text || p[-1] == '\n'))
        {
            split = p;
            break;
        }
    }
    const char* definitionEnd = split ? split : end;

    EZNode definition;
    {
        ZArray<ZXMLElement*> elements;
        ZXMLElement::ParseContent(elements, text, static_cast<i32>(definitionEnd - text), nullptr);
        definition.AddChildrenFromXML(elements);
        ZXMLElement::DeleteAll(elements);
    }

    ZEntity* entity = new ZEntity();
    ZDataComponent* values = AddComponent<ZDataComponent>(entity);
    values->Define(definition, false);
    AddComponent<GroupComponent>(entity)->Define(definition, false);
    AddComponent<EquipmentComponent>(entity)->Define(definition, false);
    ZDefinedComponent* events = AddComponent<ZDefinedComponent>(entity);
    events->Define(definition, false);
    const ZHandle self = ZHandle::FromObject(events);
    const ZHandle other = ZHandle::FromObject(entity);

    // Every event of the definition, and every "Query" on its own.
    for (const EZNode& child : definition.GetChildren())
    {
        if (const ZString* name = child.FindValue(ZHashedString("Name")))
        {
            if (ResolveHandle(self))
                events->FireEvent(ZHashedString(name->GetText()), self, other);
        }
        EvaluateCondition(child, self, other);
    }

    if (split)
    {
        const char* line = split + 2;
        while (line < end)
        {
            const char* stop = static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
            if (!stop)
                stop = end;
            const ZString script(line, static_cast<i32>(stop - line));
            RunActionNow(script, self, other);
            EvaluateConditionText(script, self, other);
            DeferAction(script, self, other);
            ZArray<ZString> words;
            ZTokenizer::Tokenize(script, words);
            EvaluateComparison(words, other, self);
            line = stop + 1;
        }
    }
    RunDeferredActions();
    RunDeferredActions();

    // The data values' saved form reads back into the component.
    if (ZDataComponent* stillThere = ComponentCast<ZDataComponent>(ResolveHandle(other)))
    {
        EZNode saved;
        stillThere->SerializeState(saved);
        stillThere->Define(saved, true);
    }

    delete entity;
    return 0;
}
