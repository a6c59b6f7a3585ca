/*
 * Turns readings of the bound inputs into shaped values, press and release edges and menu repeats
 * for named controls, and keeps track of which input drives which control. Update reads the
 * controls of the groups that take part, shapes the readings through a ramp, then lets directional
 * controls overwrite the values of their four members. Queries work on the fields Update left
 * behind, so an edge lasts until the group's next update. The map owns its groups, directional
 * controls and shared sets, and a group owns its controls, so pointers handed out die with their
 * owner.
 */
#include "input/ZControlMap.h"

#include <cmath>
#include <limits>

#include "input/ZInputHandler.h"
#include "input/ZInputHost.h"

ZControlMap* ZControlMap::instance = nullptr;

namespace
{
// Later than any finite time, so the single test "rampStart > t" in AdvanceRamp also covers a ramp
// that has not started.
constexpr f32 kNotStarted = std::numeric_limits<f32>::infinity();
constexpr f32 kRepeatFirst = 0.35f;
constexpr f32 kRepeatNext = 0.075f;
constexpr f32 kMenuThreshold = 0.5f;

f32 Sign(f32 v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}
}  // namespace

// ---- Response ---------------------------------------------------------------

void ZControlResponse::ResetRamp()
{
    rampStart = kNotStarted;
    rampLimit = initialRamp;
}

// The limit caps the shaped input from the start, at initialRamp until the delay has passed, and
// from then on it only grows until ResetRamp. Once started, the ramp goes on even if the input
// falls back below the threshold.
void ZControlResponse::AdvanceRamp(f32 input, f32 dt, f32 t)
{
    if (rampStart > t)
    {
        if (input > rampThreshold)
        {
            rampStart = t;
            rampLimit = initialRamp;
        }
    }
    else if (t > rampStart + rampDelay)
    {
        f32 k = rampRate * dt;
        // With k held between 0 and 1 a long dt cannot carry the limit past its target. For
        // example limit 0.5, input 1, rate 2 and dt 0.1 give k = 0.2 and a new limit of 0.6, while
        // a dt of 3 lands exactly on 1.
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        // Taking the larger of the two keeps the limit from dropping when the input eases off.
        const f32 target = input > rampLimit ? input : rampLimit;
        rampLimit += (target - rampLimit) * k;
    }
}

ZControl::ZControl()
{
    // The base struct's default of 0 would count as a ramp already started at time 0, so a new
    // control has to be set to "not started" here.
    rampStart = kNotStarted;
}

ZDirectionalControl::ZDirectionalControl()
{
    rampStart = kNotStarted;
}

ZControlGroup::~ZControlGroup()
{
    for (ZControl* control : controls)
        delete control;
    controls.Reset();
}

// ---- Singleton ----------------------------------------------------------------

ZControlMap* ZControlMap::GetInstance()
{
    if (!instance)
        instance = new ZControlMap();
    return instance;
}

ZControlMap* ZControlMap::GetExisting()
{
    return instance;
}

void ZControlMap::DestroyInstance()
{
    // The pointer is cleared before the delete, so GetExisting returns null while the destructor
    // runs.
    ZControlMap* doomed = instance;
    instance = nullptr;
    delete doomed;
}

ZControlMap::ZControlMap()
{
    // Asks for an existing input handler only and never creates one, so a map built before the
    // handler starts out with keyboard and mouse.
    DetectActiveDevice();
}

ZControlMap::~ZControlMap()
{
    for (ZControlGroup* group : groups)
        delete group;
    for (ZDirectionalControl* d : directionals)
        delete d;
    for (ZSharedBindingSet* set : sharedSets)
        delete set;
    groups.Reset();
    directionals.Reset();
    sharedSets.Reset();
}

// ---- Building -------------------------------------------------------------------

ZControlGroup* ZControlMap::AddGroup(ZHashedString name, bool blockable, bool editable, bool perFrame, bool hidden)
{
    // A name already taken gives null, not the existing group, so a caller that wants either has
    // to follow up with GetGroup. The returned group stays owned by the map.
    if (FindGroup(name) >= 0)
        return nullptr;
    ZControlGroup* group = new ZControlGroup();
    group->name = name;
    group->blockable = blockable;
    group->editable = editable;
    group->perFrame = perFrame;
    group->hidden = hidden;
    groups.Add(group);
    return group;
}

ZControl* ZControlMap::AddControl(ZHashedString groupName, ZHashedString controlName, bool hidden)
{
    ZControlGroup* group = GetGroup(groupName);
    // Null stands for both a missing group and a name already used in it. The same control name
    // may appear in different groups.
    if (!group || FindControl(groupName, controlName) >= 0)
        return nullptr;
    ZControl* control = new ZControl();
    control->name = controlName;
    control->hidden = hidden;
    group->controls.Add(control);
    return control;
}

