// .zdd images from arbitrary bytes. Whatever is accepted must write back
// and read again to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "core/EZNode.h"

namespace
{
// The node's record in a new buffer.
char* RecordBytes(const EZNode& node, size_t* length)
{
    char* bytes = nullptr;
    FILE* memory = open_memstream(&bytes, length);
    if (!memory || !node.Write(memory))
        __builtin_trap();
    std::fclose(memory);
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    EZNode root;
    if (root.LoadFromMemory(data, size, "fuzz.zdd"))
    {
        size_t first = 0;
        char* once = RecordBytes(root, &first);
        EZNode again;
        u64 used = 0;
        if (!again.ReadFromMemory(once, first, &used) || used != first)
            __builtin_trap();
        size_t second = 0;
        char* twice = RecordBytes(again, &second);
        if (first != second || std::memcmp(once, twice, first) != 0)
            __builtin_trap();
        std::free(once);
        std::free(twice);

        EZNode copy(root);
        copy = again;
    }

    // A bare record, as save files and map records hold them.
    EZNode bare;
    u64 used = 0;
    if (bare.ReadFromMemory(data, size, &used) && used > size)
        __builtin_trap();
    return 0;
}
