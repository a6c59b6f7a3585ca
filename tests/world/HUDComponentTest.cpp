// The HUD read back from the dialog font's queue: each queued text is
// turned back into words, its inline glyphs written as [name].
#include <cstring>
#include <string>
#include <vector>

#include "components/ZHealthComponent.h"
#include "core/ZTickManager.h"
#include "entity/EntityWorld.h"
#include "game/world/CombatComponent.h"
#include "game/world/GameComponents.h"
#include "game/world/HUDComponent.h"
#include "game/world/InhabitantComponents.h"
#include "game/world/WorldServices.h"
#include "render/ZFont.h"

namespace
{
// Draws the HUD of players built from small definitions and checks the text records it queued
// rather than any picture. This host gives the HUD the test's own font; Frame runs one step, and
// Words turns each record back into readable text, which Hearts and At then search by content or
// position. The secondary item comes from ItemStub, unless a test sets the source to null and lets
// the HUD look at the player's equipment.
class FontHost : public TestHost
{
public:
    ZFont* GetDialogFont() override { return font; }
    // Ignores file and section and returns the key behind "title:", so the Turret title reads
    // "title:Turret" without a string file.
    ZString ResolveString(ZHashedString file, ZHashedString section, ZHashedString key) override
    {
        return ZString((std::string("title:") + key.GetString()).c_str());
    }
    ZFont* font = nullptr;
};

// Positions are compared exactly; the expected ones are small whole numbers, which a float holds
// without rounding.
struct Queued
{
    f32 x, y;
    std::string text;
    bool operator==(const Queued& o) const { return x == o.x && y == o.y && text == o.text; }
};

// Lets the test framework print a readable record when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Queued& q)
{
    return os << "(" << q.x << ", " << q.y << ") \"" << q.text << "\"";
}

// A queued glyph carries only the hash of its name, so Words finds the name by hashing these. A
// glyph missing from this list shows as "?".
const char* const kGlyphNames[] = {
    "heart_full", "heart_half", "heart_empty", "coin", "key", "ammo", "bomb", "brace_left", "brace_right",
    "bar_0", "bar_1", "bar_2", "bar_3", "bar_4", "bar_5", "bar_6", "bar_7", "bar_8", "bar_left", "bar_right",
    "knife", "axe"};

std::string Words(const ZTextRecord& r)
{
    static const u32 hud = ZHashedString("hud", false).GetValue();
    std::string out;
    for (u32 i = 0; i < r.length; ++i)
    {
        const u8 c = static_cast<u8>(r.text[i]);
        // A code cut off by the end of the record is copied as a plain character, so the read
        // below stays within the record's length.
        if (c != ZFont::kInlineCode || i + ZFont::kInlineCodeBytes > r.length)
        {
            out += static_cast<char>(c);
            continue;
        }
        ZInlineGlyphCode code;
        // Copied byte by byte because the code can start at any offset in the text, where a direct
        // read might be misaligned.
        std::memcpy(&code, r.text + i + 1, sizeof(code));
        std::string name = "?";
        for (const char* n : kGlyphNames)
            if (ZHashedString(n, false).GetValue() == code.cell)
                name = n;
        // A glyph of another set gets a different prefix, so it can't pass for the expected one.
        out += (code.glyphSet == hud ? "[" : "[other:") + name + "]";
        // One less than the code's size, because the loop's own step adds the last byte.
        i += ZFont::kInlineCodeBytes - 1;
    }
    return out;
}

std::string gItem;
// Stands in for the equipment lookup: it answers only for Secondary, and an empty gItem means that
// nothing is equipped there.
bool ItemStub(ZEntity*, ZHashedString location, ZString& first)
{
    if (gItem.empty() || location != ZHashedString("Secondary"))
        return false;
    first = ZString(gItem.c_str());
    return true;
}

class HudTest : public EntityWorld
{
protected:
    void SetUp() override
    {
        EntityWorld::SetUp();
        ZComponentFactoryList().Add(&CreateGameComponent);
        fontHost.font = &font;
        ZEntityHost::Set(&fontHost);
        HUDComponent::SetItemSource(&ItemStub);
        gItem.clear();
    }
    // The entities go while the font host is still set; then the base's host comes back before its
    // own teardown, as fontHost dies with this fixture.
    void TearDown() override
    {
        HUDComponent::SetItemSource(nullptr);
        DestroyLiveEntities();
        ZEntityHost::Set(&host);
        EntityWorld::TearDown();
    }