ZDirectionalControl* ZControlMap::AddDirectionalControl(ZHashedString group, ZHashedString negativeY,
                                                        ZHashedString positiveY, ZHashedString positiveX,
                                                        ZHashedString negativeX)
{
    // Only the group has to exist by now. The four control names are looked up anew on each
    // update, and UpdateDirectional does nothing until all four are found.
    if (FindGroup(group) < 0)
        return nullptr;
    ZDirectionalControl* d = new ZDirectionalControl();
    d->group = group;
    d->controls[0] = negativeY;
    d->controls[1] = positiveY;
    d->controls[2] = positiveX;
    d->controls[3] = negativeX;
    directionals.Add(d);
    return d;
}

ZSharedBindingSet* ZControlMap::AddSharedBindingSet(ZHashedString group, const ZArray<ZHashedString>& controls)
{
    if (FindGroup(group) < 0)
        return nullptr;
    ZSharedBindingSet* set = new ZSharedBindingSet();
    set->group = group;
    set->controls = controls;
    sharedSets.Add(set);
    return set;
}

// ---- Lookup ---------------------------------------------------------------------

i32 ZControlMap::FindGroup(ZHashedString group) const
{
    for (u32 i = 0; i < groups.Count(); ++i)
        if (groups[i]->name == group)
            return static_cast<i32>(i);
    return -1;
}

i32 ZControlMap::FindControl(ZHashedString group, ZHashedString control) const
{
    const ZControlGroup* g = GetGroup(group);
    if (!g)
        return -1;
    for (u32 i = 0; i < g->controls.Count(); ++i)
        if (g->controls[i]->name == control)
            return static_cast<i32>(i);
    return -1;
}

ZControlGroup* ZControlMap::GetGroup(ZHashedString group) const
{
    const i32 i = FindGroup(group);
    return i < 0 ? nullptr : groups[static_cast<u32>(i)];
}

ZControl* ZControlMap::GetControl(ZHashedString group, ZHashedString control) const
{
    const ZControlGroup* g = GetGroup(group);
    const i32 i = FindControl(group, control);
    return (g && i >= 0) ? g->controls[static_cast<u32>(i)] : nullptr;
}

// Takes the index pair that CollectControlStates hands out. An index out of range, negative ones
// included, gives null.
ZControl* ZControlMap::GetControlAt(i32 group, i32 control) const
{
    if (group < 0 || static_cast<u32>(group) >= groups.Count())
        return nullptr;
    const ZControlGroup* g = groups[static_cast<u32>(group)];
    if (control < 0 || static_cast<u32>(control) >= g->controls.Count())
        return nullptr;
    return g->controls[static_cast<u32>(control)];
}

ZHashedString ZControlMap::GetGroupIdAt(i32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= groups.Count())
        return ZHashedString();
    return groups[static_cast<u32>(index)]->name;
}

// The index counts hidden controls too, so it does not run in step with the number from
// CountVisibleControls.
ZHashedString ZControlMap::GetControlIdAt(ZHashedString group, i32 index) const
{
    const ZControlGroup* g = GetGroup(group);
    if (!g || index < 0 || static_cast<u32>(index) >= g->controls.Count())
        return ZHashedString();
    return g->controls[static_cast<u32>(index)]->name;
}

i32 ZControlMap::CountVisibleControls(ZHashedString group) const
{
    const ZControlGroup* g = GetGroup(group);
    if (!g)
        return 0;
    i32 n = 0;
    for (const ZControl* c : g->controls)
        if (!c->hidden)
            ++n;
    return n;
}

// ---- Queries --------------------------------------------------------------------

const ZControl* ZControlMap::QueryControl(ZHashedString group, ZHashedString control) const
{
    const ZControlGroup* g = GetGroup(group);
    if (!g)
        return nullptr;
    if (g->blockable && ZInputHost::Get()->IsBlockingInput())
        return nullptr;
    return GetControl(group, control);
}

f32 ZControlMap::GetValue(ZHashedString group, ZHashedString control) const
{
    const ZControl* c = QueryControl(group, control);
    return c ? c->value : 0.0f;
}

bool ZControlMap::WasPressed(ZHashedString group, ZHashedString control, f32 threshold) const
{
    const ZControl* c = QueryControl(group, control);
    // previousValue is what value was before the group's last update, so the edge is seen by every
    // caller until that group is updated again. With a threshold of 0.5, going from 0.2 to 0.7 is
    // a press, and staying at 0.7 is none.
    return c && c->value >= threshold && c->previousValue < threshold;
}

