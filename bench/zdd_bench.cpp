// Loading a large data-definition file from a package, against a plain
// read of the same bytes from the same package file.
//
// At start-up a tree shaped like the game's entity definitions (entities
// with a few values and component children, a shared vocabulary of keys,
// numbers, names and the odd sentence as values) is written as a .zdd of a
// few MB by the packing tool's code and packed into a temporary .zpk, which
// becomes the stream manager's only source.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "core/EZNode.h"
#include "core/ZStreamMgr.h"
#include "zpack/ZDataText.h"
#include "zpack/ZPackWriter.h"

namespace
{
const char* const kFileName = "Defs\\Big.zdd";

struct BigPackage
{
    std::string folder;
    std::string path;
    i32 offset = 0;
    i32 size = 0;

    BigPackage()
    {
        char pattern[] = "/tmp/zolt-zdd-bench-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder = pattern;
        path = folder + "/Bench.zpk";

        static const char* const keys[] = {"Class", "Template", "Speed", "Health", "Sprite", "Layer", "Offset",
                                           "Scale", "Colour", "Sound", "Damage", "Radius", "Mass", "Friction",
                                           "Description", "Script", "Flags", "Priority", "Group", "Count"};
        const u32 keyCount = sizeof(keys) / sizeof(keys[0]);
        static const char* const components[] = {"Physics", "Render", "Health", "Collision", "Animation", "Logic"};

        EZNode root;
        root.SetName(ZHashedString("Definitions"));
        u32 seed = 12345;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        char text[128];
        const u32 entities = 9000;
        root.GetChildren().Resize(entities);
        for (u32 e = 0; e < entities; ++e)
        {
            EZNode& entity = root.GetChildren()[e];
            entity.SetName(ZHashedString("Entity"));
            std::snprintf(text, sizeof(text), "Entity_%05u", e);
            entity.SetValue(ZHashedString("Name"), text);
            entity.GetChildren().Resize(3);
            for (u32 c = 0; c < 4; ++c)
            {
                EZNode& node = c == 0 ? entity : entity.GetChildren()[c - 1];
                if (c > 0)
                    node.SetName(ZHashedString(components[next() % 6]));
                for (u32 v = 0; v < 5; ++v)
                {
                    const char* key = keys[next() % keyCount];
                    switch (next() % 4)
                    {
                    case 0:
                        std::snprintf(text, sizeof(text), "%u.%02u", next() % 1000, next() % 100);
                        break;
                    case 1:
                        std::snprintf(text, sizeof(text), "%u", next() % 100000);
                        break;
                    case 2:
                        std::snprintf(text, sizeof(text), "Asset_%s_%04u", key, next() % 10000);
                        break;
                    default:
                        std::snprintf(text, sizeof(text), "A line of text for %s number %u, as dialog would hold.", key,
                                      next() % 1000);
                        break;
                    }
                    node.SetValue(ZHashedString(key), text);
                }
            }
        }

        char* bytes = nullptr;
        size_t length = 0;
        FILE* memory = open_memstream(&bytes, &length);
        if (!memory || !ZDataText::WriteZdd(root, memory))
            std::abort();
        std::fclose(memory);
        ZPackWriter writer;
        ZString error;
        if (!writer.AddData(kFileName, bytes, static_cast<u32>(length), &error) || !writer.Write(path.c_str(), &error))
            std::abort();
        std::free(bytes);

        ZStreamMgr* streams = ZStreamMgr::GetInstance();
        streams->ClearSources();
        streams->AddPackageSource(path.c_str());
        ZString location;
        streams->GetFileLocation(kFileName, &size, &offset, &location);
        if (size <= 0)
            std::abort();
    }

    ~BigPackage()
    {
        ZStreamMgr::DestroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

BigPackage& Package()
{
    static BigPackage package;
    return package;
}

// fopen, seek and fread of the stored bytes into a new buffer.
void BM_PlainReadFromPackage(benchmark::State& state)
{
    BigPackage& package = Package();
    for (auto _ : state)
    {
        FILE* file = std::fopen(package.path.c_str(), "rb");
        char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(package.size) + 1));
        std::fseek(file, package.offset, SEEK_SET);
        const size_t n = std::fread(buffer, 1, static_cast<size_t>(package.size), file);
        std::fclose(file);
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(n);
        state.PauseTiming();
        std::free(buffer);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * package.size);
}
BENCHMARK(BM_PlainReadFromPackage)->Unit(benchmark::kMillisecond);

// The whole load of a data file: the source search, the read and the
// checked parse into a tree.
void BM_ZddLoadFromPackage(benchmark::State& state)
{
    BigPackage& package = Package();
    for (auto _ : state)
    {
        EZNode node;
        if (!node.LoadFile(kFileName))
            state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(node);
        // Freeing the tree is not part of loading it.
        state.PauseTiming();
        node.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * package.size);
    state.counters["MB"] = static_cast<double>(package.size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ZddLoadFromPackage)->Unit(benchmark::kMillisecond);
} // namespace
