// Dialog definitions walked with arbitrary choices, and texts, data values
// and string-table formats through the placeholder formatter; a listener
// types, pages, draws (with a font of 8-pixel glyphs), moves its cursor
// and closes.
//
// Input, in sections separated by lines "%%":
//   1. XML: "Data" and "LocProxy" elements define the speaker's values and
//      loc proxy; every other element is a child of its "DialogProvider".
//   2. Choices: one per byte, the option index chosen at each step (0xFF:
//      none), at most 32 steps.
//   3. The string tables: lines "key=text", answering both the game's
//      strings and the localized ones (the time formats "Hours",
//      "Minutes", "Seconds" among them) by key; other keys answer
//      themselves.
//   4. Texts, one a line, formatted with the speaker speaking.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "FuzzInput.h"
#include "components/ZComponentRegistration.h"
#include "components/ZDialogConsumerComponent.h"
#include "components/ZDialogText.h"
#include "components/ZGameplayComponents.h"
#include "core/EZNode.h"
#include "core/ZTokenizer.h"
#include "core/ZXMLElement.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEngineScriptCommands.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptConditions.h"
#include "entity/ZScriptHandlers.h"
#include "entity/ZScriptLogic.h"
#include "physics/ZPhysicsRegistration.h"
#include "render/ZFont.h"
#include "render/ZGlyphTable.h"

namespace
{
// Stands in for the game behind the ZEntityHost interface while one input runs. Both string
// lookups go to the same table and ignore the file and section, so two strings with the same key
// in different sections get the same answer.
class FuzzHost : public ZEntityHost
{
public:
    ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key) override
    {
        return Look(key);
    }
    ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key) override { return Look(key); }
    ZFont* GetDialogFont() override { return font; }
    // A fixed frame time keeps a run repeatable: the same input types and pages the same way each
    // time.
    f32 GetUnscaledFrameTime() override { return 0.05f; }

    // The table is searched by the key's hash value. A key that is not there answers with its own
    // text, or with an empty string when the hash has no text to give.
    ZString Look(ZHashedString key)
    {
        const auto it = table.find(key.GetValue());
        if (it != table.end())
            return ZString(it->second.c_str());
        const char* text = key.GetString();
        return ZString(text ? text : "");
    }

    std::map<u32, std::string> table;
    ZFont* font = nullptr;
};

// The owner is set before Init, and the component is entered in the entity under T's own type id,
// the static type named by the caller.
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

// Printable ASCII only, codes 32 to 126, each 8 wide; other bytes in a text have no glyph record
// here. The caller owns the font.
ZFont* MakeFont()
{
    ZGlyphTable table;
    table.SetMetric(0, 8);
    for (u16 code = 32; code < 127; ++code)
    {
        ZGlyphTableRecord record;
        record.code = code;
        record.width = 8;
        table.glyphs.Add(record);
    }
    ZFont* font = new ZFont();
    font->SetGlyphTable(table);
    return font;
}

void SetUpOnce()
{
    // The fuzzer calls the entry point many times in one process, while the operator table and the
    // registrations are process-wide and are made once.
    static bool done = false;
    if (done)
        return;
    done = true;
    ZTokenizer::BuildOperatorTable();
    RegisterPhysicsWithEntities();
    RegisterComponentsWithEntities();
    RegisterScriptCommandHandler(&RunEngineScriptCommand);
    RegisterScriptConditionHandler(&EvaluateEngineScriptCondition);
}

// The next section of the input (up to a line "%%"), or the rest.
std::string NextSection(const char*& p, const char* end)
{
    const char* start = p;
    for (const char* q = p; q + 2 <= end; ++q)
    {
        // The mark counts only at the start of a line, so "50%%" inside a text does not split it.
        // The line break before the mark stays in the section: "ab\n%%\ncd" gives "ab\n" and
        // leaves p at "cd".
        if (q[0] == '%' && q[1] == '%' && (q == start || q[-1] == '\n'))
        {
            p = q + 2;
            if (p < end && *p == '\n')
                ++p;
            return std::string(start, q);
        }
    }
    // Without a further mark p stays at the end, so each later section comes out empty.
    p = end;
    return std::string(start, end);
}

template <class Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    size_t at = 0;
    while (at < text.size())
    {
        size_t stop = text.find('\n', at);
        if (stop == std::string::npos)
            stop = text.size();
        visit(text.substr(at, stop - at));
        // Stepping past the break means a final line break adds no empty line, while one in the
        // middle does: "a\n\nb\n" visits "a", "" and "b".
        at = stop + 1;
    }
}

