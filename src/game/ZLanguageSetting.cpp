/*
 * Checks that a name is a single folder name, and passes the language setting to the localization
 * hooks with null treated as empty.
 */
#include "game/ZLanguageSetting.h"

#include <cstring>

#include "core/ZString.h"
#include "game/ZUIHooks.h"

bool ZLanguageSetting::IsFolderName(const char* name)
{
    if (!name || !*name)
        return false;
    if (strchr(name, '/') || strchr(name, '\\'))
        return false;
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

void ZLanguageSetting::Apply(const char* name)
{
    if (!name)
        name = "";
    ZUIHooks* ui = ZUIHooks::Get();
    const bool placeholder = ZString(name).EqualsNoCase("xxx");
    ui->SetLocalizedPath(placeholder ? "" : name, false);
    // Set on every call, so leaving "xxx" switches the mode off again.
    ui->SetPlaceholder(placeholder);
}
