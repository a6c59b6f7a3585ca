// A prompt that names the input a control is bound to ("[Enter]" on the
// keyboard, a button glyph on a pad) and caches its text until the binding
// to show changes (ZControlMap::GetBindingText).
//
// Every prompt is a registered instance, so a language change reaches it
// through Invalidate and its next request builds the text anew. The class
// is defined here in full, so code that uses prompts links the entity
// library's registered-instance list itself.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZRegisteredInstance.h"
#include "core/ZString.h"
#include "input/ZInputTypes.h"

class ZBindingPrompt : public ZRegisteredInstance
{
public:
    ZBindingPrompt() : group(""), control("") {}
    ~ZBindingPrompt() override = default;

    // Forgets the binding the text was built for.
    void Invalidate() override { shownBinding = ZInputBinding(); }

    ZHashedString group;
    ZHashedString control;
    bool brackets = false;
    ZString text;
    ZInputBinding shownBinding;
};