ZRTTIBase* Resolve(ZHandle handle)
{
    return ZHandleTable::GetInstance()->Resolve(handle);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    SetUpOnce();
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    const std::string xml = NextSection(p, end);
    const std::string choices = NextSection(p, end);
    const std::string strings = NextSection(p, end);
    const std::string texts = NextSection(p, end);

    FuzzHost host;
    host.font = MakeFont();
    // The first '=' splits the line, so "a=b=c" stores "b=c" under "a". Lines without one are
    // skipped, and a repeated key keeps its last text.
    ForEachLine(strings, [&](const std::string& line) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            host.table[ZHashedString(line.substr(0, eq).c_str()).GetValue()] = line.substr(eq + 1);
    });
    ZEntityHost::Set(&host);

    EZNode provider;
    provider.SetName(ZHashedString("DialogProvider"));
    EZNode values;
    EZNode proxy;
    {
        EZNode parsed;
        ZArray<ZXMLElement*> elements;
        ZXMLElement::ParseContent(elements, xml.c_str(), static_cast<i32>(xml.size()), nullptr);
        parsed.AddChildrenFromXML(elements);
        ZXMLElement::DeleteAll(elements);
        for (const EZNode& child : parsed.GetChildren())
        {
            // A later "Data" or "LocProxy" replaces an earlier one, whereas the children of every
            // "DialogProvider" are gathered into the one provider, beside the loose elements.
            if (child.GetName() == ZHashedString("Data"))
                values = child;
            else if (child.GetName() == ZHashedString("LocProxy"))
                proxy = child;
            else if (child.GetName() == ZHashedString("DialogProvider"))
                for (const EZNode& grandchild : child.GetChildren())
                    provider.GetChildren().Add(grandchild);
            else
                provider.GetChildren().Add(child);
        }
    }

    ZEntity* speaker = new ZEntity();
    AddComponent<ZDataComponent>(speaker)->Define(values, false);
    AddComponent<ZLocProxyComponent>(speaker)->Define(proxy, false);
    ZDialogProviderComponent* dialog = AddComponent<ZDialogProviderComponent>(speaker);
    dialog->Define(provider, false);
    ZEntity* listener = new ZEntity();
    AddComponent<ZDataComponent>(listener)->Define(values, false);
    ZDialogConsumerComponent* consumer = AddComponent<ZDialogConsumerComponent>(listener);
    // Scripts run by the dialog can destroy either entity, so from here on handles are resolved
    // again before the objects are used.
    const ZHandle speakerHandle = ZHandle::FromObject(speaker);
    const ZHandle listenerHandle = ZHandle::FromObject(listener);
    const ZHandle consumerHandle = ZHandle::FromObject(consumer);

    RunActionNow(ZString("initdialog"), speakerHandle, listenerHandle);
    for (size_t i = 0; i < choices.size() && i < 32; ++i)
    {
        consumer = DynamicCast<ZDialogConsumerComponent>(Resolve(consumerHandle));
        if (!consumer || consumer->page.IsEmpty())
            break;
        // For byte 11 the page is drawn with true, the cursor steps by 1 and is then set to 11 % 8
        // = 3. The line break that ends the choices section is a choice too: 10 sets the cursor to
        // 2.
        const u8 choice = static_cast<u8>(choices[i]);
        consumer->UpdateTyping();
        consumer->Draw(choice & 1);
        consumer->StepCursor((choice & 2) ? 1 : -1);
        // Overwrites what StepCursor left, so the option does not depend on earlier steps. It can
        // be past the last option, which Advance has to cope with.
        consumer->cursor = choice == 0xFF ? -1 : choice % 8;
        consumer->CanClose();
        consumer->Advance();
        // The first Advance may have ended the dialog or removed the listener, so the consumer is
        // looked up afresh before the second.
        consumer = DynamicCast<ZDialogConsumerComponent>(Resolve(consumerHandle));
        if (consumer && consumer->page.IsEmpty() == false)
            consumer->Advance();
        host.font->PostTick();
    }
    consumer = DynamicCast<ZDialogConsumerComponent>(Resolve(consumerHandle));
    if (consumer)
        consumer->CloseDialog();

    // Texts formatted with the speaker speaking to the listener.
    if (ZDialogProviderComponent* still = ComponentCast<ZDialogProviderComponent>(Resolve(speakerHandle)))
    {
        // The dialog has been closed by now, so the listener is put back by hand for the
        // formatter. The handle may name a consumer that is already gone.
        still->consumer = consumerHandle;
        ForEachLine(texts, [&](const std::string& line) {
            ZString text(line.c_str());
            FormatDialogText(still, text);
            text = UnescapeDialogNewlines(text);
            if (HasImageTags(text))
                text = ParseDialogMarkup(text);
            text.CharCount();
        });
    }
    // Actions still queued run while the host is set and before the entities are deleted here.
    RunDeferredActions();

    // An entity that a script already deleted no longer resolves; deleting it again would be a
    // double free.
    if (Resolve(speakerHandle))
        delete speaker;
    if (Resolve(listenerHandle))
        delete listener;
    // The host lives on this call's stack and hands out the font, so it is withdrawn before the
    // font is freed and the call returns.
    ZEntityHost::Set(nullptr);
    delete host.font;
    return 0;
}
