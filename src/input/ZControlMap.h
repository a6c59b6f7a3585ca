// The control map: named controls of named control groups, each bound to
// any number of inputs.
//
// Game and engine code ask for a control of a group ("Menus"/"Accept") and
// get a value between 0 and about 1, a press or release edge, or a menu
// auto-repeat. Groups marked per frame are updated once per frame (mode 1),
// the others once per fixed game step (mode 2). The map also knows the
// device family used last (prompts follow it) and keeps the bindings in the
// file "ControlBindings.bnd".
//
// Names are hashed strings made without regard to case; the first group or
// control of a name wins and a name is never added twice. Main thread only.
#pragma once

#include "core/ZArray.h"
#include "core/ZFileUtil.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "input/ZInputTypes.h"

class ZBindingPrompt;

// Response parameters and ramp state shared by controls and directional
// controls.
struct ZControlResponse
{
    f32 exponent = 1.0f;
    f32 initialRamp = 1.0f;
    f32 rampThreshold = 1.0f;
    f32 rampDelay = 0.0f;
    f32 rampRate = 1.0f;
    f32 rampLimit = 1.0f;
    f32 rampStart = 0.0f;  // +infinity while the ramp has not started (set by the constructors)

    void ResetRamp();
    // Starts the ramp when the input rises above the threshold, else moves
    // the limit towards the input once the delay has passed.
    void AdvanceRamp(f32 input, f32 dt, f32 t);
};

struct ZControl : ZControlResponse
{
    ZControl();

    bool hidden = false;
    ZHashedString name;
    ZArray<ZInputBinding> bindings;
    f32 directScale = 1.0f;
    f32 shapedScale = 1.0f;
    f32 value = 0.0f;
    f32 previousValue = 0.0f;
    f32 rawValue = 0.0f;
    bool active = false;
    bool mouseMoved = false;
    f32 repeatTimer = 0.0f;
};

struct ZControlGroup
{
    ~ZControlGroup();

    bool hidden = false;
    ZHashedString name;
    ZArray<ZControl*> controls;
    bool blockable = false;
    bool editable = false;
    bool perFrame = false;
    // One of the engine's own groups: its display texts come from the
    // string file "EngineControls" rather than the game's "Controls".
    bool engine = false;
};

// Four controls of one group read as one two-dimensional input, in the
// order negative Y, positive Y, positive X, negative X.
struct ZDirectionalControl : ZControlResponse
{
    ZDirectionalControl();

    ZHashedString group;
    ZHashedString controls[4];
    f32 previousDirection[2] = {0.0f, 0.0f};
    f32 reversalLimit = -0.1f;
};

// Controls of one group that may hold the same binding at once.
struct ZSharedBindingSet
{
    ZHashedString group;
    ZArray<ZHashedString> controls;
};

// One recorded control (see ZInputReplay).
struct ZControlState
{
    i32 group = 0;
    i32 control = 0;
    f32 change = 0.0f;
    f32 value = 0.0f;
    i32 cursor = 0;
};

class ZControlMap
{
public:
    static constexpr i32 kModePerFrame = 1;
    static constexpr i32 kModePerStep = 2;

    // The singleton; on creation the active family is detected.
    static ZControlMap* GetInstance();
    static ZControlMap* GetExisting();
    static void DestroyInstance();

    // ---- Building --------------------------------------------------------
    ZControlGroup* AddGroup(ZHashedString name, bool blockable, bool editable, bool perFrame, bool hidden);
    ZControl* AddControl(ZHashedString group, ZHashedString control, bool hidden);
    ZDirectionalControl* AddDirectionalControl(ZHashedString group, ZHashedString negativeY, ZHashedString positiveY,
                                               ZHashedString positiveX, ZHashedString negativeX);
    ZSharedBindingSet* AddSharedBindingSet(ZHashedString group, const ZArray<ZHashedString>& controls);

    // ---- Queries (0 or false for a missing name, or a blockable group
    // while input is blocked) ---------------------------------------------
    f32 GetValue(ZHashedString group, ZHashedString control) const;
    bool WasPressed(ZHashedString group, ZHashedString control, f32 threshold) const;
    bool WasReleased(ZHashedString group, ZHashedString control, f32 threshold) const;
    bool IsDown(ZHashedString group, ZHashedString control, f32 threshold) const;
    bool WasUp(ZHashedString group, ZHashedString control, f32 threshold) const;
    // Whether the control's own inputs are down, whatever a directional
    // control made of its value: Up and Down held together leave north and
    // south both at 0, yet each key is held.
    bool AreInputsDown(ZHashedString group, ZHashedString control, f32 threshold) const;
    // Menu auto-repeat: the press, then after 0.35 s, then every 0.075 s.
    bool IsPressedRepeating(ZHashedString group, ZHashedString control);
    bool IsAnyControlActive() const;

