/*
 * Builds a fresh settings record per call, letting the installed query overwrite the neutral
 * defaults.
 */
#include "render/ZRenderSettings.h"

namespace
{
ZRenderSettings::Query gQuery = nullptr;
}

void ZRenderSettings::SetQuery(Query query) { gQuery = query; }

ZRenderSettings ZRenderSettings::Get()
{
    ZRenderSettings settings;
    if (gQuery)
        gQuery(settings);
    return settings;
}