    ZEntity* MakeFrom(const std::string& text)
    {
        const std::string name = "Hud" + std::to_string(++made) + ".zdd";
        Define(name.c_str(), text.c_str());
        return Make<ZEntity>(name.c_str());
    }

    // The player: health, combat, HUD and the given extra components.
    HUDComponent* Player(i32 health, i32 maxHealth, const std::string& extra = "", bool combat = true)
    {
        ZEntity* e =
            MakeFrom(std::string("<E><Health/>") + (combat ? "<Combat/>" : "") + extra + "<HUD/></E>");
        ZHealthComponent* h = e->GetComponent<ZHealthComponent>();
        // Written straight into the component after the entity is made, so a test can use any
        // pair, even health above the maximum.
        h->health = health;
        h->maxHealth = maxHealth;
        return e->GetComponent<HUDComponent>();
    }

    // Draws one frame's HUD and reads the font's queue.
    std::vector<Queued> Frame(HUDComponent* hud)
    {
        // Empties the queue of what the last frame drew, so that the result holds this frame
        // alone.
        font.PostTick();
        hud->PostTick(0.016f, ZTickable::kPhaseFixed);
        EXPECT_EQ(font.GetQueue().Count(), 0u) << "the fixed step draws nothing";
        hud->PostTick(0.016f, ZTickable::kPhaseLate);
        std::vector<Queued> out;
        for (u32 i = 0; i < font.GetQueue().Count(); ++i)
        {
            const ZTextRecord& r = font.GetQueue()[i];
            // All HUD text shares one color from top to bottom and is drawn unscaled, so this is
            // checked here for every test.
            EXPECT_EQ(r.topColor, 0xFFFCFCFCu);
            EXPECT_EQ(r.bottomColor, 0xFFFCFCFCu);
            EXPECT_EQ(r.scaleX, 1.0f);
            out.push_back({r.x, r.y, Words(r)});
        }
        return out;
    }

    static std::vector<Queued> Hearts(const std::vector<Queued>& q)
    {
        std::vector<Queued> out;
        // A search that may match only at index 0 is a test for the prefix. The queue's order is
        // kept, which the heart tests compare too.
        for (const Queued& e : q)
            if (e.text.rfind("[heart_", 0) == 0)
                out.push_back(e);
        return out;
    }
    // What was queued at (x, y), or "" for nothing.
    static std::string At(const std::vector<Queued>& q, f32 x, f32 y)
    {
        for (const Queued& e : q)
            if (e.x == x && e.y == y)
                return e.text;
        return "";
    }