bool ZControlMap::WasReleased(ZHashedString group, ZHashedString control, f32 threshold) const
{
    const ZControl* c = QueryControl(group, control);
    return c && c->value < threshold && c->previousValue >= threshold;
}

bool ZControlMap::IsDown(ZHashedString group, ZHashedString control, f32 threshold) const
{
    const ZControl* c = QueryControl(group, control);
    return c && c->value >= threshold;
}

bool ZControlMap::WasUp(ZHashedString group, ZHashedString control, f32 threshold) const
{
    const ZControl* c = QueryControl(group, control);
    // Looks at the previous value alone, so this can be true while the control is down now.
    return c && c->previousValue < threshold;
}

bool ZControlMap::AreInputsDown(ZHashedString group, ZHashedString control, f32 threshold) const
{
    const ZControl* c = QueryControl(group, control);
    return c && c->rawValue >= threshold;
}

// The answer changes state: a repeat rearms the timer, so a second call for the same control
// before the next update gets false. The press itself is told to all callers, since it comes from
// the edge and not from the timer.
bool ZControlMap::IsPressedRepeating(ZHashedString group, ZHashedString control)
{
    ZControl* c = const_cast<ZControl*>(QueryControl(group, control));
    if (!c)
        return false;
    if (WasPressed(group, control, kMenuThreshold))
    {
        c->repeatTimer = kRepeatFirst;
        return true;
    }
    if (IsDown(group, control, kMenuThreshold) && c->repeatTimer <= 0.0f)
    {
        // Update clamps the timer at 0, so time overshot is not carried into the next interval.
        // With updates 1/60 s apart, 0.075 s therefore comes to five updates, about 0.083 s.
        c->repeatTimer = kRepeatNext;
        return true;
    }
    return false;
}

// Goes through all groups without the blocking test, and judges by the final value, not by the
// control's active flag.
bool ZControlMap::IsAnyControlActive() const
{
    for (const ZControlGroup* g : groups)
        for (const ZControl* c : g->controls)
            if (c->value > 0.0f)
                return true;
    return false;
}

// ---- Bindings -------------------------------------------------------------------

bool ZControlMap::BindingsEqual(const ZInputBinding& a, const ZInputBinding& b)
{
    // What is compared depends on the kind, and bindings of different kinds never match. For an
    // axis only the sign of the direction counts: 0.5 and 1 on the same source are equal, 1 and -1
    // are two bindings. Two bindings of the same kind that is neither button nor axis count as
    // equal.
    if (a.kind != b.kind)
        return false;
    if (a.kind == ZInputBinding::kKindButton)
        return a.source == b.source && a.code == b.code;
    if (a.kind == ZInputBinding::kKindAxis)
    {
        if (a.source != b.source)
            return false;
        // The directions' signs (-1, 0, +1), each taken within 1e-5.
        const f32 da = a.GetDirection();
        const f32 db = b.GetDirection();
        const f32 sa = std::fabs(da) <= 1e-5f ? 0.0f : Sign(da);
        const f32 sb = std::fabs(db) <= 1e-5f ? 0.0f : Sign(db);
        return sa == sb;
    }
    return true;
}

// Both names have to be in the same set. One name in one set and the other in a second set of the
// group do not count as sharing.
bool ZControlMap::ShareSet(ZHashedString group, ZHashedString a, ZHashedString b) const
{
    for (const ZSharedBindingSet* set : sharedSets)
    {
        if (set->group != group)
            continue;
        bool hasA = false;
        bool hasB = false;
        for (const ZHashedString& name : set->controls)
        {
            hasA = hasA || name == a;
            hasB = hasB || name == b;
        }
        if (hasA && hasB)
            return true;
    }
    return false;
}

// Strips the input from the whole group, not just from the named control; only controls that share
// a set with it keep theirs.
void ZControlMap::RemoveBinding(ZHashedString group, ZHashedString control, const ZInputBinding& binding)
{
    ZControlGroup* g = GetGroup(group);
    if (!g)
        return;
    for (ZControl* c : g->controls)
    {
        // The name test comes first because a control in a set shares that set with itself, and
        // would otherwise be skipped and keep the binding.
        if (c->name != control && ShareSet(group, c->name, control))
            continue;
        for (u32 i = 0; i < c->bindings.Count();)
        {
            if (BindingsEqual(c->bindings[i], binding))
                c->bindings.RemoveAt(i);
            else
                ++i;
        }
    }
}

