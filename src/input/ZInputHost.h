// What the input subsystem asks of the application around it: the default
// bindings, whether a cinematic blocks input, localized input names, the
// demo station's device family, text decoding and the cursor. The game
// object installs its host at construction; until then (and in tools) the
// defaults here answer: no defaults, nothing blocks, names are their keys.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZInputHost
{
public:
    virtual ~ZInputHost() = default;

    // Sets the default bindings (the control map has cleared every binding
    // first).
    virtual void SetUpDefaultControlBindings() {}
    // While true every query on a blockable group answers 0 or false.
    virtual bool IsBlockingInput() { return false; }
    // The control map's active device family changed.
    virtual void OnActiveFamilyChanged() {}
    // A localized string by file, section and key.
    virtual ZString GetString(ZHashedString file, ZHashedString section, ZHashedString key)
    {
        const char* text = key.GetString();
        return ZString(text ? text : "");
    }
    // The device family whose prompts a demo station shows whatever was
    // pressed; 0 when not in demo mode.
    virtual i32 GetDemoFamily() { return 0; }
    // Whether texts are UTF-8 (else one byte is one character).
    virtual bool UsesUTF8Strings() { return true; }

    // The installed host (never null: a default one when none is set).
    static ZInputHost* Get();
    // Installs a host (null restores the default); the caller keeps it.
    static void Set(ZInputHost* host);
};
