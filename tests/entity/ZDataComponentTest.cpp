/*
 * Checks how a data component reads named values from nodes, stores them and writes them back, and
 * how single values are added, compared and limited. Values enter through Define or through
 * InitDatum followed by SetDatum, and leave through GetDatum or SerializeState. The round-trip
 * test feeds the written form into a second component and compares the two texts. The tables for
 * arithmetic and comparison rest on one rule: the left operand's type chooses the field that is
 * read from both sides, with no conversion.
 */
#include <cmath>
#include <limits>

#include "ScriptTestUtil.h"

namespace
{
// Returns a pointer to the text, or null when the attribute is absent; AttrText relies on that
// null.
const ZString* Attr(const EZNode& node, const char* key) { return node.FindValue(ZHashedString(key)); }

// Gives a missing attribute a visible text, so that an expected absence can be written in the same
// table column as an expected value.
std::string AttrText(const EZNode& node, const char* key)
{
    const ZString* v = Attr(node, key);
    return v ? v->GetText() : "(none)";
}

// Fourteen elements go in and twelve values come out, because an element without a name or without
// a type makes nothing. An unsupported type such as Quat still makes the name, but with an empty
// value.
TEST(DataComponent, DefinitionTypesAndSavedForm)
{
    TestEntity entity;
    ZDataComponent* data = entity.Add<ZDataComponent>();
    data->Define(NodeFromXml(R"(
        <Datum Name="HP" Type="Int" Value="3"/>
        <Datum Name="Speed" Type="float" Value="1.5"/>
        <Datum Name="On" Type="BOOL" Value="yes"/>
        <Datum Name="Pos" Type="Vec3" Value="1 2"/>
        <Datum Name="Size" Type="Vec2" Value="4 5 6"/>
        <Datum Name="Tint" Type="Vec4" Value="0.5 0.25 1 2"/>
        <Datum Name="Label" Type="String" Value="Hello there"/>
        <Datum Name="Kind" Type="HashedString" Value="Bat"/>
        <Datum Name="Turn" Type="Quat" Value="1 2 3 4"/>
        <Datum Name="Who" Type="Handle"/>
        <Datum Name="NoType" Value="1"/>
        <Datum Type="Int" Value="1"/>
        <Datum Name="Odd" Type="Matrix" Value="1"/>
        <Datum Name="Blank" Type="Int"/>)"),
                 false);

    struct Case
    {
        const char* name;
        u32 type;
        const char* savedType;
        const char* savedValue;
    };
    // The saved form is normalised: type names in lower case, "yes" as "true", floats with six
    // decimals. "1 2" read as a Vec3 gets z = 0, the third number given to a Vec2 is dropped, and
    // an Int without a value is 0.
    const Case cases[] = {
        {"HP", kDatumInt, "int", "3"},
        {"Speed", kDatumFloat, "float", "1.500000"},
        {"On", kDatumBool, "bool", "true"},
        {"Pos", kDatumVec3, "vec3", "1.000000 2.000000 0.000000"},
        {"Size", kDatumVec2, "vec2", "4.000000 5.000000"},
        {"Tint", kDatumVec4, "vec4", "0.500000 0.250000 1.000000 2.000000"},
        {"Label", kDatumString, "string", "Hello there"},
        {"Kind", kDatumHashedString, "hashedstring", "Bat"},
        {"Turn", kDatumNone, "(none)", "(none)"},
        {"Who", kDatumNone, "(none)", "(none)"},
        {"Odd", kDatumNone, "(none)", "(none)"},
        {"Blank", kDatumInt, "int", "0"},
    };
    // The count shows that nothing beyond the table was stored, which the lookups by name below
    // could not reveal.
    EXPECT_EQ(data->GetData().Count(), sizeof(cases) / sizeof(cases[0]));
    EXPECT_FALSE(data->HasDatum(ZHashedString("NoType")));

    EZNode saved;
    data->SerializeState(saved);
    for (const Case& k : cases)
    {
        ZDatum d;
        ASSERT_TRUE(data->GetDatum(ZHashedString(k.name), d)) << k.name;
        EXPECT_EQ(d.type, k.type) << k.name;
        const EZNode* found = nullptr;
        // Finds the saved child by name, so the check does not depend on the order in which the
        // values are written.
        for (const EZNode& child : saved.GetChildren())
            if (AttrText(child, "Name") == k.name)
                found = &child;
        ASSERT_NE(found, nullptr) << k.name;
        EXPECT_EQ(found->GetName(), ZHashedString("Datum"));
        EXPECT_EQ(AttrText(*found, "Type"), k.savedType) << k.name;
        EXPECT_EQ(AttrText(*found, "Value"), k.savedValue) << k.name;
    }
    ZDatum pos;
    data->GetDatum(ZHashedString("Pos"), pos);
    EXPECT_EQ(pos.vec3.z, 0.0f);

    // The saved form read back gives the same values; values saved without
    // a type (the empty ones) are not made again.
    TestEntity again;
    ZDataComponent* copy = again.Add<ZDataComponent>();
    copy->Define(saved, true);
    EZNode resaved;
    copy->SerializeState(resaved);
    // Of the twelve saved values, Turn, Who and Odd carry no type and are skipped on reading,
    // which leaves nine.
    EXPECT_EQ(resaved.GetChildren().Count(), 9u);
    for (const EZNode& child : resaved.GetChildren())
    {
        // Pairs the children by name; the names are unique, so each restored value is compared
        // with exactly one original.
        for (const EZNode& original : saved.GetChildren())
        {
            if (AttrText(original, "Name") != AttrText(child, "Name"))
                continue;
            EXPECT_EQ(AttrText(child, "Type"), AttrText(original, "Type"));
            EXPECT_EQ(AttrText(child, "Value"), AttrText(original, "Value"));
        }
    }
}

// The saved state replaces HP, 3 becoming 8, but an entry of a type that cannot be read must not
// wipe out the value already stored under its name.
TEST(DataComponent, SavedStateReplacesReadableValuesOnly)
{
    TestEntity entity;
    ZDataComponent* data = entity.Add<ZDataComponent>();
    data->Define(NodeFromXml(R"(<Datum Name="HP" Type="Int" Value="3"/><Datum Name="Q" Type="Quat"/>)"), false);
    // The matrix is built by hand because the text form has no readable matrix type.
    ZDatum matrix;
    matrix.type = kDatumMatrix;
    matrix.matrix.m[0][0] = 2.0f;
    data->InitDatum(ZHashedString("M"));
    data->SetDatum(ZHashedString("M"), matrix);

    EZNode saved;
    data->SerializeState(saved);
    for (const EZNode& child : saved.GetChildren())
    {
        if (AttrText(child, "Name") == "M")
        {
            EXPECT_EQ(child.GetValues().Count(), 1u); // the name alone
        }
    }

    // The true marks the nodes as saved state. M arrives as a Quat, which cannot be read, so the
    // matrix has to survive.
    data->Define(NodeFromXml(R"(<Datum Name="HP" Type="Int" Value="8"/><Datum Name="M" Type="Quat"/>)"), true);
    ZDatum d;
    data->GetDatum(ZHashedString("HP"), d);
    EXPECT_EQ(d.intValue, 8);
    data->GetDatum(ZHashedString("M"), d);
    EXPECT_EQ(d.type, kDatumMatrix);
    EXPECT_EQ(d.matrix.m[0][0], 2.0f);
}

// A name must be created by InitDatum, or by a definition, before it can be used. SetDatum on an
// unknown name returns false and does not create it.
TEST(DataComponent, SetAndGetNeedAnInitialisedName)
{
    TestEntity entity;
    ZDataComponent* data = entity.Add<ZDataComponent>();
    // Starts at 4 to show that a failed GetDatum leaves the caller's value as it was.
    ZDatum d = ZDatum::MakeInt(4);
    EXPECT_FALSE(data->SetDatum(ZHashedString("X"), ZDatum::MakeInt(1)));
    EXPECT_FALSE(data->HasDatum(ZHashedString("X")));
    EXPECT_FALSE(data->GetDatum(ZHashedString("X"), d));
    EXPECT_EQ(d.intValue, 4);
    EXPECT_FALSE(data->MinDatum(ZHashedString("X"), d));
    // After this the name exists with an empty value, so GetDatum succeeds and overwrites d with
    // type none. Success therefore means that the name is known, not that it holds something.
    data->InitDatum(ZHashedString("X"));
    EXPECT_TRUE(data->GetDatum(ZHashedString("X"), d));
    EXPECT_EQ(d.type, kDatumNone);
    ZHashedString name;
    data->GetDataName(name);
    EXPECT_EQ(name, ZHashedString("Data"));
}

// Makes a float value with a chosen int field, so that a test of int plus float has a known number
// in the field that is really read.
ZDatum FloatWithInt(f32 f, i32 i)
{
    ZDatum d = ZDatum::MakeFloat(f);
    d.intValue = i;
    return d;
}

// The right operand's type is not looked at. Int 5 plus float 2.5 gives 5, since the float's int
// field is 0, and float 1.5 plus int 2 stays 1.5. Types other than int and float on the left give
// an empty result.
TEST(Datum, ArithmeticByTheLeftType)
{
    enum Op
    {
        Add,
        Sub,
        Min,
        Max
    };
    struct Case
    {
        const char* what;
        ZDatum left;
        Op op;
        ZDatum right;
        u32 type;
        f32 value; // int or float field of the result
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // One column holds the expected number for both types. The wrapped sum of 2147483647 and 1 is
    // -2147483648, a power of two that a float holds exactly.
    const Case cases[] = {
        {"int + int", ZDatum::MakeInt(5), Add, ZDatum::MakeInt(2), kDatumInt, 7},
        {"int + float", ZDatum::MakeInt(5), Add, FloatWithInt(2.5f, 0), kDatumInt, 5},
        {"int - int", ZDatum::MakeInt(5), Sub, ZDatum::MakeInt(7), kDatumInt, -2},
        {"float + float", ZDatum::MakeFloat(1.5f), Add, ZDatum::MakeFloat(2.0f), kDatumFloat, 3.5f},
        {"float + int", ZDatum::MakeFloat(1.5f), Add, ZDatum::MakeInt(2), kDatumFloat, 1.5f},
        {"min float", ZDatum::MakeFloat(1.0f), Min, ZDatum::MakeFloat(-2.0f), kDatumFloat, -2.0f},
        {"max int", ZDatum::MakeInt(4), Max, ZDatum::MakeInt(9), kDatumInt, 9},
        {"min int", ZDatum::MakeInt(4), Min, ZDatum::MakeInt(9), kDatumInt, 4},
        {"max float", ZDatum::MakeFloat(4), Max, ZDatum::MakeFloat(-9), kDatumFloat, 4},
        {"string - int", ZDatum::MakeString(ZString("s")), Sub, ZDatum::MakeInt(1), kDatumNone, 0},
        {"bool + bool", ZDatum::MakeBool(true), Add, ZDatum::MakeBool(true), kDatumNone, 0},
        {"none max", ZDatum(), Max, ZDatum::MakeInt(1), kDatumNone, 0},
        {"int wraps", ZDatum::MakeInt(2147483647), Add, ZDatum::MakeInt(1), kDatumInt, -2147483648.0f},
        {"float nan", ZDatum::MakeFloat(1), Add, ZDatum::MakeFloat(nan), kDatumFloat, nan},
    };
    for (const Case& k : cases)
    {
        ZDatum r;
        switch (k.op)
        {
        case Add: r = ZDatum::Add(k.left, k.right); break;
        case Sub: r = ZDatum::Subtract(k.left, k.right); break;
        case Min: r = ZDatum::Min(k.left, k.right); break;
        case Max: r = ZDatum::Max(k.left, k.right); break;
        }
        EXPECT_EQ(r.type, k.type) << k.what;
        if (k.type == kDatumInt)
        {
            EXPECT_EQ(static_cast<f32>(r.intValue), k.value) << k.what;
        }
        else if (k.type == kDatumFloat && std::isnan(k.value))
        {
            // NaN is unequal even to itself, so this case has to be caught before the plain
            // comparison below.
            EXPECT_TRUE(std::isnan(r.floatValue)) << k.what;
        }
        else if (k.type == kDatumFloat)
        {
            EXPECT_EQ(r.floatValue, k.value) << k.what;
        }
    }

    // Through the component: the stored value is replaced.
    TestEntity entity;
    ZDataComponent* data = entity.Add<ZDataComponent>();
    data->InitDatum(ZHashedString("S"));
    data->SetDatum(ZHashedString("S"), ZDatum::MakeString(ZString("x")));
    // The call returns true because the name exists, even though string minus int has no result;
    // the empty value then replaces "x".
    EXPECT_TRUE(data->SubtractFromDatum(ZHashedString("S"), ZDatum::MakeInt(1)));
    ZDatum s;
    data->GetDatum(ZHashedString("S"), s);
    EXPECT_EQ(s.type, kDatumNone);
}

// Int 3 against float 3.0 compares 3 with the float's int field, 0, and so counts as greater. NaN
// answers only to "not equal". Strings and empty values fail every comparison, "not equal"
// included.
TEST(Datum, ComparisonsByTheLeftType)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // Expected answers of eq, ne, lt, le, gt, ge.
    struct Case
    {
        const char* what;
        ZDatum left, right;
        bool eq, ne, lt, le, gt, ge;
    };
    const Case cases[] = {
        {"int 3 / int 3", ZDatum::MakeInt(3), ZDatum::MakeInt(3), 1, 0, 0, 1, 0, 1},
        {"int -1 / int 2", ZDatum::MakeInt(-1), ZDatum::MakeInt(2), 0, 1, 1, 1, 0, 0},
        {"int 3 / float 3.0", ZDatum::MakeInt(3), ZDatum::MakeFloat(3.0f), 0, 1, 0, 0, 1, 1},
        {"float nan / float 1", ZDatum::MakeFloat(nan), ZDatum::MakeFloat(1), 0, 1, 0, 0, 0, 0},
        {"float 1 / float 2", ZDatum::MakeFloat(1), ZDatum::MakeFloat(2), 0, 1, 1, 1, 0, 0},
        {"bool true / bool false", ZDatum::MakeBool(true), ZDatum::MakeBool(false), 0, 1, 0, 0, 1, 1},
        {"hash a / hash a", ZDatum::MakeHashedString(ZHashedString("a")), ZDatum::MakeHashedString(ZHashedString("A")),
         1, 0, 0, 1, 0, 1},
        {"string / string", ZDatum::MakeString(ZString("a")), ZDatum::MakeString(ZString("a")), 0, 0, 0, 0, 0, 0},
        {"none / none", ZDatum(), ZDatum(), 0, 0, 0, 0, 0, 0},
    };
    for (const Case& k : cases)
    {
        // The answers are listed in the order of the comparison constants, and op - 1 picks the
        // matching one. Reordering either side would shift every expectation.
        const bool expected[] = {k.eq, k.ne, k.lt, k.le, k.gt, k.ge};
        for (i32 op = kCompareEqual; op <= kCompareGreaterOrEqual; ++op)
            EXPECT_EQ(ZDatum::Compare(op, k.left, k.right), expected[op - 1]) << k.what << " op " << op;
        // The "no comparison" operator is false whatever the operands are.
        EXPECT_FALSE(ZDatum::Compare(kCompareNone, k.left, k.right));
    }
}
} // namespace
