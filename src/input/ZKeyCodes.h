// Keyboard key codes of the engine: the DirectInput codes under which the
// input handler keeps its 256 key bytes (see ZInputDevices::KeyCodeFromScancode).
// Only the keys the engine reads by name are listed.
#pragma once

#include "core/ZTypes.h"

struct ZKeyCodes
{
    static constexpr u8 kEscape = 0x01;
    static constexpr u8 kBackspace = 0x0E;
    static constexpr u8 kTab = 0x0F;
    static constexpr u8 kR = 0x13;
    static constexpr u8 kP = 0x19;
    static constexpr u8 kEnter = 0x1C;
    static constexpr u8 kLeftCtrl = 0x1D;
    static constexpr u8 kF = 0x21;
    static constexpr u8 kGrave = 0x29;
    static constexpr u8 kLeftShift = 0x2A;
    static constexpr u8 kC = 0x2E;
    static constexpr u8 kV = 0x2F;
    static constexpr u8 kM = 0x32;
    static constexpr u8 kRightShift = 0x36;
    static constexpr u8 kLeftAlt = 0x38;
    static constexpr u8 kCapsLock = 0x3A;
    static constexpr u8 kF4 = 0x3E;
    static constexpr u8 kKeypadEnter = 0x9C;
    static constexpr u8 kRightCtrl = 0x9D;
    static constexpr u8 kRightAlt = 0xB8;
    static constexpr u8 kHome = 0xC7;
    static constexpr u8 kUp = 0xC8;
    static constexpr u8 kLeft = 0xCB;
    static constexpr u8 kRight = 0xCD;
    static constexpr u8 kEnd = 0xCF;
    static constexpr u8 kDown = 0xD0;
    static constexpr u8 kDelete = 0xD3;
    static constexpr u8 kLeftWindows = 0xDB;
    static constexpr u8 kRightWindows = 0xDC;
};