    i32 FindGroup(ZHashedString group) const;
    i32 FindControl(ZHashedString group, ZHashedString control) const;
    ZHashedString GetGroupIdAt(i32 index) const;
    ZHashedString GetControlIdAt(ZHashedString group, i32 index) const;
    i32 CountVisibleControls(ZHashedString group) const;
    ZControlGroup* GetGroup(ZHashedString group) const;
    ZControl* GetControl(ZHashedString group, ZHashedString control) const;
    ZControl* GetControlAt(i32 group, i32 control) const;
    u32 GetGroupCount() const { return groups.Count(); }

    // ---- Bindings --------------------------------------------------------
    // Takes the input away from the group's other controls (unless they
    // share a set with this one) and appends it to this control.
    void SetBinding(ZHashedString group, ZHashedString control, const ZInputBinding& binding);
    void RemoveBinding(ZHashedString group, ZHashedString control, const ZInputBinding& binding);
    void ClearBindings(ZHashedString group, ZHashedString control);
    void ClearAllBindings(bool editableOnly);
    // The binding to show for the active family: the one used last, else
    // the control's first binding, else a zeroed record.
    ZInputBinding GetActiveBinding(ZHashedString group, ZHashedString control) const;
    ZInputBinding GetActiveBindingForFamily(ZHashedString group, ZHashedString control, i32 family) const;
    // Equality used when binding (by device and code, or axis and sign).
    static bool BindingsEqual(const ZInputBinding& a, const ZInputBinding& b);

    // ---- Update ----------------------------------------------------------
    void DetectActiveDevice();
    i32 GetActiveDeviceFamily() const { return activeFamily; }
    void SetActiveDeviceFamily(i32 family) { activeFamily = family; }
    void Update(f32 dt, f32 t, i32 mode);

    // ---- The bindings file ---------------------------------------------
    // Defaults, then the file over them; writes the defaults when there is
    // no file. Temporaries of an unfinished write beside it are removed
    // first. A damaged or foreign file (or one that cannot be opened, is a
    // folder or is larger than ZFileUtil::kMaxSettingsFileBytes) keeps the
    // defaults and is left as it is until the bindings are next written; so
    // is one that reads through but is not whole (see ReadBindings), whose
    // bindings are applied. Each case logs a line.
    void LoadBindings(const char* path);
    // Writes the file so that it is never seen half-written; false when it
    // could not be written (the old file stays). The first write over a file
    // that failed to load keeps that file beside as "<path>.damaged".
    bool SaveBindings(const char* path);
    // The file's bytes as SaveBindings writes them.
    void WriteBindings(ZArray<u8>& out) const;
    // Applies a file image over the current bindings; false (nothing
    // changed) when it is damaged or carries another engine's tag. With
    // whole given, it is set when the image starts with "obnd" or ".bnd"
    // and ends right after its last group, as every written file does.
    bool ReadBindings(const u8* data, u32 size, bool* whole = nullptr);

    // ---- Prompts -----------------------------------------------------------
    const ZString& GetBindingText(ZBindingPrompt& prompt, bool* changed);
    // The format with every "%s" replaced by the binding's text, whole: a
    // pad's button picture in it is an inline code that may hold zero bytes,
    // which ZString::Replace would cut off at the first of them.
    static ZString FillInBindingText(const ZString& format, const ZString& binding);
    ZString GetBindingName(ZHashedString group, ZHashedString control, bool& pad) const;

    // ---- Recording ---------------------------------------------------------
    void CollectControlStates(const ZArray<ZHashedString>& excludedGroups, ZArray<ZControlState>& out) const;
    void SampleControlStates(ZArray<ZControlState>& states) const;

    ZArray<ZControlGroup*> groups;
    ZArray<ZDirectionalControl*> directionals;
    ZArray<ZSharedBindingSet*> sharedSets;
    i32 activeFamily = kInputFamilyKeyboardMouse;

private:
    ZControlMap();
    ~ZControlMap();
    ZControlMap(const ZControlMap&) = delete;
    ZControlMap& operator=(const ZControlMap&) = delete;

    const ZControl* QueryControl(ZHashedString group, ZHashedString control) const;
    bool ShareSet(ZHashedString group, ZHashedString a, ZHashedString b) const;
    void UpdateDirectional(ZDirectionalControl& d, f32 dt, f32 t);

    // The bindings file that failed to load and is not yet kept beside.
    ZFileToKeep damagedFile;

    static ZControlMap* instance;
};
