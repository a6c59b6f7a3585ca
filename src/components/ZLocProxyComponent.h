// The loc proxy: for an entity that speaks, the string section that holds
// each of its localized keys. A dialog placeholder "[key:loc]" names a key;
// the speaker's proxy gives the section, and the game's string look-up
// finds the key there in its "Strings" file (ZDialogText.h).
//
// Definition (data names "Loc" and "LocProxy"): "Key", "Section" and
// "Text" (which must be there; its value is not used) record one key ->
// section; a later definition of the same key wins. Nothing else: no
// ticking, no messages of its own, nothing saved.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "entity/ZSerialComponent.h"

class ZLocProxyComponent : public ZSerialComponent
{
    Z_DECLARE_TYPE(ZLocProxyComponent, ZSerialComponent)

public:
    void Define(const EZNode& definition, bool fromSavedState) override;
    void GetDataName(ZHashedString& out) const override;
    void SerializeState(EZNode& out) override {}

    // The key's section; a key without one gets an entry of the identifier
    // 0, which is returned.
    ZHashedString GetSection(ZHashedString key);

    ZMap<ZHashedString, ZHashedString> sections;
};
