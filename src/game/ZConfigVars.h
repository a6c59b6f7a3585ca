// Configuration variables.
//
// Every setting the player or a developer may change is a typed value that
// lives in a member of its owner (the game object, as a rule) and is
// registered once under a section and a name, with a default, an optional
// step and range for menu controls, and a change callback. ZConfigVars is
// the one registry of them: it never owns a value, it holds a pointer to
// each member and writes through it.
//
// Sections and names are hashed strings, so they match without regard to
// the case of A-Z. The top-level section (variables written before any
// section header) is the hashed "NULL".
//
// A value set from text (the file, the console, menu controls) is read
// whole: a number written as a decimal number ("1,5", "abc", an empty text
// or one that does not fit the type are none), a bool as a true or false
// word or a number, a colour as four such numbers separated by commas
// (each within a float's range), a hashed string as text without control
// bytes. A number beyond a float's range is the
// largest float of its sign; one nearer 0 than the file's six decimals
// keep (a float's or a colour's) is 0. Text that is no value of the variable's type
// gives the variable its default (or leaves it as it is, for a variable
// marked so), with one log line naming it. A number
// outside the variable's range, when it has one (a minimum below its
// maximum), is moved to the nearer end (or takes the default, for a
// variable marked so; a variable whose 0 means "off" keeps 0 and takes 0
// for a number below it), with one log line; every colour has a range,
// red, green, blue and alpha each from 0 to 1, and each of its numbers
// outside is moved on its own, with one line for the colour; a float (or
// a colour's number) that misses an end only by the six decimals the file
// keeps is that end, without a line. Either
// happens before the callback runs. Nothing is rounded to the step, and
// defaults are stored as they are. A callback runs at registration and
// after every change the registry makes. Main thread only.
//
// Numbers are read and written in the "C" locale whatever the user's locale.
#pragma once

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

typedef void (*ZConfigChangedFn)();

enum EZConfigVarType : i32
{
    kConfigVarNone = 0, // empty record: no variable
    kConfigVarInt = 1,
    kConfigVarFloat = 2,
    kConfigVarBool = 3,
    kConfigVarHashedString = 4,
    kConfigVarColor = 5,
};

// Four 32-bit words: the first holds an i32, an f32, a bool (low byte) or a
// hashed-string id; a colour uses all four as f32 red, green, blue, alpha.
struct ZConfigValue
{
    u32 words[4] = {0, 0, 0, 0};

    i32 GetInt() const;
    f32 GetFloat() const;
    bool GetBool() const;
    u32 GetId() const { return words[0]; }
    f32 GetColor(u32 component) const;

    void SetInt(i32 v);
    void SetFloat(f32 v);
    void SetBool(bool v);
    void SetId(u32 v) { words[0] = v; }
    void SetColor(u32 component, f32 v);

    static ZConfigValue FromInt(i32 v);
    static ZConfigValue FromFloat(f32 v);
    static ZConfigValue FromBool(bool v);
    static ZConfigValue FromId(u32 v);
    static ZConfigValue FromColor(f32 r, f32 g, f32 b, f32 a);
};

// One registered variable. A default-constructed record is empty.
struct ZConfigVar
{
    u32 nameId = ZHashedString::kNullValue;
    i32 type = kConfigVarNone;
    bool hasRange = false;
    // i32 (int), f32 (float), bool (bool), u32 hashed-string id, or four
    // consecutive f32 (colour); owned by whoever registered the variable.
    void* member = nullptr;
    ZConfigValue defaultValue;
    ZConfigValue step;
    ZConfigValue minimum;
    ZConfigValue maximum;
    ZConfigChangedFn onChanged = nullptr;
    // With a range: a number outside it takes the default instead of the
    // nearer end (for values beyond the range that are no near miss, such
    // as a window size of 0).
    bool outsideTakesDefault = false;
    // With a range: 0 lies in it too, as the setting's "off" (a frame rate
    // or a ratio that is not forced). A number below 0 is 0, one between 0
    // and the minimum is the minimum.
    bool zeroIsOff = false;
    // Text that is no value of the type leaves the member as it is instead
    // of giving the default (for a default that text the player did not
    // mean must not switch on, such as logging's).
    bool notAValueKeepsValue = false;

    // Whether the member's value differs from the default: exact for int,
    // bool and hashed string; relative for float; by squared distance above
    // 0.00001 for colour; never for an empty record.
    bool DiffersFromDefault() const;

    // Copies the default into the member by type (nothing for an empty
    // record); does not call the callback.
    void StoreDefault() const;

    // Reads the member as the record's type (zero words for an empty one).
    ZConfigValue GetCurrent() const;
};

struct ZConfigSection
{
    u32 sectionId = ZHashedString::kNullValue;
    ZArray<ZConfigVar> vars; // in registration order
};

