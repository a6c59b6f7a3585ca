// Shorthands for components that save no state or tick without doing
// anything yet.
#pragma once

#include "core/EZNode.h"
#include "core/ZHashedString.h"

// Data name answered by a component that saves no state.
#define Z_STATELESS_COMPONENT(dataName)                                                                  \
    void GetDataName(ZHashedString& out) const override                                                  \
    {                                                                                                    \
        static const ZHashedString name(dataName);                                                       \
        out = name;                                                                                      \
    }                                                                                                    \
    void SerializeState(EZNode& out) override {}

// A component updated in the fixed-step and late phases (mask 6) that does
// nothing in them.
#define Z_TICKING_COMPONENT_DEFAULTS                                                                     \
    void Tick(f32 dt, u8 phase) override {}                                                              \
    void PostTick(f32 dt, u8 phase) override {}
