// The test world of dialogs: a host that records dialog events, sounds and
// the time scale and answers strings from tables the test fills; a fake
// font of 8 x 8 pixel characters (every printable ASCII byte and U+00BB);
// speakers and listeners made from definition text; and a description of
// an element tree for comparing shapes.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "components/ComponentWorld.h"
#include "entity/ZScriptLogic.h"
#include "render/ZFont.h"
#include "render/ZGlyphTable.h"

// Stands in for the game around the dialog components: a host answers what they ask from public
// members and records what they report, and the fixture puts that host in place once the base
// world is up. Tests fill the string tables, build a speaker and a listener, open a dialog through
// the script action, and then read the host's records or compare the element tree as text. The
// font belongs to the fixture and the host only lends it out, so both pointers refer to one
// object.
class DialogHost : public TestHost
{
public:
    // Hash values of file, section and key. K builds the triple from plain text and Find builds it
    // from hashed names, so both have to keep the same order.
    typedef std::tuple<u32, u32, u32> Key;

    void OnDialogEvent(i32 value) override { events.push_back(value); }
    void PlaySound(ZHashedString name, f32 volume) override
    {
        // GetString may give null, and building a std::string from null is undefined, so such a
        // name is recorded as an empty string and still counts as a sound.
        sounds.push_back(name.GetString() ? name.GetString() : "");
        lastVolume = volume;
    }
    ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key) override
    {
        return Find(strings, file, section, key);
    }
    ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key) override
    {
        return Find(localized, file, section, key);
    }
    ZFont* GetDialogFont() override { return font; }
    f32 GetUnscaledFrameTime() override { return frameTime; }
    void SetDialogTimeScale(f32 scale) override { timeScale = scale; }
    ZEntity* FindNamedEntity(ZHashedString name) override
    {
        return name == ZHashedString("Dialog Backdrop") ? backdrop : nullptr;
    }
    bool GetDialogBoxFlag() override { return opaqueBoxes; }

    static Key K(const char* file, const char* section, const char* key)
    {
        return Key(ZHashedString(file).GetValue(), ZHashedString(section).GetValue(), ZHashedString(key).GetValue());
    }

    std::vector<i32> events;
    std::vector<std::string> sounds;
    f32 lastVolume = 0.0f;
    std::map<Key, std::string> strings;   // the game's look-up
    std::map<Key, std::string> localized; // the string tables
    ZFont* font = nullptr;
    f32 frameTime = 0.0f;
    // Stays -1 until the first SetDialogTimeScale, which lets a test tell a dialog that left the
    // scale alone from one that set it to 0 or 1.
    f32 timeScale = -1.0f;
    ZEntity* backdrop = nullptr;
    bool opaqueBoxes = false;

private:
    static ZString Find(const std::map<Key, std::string>& table, ZHashedString file, ZHashedString section,
                        ZHashedString key)
    {
        const auto it = table.find(Key(file.GetValue(), section.GetValue(), key.GetValue()));
        // A failed look-up gives visible text, so an absent entry can be told from one whose text
        // is empty.
        return ZString(it == table.end() ? "<missing>" : it->second.c_str());
    }
};

class DialogWorld : public ComponentWorld
{
protected:
    // The base set-up comes first because the saves folder is copied from its host. The dialog
    // host is installed last, so its font and folder are in place by the time it can be asked for
    // them.
    void SetUp() override
    {
        ComponentWorld::SetUp();
        ZGlyphTable table;
        table.SetMetric(0, 8);
        for (u16 code = 32; code < 127; ++code)
            table.glyphs.Add(Glyph(code));
        table.glyphs.Add(Glyph(0x00BB));
        font = new ZFont();
        font->SetGlyphTable(table);
        dialogHost.font = font;
        dialogHost.savesFolder = host.savesFolder;
        ZEntityHost::Set(&dialogHost);
    }

