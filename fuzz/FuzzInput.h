// What every fuzz target does around one input.
#pragma once

#include "core/ZTempString.h"

// Declared first in LLVMFuzzerTestOneInput: when the input's run ends,
// whichever way it returns, the temporary-string pool is freed with every
// text in it. Each input then leaves the heap as it found it, so libFuzzer
// keeps checking for leaks after every input.
class ZFuzzInputScope
{
public:
    ZFuzzInputScope() = default;
    ~ZFuzzInputScope() { ZTempString::DestroyPool(); }
    ZFuzzInputScope(const ZFuzzInputScope&) = delete;
    ZFuzzInputScope& operator=(const ZFuzzInputScope&) = delete;
};
