#include "game/ZConfigVars.h"

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "core/ZFileUtil.h"
#include "core/ZINIFile.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "core/ZStringUtil.h"

// The one registry, in the order in which each section was first used.
static ZArray<ZConfigSection> s_sections;
// The configuration file Load could not read or found damaged, until Save
// keeps it beside.
static ZString s_damagedFile;
// Load's lines (about a damaged file, about values moved into their range)
// held while it applies the file, which may switch logging on, or while
// logging is still off; LogLoadReport writes them.
static bool s_loading = false;
static ZArray<ZString> s_heldLines;
// (section, name) of every variable the last Load set.
struct ZLoadedVar
{
    u32 section;
    u32 name;
};
static ZArray<ZLoadedVar> s_loadedVars;

// ---------------------------------------------------------------------------
// "C" locale text

static locale_t CLocale()
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

// Switches the calling thread to the "C" locale for its lifetime.
struct ZCLocaleScope
{
    locale_t previous = static_cast<locale_t>(nullptr);
    ZCLocaleScope()
    {
        if (CLocale())
            previous = uselocale(CLocale());
    }
    ~ZCLocaleScope()
    {
        if (previous)
            uselocale(previous);
    }
};

__attribute__((format(printf, 2, 3))) static void AppendFormat(ZString& out, const char* format, ...)
{
    ZCLocaleScope scope;
    char local[512];
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(local, sizeof(local), format, measure);
    va_end(measure);
    if (length < 0)
    {
        va_end(args);
        return;
    }
    if (static_cast<size_t>(length) < sizeof(local))
    {
        out += local;
    }
    else
    {
        char* text = new char[static_cast<size_t>(length) + 1];
        vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
        out += text;
        delete[] text;
    }
    va_end(args);
}

static f32 ParseFloatC(const char* text)
{
    if (!CLocale())
        return static_cast<f32>(strtod(text, nullptr));
    return static_cast<f32>(strtod_l(text, nullptr, CLocale()));
}

static const char* IdText(u32 id)
{
    const char* text = ZHashedString::FromValue(id).GetString();
    return text ? text : "";
}

static const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

static bool IsDefaultWord(const char* text)
{
    ZString word(text);
    return word.EqualsNoCase("def") || word.EqualsNoCase("default");
}

// Relative comparison against the smaller magnitude: a value is never
// nearly equal to 0 unless it is 0 itself.
static bool NearlyEqual(f32 a, f32 b, f32 tolerance)
{
    f32 difference = a - b;
    if (difference != difference)
        difference = 0.0f;
    if (difference < 0.0f)
        difference = -difference;
    f32 magA = a < 0.0f ? -a : a;
    f32 magB = b < 0.0f ? -b : b;
    f32 magnitude = magA < magB ? magA : magB;
    if (magnitude != magnitude)
        magnitude = 0.0f;
    return difference <= tolerance * magnitude;
}

// ---------------------------------------------------------------------------
// ZConfigValue

i32 ZConfigValue::GetInt() const
{
    i32 v;
    memcpy(&v, &words[0], sizeof(v));
    return v;
}

f32 ZConfigValue::GetFloat() const
{
    f32 v;
    memcpy(&v, &words[0], sizeof(v));
    return v;
}

bool ZConfigValue::GetBool() const
{
    return (words[0] & 0xFF) != 0;
}

f32 ZConfigValue::GetColor(u32 component) const
{
    f32 v;
    memcpy(&v, &words[component & 3], sizeof(v));
    return v;
}

void ZConfigValue::SetInt(i32 v)
{
    memcpy(&words[0], &v, sizeof(v));
}

void ZConfigValue::SetFloat(f32 v)
{
    memcpy(&words[0], &v, sizeof(v));
}

void ZConfigValue::SetBool(bool v)
{
    words[0] = v ? 1u : 0u;
}

void ZConfigValue::SetColor(u32 component, f32 v)
{
    memcpy(&words[component & 3], &v, sizeof(v));
}

ZConfigValue ZConfigValue::FromInt(i32 v)
{
    ZConfigValue value;
    value.SetInt(v);
    return value;
}