    void TearDown() override
    {
        // Entities go before the font, so none is alive to use it once it is deleted. The base
        // tear-down destroys entities too, but only after the font is gone.
        DestroyLiveEntities();
        delete font;
        ComponentWorld::TearDown();
    }

    static ZGlyphTableRecord Glyph(u16 code)
    {
        ZGlyphTableRecord record;
        record.code = code;
        record.width = 8;
        return record;
    }

    // A speaker: the definition's components (a DialogProvider among them).
    ZEntity* Speaker(const std::string& components) { return Entity("<Entity>" + components + "</Entity>"); }
    ZEntity* Listener() { return Entity("<Entity><DialogConsumer/></Entity>"); }

    static ZDialogProviderComponent* ProviderOf(ZEntity* e) { return e->GetComponent<ZDialogProviderComponent>(); }
    static ZDialogConsumerComponent* ConsumerOf(ZEntity* e) { return e->GetComponent<ZDialogConsumerComponent>(); }

    // The "initdialog" command with the speaker as context and the
    // listener as the other party.
    static void Open(ZEntity* speaker, ZEntity* listener)
    {
        RunActionNow(ZString("initdialog"), ZHandle::FromObject(speaker), ZHandle::FromObject(listener));
    }

    // The tree as text: each element as its kind letter and key or name,
    // children in parentheses (a query's branches as [true|false]).
    static std::string Shape(const ZDialogElementGroup* e)
    {
        if (!e)
            return "-";
        std::string out;
        switch (e->GetKind())
        {
        case ZDialogElementGroup::kAction:
            out = "A:" + std::string(static_cast<const ZDialogActionElement*>(e)->command.GetText());
            break;
        case ZDialogElementGroup::kOption:
            out = "O:" + std::string(static_cast<const ZDialogOptionElement*>(e)->textKey.GetText());
            break;
        case ZDialogElementGroup::kQuery:
        {
            const auto* q = static_cast<const ZDialogQueryElement*>(e);
            out = "Q[";
            // Branches are printed inside the brackets, apart from ordinary children: a query with
            // one action x when true and nothing when false gives Q[A:x|], and children, if there
            // are some, follow in parentheses.
            for (u32 i = 0; i < q->trueBranch.Count(); ++i)
                out += (i ? "," : "") + Shape(q->trueBranch[i]);
            out += "|";
            for (u32 i = 0; i < q->falseBranch.Count(); ++i)
                out += (i ? "," : "") + Shape(q->falseBranch[i]);
            out += "]";
            break;
        }
        case ZDialogElementGroup::kText:
            out = "T:" + std::string(static_cast<const ZDialogTextElement*>(e)->textKey.GetText());
            break;
        case ZDialogElementGroup::kRoot:
            out = "R:" + std::string(static_cast<const ZDialogRootElement*>(e)->name.GetText());
            break;
        case ZDialogElementGroup::kTemplate:
            out = "S:" + std::string(static_cast<const ZDialogTempSrcElement*>(e)->name.GetText());
            break;
        case ZDialogElementGroup::kTemplateRef:
            out = "D:" + std::string(static_cast<const ZDialogTempDestElement*>(e)->name.GetText());
            break;
        default:
            out = "G";
        }
        if (e->children.Count() > 0)
        {
            out += "(";
            for (u32 i = 0; i < e->children.Count(); ++i)
            {
                // Each child must name this element as its parent, so comparing shapes also checks
                // the links back up. Branch elements are printed without that check.
                EXPECT_EQ(e->children[i]->parent, e) << "parent of " << Shape(e->children[i]);
                out += (i ? "," : "") + Shape(e->children[i]);
            }
            out += ")";
        }
        return out;
    }

    static std::vector<std::string> OptionTexts(const ZArray<ZDialogOptionEntry>& options)
    {
        std::vector<std::string> out;
        for (const ZDialogOptionEntry& entry : options)
            out.push_back(entry.text.GetText());
        return out;
    }

    DialogHost dialogHost;
    ZFont* font = nullptr;
};
