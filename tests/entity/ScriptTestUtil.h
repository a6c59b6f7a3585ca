// Shared pieces of the script tests: data-node fixtures written as XML,
// a recording command handler, and entities with data values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EZNode.h"
#include "core/ZTokenizer.h"
#include "core/ZXMLElement.h"
#include "entity/ZDataComponent.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptHandlers.h"
#include "entity/ZScriptLogic.h"
#include "entity/EntityTestTypes.h"

// A node whose children are the top-level elements of the XML text.
inline EZNode NodeFromXml(const char* xml)
{
    ZArray<ZXMLElement*> elements;
    ZXMLElement::ParseContent(elements, xml, static_cast<i32>(std::char_traits<char>::length(xml)), nullptr);
    EZNode root;
    root.AddChildrenFromXML(elements);
    ZXMLElement::DeleteAll(elements);
    return root;
}

// The first child of NodeFromXml: one element as a node.
inline EZNode ElementFromXml(const char* xml)
{
    EZNode root = NodeFromXml(xml);
    return root.GetChildren().Count() ? EZNode(root.GetChildren()[0]) : EZNode();
}

// Every line the "rec" command ran, its words after the command joined by
// spaces; the command also accepts everything else that starts with "rec".
inline std::vector<std::string>& Recorded()
{
    static std::vector<std::string> lines;
    return lines;
}

inline bool RecordingHandler(const ZHashedString& name, ZArray<ZString>& words, ZHandle, ZHandle)
{
    if (name != ZHashedString("rec"))
        return false;
    std::string line;
    for (u32 i = 1; i < words.Count(); ++i)
        line += (i > 1 ? " " : "") + std::string(words[i].GetText());
    Recorded().push_back(line);
    return true;
}

// Empty handler lists and queue before and after each test.
class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZTokenizer::BuildOperatorTable();
        Reset();
    }
    void TearDown() override
    {
        Reset();
        ZEntityHost::Set(nullptr);
        SetScriptPositionQuery(nullptr);
        SetScriptAllegianceQuery(nullptr);
    }
    static void Reset()
    {
        GetScriptCommandHandlers().Clear();
        GetScriptConditionHandlers().Clear();
        Recorded().clear();
        RunDeferredActions(); // nothing is registered: empties the queue
    }
    static ZHandle H(const ZRTTIBase* object) { return ZHandle::FromObject(object); }
};

// An entity with a data component.
struct DataEntity
{
    TestEntity entity;
    ZDataComponent* data = entity.Add<ZDataComponent>();

    void Set(const char* name, const ZDatum& value)
    {
        data->InitDatum(ZHashedString(name));
        data->SetDatum(ZHashedString(name), value);
    }
};

// A host that answers with a chosen player.
struct PlayerHost : ZEntityHost
{
    ZHandle player;
    ZHandle GetPlayerHandle() override { return player; }
};
