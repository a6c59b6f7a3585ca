// A typed value: named data values of entities and the operands of script
// comparisons.
//
// The record carries one field per type whatever its type; only the field
// of its own type is meaningful. A new record has type none and every field
// zero (the hashed-string field holds the value 0, which is not the empty
// hashed string). Comparisons and arithmetic look at the left record's type
// and read the right record's field of that kind, whatever its own type.
#pragma once

#include "core/ZHandle.h"
#include "core/ZHashedString.h"
#include "core/ZMath.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

enum ZDatumType : u32
{
    kDatumNone = 0,
    kDatumInt = 1,
    kDatumFloat = 2,
    kDatumBool = 3,
    kDatumVec2 = 4,
    kDatumVec3 = 5,
    kDatumVec4 = 6,
    kDatumMatrix = 7, // no name and no text form
    kDatumQuat = 8,
    kDatumString = 9,
    kDatumHashedString = 10,
    kDatumHandle = 11,
    kDatumPointer = 12,
    kDatumCallback = 13,
};

// Comparison operators of script conditions ("eq" .. "ge"); 0 is none.
enum ZDatumCompare : i32
{
    kCompareNone = 0,
    kCompareEqual = 1,
    kCompareNotEqual = 2,
    kCompareLess = 3,
    kCompareLessOrEqual = 4,
    kCompareGreater = 5,
    kCompareGreaterOrEqual = 6,
};

struct ZDatum
{
    u32 type = kDatumNone;
    i32 intValue = 0;
    f32 floatValue = 0.0f;
    bool boolValue = false;
    ZVector2 vec2;
    ZVector3 vec3;
    ZVector4 vec4;
    ZMatrix4 matrix;
    ZQuaternion quat{0.0f, 0.0f, 0.0f, 0.0f};
    ZString stringValue;
    ZHashedString hashValue = ZHashedString::FromValue(0);
    ZHandle handle;
    u32 pointer = 0;
    u32 callback = 0;

    static ZDatum MakeInt(i32 value);
    static ZDatum MakeFloat(f32 value);
    static ZDatum MakeBool(bool value);
    static ZDatum MakeString(const ZString& value);
    static ZDatum MakeHashedString(ZHashedString value);

    // The left type decides (int signed, float with NaN unordered, bool as
    // unsigned bytes, hashed string as signed ids); every other left type
    // answers false to all six, "not equal" included.
    static bool Equal(const ZDatum& a, const ZDatum& b);
    static bool NotEqual(const ZDatum& a, const ZDatum& b);
    static bool Less(const ZDatum& a, const ZDatum& b);
    static bool LessOrEqual(const ZDatum& a, const ZDatum& b);
    static bool Greater(const ZDatum& a, const ZDatum& b);
    static bool GreaterOrEqual(const ZDatum& a, const ZDatum& b);
    // One of the six by operator code; kCompareNone gives false.
    static bool Compare(i32 op, const ZDatum& a, const ZDatum& b);

    // Arithmetic with the left value's type: int and float fields; any
    // other left type gives an empty record.
    static ZDatum Add(const ZDatum& a, const ZDatum& b);
    static ZDatum Subtract(const ZDatum& a, const ZDatum& b);
    static ZDatum Min(const ZDatum& a, const ZDatum& b);
    static ZDatum Max(const ZDatum& a, const ZDatum& b);
};