    ZFont font;
    FontHost fontHost;
    int made = 0;
};

// One heart stands for two points. 7 of 10 gives three full hearts, one half and one empty; an odd
// maximum rounds up, so 3 gives two hearts.
TEST_F(HudTest, HeartsFollowHealthAndMaximum)
{
    const std::string F = "[heart_full]", H = "[heart_half]", E = "[heart_empty]";
    struct Case
    {
        i32 health, maxHealth;
        std::vector<Queued> hearts;
    } cases[] = {
        {7, 10, {{8, 24, F}, {16, 24, F}, {24, 24, F}, {32, 24, H}, {40, 24, E}}},
        // Eight to a row; the ninth starts the row above.
        {18, 18, {{8, 24, F}, {16, 24, F}, {24, 24, F}, {32, 24, F}, {40, 24, F}, {48, 24, F}, {56, 24, F},
                  {64, 24, F}, {8, 16, F}}},
        {0, 3, {{8, 24, E}, {16, 24, E}}},
        {0, 0, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Hearts(Frame(Player(c.health, c.maxHealth))), c.hearts) << c.health << "/" << c.maxHealth;
        DestroyLiveEntities();
    }
    // Only 32 points are shown; health above the maximum shows full hearts.
    std::vector<Queued> many = Hearts(Frame(Player(50, 40)));
    // 32 points make 16 hearts, two full rows of eight, so the last one sits at x = 64 in the
    // upper row.
    ASSERT_EQ(many.size(), 16u);
    for (const Queued& q : many)
        EXPECT_EQ(q.text, F);
    EXPECT_EQ(many.back(), (Queued{64, 16, F}));
}

TEST_F(HudTest, NothingWithoutCombatFontOrHealth)
{
    EXPECT_TRUE(Frame(Player(5, 10, "", false)).empty());
    DestroyLiveEntities();
    HUDComponent* noHealth = MakeFrom("<E><Combat/><HUD/></E>")->GetComponent<HUDComponent>();
    EXPECT_TRUE(Frame(noHealth).empty());
    // Without a dialog font the HUD has nothing to draw into. The frames above left the queue
    // empty, so a count of 0 shows that this step added nothing.
    fontHost.font = nullptr;
    HUDComponent* hud = Player(5, 10);
    hud->PostTick(0.016f, ZTickable::kPhaseLate);
    EXPECT_EQ(font.GetQueue().Count(), 0u);
}

TEST_F(HudTest, CountersReadTheDataValues)
{
    // The two spaces between the braces leave room for the item glyph, which is queued as a record
    // of its own; the line break puts ammo and bombs on the second line.
    const std::string braces = "[brace_left]  [brace_right]\n";
    struct Case
    {
        const char* data;
        const char* coins;
        const char* keys;
        const char* ammo;
        const char* bombs;
    } cases[] = {
        {"", "00", "00", "00", "00"},
        {R"(<Data><Datum Name="Coins" Type="Int" Value="7"/><Datum Name="Keys" Type="Int" Value="2"/>)"
         R"(<Datum Name="Bombs" Type="Int" Value="3"/><Datum Name="Ammo" Type="Int" Value="100"/></Data>)",
         "07", "02", "100", "03"},
        // A missing value repeats the one read before it.
        {R"(<Data><Datum Name="Coins" Type="Int" Value="5"/><Datum Name="Ammo" Type="Int" Value="9"/></Data>)",
         "05", "05", "9" /* ammo is read last */, "05"},
        {R"(<Data/>)", "00", "00", "00", "00"},
    };
    for (const Case& c : cases)
    {
        std::string ammo = c.ammo;
        // Counters have at least two digits: "9" is drawn as "09", while "100" stays as it is.
        if (ammo.size() < 2)
            ammo = "0" + ammo;
        const std::string expected = std::string(" [coin]") + c.coins + " [key]" + c.keys + " " + braces +
                                     " [ammo]" + ammo + " [bomb]" + c.bombs + "     ";
        // All four counters form a single record at (72, 16), so the whole text is compared at
        // once.
        EXPECT_EQ(At(Frame(Player(4, 4, c.data)), 72, 16), expected) << c.data;
        DestroyLiveEntities();
    }
}

TEST_F(HudTest, SecondaryItemBetweenTheBraces)
{
    struct Case
    {
        std::string item;
        std::string drawn;
    } cases[] = {
        {"Knife", "[knife]"},
        {"AXE", "[axe]"},
        {"", ""},
        // Too long for the markup buffer: no glyph (and one log line).
        {std::string(300, 'x'), ""},
    };
    for (const Case& c : cases)
    {
        gItem = c.item;
        HUDComponent* hud = Player(4, 4);
        EXPECT_EQ(At(Frame(hud), 152, 16), c.drawn) << c.item.size();
        // Draws again with the same item, so that a result remembered from the first frame must
        // give the same glyph, or again none.
        EXPECT_EQ(At(Frame(hud), 152, 16), c.drawn) << "second frame";
        DestroyLiveEntities();
    }
}

TEST_F(HudTest, TheSecondaryItemIsTheFirstEquippedThere)
{
    // With no source set, the HUD reads the player's own equipment. Knife comes before Axe in
    // Secondary, so it is the one shown; an item in Primary doesn't count.
    HUDComponent::SetItemSource(nullptr);
    const struct
    {
        const char* equipment;
        const char* drawn;
    } cases[] = {
        {R"(<Equipment><Location Name="Secondary" Capacity="2"><Equipment Definition="Knife"/>
             <Equipment Definition="Axe"/></Location></Equipment>)",
         "[knife]"},
        {R"(<Equipment><Location Name="Primary" Capacity="1"><Equipment Definition="Axe"/></Location></Equipment>)",
         ""},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        HUDComponent* hud = Player(4, 4, c.equipment);
        EXPECT_EQ(At(Frame(hud), 152, 16), c.drawn) << c.equipment;
        DestroyLiveEntities();
    }
}

