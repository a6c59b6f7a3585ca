// Looking a text up through the localization manager against reading the
// same key straight from its string table (ZINIFile::GetValue). Target: a
// hit in the current language costs at most twice the direct read; the
// fall-back to the default text is measured beside them.
//
// The tables hold 20 sections of 20 keys; the language translates the even
// keys of every section.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/ZINIFile.h"
#include "ui/ZLocMgr.h"

namespace
{
const ZHashedString& File()
{
    static const ZHashedString file("Menus");
    return file;
}

ZHashedString Section(int i)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Section%d", i);
    return ZHashedString(text);
}

ZHashedString Key(int i)
{
    char text[32];
    std::snprintf(text, sizeof(text), "Key%d", i);
    return ZHashedString(text);
}

// The manager with both tables filled (once).
ZLocMgr* Tables()
{
    ZLocMgr* loc = ZLocMgr::GetInstance();
    if (loc->defaultTables.Count() > 0)
        return loc;
    ZINIFile* defaults = new ZINIFile();
    ZINIFile* language = new ZINIFile();
    for (int s = 0; s < 20; ++s)
        for (int k = 0; k < 20; ++k)
        {
            defaults->SetValue(Section(s), Key(k), "Default text of a menu entry");
            if (k % 2 == 0)
                language->SetValue(Section(s), Key(k), "Texte traduit d'une entree");
        }
    loc->defaultTables.FindOrInsert(File()) = defaults;
    loc->localizedTables.FindOrInsert(File()) = language;
    return loc;
}

void BM_DirectGetValue(benchmark::State& state)
{
    const ZINIFile* table = Tables()->localizedTables.Get(File());
    const ZHashedString section = Section(11), key = Key(6);
    for (auto _ : state)
    {
        ZString text;
        table->GetValue(section, key, text);
        benchmark::DoNotOptimize(text.GetText());
    }
}
BENCHMARK(BM_DirectGetValue);

void BM_GetStringLocalizedHit(benchmark::State& state)
{
    const ZLocMgr* loc = Tables();
    const ZHashedString section = Section(11), key = Key(6);
    for (auto _ : state)
    {
        const ZString text = loc->GetString(File(), section, key);
        benchmark::DoNotOptimize(text.GetText());
    }
}
BENCHMARK(BM_GetStringLocalizedHit);

void BM_GetStringDefaultFallback(benchmark::State& state)
{
    const ZLocMgr* loc = Tables();
    const ZHashedString section = Section(11), key = Key(7);
    for (auto _ : state)
    {
        const ZString text = loc->GetString(File(), section, key);
        benchmark::DoNotOptimize(text.GetText());
    }
}
BENCHMARK(BM_GetStringDefaultFallback);
}  // namespace

BENCHMARK_MAIN();
