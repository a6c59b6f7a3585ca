// Input values: what one binding reads from a device-state record, the
// family of a binding, the names of inputs and the detection of a new
// binding for the rebinding menu.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "input/ZInputHandler.h"

namespace
{
constexpr f32 kPi = 3.14159265358979323846f;

// Thumbsticks and joystick axes: dead zone 6144, full at 31744.
f32 StickShape(i32 v)
{
    // The sign is kept apart so both halves share one curve: 18944 gives (18944 - 6144) / 25600 =
    // 0.5 and -18944 gives -0.5.
    const f32 sign = v < 0 ? -1.0f : 1.0f;
    i32 m = std::abs(v);
    if (m < 6144)
        m = 6144;
    if (m > 31744)
        m = 31744;
    return sign * static_cast<f32>(m - 6144) / static_cast<f32>(31744 - 6144);
}

// Triggers 0..255: dead zone 64, full at 240.
f32 TriggerShape(i32 v)
{
    if (v < 64)
        v = 64;
    if (v > 240)
        v = 240;
    // 176 is 240 - 64, so 152 reads 88 / 176 = 0.5 and the result stays within 0..1.
    return static_cast<f32>(v - 64) / 176.0f;
}

// Only the low 16 bits decide, so 0xFFFF and 0xFFFFFFFF both count as centred. Callers test this
// before HatAngle, since a centred hat has no angle.
bool HatCentred(u32 pov)
{
    return (pov & 0xFFFFu) == 0xFFFFu;
}

// Hundredths of a degree to radians, clockwise from up, so the sine is the X part and the cosine
// the Y part: 9000 is right, about (1, 0), and 18000 is down, about (0, -1).
f32 HatAngle(u32 pov)
{
    return static_cast<f32>(pov) * kPi / 18000.0f;
}

// The six axes and the slider of one joystick axis block: axes base..base+5,
// slider base+6.
struct AxisBlock
{
    i32 base;
    const i32* axes;
    const i32* sliders;
};

// The block order and the stride of seven axis numbers must match the axis enum, because
// EvaluateBinding finds block and slot by division. The pointers refer into j, so the blocks must
// not outlive it.
void JoystickBlocks(const ZJoystickState& j, AxisBlock (&out)[4])
{
    out[0] = {ZInputBinding::kAxisJoyPosX, j.position, j.positionSlider};
    out[1] = {ZInputBinding::kAxisJoyVelX, j.velocity, j.velocitySlider};
    out[2] = {ZInputBinding::kAxisJoyAccX, j.acceleration, j.accelerationSlider};
    out[3] = {ZInputBinding::kAxisJoyForceX, j.force, j.forceSlider};
}

// Indexed by axis number, so the order must follow the enum; entry 0 is null because axis numbers
// start at 1.
const char* const kAxisNames[ZInputBinding::kAxisCount + 1] = {
    nullptr,        "MouseX",       "MouseY",        "MouseZ",       "JoyPosX",     "JoyPosY",
    "JoyPosZ",      "JoyPosRotX",   "JoyPosRotY",    "JoyPosRotZ",   "JoyPosSlider", "JoyVelX",
    "JoyVelY",      "JoyVelZ",      "JoyVelRotX",    "JoyVelRotY",   "JoyVelRotZ",  "JoyVelSlider",
    "JoyAccX",      "JoyAccY",      "JoyAccZ",       "JoyAccRotX",   "JoyAccRotY",  "JoyAccRotZ",
    "JoyAccSlider", "JoyForceX",    "JoyForceY",     "JoyForceZ",    "JoyForceRotX", "JoyForceRotY",
    "JoyForceRotZ", "JoyForceSlider", "JoyPOVHatX",  "JoyPOVHatY",   "XboxLSX",     "XboxLSY",
    "XboxRSX",      "XboxRSY",      "XboxLT",        "XboxRT",
};
}  // namespace