ZConfigValue ZConfigValue::FromFloat(f32 v)
{
    ZConfigValue value;
    value.SetFloat(v);
    return value;
}

ZConfigValue ZConfigValue::FromBool(bool v)
{
    ZConfigValue value;
    value.SetBool(v);
    return value;
}

ZConfigValue ZConfigValue::FromId(u32 v)
{
    ZConfigValue value;
    value.SetId(v);
    return value;
}

ZConfigValue ZConfigValue::FromColor(f32 r, f32 g, f32 b, f32 a)
{
    ZConfigValue value;
    value.SetColor(0, r);
    value.SetColor(1, g);
    value.SetColor(2, b);
    value.SetColor(3, a);
    return value;
}

// ---------------------------------------------------------------------------
// ZConfigVar

ZConfigValue ZConfigVar::GetCurrent() const
{
    ZConfigValue value;
    if (!member)
        return value;
    switch (type)
    {
    case kConfigVarInt:
        value.SetInt(*static_cast<const i32*>(member));
        break;
    case kConfigVarFloat:
        value.SetFloat(*static_cast<const f32*>(member));
        break;
    case kConfigVarBool:
        value.SetBool(*static_cast<const bool*>(member));
        break;
    case kConfigVarHashedString:
        value.SetId(*static_cast<const u32*>(member));
        break;
    case kConfigVarColor:
        for (u32 i = 0; i < 4; ++i)
            value.SetColor(i, static_cast<const f32*>(member)[i]);
        break;
    default:
        break;
    }
    return value;
}

void ZConfigVar::StoreDefault() const
{
    if (!member)
        return;
    switch (type)
    {
    case kConfigVarInt:
        *static_cast<i32*>(member) = defaultValue.GetInt();
        break;
    case kConfigVarFloat:
        *static_cast<f32*>(member) = defaultValue.GetFloat();
        break;
    case kConfigVarBool:
        *static_cast<bool*>(member) = defaultValue.GetBool();
        break;
    case kConfigVarHashedString:
        *static_cast<u32*>(member) = defaultValue.GetId();
        break;
    case kConfigVarColor:
        for (u32 i = 0; i < 4; ++i)
            static_cast<f32*>(member)[i] = defaultValue.GetColor(i);
        break;
    default:
        break;
    }
}

