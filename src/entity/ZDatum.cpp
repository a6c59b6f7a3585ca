/*
 * Makes typed records, compares them and does arithmetic on them. All six comparisons rest on
 * Order, which gives -1, 0, 1 or kUnordered, and Compare picks one of them by operator code. Add,
 * Subtract, Min and Max choose their branch by the left type in the same way and return a new
 * record, leaving both operands unchanged.
 */
#include "entity/ZDatum.h"

namespace
{
// -1, 0 or 1 for a ordered pair; 2 when the pair does not order (a NaN, or
// a left type that is not compared at all).
constexpr i32 kUnordered = 2;

// The right type is not checked: MakeInt(5) against MakeFloat(5.0f) compares 5 with the float
// record's intValue, which is 0, and gives 1.
i32 Order(const ZDatum& a, const ZDatum& b)
{
    switch (a.type)
    {
    case kDatumInt:
        return a.intValue < b.intValue ? -1 : (a.intValue > b.intValue ? 1 : 0);
    case kDatumFloat:
        if (a.floatValue < b.floatValue)
            return -1;
        if (a.floatValue > b.floatValue)
            return 1;
        if (a.floatValue == b.floatValue)
            return 0;
        // Reached only when less, greater and equal all fail, which means at least one side is
        // NaN.
        return kUnordered;
    case kDatumBool:
    {
        const u32 x = a.boolValue ? 1u : 0u;
        const u32 y = b.boolValue ? 1u : 0u;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case kDatumHashedString:
    {
        // Orders by signed id, not by text, so an id with the top bit set sorts before 0.
        const i32 x = a.hashValue.GetSignedValue();
        const i32 y = b.hashValue.GetSignedValue();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return kUnordered;
    }
}

bool IsComparedType(u32 type)
{
    // Must name the same types as the cases of Order; a type added only there would answer false
    // to NotEqual.
    return type == kDatumInt || type == kDatumFloat || type == kDatumBool || type == kDatumHashedString;
}
} // namespace

ZDatum ZDatum::MakeInt(i32 value)
{
    // Only the type and its own field are set, so the other fields keep their zero defaults.
    ZDatum d;
    d.type = kDatumInt;
    d.intValue = value;
    return d;
}

ZDatum ZDatum::MakeFloat(f32 value)
{
    ZDatum d;
    d.type = kDatumFloat;
    d.floatValue = value;
    return d;
}

ZDatum ZDatum::MakeBool(bool value)
{
    ZDatum d;
    d.type = kDatumBool;
    d.boolValue = value;
    return d;
}

ZDatum ZDatum::MakeString(const ZString& value)
{
    ZDatum d;
    d.type = kDatumString;
    d.stringValue = value;
    return d;
}

ZDatum ZDatum::MakeHashedString(ZHashedString value)
{
    ZDatum d;
    d.type = kDatumHashedString;
    d.hashValue = value;
    return d;
}

bool ZDatum::Equal(const ZDatum& a, const ZDatum& b) { return Order(a, b) == 0; }

// NaN floats are "not equal"; types that are not compared are not even that.
bool ZDatum::NotEqual(const ZDatum& a, const ZDatum& b)
{
    // Order gives 2 both for a NaN and for a type it does not compare, and the type test tells
    // them apart: NaN against 1.0 is true, two vec2 records are false.
    return IsComparedType(a.type) && Order(a, b) != 0;
}

bool ZDatum::Less(const ZDatum& a, const ZDatum& b) { return Order(a, b) == -1; }

bool ZDatum::LessOrEqual(const ZDatum& a, const ZDatum& b)
{
    const i32 o = Order(a, b);
    return o == -1 || o == 0;
}

bool ZDatum::Greater(const ZDatum& a, const ZDatum& b) { return Order(a, b) == 1; }

bool ZDatum::GreaterOrEqual(const ZDatum& a, const ZDatum& b)
{
    // Both results are tested by value, because o >= 0 would also accept kUnordered (2) and let a
    // NaN pass.
    const i32 o = Order(a, b);
    return o == 1 || o == 0;
}

bool ZDatum::Compare(i32 op, const ZDatum& a, const ZDatum& b)
{
    switch (op)
    {
    case kCompareEqual:
        return Equal(a, b);
    case kCompareNotEqual:
        return NotEqual(a, b);
    case kCompareLess:
        return Less(a, b);
    case kCompareLessOrEqual:
        return LessOrEqual(a, b);
    case kCompareGreater:
        return Greater(a, b);
    case kCompareGreaterOrEqual:
        return GreaterOrEqual(a, b);
    default:
        // Covers kCompareNone and codes outside 1 to 6.
        return false;
    }
}

// Integer arithmetic wraps (two's complement) instead of overflowing.
namespace
{
// Signed overflow is undefined in C++, so the sum is done unsigned: 2147483647 + 1 gives
// -2147483648.
i32 WrapAdd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 WrapSub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
} // namespace

ZDatum ZDatum::Add(const ZDatum& a, const ZDatum& b)
{
    if (a.type == kDatumInt)
        return MakeInt(WrapAdd(a.intValue, b.intValue));
    if (a.type == kDatumFloat)
        return MakeFloat(a.floatValue + b.floatValue);
    return ZDatum();
}

ZDatum ZDatum::Subtract(const ZDatum& a, const ZDatum& b)
{
    if (a.type == kDatumInt)
        return MakeInt(WrapSub(a.intValue, b.intValue));
    if (a.type == kDatumFloat)
        return MakeFloat(a.floatValue - b.floatValue);
    return ZDatum();
}

ZDatum ZDatum::Min(const ZDatum& a, const ZDatum& b)
{
    if (a.type == kDatumInt)
        return MakeInt(b.intValue < a.intValue ? b.intValue : a.intValue);
    // A comparison with NaN is false, so the left value is kept: Min(1, NaN) is 1 and Min(NaN, 1)
    // is NaN. Max behaves the same way.
    if (a.type == kDatumFloat)
        return MakeFloat(b.floatValue < a.floatValue ? b.floatValue : a.floatValue);
    return ZDatum();
}

ZDatum ZDatum::Max(const ZDatum& a, const ZDatum& b)
{
    if (a.type == kDatumInt)
        return MakeInt(b.intValue > a.intValue ? b.intValue : a.intValue);
    if (a.type == kDatumFloat)
        return MakeFloat(b.floatValue > a.floatValue ? b.floatValue : a.floatValue);
    return ZDatum();
}