bool ZInputBinding::Differs(const ZInputBinding& a, const ZInputBinding& b)
{
    if (a.kind != b.kind)
        return true;
    if (a.kind == kKindButton)
        return a.source != b.source || a.code != b.code;
    // Negating the comparison makes a NaN direction count as different, where a plain > 1e-5 would
    // call it equal.
    if (a.kind == kKindAxis)
        return a.source != b.source || !(std::fabs(a.GetDirection() - b.GetDirection()) <= 1e-5f);
    return false;
}

// With a pad selected the joystick bindings read 0, and without one the Xbox bindings do. Unknown
// sources and out-of-range codes read 0 as well. Mouse scaling and pad selection come from the
// handler, not from the state record.
f32 ZInputHandler::EvaluateBinding(const ZInputBinding& binding, const ZDeviceState& state, bool& anyNonZero,
                                   bool& mouseMoved) const
{
    const bool pad = selectedPad >= 0;
    f32 result = 0.0f;
    if (binding.kind == ZInputBinding::kKindButton)
    {
        const u32 code = binding.code;
        bool down = false;
        switch (binding.source)
        {
        case ZInputBinding::kDeviceKey: down = code < 256 && state.keys[code] != 0; break;
        case ZInputBinding::kDeviceMouse: down = code < 8 && state.mouse.buttons[code] != 0; break;
        case ZInputBinding::kDeviceJoystick: down = !pad && code < 128 && state.joystick.buttons[code] != 0; break;
        // A pad code is a bit mask rather than an index, so a code with several bits set reads as
        // down when any one of them is.
        case ZInputBinding::kDeviceXInput: down = pad && (code & state.pad.buttons) != 0; break;
        default: break;
        }
        result = down ? 1.0f : 0.0f;
    }
    else if (binding.kind == ZInputBinding::kKindAxis)
    {
        const i32 axis = binding.source;
        f32 v = 0.0f;
        if (axis >= ZInputBinding::kAxisMouseX && axis <= ZInputBinding::kAxisMouseZ)
        {
            const i32 motion = axis == ZInputBinding::kAxisMouseX   ? state.mouse.x
                               : axis == ZInputBinding::kAxisMouseY ? state.mouse.y
                                                                    : state.mouse.z;
            // With a scale of 1 and an inverse frame time of 60, a motion of 5 reads 300. The same
            // factor applies to the previous record, so equal motion in both polls compares equal.
            v = mouseScale * inverseFrameTime * static_cast<f32>(motion);
            // Tested before the direction is applied, so motion against the binding's direction
            // still counts as mouse movement while the binding itself reads 0.
            if (v != 0.0f)
                mouseMoved = true;
        }
        else if (axis >= ZInputBinding::kAxisJoyPosX && axis <= ZInputBinding::kAxisJoyHatY)
        {
            if (!pad)
            {
                if (axis >= ZInputBinding::kAxisJoyHatX)
                {
                    const u32 pov = state.joystick.pov[0];
                    if (!HatCentred(pov))
                        v = axis == ZInputBinding::kAxisJoyHatX ? std::sin(HatAngle(pov)) : std::cos(HatAngle(pov));
                }
                else
                {
                    AxisBlock blocks[4];
                    JoystickBlocks(state.joystick, blocks);
                    // Seven axis numbers per block: axis 20 gives 16 / 7 = block 2 and slot 2,
                    // acceleration Z; axis 17 gives block 1 and slot 6, the velocity slider.
                    const i32 block = (axis - ZInputBinding::kAxisJoyPosX) / 7;
                    const i32 slot = (axis - ZInputBinding::kAxisJoyPosX) % 7;
                    v = slot < 6 ? StickShape(blocks[block].axes[slot])
                                 : static_cast<f32>(blocks[block].sliders[0]) / 65536.0f;
                }
            }
        }
        else if (axis >= ZInputBinding::kAxisXboxLSX && axis <= ZInputBinding::kAxisXboxRT)
        {
            if (pad)
            {
                switch (axis)
                {
                case ZInputBinding::kAxisXboxLSX: v = StickShape(state.pad.thumbLX); break;
                case ZInputBinding::kAxisXboxLSY: v = StickShape(state.pad.thumbLY); break;
                case ZInputBinding::kAxisXboxRSX: v = StickShape(state.pad.thumbRX); break;
                case ZInputBinding::kAxisXboxRSY: v = StickShape(state.pad.thumbRY); break;
                case ZInputBinding::kAxisXboxLT: v = TriggerShape(state.pad.leftTrigger); break;
                default: v = TriggerShape(state.pad.rightTrigger); break;
                }
            }
        }
        const f32 d = binding.GetDirection();
        // Keeps only the half of the axis on the direction's side, and the product makes it
        // non-negative: v = -0.5 gives 0.5 for direction -1 and 0 for direction +1. The
        // direction's size scales the value, so 2 doubles it.
        result = d > 0.0f ? (v > 0.0f ? v : 0.0f) * d : (v < 0.0f ? v : 0.0f) * d;
        if (result == 0.0f)
            result = 0.0f;  // no negative zero
    }
    if (result != 0.0f)
        anyNonZero = true;
    return result;
}

