// /proc/cpuinfo text of any bytes, as the benches read it to name the
// processor: the description is never empty and stays short.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzInput.h"
#include "bench/ProcessorInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 20)
        return 0;
    const std::string text = DescribeProcessor(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text.empty() || text.size() > 4 * 96 + 64)
        std::abort();
    return 0;
}
