/*
 * Turns the definition's name into an allegiance code by looking it up in a table of hashed names.
 */
#include "components/ZAllegianceComponent.h"

void ZAllegianceComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString nameKey("Name");
    // The order must match the enum, because the index found is stored as the code: "Enemy" at 2
    // is kEnemy.
    static const ZHashedString names[] = {ZHashedString("None"), ZHashedString("Player"), ZHashedString("Enemy"),
                                          ZHashedString("Environmental")};
    const ZString* text = definition.FindValue(nameKey);
    if (!text)
        return;
    const ZHashedString name = text->Length() > 0 ? ZHashedString(text->GetText()) : ZHashedString();
    for (i32 code = kNone; code <= kEnvironmental; ++code)
    {
        if (names[code] == name)
        {
            allegiance = code;
            return;
        }
    }
}