f32 ZInputHandler::GetBindingValue(ZArray<ZInputBinding>& bindings, bool& anyNonZero, bool& mouseMoved,
                                   i32& activeFamily, f32 time) const
{
    anyNonZero = false;
    mouseMoved = false;
    f32 sum = 0.0f;
    for (ZInputBinding& binding : bindings)
    {
        const f32 v = EvaluateBinding(binding, current, anyNonZero, mouseMoved);
        // The sum is not clamped: two held buttons in the same array add up to 2.
        sum += v;
        // An input back at 0 is skipped, so a release neither stamps the binding nor switches the
        // active family.
        if (v == 0.0f)
            continue;
        bool ignoredA = false;
        bool ignoredB = false;
        const f32 before = EvaluateBinding(binding, previous, ignoredA, ignoredB);
        // A button held through both polls reads 1 twice and changes nothing. When several
        // bindings change in one poll, the last in the array sets the family.
        if (before != v)
        {
            activeFamily = GetBindingClass(binding);
            binding.lastChange = time;
        }
    }
    return sum;
}

// Sorts by button device or axis number range. A zeroed or unknown binding gives kInputFamilyNone,
// which GetBindingValue does not pass on, because such a binding reads 0 and is skipped there.
i32 ZInputHandler::GetBindingClass(const ZInputBinding& b)
{
    if (b.kind == ZInputBinding::kKindButton)
    {
        switch (b.source)
        {
        case ZInputBinding::kDeviceKey:
        case ZInputBinding::kDeviceMouse: return kInputFamilyKeyboardMouse;
        case ZInputBinding::kDeviceXInput: return kInputFamilyXInput;
        case ZInputBinding::kDeviceJoystick: return kInputFamilyJoystick;
        default: return kInputFamilyNone;
        }
    }
    if (b.kind == ZInputBinding::kKindAxis)
    {
        if (b.source >= ZInputBinding::kAxisMouseX && b.source <= ZInputBinding::kAxisMouseZ)
            return kInputFamilyKeyboardMouse;
        if (b.source >= ZInputBinding::kAxisXboxLSX && b.source <= ZInputBinding::kAxisXboxRT)
            return kInputFamilyXInput;
        if (b.source >= ZInputBinding::kAxisJoyPosX && b.source <= ZInputBinding::kAxisJoyHatY)
            return kInputFamilyJoystick;
    }
    return kInputFamilyNone;
}

bool ZInputHandler::IsPadBinding(const ZInputBinding& b)
{
    const i32 family = GetBindingClass(b);
    return family == kInputFamilyXInput || family == kInputFamilyJoystick;
}