bool ZConfigVar::DiffersFromDefault() const
{
    if (!member)
        return false;
    const ZConfigValue current = GetCurrent();
    switch (type)
    {
    case kConfigVarInt:
        return current.GetInt() != defaultValue.GetInt();
    case kConfigVarBool:
        return current.GetBool() != defaultValue.GetBool();
    case kConfigVarHashedString:
        return current.GetId() != ZHashedString::FromValue(defaultValue.GetId()).ToCaseInsensitive().GetValue();
    case kConfigVarFloat:
        return !NearlyEqual(current.GetFloat(), defaultValue.GetFloat(), 0.00001f);
    case kConfigVarColor:
    {
        f32 sum = 0.0f;
        for (u32 i = 0; i < 4; ++i)
        {
            const f32 d = current.GetColor(i) - defaultValue.GetColor(i);
            sum += d * d;
        }
        return sum > 0.00001f;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Registry

static void Register(ZHashedString section, ZHashedString name, i32 type, void* member,
                     const ZConfigValue& defaultValue, ZConfigChangedFn onChanged)
{
    ZConfigSection* s = ZConfigVars::FindOrAddSection(section);
    ZConfigVar var;
    var.nameId = name.GetValue();
    var.type = type;
    var.member = member;
    var.defaultValue = defaultValue;
    var.onChanged = onChanged;
    s->vars.Add(var);
    var.StoreDefault();
    if (onChanged)
        onChanged();
}

void ZConfigVars::RegisterInt(ZHashedString section, ZHashedString name, i32* member, i32 defaultValue,
                              ZConfigChangedFn onChanged)
{
    Register(section, name, kConfigVarInt, member, ZConfigValue::FromInt(defaultValue), onChanged);
}

void ZConfigVars::RegisterFloat(ZHashedString section, ZHashedString name, f32* member, f32 defaultValue,
                                ZConfigChangedFn onChanged)
{
    Register(section, name, kConfigVarFloat, member, ZConfigValue::FromFloat(defaultValue), onChanged);
}

void ZConfigVars::RegisterBool(ZHashedString section, ZHashedString name, bool* member, bool defaultValue,
                               ZConfigChangedFn onChanged)
{
    Register(section, name, kConfigVarBool, member, ZConfigValue::FromBool(defaultValue), onChanged);
}

void ZConfigVars::RegisterHashedString(ZHashedString section, ZHashedString name, u32* member, u32 defaultId,
                                       ZConfigChangedFn onChanged)
{
    Register(section, name, kConfigVarHashedString, member, ZConfigValue::FromId(defaultId), onChanged);
}

void ZConfigVars::RegisterColor(ZHashedString section, ZHashedString name, f32* member, f32 r, f32 g, f32 b, f32 a)
{
    Register(section, name, kConfigVarColor, member, ZConfigValue::FromColor(r, g, b, a), nullptr);
}

ZConfigSection* ZConfigVars::FindOrAddSection(ZHashedString section)
{
    const u32 id = section.GetValue();
    for (ZConfigSection& s : s_sections)
        if (s.sectionId == id)
            return &s;
    ZConfigSection added;
    added.sectionId = id;
    s_sections.Add(added);
    return &s_sections[s_sections.Count() - 1];
}

ZConfigVar* ZConfigVars::FindOrAddVar(ZHashedString section, ZHashedString name)
{
    ZConfigSection* s = FindOrAddSection(section);
    const u32 id = name.GetValue();
    for (ZConfigVar& var : s->vars)
        if (var.nameId == id)
            return &var;
    ZConfigVar empty;
    empty.nameId = id;
    s->vars.Add(empty);
    return &s->vars[s->vars.Count() - 1];
}

// Converts the text by the record's type into its member.
static void StoreText(const ZConfigVar& var, const char* text)
{
    if (!var.member)
        return;
    switch (var.type)
    {
    case kConfigVarInt:
        *static_cast<i32*>(var.member) = ZStringUtil::ParseInt(text);
        break;
    case kConfigVarFloat:
        *static_cast<f32*>(var.member) = ParseFloatC(text);
        break;
    case kConfigVarBool:
        *static_cast<bool*>(var.member) = ZStringUtil::ParseBool(text);
        break;
    case kConfigVarHashedString:
        *static_cast<u32*>(var.member) = ZHashedString(text).GetValue();
        break;
    case kConfigVarColor:
    {
        f32 c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        {
            ZCLocaleScope scope;
            sscanf(text, "%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3]);
        }
        memcpy(var.member, c, sizeof(c));
        break;
    }
    default:
        break;
    }
}

static void LogRangeLine(const ZString& line)
{
    if (s_loading)
        s_heldLines.Add(line);
    else
        ZLog::LogLine(line.GetText());
}

// Moves a number the text put outside the record's range to the nearer end
// (a float that is not a number to the default), with one log line. A
// record without a range, or whose minimum is not below its maximum (a menu
// control marks one it binds to), is left alone.
static void KeepInRange(const ZConfigVar& var, ZHashedString section, const char* text)
{
    if (!var.hasRange || !var.member)
        return;
    ZString range;
    if (var.type == kConfigVarFloat)
    {
        const f32 lo = var.minimum.GetFloat();
        const f32 hi = var.maximum.GetFloat();
        f32& value = *static_cast<f32*>(var.member);
        if (!(lo < hi) || (value >= lo && value <= hi))
            return;
        value = value != value ? var.defaultValue.GetFloat() : (value < lo ? lo : hi);
        AppendFormat(range, "%g to %g: %g", static_cast<f64>(lo), static_cast<f64>(hi), static_cast<f64>(value));
    }
    else if (var.type == kConfigVarInt)
    {
        const i32 lo = var.minimum.GetInt();
        const i32 hi = var.maximum.GetInt();
        i32& value = *static_cast<i32*>(var.member);
        if (!(lo < hi) || (value >= lo && value <= hi))
            return;
        value = value < lo ? lo : hi;
        AppendFormat(range, "%d to %d: %d", lo, hi, value);
    }
    else
    {
        return;
    }
    const bool top = section.GetValue() == ZHashedString::kNullValue;
    ZString line;
    AppendFormat(line, "The setting %s%s%s \"%.64s\" lies outside its range %s is used.",
                 top ? "" : IdText(section.GetValue()), top ? "" : ".", IdText(var.nameId), text, range.GetText());
    LogRangeLine(line);
}

bool ZConfigVars::SetFromText(const char* text, ZHashedString section, ZHashedString name)
{
    if (!text)
        text = "";
    if (IsDefaultWord(text))
        return ResetVar(section, name);

    ZConfigSection* s = FindOrAddSection(section);
    const u32 id = name.GetValue();
    bool found = false;
    // A callback may register or look up variables; index afresh each time.
    for (u32 i = 0; i < s->vars.Count(); ++i)
    {
        const ZConfigVar var = s->vars[i];
        if (var.nameId != id)
            continue;
        found = true;
        StoreText(var, text);
        KeepInRange(var, section, text);
        if (var.onChanged)
            var.onChanged();
        s = FindOrAddSection(section);
    }
    return found;
}

bool ZConfigVars::ResetVar(ZHashedString section, ZHashedString name)
{
    ZConfigSection* s = FindOrAddSection(section);
    const u32 id = name.GetValue();
    bool found = false;
    for (u32 i = 0; i < s->vars.Count(); ++i)
    {
        const ZConfigVar var = s->vars[i];
        if (var.nameId != id)
            continue;
        found = true;
        var.StoreDefault();
        if (var.onChanged)
            var.onChanged();
        s = FindOrAddSection(section);
    }
    return found;
}

void ZConfigVars::ResetSection(ZHashedString section)
{
    ZConfigSection* s = FindOrAddSection(section);
    for (u32 i = 0; i < s->vars.Count(); ++i)
    {
        const u32 nameId = s->vars[i].nameId;
        ResetVar(section, ZHashedString::FromValue(nameId));
        s = FindOrAddSection(section);
    }
}

void ZConfigVars::Print(ZHashedString section, const ZConfigVar& var, ZString& out, bool qualified)
{
    out = "";
    if (qualified)
        AppendFormat(out, "%s.", IdText(section.GetValue()));
    else
        out += "    ";
    if (!var.member)
        return;

    const char* name = IdText(var.nameId);
    const ZConfigValue value = var.GetCurrent();
    const ZConfigValue& def = var.defaultValue;
    const bool differs = var.DiffersFromDefault();
    switch (var.type)
    {
    case kConfigVarInt:
        AppendFormat(out, "%s: %d", name, value.GetInt());
        if (differs)
            AppendFormat(out, "* (default: %d)", def.GetInt());
        break;
    case kConfigVarFloat:
        AppendFormat(out, "%s: %f", name, static_cast<f64>(value.GetFloat()));
        if (differs)
            AppendFormat(out, "* (default: %f)", static_cast<f64>(def.GetFloat()));
        break;
    case kConfigVarBool:
        AppendFormat(out, "%s: %s", name, BoolText(value.GetBool()));
        if (differs)
            AppendFormat(out, "* (default: %s)", BoolText(def.GetBool()));
        break;
    case kConfigVarHashedString:
        AppendFormat(out, "%s: %s", name, IdText(value.GetId()));
        if (differs)
            AppendFormat(out, "* (default: %s)", IdText(def.GetId()));
        break;
    case kConfigVarColor:
        AppendFormat(out, "%s: %f,%f,%f,%f", name, static_cast<f64>(value.GetColor(0)),
                     static_cast<f64>(value.GetColor(1)), static_cast<f64>(value.GetColor(2)),
                     static_cast<f64>(value.GetColor(3)));
        if (differs)
            AppendFormat(out, "* (default: %f,%f,%f,%f)", static_cast<f64>(def.GetColor(0)),
                         static_cast<f64>(def.GetColor(1)), static_cast<f64>(def.GetColor(2)),
                         static_cast<f64>(def.GetColor(3)));
        break;
    default:
        break;
    }
}

void ZConfigVars::ListSection(ZHashedString section, ZArray<ZString>& out)
{
    ZConfigSection* s = FindOrAddSection(section);
    for (const ZConfigVar& var : s->vars)
    {
        ZString line;
        Print(section, var, line, false);
        out.Add(line);
    }
}

void ZConfigVars::ListSections(ZArray<ZString>& out)
{
    for (const ZConfigSection& s : s_sections)
    {
        ZString line;
        AppendFormat(line, "    %s", IdText(s.sectionId));
        out.Add(line);
    }
}

void ZConfigVars::ListChanged(ZArray<ZString>& out)
{
    for (const ZConfigSection& s : s_sections)
    {
        for (const ZConfigVar& var : s.vars)
        {
            if (!var.DiffersFromDefault())
                continue;
            ZString line;
            Print(ZHashedString::FromValue(s.sectionId), var, line, true);
            out.Add(line);
        }
    }
}

ZString ZConfigVars::BuildFileText()
{
    ZString text;
    for (u32 i = 0; i < s_sections.Count(); ++i)
    {
        const ZConfigSection& s = s_sections[i];
        if (s.sectionId != ZHashedString::kNullValue)
            AppendFormat(text, "%s[%s]\r\n", i == 0 ? "" : "\r\n", IdText(s.sectionId));
        for (const ZConfigVar& var : s.vars)
        {
            if (!var.member)
                continue;
            const char* name = IdText(var.nameId);
            const ZConfigValue value = var.GetCurrent();
            switch (var.type)
            {
            case kConfigVarInt:
                AppendFormat(text, "%s: %d\r\n", name, value.GetInt());
                break;
            case kConfigVarFloat:
                AppendFormat(text, "%s: %f\r\n", name, static_cast<f64>(value.GetFloat()));
                break;
            case kConfigVarBool:
                AppendFormat(text, "%s: %s\r\n", name, BoolText(value.GetBool()));
                break;
            case kConfigVarHashedString:
                AppendFormat(text, "%s: %s\r\n", name, IdText(value.GetId()));
                break;
            case kConfigVarColor:
                AppendFormat(text, "%s: %f, %f, %f, %f\r\n", name, static_cast<f64>(value.GetColor(0)),
                             static_cast<f64>(value.GetColor(1)), static_cast<f64>(value.GetColor(2)),
                             static_cast<f64>(value.GetColor(3)));
                break;
            default:
                break;
            }
        }
    }
    return text;
}

bool ZConfigVars::OnIniValue(const char* section, const char* key, const char* value, void* context)
{
    const ZHashedString sectionId = section ? ZHashedString(section) : ZHashedString();
    return SetFromText(value, sectionId, ZHashedString(key ? key : ""));
}

static void ApplyIniValue(const char* section, const char* key, const char* value, void* context)
{
    if (ZConfigVars::OnIniValue(section, key, value, context))
        s_loadedVars.Add({section ? ZHashedString(section).GetValue() : ZHashedString().GetValue(),
                          ZHashedString(key ? key : "").GetValue()});
}

// Why text the configuration writer never makes is damaged (a file cut
// short, zero-filled, overwritten or saved as UTF-16), or null. Such a file
// is still read by the INI rules: up to its first zero byte, lines that are
// not settings skipped.
static const char* ConfigDamage(const char* text, u32 size)
{
    if (size == 0)
        return "it is empty";
    if (std::memchr(text, 0, size))
        return "it holds zero bytes";
    if (text[size - 1] != '\n' && text[size - 1] != '\r')
        return "its last line is cut short";
    u32 at = size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < size)
    {
        u32 end = at;
        while (end < size && text[end] != '\n' && text[end] != '\r')
            ++end;
        u32 first = at;
        while (first < end && (text[first] == ' ' || text[first] == '\t'))
            ++first;
        const bool known = first == end || text[first] == '[' || text[first] == ';' ||
                           std::memchr(text + first, ':', end - first) || std::memchr(text + first, '=', end - first);
        if (!known)
            return "it holds a line that is no setting, section or comment";
        at = end + 1;
    }
    return nullptr;
}

// The line goes to the log now, or, while logging is off (at start-up the
// file decides whether the game logs), waits for LogLoadReport.
static void ReportLoad(const char* line)
{
    s_heldLines.Add(ZString(line));
    if (ZLog::IsLoggingEnabled())
        ZConfigVars::LogLoadReport();
}

void ZConfigVars::LogLoadReport()
{
    if (ZLog::IsLoggingEnabled())
        for (const ZString& line : s_heldLines)
            ZLog::LogLine(line.GetText());
    s_heldLines.Clear();
}

bool ZConfigVars::IsLoadedFileDamaged()
{
    return !s_damagedFile.IsEmpty();
}

bool ZConfigVars::WasSetByLoad(ZHashedString section, ZHashedString name)
{
    for (const ZLoadedVar& var : s_loadedVars)
        if (var.section == section.GetValue() && var.name == name.GetValue())
            return true;
    return false;
}

void ZConfigVars::Load(const char* path)
{
    s_damagedFile = ZString();
    s_heldLines.Clear();
    s_loadedVars.Clear();
    ZArray<ZString> removals;
    ZFileUtil::RemoveStaleTemporaries(path, &removals);
    for (const ZString& line : removals)
        ReportLoad(line.GetText());
    errno = 0;
    FILE* file = ZFileUtil::OpenFile(path, "rb");
    if (!file && (errno == 0 || errno == ENOENT))
    {
        Save(path);
        return;
    }
    char* text = nullptr;
    u32 size = 0;
    if (file)
    {
        size = ZFileUtil::ReadWholeFile(file, &text, ZFileUtil::kMaxSettingsFileBytes, path);
        fclose(file);
    }
    if (!text)
    {
        // The file is there but could not be read: it stays as it is until
        // the settings are next written.
        ReportLoad(ZTempString::Format("Could not read the configuration file %s; none of its settings apply, and it "
                                       "is moved to %s.damaged when the settings are next written.",
                                       path, path));
        s_damagedFile = ZString(path);
        return;
    }
    if (const char* damage = ConfigDamage(text, size))
    {
        ReportLoad(ZTempString::Format("The configuration file %s is damaged (%s); the settings that can be read "
                                       "from it apply, and it is moved to %s.damaged when the settings are next "
                                       "written.",
                                       path, damage, path));
        s_damagedFile = ZString(path);
    }
    ZINIFileParser parser;
    s_loading = true;
    parser.ParseINIFileText(text, size, ApplyIniValue, nullptr);
    s_loading = false;
    free(text);
    if (ZLog::IsLoggingEnabled())
        LogLoadReport();
}

bool ZConfigVars::Save(const char* path)
{
    if (path && !s_damagedFile.IsEmpty() && s_damagedFile.EqualsText(path))
    {
        if (!ZFileUtil::KeepDamagedBeside(path))
            return false;
        s_damagedFile = ZString();
    }
    const ZString text = BuildFileText();
    if (!ZFileUtil::WriteAtomically(path, text.GetText(), static_cast<u32>(text.Length())))
    {
        ZLog::LogLine(ZTempString::Format("Could not write the configuration file %s.", path ? path : "(none)"));
        return false;
    }
    return true;
}

u32 ZConfigVars::GetSectionCount()
{
    return s_sections.Count();
}

ZConfigSection* ZConfigVars::GetSection(u32 index)
{
    return index < s_sections.Count() ? &s_sections[index] : nullptr;
}

void ZConfigVars::Clear()
{
    for (ZConfigSection& s : s_sections)
        s.vars.Clear();
    s_sections.Clear();
    s_damagedFile = ZString();
    s_heldLines.Clear();
    s_loadedVars.Clear();
}