TEST_F(HudTest, TargetBarAndTitle)
{
    struct Case
    {
        i32 health, maxHealth;
        // Each of the eight segments shows 0 to 8 parts of a bar of 64. 13 of 20 fills 13 * 64 /
        // 20 = 41 parts, rounded down: five full segments, one with 1 and two empty.
        std::vector<int> segments;
    } cases[] = {
        {13, 20, {8, 8, 8, 8, 8, 1, 0, 0}},
        {20, 20, {8, 8, 8, 8, 8, 8, 8, 8}},
        {0, 20, {0, 0, 0, 0, 0, 0, 0, 0}},
        // A maximum of 0 or below is an empty bar, not a NaN fill.
        {5, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {5, -3, {0, 0, 0, 0, 0, 0, 0, 0}},
        // Health above the maximum fills the bar and no more.
        {30, 20, {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    for (const Case& c : cases)
    {
        HUDComponent* hud = Player(6, 6);
        ZEntity* enemy = MakeFrom(R"(<E><Health/><Title Section="Enemies" Text="Turret"/></E>)");
        ZHealthComponent* h = enemy->GetComponent<ZHealthComponent>();
        h->health = c.health;
        h->maxHealth = c.maxHealth;
        // The cast from the HUD finds the combat component of the same player, whose target the
        // HUD then reads.
        ComponentCast<CombatComponent>(hud)->SetTarget(ZHandle::FromObject(enemy));
        const std::vector<Queued> q = Frame(hud);
        // Segments start at x = 184 and are 8 apart, so the last is at 240 and the end pieces sit
        // at 176 and 248.
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(At(q, static_cast<f32>(184 + 8 * j), 24), "[bar_" + std::to_string(c.segments[j]) + "]")
                << c.health << "/" << c.maxHealth << " segment " << j;
        EXPECT_EQ(At(q, 176, 24), "[bar_left]");
        EXPECT_EQ(At(q, 248, 24), "[bar_right]");
        EXPECT_EQ(At(q, 184, 16), "title:Turret");
        // The bar comes after the counters, the title last.
        EXPECT_EQ(q.back(), (Queued{184, 16, "title:Turret"}));
        DestroyLiveEntities();
    }
}

TEST_F(HudTest, NoBarForAGoneOrUntitledTarget)
{
    HUDComponent* hud = Player(6, 6);
    // The count for hearts and counters alone, to which a target's bar is compared.
    const size_t base = Frame(hud).size();
    ZEntity* untitled = MakeFrom(R"(<E><Health/></E>)");
    CombatComponent* combat = ComponentCast<CombatComponent>(hud);
    combat->SetTarget(ZHandle::FromObject(untitled));
    EXPECT_EQ(Frame(hud).size(), base);
    ZEntity* gone = MakeFrom(R"(<E><Health/><Title Text="Gone"/></E>)");
    combat->SetTarget(ZHandle::FromObject(gone));
    // Eleven more records: eight segments, two end pieces and the title.
    EXPECT_EQ(Frame(hud).size(), base + 11);
    ZEntity::Destroy(gone);
    // The target is not reset, so the HUD must cope with a handle whose entity is gone.
    EXPECT_EQ(Frame(hud).size(), base);
}

// The fill is health * 64 / maximum, rounded down and kept within 0 to 64: 1 of 3 gives 21, -4 of
// 20 gives 0 and 99 of 20 gives 64. A maximum of 0 or less gives 0 instead of a division.
TEST(HudBarFill, TruncatesAndClamps)
{
    struct Case
    {
        i32 health, maxHealth, fill;
    } cases[] = {{13, 20, 41}, {1, 3, 21}, {0, 20, 0}, {-4, 20, 0}, {20, 20, 64},
                 {99, 20, 64}, {5, 0, 0},  {0, 0, 0},  {5, -1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HUDComponent::BarFill(c.health, c.maxHealth), c.fill) << c.health << "/" << c.maxHealth;
}
} // namespace