void ZInputHandler::GetInputName(const ZInputBinding& b, ZHashedString& name, ZHashedString& category)
{
    char text[64];
    if (b.kind == ZInputBinding::kKindButton)
    {
        switch (b.source)
        {
        case ZInputBinding::kDeviceKey:
            std::snprintf(text, sizeof(text), "Key%d", static_cast<i32>(b.code));
            category = ZHashedString("Keyboard");
            break;
        case ZInputBinding::kDeviceMouse:
            std::snprintf(text, sizeof(text), "MB%d", static_cast<i32>(b.code));
            category = ZHashedString("Mouse");
            break;
        case ZInputBinding::kDeviceJoystick:
            std::snprintf(text, sizeof(text), "JB%d", static_cast<i32>(b.code));
            category = ZHashedString("Joystick");
            break;
        case ZInputBinding::kDeviceXInput:
            std::snprintf(text, sizeof(text), "XB%d", static_cast<i32>(b.code));
            category = ZHashedString("Xbox");
            break;
        default: std::snprintf(text, sizeof(text), "Bad button %d", b.source); break;
        }
    }
    else if (b.source >= ZInputBinding::kAxisMouseX && b.source <= ZInputBinding::kAxisCount &&
             b.kind == ZInputBinding::kKindAxis)
    {
        std::snprintf(text, sizeof(text), "%s%s", kAxisNames[b.source], b.GetDirection() >= 0.0f ? "(+)" : "(-)");
        if (b.source <= ZInputBinding::kAxisMouseZ)
            category = ZHashedString("Mouse");
        else if (b.source <= ZInputBinding::kAxisJoyHatY)
            category = ZHashedString("Joystick");
        else
            category = ZHashedString("Xbox");
    }
    else
    {
        // A zeroed binding ends up here too, as "Bad axis 0".
        std::snprintf(text, sizeof(text), "Bad axis %d", b.source);
    }
    name = ZHashedString(text);
}

