// The native callback slot of components and collision objects.
//
// A plain function pointer called with five untyped arguments (what each
// slot passes is documented where the slot is declared; trailing ones are
// left null) and a default result answered when no function is set. The
// owning entity's code writes these slots directly; callers call a slot
// only through Call, which answers the default for an empty slot.
#pragma once

#include "core/ZTypes.h"

struct ZCallback
{
    typedef bool (*Function)(void* a, void* b, void* c, void* d, void* e);

    Function function = nullptr;
    bool defaultResult = false;

    bool IsSet() const { return function != nullptr; }

    bool Call(void* a = nullptr, void* b = nullptr, void* c = nullptr, void* d = nullptr, void* e = nullptr) const
    {
        return function ? function(a, b, c, d, e) : defaultResult;
    }

    void Clear()
    {
        function = nullptr;
        defaultResult = false;
    }
};
