// The data component: an entity's named, typed values ("Data").
//
// Definition and saved form alike: children "Datum" with "Name", "Type"
// and "Value" attributes. Type words (any case) and value texts:
//   Int "%d", Float "%f", Bool "true"/"false", Vec2/Vec3/Vec4 up to four
//   numbers separated by spaces ("%f %f ..."), String as is, HashedString
//   (hashed, written as its text); Quat, Handle, VoidPtr and Callback
//   create an empty value and carry no "Value".
// Saved state applied after the definition replaces the readable values
// and leaves the others as they are.
#pragma once

#include "core/EZNode.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "entity/ZDatum.h"
#include "entity/ZSerialComponent.h"

class ZDataComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZDataComponent, ZSerialComponent)

public:
    typedef ZMap<ZHashedString, ZDatum> DatumMap;

    ZDataComponent() = default;
    ~ZDataComponent() override = default;

    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override;

    // Adds an empty value under the name when it has none.
    void InitDatum(ZHashedString name);
    bool HasDatum(ZHashedString name) const;
    // Replaces an existing value wholly; false (nothing stored) when the
    // name has no value.
    bool SetDatum(ZHashedString name, const ZDatum& value);
    // Copies the value out; false (out unchanged) when the name has none.
    bool GetDatum(ZHashedString name, ZDatum& out) const;

    // The stored value becomes value op operand (ZDatum arithmetic); false
    // and nothing changed when the name has no value.
    bool AddToDatum(ZHashedString name, const ZDatum& operand);
    bool SubtractFromDatum(ZHashedString name, const ZDatum& operand);
    bool MinDatum(ZHashedString name, const ZDatum& operand);
    bool MaxDatum(ZHashedString name, const ZDatum& operand);

    // Removes every value.
    void ClearData();

    const DatumMap& GetData() const { return data; }

private:
    DatumMap data;
};