// Compares the two records in a fixed order, mouse motion, mouse buttons, keys, then the pad or
// the joystick, and stops at the first hit, so one call reports one input. The result is zeroed
// first and stays so when nothing is found.
bool ZInputHandler::DetectNewBinding(ZInputBinding& out) const
{
    const ZDeviceState& now = current;
    const ZDeviceState& before = previous;
    out = ZInputBinding();

    const i32 motion[3] = {now.mouse.x, now.mouse.y, now.mouse.z};
    for (i32 a = 0; a < 3; ++a)
    {
        // Motion is already relative, so it needs no comparison with the previous poll; up to 10
        // counts either way are ignored.
        if (std::abs(motion[a]) > 10)
        {
            out = ZInputBinding::Axis(ZInputBinding::kAxisMouseX + a, motion[a] < 0 ? -1.0f : 1.0f);
            return true;
        }
    }
    for (u32 b = 0; b < 8; ++b)
    {
        if (now.mouse.buttons[b] && !before.mouse.buttons[b])
        {
            out = ZInputBinding::Button(ZInputBinding::kDeviceMouse, b);
            return true;
        }
    }
    for (u32 k = 0; k < 256; ++k)
    {
        if (now.keys[k] && !before.keys[k])
        {
            out = ZInputBinding::Button(ZInputBinding::kDeviceKey, k);
            return true;
        }
    }

    if (selectedPad >= 0)
    {
        // 64 is the end of TriggerShape's dead zone, so a trigger is taken at the first reading
        // that evaluates above 0.
        if (now.pad.leftTrigger > 64 && before.pad.leftTrigger <= 64)
        {
            out = ZInputBinding::Axis(ZInputBinding::kAxisXboxLT, 1.0f);
            return true;
        }
        if (now.pad.rightTrigger > 64 && before.pad.rightTrigger <= 64)
        {
            out = ZInputBinding::Axis(ZInputBinding::kAxisXboxRT, 1.0f);
            return true;
        }
        const i32 sticksNow[4] = {now.pad.thumbLX, now.pad.thumbLY, now.pad.thumbRX, now.pad.thumbRY};
        const i32 sticksBefore[4] = {before.pad.thumbLX, before.pad.thumbLY, before.pad.thumbRX, before.pad.thumbRY};
        for (i32 s = 0; s < 4; ++s)
        {
            // Half deflection, which StickShape turns into 0.4, must be crossed since the last
            // poll, so a stick already held over is not taken. A swing from 20000 to -20000
            // between two polls is passed over too.
            if (std::abs(sticksNow[s]) > 16384 && std::abs(sticksBefore[s]) <= 16384)
            {
                out = ZInputBinding::Axis(ZInputBinding::kAxisXboxLSX + s, sticksNow[s] < 0 ? -1.0f : 1.0f);
                return true;
            }
        }
        for (u32 bit = 0; bit < 16; ++bit)
        {
            const u32 mask = 1u << bit;
            if ((now.pad.buttons & mask) && !(before.pad.buttons & mask))
            {
                out = ZInputBinding::Button(ZInputBinding::kDeviceXInput, mask);
                return true;
            }
        }
        // Joystick bindings read 0 while a pad is selected, so the joystick record is not
        // searched.
        return false;
    }

    AxisBlock blocksNow[4];
    AxisBlock blocksBefore[4];
    JoystickBlocks(now.joystick, blocksNow);
    JoystickBlocks(before.joystick, blocksBefore);
    for (i32 block = 0; block < 4; ++block)
    {
        for (i32 a = 0; a < 6; ++a)
        {
            const i32 v = blocksNow[block].axes[a];
            if (std::abs(v) > 16384 && std::abs(blocksBefore[block].axes[a]) <= 16384)
            {
                out = ZInputBinding::Axis(blocksNow[block].base + a, v < 0 ? -1.0f : 1.0f);
                return true;
            }
        }
    }
    for (i32 block = 0; block < 4; ++block)
    {
        if (blocksNow[block].sliders[0] > 16384 && std::abs(blocksBefore[block].sliders[0]) <= 16384)
        {
            // The slider follows the block's six axes: base 4 + 6 = 10, JoyPosSlider.
            out = ZInputBinding::Axis(blocksNow[block].base + 6, 1.0f);
            return true;
        }
    }
    const u32 povNow = now.joystick.pov[0];
    if (!HatCentred(povNow))
    {
        const f32 sx = std::sin(HatAngle(povNow));
        const f32 sy = std::cos(HatAngle(povNow));
        const u32 povBefore = before.joystick.pov[0];
        const bool wasCentred = HatCentred(povBefore);
        // A centred hat counts as (0, 0), so a move from the centre to up, angle 0, has px = py =
        // 0 and sy = 1 and yields JoyPOVHatY with direction +1.
        const f32 px = wasCentred ? 0.0f : std::sin(HatAngle(povBefore));
        const f32 py = wasCentred ? 0.0f : std::cos(HatAngle(povBefore));
        // The 0.01 tolerance absorbs rounding, as the sine of pi in floats is not exactly 0. X is
        // tested first, so going from the centre to up-right, 4500, yields the X axis.
        if (std::fabs(sx) > 0.01f && std::fabs(px) <= 0.01f)
        {
            out = ZInputBinding::Axis(ZInputBinding::kAxisJoyHatX, sx < 0.0f ? -1.0f : 1.0f);
            return true;
        }
        if (std::fabs(sy) > 0.01f && std::fabs(py) <= 0.01f)
        {
            out = ZInputBinding::Axis(ZInputBinding::kAxisJoyHatY, sy < 0.0f ? -1.0f : 1.0f);
            return true;
        }
    }
    for (u32 b = 0; b < 128; ++b)
    {
        if (now.joystick.buttons[b] && !before.joystick.buttons[b])
        {
            out = ZInputBinding::Button(ZInputBinding::kDeviceJoystick, b);
            return true;
        }
    }
    return false;
}