void ZControlMap::SetBinding(ZHashedString group, ZHashedString control, const ZInputBinding& binding)
{
    // Checked before anything is removed, so a mistyped control name does not cost the other
    // controls their binding.
    ZControl* target = GetControl(group, control);
    if (!target)
        return;
    // Removing first also means that binding the same input twice leaves one entry, moved to the
    // end of the list.
    RemoveBinding(group, control, binding);
    target->bindings.Add(binding);
}

void ZControlMap::ClearBindings(ZHashedString group, ZHashedString control)
{
    if (ZControl* c = GetControl(group, control))
        c->bindings.Clear();
}

void ZControlMap::ClearAllBindings(bool editableOnly)
{
    for (ZControlGroup* g : groups)
    {
        if (editableOnly && !g->editable)
            continue;
        for (ZControl* c : g->controls)
            c->bindings.Clear();
    }
}

// Among the bindings of the family the one with the latest lastChange wins, and on a tie the
// earlier in the list. If none is of the family, the first binding is returned whatever its
// family, so a prompt still has something to show.
ZInputBinding ZControlMap::GetActiveBindingForFamily(ZHashedString group, ZHashedString control, i32 family) const
{
    const ZControl* c = GetControl(group, control);
    if (!c || c->bindings.Count() == 0)
        return ZInputBinding();
    i32 best = -1;
    for (u32 i = 0; i < c->bindings.Count(); ++i)
    {
        const ZInputBinding& b = c->bindings[i];
        if (ZInputHandler::GetBindingClass(b) != family)
            continue;
        if (best < 0 || b.lastChange > c->bindings[static_cast<u32>(best)].lastChange)
            best = static_cast<i32>(i);
    }
    return c->bindings[best < 0 ? 0u : static_cast<u32>(best)];
}

ZInputBinding ZControlMap::GetActiveBinding(ZHashedString group, ZHashedString control) const
{
    return GetActiveBindingForFamily(group, control, activeFamily);
}

// ---- Update ---------------------------------------------------------------------

void ZControlMap::DetectActiveDevice()
{
    const ZInputHandler* input = ZInputHandler::GetExisting();
    // A selected pad goes before a joystick, and without a handler the choice falls to keyboard
    // and mouse.
    if (input && input->IsPadSelected())
        activeFamily = kInputFamilyXInput;
    else if (input && input->HasJoystick())
        activeFamily = kInputFamilyJoystick;
    else
        activeFamily = kInputFamilyKeyboardMouse;
}

// Runs in two passes, first all readings and then all values, with directional controls last. A
// group moves on only in its own mode, so in the other mode its values, edges and repeat timers
// stand still.
void ZControlMap::Update(f32 dt, f32 t, i32 mode)
{
    const i32 familyBefore = activeFamily;
    const ZInputHandler* input = ZInputHandler::GetInstance();
    auto takesPart = [mode](const ZControlGroup* g) { return g->perFrame ? mode == kModePerFrame : mode == kModePerStep; };

    for (ZControlGroup* g : groups)
    {
        if (!takesPart(g))
            continue;
        for (ZControl* c : g->controls)
        {
            c->rawValue = input->GetBindingValue(c->bindings, c->active, c->mouseMoved, activeFamily, t);
            c->repeatTimer -= dt;
            if (c->repeatTimer < 0.0f)
                c->repeatTimer = 0.0f;
        }
    }

    for (ZControlGroup* g : groups)
    {
        if (!takesPart(g))
            continue;
        for (ZControl* c : g->controls)
        {
            // Has to come before value is written below. It still holds what a directional control
            // made of it last time, so press and release edges of its members follow the combined
            // result, not the single key.
            c->previousValue = c->value;
            // Mouse movement and idle controls skip the curve and the ramp and are only scaled;
            // the ramp is reset, so the next shaped input begins at initialRamp again.
            if (c->active && !c->mouseMoved)
            {
                c->AdvanceRamp(c->rawValue, dt, t);
                const f32 shaped = std::pow(c->rawValue, c->exponent);
                // The curve comes first and the limit caps its result: an input of 0.5 with
                // exponent 2 gives 0.25, which a limit of 0.2 cuts to 0.2 before scaling.
                c->value = c->shapedScale * (shaped < c->rampLimit ? shaped : c->rampLimit);
            }
            else
            {
                c->ResetRamp();
                c->value = c->directScale * c->rawValue;
            }
        }
    }

    // Comes after the loop above because it overwrites the values written there for the four
    // members.
    if (mode == kModePerStep)
        for (ZDirectionalControl* d : directionals)
            UpdateDirectional(*d, dt, t);

    // Compares the family before and after all readings, so the host hears of a change at most
    // once per update, when the values are already final.
    if (activeFamily != familyBefore)
        ZInputHost::Get()->OnActiveFamilyChanged();
}

