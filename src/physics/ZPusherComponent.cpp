/*
 * Reads the two push permissions after the base definition; a value that is present but not "true"
 * switches its permission off.
 */
#include "physics/ZPusherComponent.h"

void ZPusherComponent::Define(const EZNode& definition, bool fromSavedState)
{
    ZDefinedComponent::Define(definition, fromSavedState);
    static const ZHashedString canBePushed("CanBePushed");
    static const ZHashedString canPush("CanPush");
    if (const ZString* text = definition.FindValue(canBePushed))
        CanBePushed = text->EqualsNoCase("true");
    if (const ZString* text = definition.FindValue(canPush))
        CanPush = text->EqualsNoCase("true");
}