class ZConfigVars
{
public:
    // Registration appends a record (no search for an existing one: a name
    // registered twice has two records), stores the default into the
    // member and calls the callback once when one is given.
    static void RegisterInt(ZHashedString section, ZHashedString name, i32* member, i32 defaultValue,
                            ZConfigChangedFn onChanged = nullptr);
    static void RegisterFloat(ZHashedString section, ZHashedString name, f32* member, f32 defaultValue,
                              ZConfigChangedFn onChanged = nullptr);
    static void RegisterBool(ZHashedString section, ZHashedString name, bool* member, bool defaultValue,
                             ZConfigChangedFn onChanged = nullptr);
    static void RegisterHashedString(ZHashedString section, ZHashedString name, u32* member, u32 defaultId,
                                     ZConfigChangedFn onChanged = nullptr);
    // member points at four consecutive f32, each kept within 0 to 1 when
    // set from text; colours have no callback.
    static void RegisterColor(ZHashedString section, ZHashedString name, f32* member, f32 r, f32 g, f32 b,
                              f32 a);

    // The section with that id, appended (empty) when missing. The pointer
    // stays valid until the next section is added.
    static ZConfigSection* FindOrAddSection(ZHashedString section);

    // The first record of that name in the section (created when missing);
    // when there is none, an empty record carrying the name is appended and
    // returned. The pointer stays valid until the next record or section is
    // added.
    static ZConfigVar* FindOrAddVar(ZHashedString section, ZHashedString name);

    // "def" or "default" (any case) resets; otherwise every record of the
    // name gets the converted text, kept within its range (or its default
    // when the text is no value of its type), and its callback. True when
    // at least one record of that name exists.
    static bool SetFromText(const char* text, ZHashedString section, ZHashedString name);
    // SetFromText with the number's exact text (as menu controls set a
    // value).
    static bool SetFromNumber(f32 value, ZHashedString section, ZHashedString name);

    // Copies the default into every record of the name and calls their
    // callbacks. True when at least one record exists.
    static bool ResetVar(ZHashedString section, ZHashedString name);

    // ResetVar for each record of the section, in order.
    static void ResetSection(ZHashedString section);

    // One listing line: "Section." (qualified) or four spaces, then the
    // name and value, then "* (default: ...)" when the value differs.
    static void Print(ZHashedString section, const ZConfigVar& var, ZString& out, bool qualified);

    static void ListSection(ZHashedString section, ZArray<ZString>& out);
    static void ListSections(ZArray<ZString>& out);
    static void ListChanged(ZArray<ZString>& out);

    // Reads the file and sets every variable it names, in file order, each
    // with its callback; names that no record has are ignored. Temporaries
    // of an unfinished write beside it are removed first, each removal a
    // line held as the lines below are. A missing file is
    // written from the current values. A file that is there but cannot be
    // opened or read, is a folder or is larger than
    // ZFileUtil::kMaxSettingsFileBytes, is not applied and stays as it is
    // until the next Save. A file that is no text (UTF-16, holding zero
    // bytes or control bytes) is damaged: what the INI rules read of it
    // applies, and it too stays until the next Save. Either gives one log
    // line. A text file is read as the INI rules read it, however a person
    // laid it out (no line break at the end, lines that are no setting).
    // Each value not of its variable's type, or moved into its range, gives
    // a line too; all are logged once the whole file is applied (it may
    // switch logging on) when logging is on, else at LogLoadReport.
    static void Load(const char* path);

    // Logs the last Load's lines that wait (about the file, about values
    // not of their type or moved into their range), when logging is on now;
    // they are forgotten either way.
    static void LogLoadReport();
    // The lines the last Load holds for LogLoadReport (none once logged).
    static const ZArray<ZString>& GetLoadReport();
    // Whether the last Load could not read the file or found it damaged.
    static bool IsLoadedFileDamaged();
    // Whether the last Load set a variable of that section and name.
    static bool WasSetByLoad(ZHashedString section, ZHashedString name);
    // Whether the last Load's last text for that variable was no value of
    // its type or lay outside its range, so that the variable holds another
    // value than the file's (its default or an end of its range).
    static bool WasReplacedByLoad(ZHashedString section, ZHashedString name);

    // Writes every variable's current value (CR LF lines, no byte-order
    // mark). The file is replaced as a whole: the text goes to a temporary
    // file that is flushed and renamed over the old one, so a crash
    // mid-write leaves the previous file. The first write over a file that
    // Load could not read keeps that file beside as "<path>.damaged". False
    // (with a log line) when it was not written.
    static bool Save(const char* path);

    // The text Save writes.
    static ZString BuildFileText();

    static u32 GetSectionCount();
    static ZConfigSection* GetSection(u32 index);

    // Empties the registry (every section and the section array), as at
    // process exit, and forgets what the last Load found; no member is
    // touched and no callback runs.
    static void Clear();
};
