#include "game/ZLanguageSetting.h"

#include <cstring>

#include "core/ZLog.h"
#include "core/ZString.h"
#include "core/ZTempString.h"
#include "game/standins/UIStandIn.h"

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
    ZLocMgr* loc = ZLocMgr::GetInstance();
    if (!*name)
    {
        loc->SetLocalizedPath("", false);
        loc->placeholder = false;
    }
    else if (ZString(name).EqualsNoCase("xxx"))
    {
        loc->SetLocalizedPath("", false);
        loc->placeholder = true;
    }
    else if (IsFolderName(name))
    {
        loc->SetLocalizedPath(name, false);
        loc->placeholder = false;
    }
    else
    {
        ZLog::LogLine(ZTempString::Format("Language \"%s\" is not a folder name; using the default language.", name));
        loc->SetLocalizedPath("", false);
        loc->placeholder = false;
    }
}