// Joins the four raw values into one vector, shapes its length and hands the parts back to the
// members. On an early return the members keep the values Update gave them one by one.
void ZControlMap::UpdateDirectional(ZDirectionalControl& d, f32 dt, f32 t)
{
    ZControl* c[4];
    for (u32 i = 0; i < 4; ++i)
    {
        c[i] = GetControl(d.group, d.controls[i]);
        if (!c[i])
            return;
    }
    ZControl* north = c[0];
    ZControl* south = c[1];
    ZControl* east = c[2];
    ZControl* west = c[3];

    bool anyActive = false;
    bool anyMouse = false;
    for (ZControl* control : c)
    {
        anyActive = anyActive || control->active;
        anyMouse = anyMouse || control->mouseMoved;
    }
    // One member moved by the mouse is enough to leave the whole set unshaped.
    if (!anyActive || anyMouse)
    {
        d.ResetRamp();
        return;
    }

    f32 x = east->rawValue - west->rawValue;
    // Positive Y is south here. Opposite inputs cancel, so north and south both at 1 give 0.
    f32 y = south->rawValue - north->rawValue;
    const f32 lengthSq = x * x + y * y;
    const f32 length = std::sqrt(lengthSq);
    const f32 dx = length > 0.0f ? x / length : 0.0f;
    const f32 dy = length > 0.0f ? y / length : 0.0f;
    // Cuts the vector to the unit circle, so a diagonal is no stronger than a straight direction:
    // east and south both at 1 have length 1.414 and become 0.707 each.
    if (lengthSq > 1.0f)
    {
        x = dx;
        y = dy;
    }
    const f32 m = std::sqrt(x * x + y * y);

    // The dot product of two unit directions is the cosine of the turn. With the default limit of
    // -0.1 a turn of more than about 96 degrees restarts the ramp: right to left gives -1 and
    // resets, right to up gives 0 and does not. A vector close to zero resets too.
    if (dx * d.previousDirection[0] + dy * d.previousDirection[1] < d.reversalLimit || m < 0.0001f)
        d.ResetRamp();
    d.previousDirection[0] = dx;
    d.previousDirection[1] = dy;

    d.AdvanceRamp(m, dt, t);
    const f32 shaped = std::pow(m, d.exponent);
    const f32 magnitude = shaped < d.rampLimit ? shaped : d.rampLimit;
    // Shaping the length and keeping the direction avoids bending diagonals. For (0.3, 0.4) and
    // exponent 2 the length 0.5 becomes 0.25, giving (0.15, 0.2) with the same angle; squaring the
    // axes singly would give (0.09, 0.16).
    const f32 vx = dx * magnitude;
    const f32 vy = dy * magnitude;
    // Splits the signed parts into values that are zero or positive before scaling, so of two
    // opposite members at least one ends at 0.
    north->value = (-vy > 0.0f ? -vy : 0.0f) * north->shapedScale;
    south->value = (vy > 0.0f ? vy : 0.0f) * south->shapedScale;
    east->value = (vx > 0.0f ? vx : 0.0f) * east->shapedScale;
    west->value = (-vx > 0.0f ? -vx : 0.0f) * west->shapedScale;
}

// ---- Recording ------------------------------------------------------------------

void ZControlMap::CollectControlStates(const ZArray<ZHashedString>& excludedGroups, ZArray<ZControlState>& out) const
{
    out.Clear();
    for (u32 g = 0; g < groups.Count(); ++g)
    {
        bool excluded = false;
        for (const ZHashedString& name : excludedGroups)
            excluded = excluded || name == groups[g]->name;
        if (excluded)
            continue;
        for (u32 c = 0; c < groups[g]->controls.Count(); ++c)
        {
            ZControlState state;
            state.group = static_cast<i32>(g);
            state.control = static_cast<i32>(c);
            out.Add(state);
        }
    }
}

void ZControlMap::SampleControlStates(ZArray<ZControlState>& states) const
{
    for (ZControlState& state : states)
    {
        const ZControl* c = GetControlAt(state.group, state.control);
        // A pair that no longer fits the map is skipped and keeps its last sample.
        if (!c)
            continue;
        state.value = c->value;
        // Value minus change gives back the previous value, so edges can be worked out from a
        // sample: value 1 with change 1 is a fresh press, value 1 with change 0 is a held control.
        state.change = c->value - c->previousValue;
    }
}
