// The Language setting names the folder of the language's string files
// under the localization folders. Only a single path component names a
// language folder, so the setting can never reach outside those folders;
// the localization manager refuses any other name.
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
    // any other name is handed on as the language (a name that is not a
    // single folder name loads nothing, with a log line).
    static void Apply(const char* name);
};
