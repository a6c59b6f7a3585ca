// The Language setting names the folder of the language's string files
// under the localization folders. Only a single path component is accepted,
// so the setting can never reach outside those folders.
#pragma once

class ZLanguageSetting
{
public:
    // True for a non-empty name holding no "/" or "\" and other than "."
    // and "..".
    static bool IsFolderName(const char* name);

    // Puts a language into effect in the localization manager: the empty
    // text uses the default strings only; "xxx" (any case) uses the default
    // strings in placeholder mode (every visible character shown as "X");
    // any other folder name loads that language's strings. A name that is
    // not a single folder name is refused with a log line: the default
    // strings are used.
    static void Apply(const char* name);
};
