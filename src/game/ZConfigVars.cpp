#include "game/ZConfigVars.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "core/ZFileUtil.h"
#include "core/ZINIFile.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "core/ZStringUtil.h"
#include "platform/ZPlatform.h"

// The one registry, in the order in which each section was first used.
static ZArray<ZConfigSection> s_sections;
// The configuration file Load could not read or found damaged, until Save
// keeps it beside.
static ZFileToKeep s_damagedFile;
// Load's lines (about a damaged file, about values not of their type or
// moved into their range) held while it applies the file, which may switch
// logging on, or while logging is still off; LogLoadReport writes them.
static bool s_loading = false;
static ZArray<ZString> s_heldLines;
// (section, name) of every variable the last Load set.
struct ZLoadedVar
{
    u32 section;
    u32 name;
    bool replaced; // the file's text was no value of the type or out of range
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

// Appends the formatted text, in the "C" locale.
static void AppendFormatV(std::string& out, const char* format, va_list args)
{
    ZCLocaleScope scope;
    char local[512];
    va_list measure;
    va_copy(measure, args);
    const int length = vsnprintf(local, sizeof(local), format, measure);
    va_end(measure);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof(local))
    {
        out += local;
        return;
    }
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(length) + 1);
    vsnprintf(&out[at], static_cast<size_t>(length) + 1, format, args);
    out.resize(at + static_cast<size_t>(length));
}

__attribute__((format(printf, 2, 3))) static void AppendFormat(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(out, format, args);
    va_end(args);
}

__attribute__((format(printf, 2, 3))) static void AppendFormat(ZString& out, const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    AppendFormatV(text, format, args);
    va_end(args);
    out += text.c_str();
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
    if (type == kConfigVarColor)
    {
        // Red, green, blue and alpha each from 0 to 1: the picture's range.
        var.hasRange = true;
        var.minimum = ZConfigValue::FromColor(0.0f, 0.0f, 0.0f, 0.0f);
        var.maximum = ZConfigValue::FromColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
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

// Bytes no text holds: the control bytes other than tab, line feed,
// vertical tab, form feed and carriage return.
static bool IsControlByte(u8 byte)
{
    return byte < 0x20 && !(byte >= '\t' && byte <= '\r');
}

static bool IsText(const char* text)
{
    for (const char* c = text; *c; ++c)
        if (IsControlByte(static_cast<u8>(*c)))
            return false;
    return true;
}

// The text as a log line quotes it: at most 64 bytes, a byte no text holds
// shown as "?".
static ZString Quoted(const char* text)
{
    char quoted[65];
    u32 n = 0;
    for (; n < 64 && text[n]; ++n)
        quoted[n] = IsControlByte(static_cast<u8>(text[n])) ? '?' : text[n];
    quoted[n] = 0;
    return ZString(quoted);
}

// The text as a decimal number in the "C" locale: an optional sign, digits
// with an optional point and exponent, blanks around. Hexadecimal, "inf",
// "nan", an empty text and anything after the number ("1,5", "75abc") are
// not numbers. A number beyond a double's range comes out infinite.
static bool ParseDecimal(const char* text, f64& out)
{
    const auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const char* p = text;
    while (isBlank(*p))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    const bool digitFirst = *p >= '0' && *p <= '9';
    if (!digitFirst && !(*p == '.' && p[1] >= '0' && p[1] <= '9'))
        return false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return false;
    char* end = nullptr;
    const f64 value = CLocale() ? strtod_l(start, &end, CLocale()) : strtod(start, &end);
    if (!end || end == start)
        return false;
    while (isBlank(*end))
        ++end;
    if (*end)
        return false;
    out = value;
    return true;
}

// The file writes numbers with six decimals: one nearer 0 than this is
// written as 0.
static constexpr f64 kSmallestKept = 0.0000005;

// The text as a colour: exactly four numbers (red, green, blue, alpha),
// separated by commas, each written whole as ParseDecimal reads it and
// within a float's range. Blanks around each number are fine, so the
// file's "1.000000, 0.950000, 0.900000, 0.000000" and a typed "1,0,0,1"
// both read. Fewer or more numbers ("16", "1,2,3,4,"), a number that is
// none ("12abc", "0x10") or one beyond a float ("1e40") make no colour.
static bool ParseColour(const char* text, f32 (&out)[4])
{
    const char* p = text;
    for (int i = 0; i < 4; ++i)
    {
        const char* comma = std::strchr(p, ',');
        if ((i < 3) != (comma != nullptr))
            return false;
        const std::string component = comma ? std::string(p, static_cast<size_t>(comma - p)) : std::string(p);
        f64 number = 0.0;
        if (!ParseDecimal(component.c_str(), number) || !(std::fabs(number) <= FLT_MAX))
            return false;
        out[i] = std::fabs(number) < kSmallestKept ? 0.0f : static_cast<f32>(number);
        if (comma)
            p = comma + 1;
    }
    return true;
}

// Converts the text by the record's type into its member. False, with the
// member untouched, when the text is no value of the type: a number that
// is not written as one (or does not fit the type), a bool that is neither
// a true or false word nor a number, a colour that is not four such
// numbers, a hashed string holding bytes no text holds.
static bool StoreText(const ZConfigVar& var, const char* text)
{
    if (!var.member)
        return true;
    f64 number = 0.0;
    switch (var.type)
    {
    case kConfigVarInt:
        if (!ParseDecimal(text, number) || !(number >= -2147483648.0 && number <= 2147483647.0) ||
            number != static_cast<f64>(static_cast<i64>(number)))
            return false;
        *static_cast<i32*>(var.member) = static_cast<i32>(number);
        return true;
    case kConfigVarFloat:
    {
        if (!ParseDecimal(text, number))
            return false;
        // A number written as one but beyond a float (1e40, 1e400) is the
        // largest float of its sign: beyond any range, so a range takes it
        // to its nearer end. One nearer 0 than the six decimals the file
        // keeps is 0, as the file would give it back.
        if (std::fabs(number) < kSmallestKept)
            number = 0.0;
        *static_cast<f32*>(var.member) =
            number > FLT_MAX ? FLT_MAX : (number < -FLT_MAX ? -FLT_MAX : static_cast<f32>(number));
        return true;
    }
    case kConfigVarBool:
    {
        static const char* const trueWords[] = {"true", "t", "yes", "y", "on"};
        static const char* const falseWords[] = {"false", "f", "no", "n", "off"};
        bool value = false;
        bool known = false;
        for (const char* word : trueWords)
            if (ZStringUtil::EqualsNoCase(text, word))
                value = known = true;
        for (const char* word : falseWords)
            if (ZStringUtil::EqualsNoCase(text, word))
                known = true;
        if (!known)
        {
            // A number is true when its whole part is not 0.
            if (!ParseDecimal(text, number))
                return false;
            value = std::trunc(number) != 0.0;
        }
        *static_cast<bool*>(var.member) = value;
        return true;
    }
    case kConfigVarHashedString:
        if (!IsText(text))
            return false;
        *static_cast<u32*>(var.member) = ZHashedString(text).GetValue();
        return true;
    case kConfigVarColor:
    {
        f32 c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        if (!ParseColour(text, c))
            return false;
        memcpy(var.member, c, sizeof(c));
        return true;
    }
    default:
        return true;
    }
}

// A line about a value set from text: held while Load applies the file
// (it may switch logging on), else logged now.
static void LogSettingLine(const ZString& line)
{
    if (s_loading)
        s_heldLines.Add(line);
    else
        ZLog::LogLine(line.GetText());
}

// "Section.Name", or the bare name of a top-level variable.
static ZString QualifiedName(ZHashedString section, u32 nameId)
{
    ZString name;
    if (section.GetValue() != ZHashedString::kNullValue)
        AppendFormat(name, "%s.", IdText(section.GetValue()));
    name += IdText(nameId);
    return name;
}

// The record got its default (or kept its value, when it is marked so)
// because the text is no value of its type.
static void LogNotAValue(const ZConfigVar& var, ZHashedString section, const char* text)
{
    const ZConfigValue d = var.notAValueKeepsValue ? var.GetCurrent() : var.defaultValue;
    const char* what = "";
    ZString value;
    switch (var.type)
    {
    case kConfigVarInt:
        what = "a whole number";
        AppendFormat(value, "%d", d.GetInt());
        break;
    case kConfigVarFloat:
        what = "a number";
        AppendFormat(value, "%g", static_cast<f64>(d.GetFloat()));
        break;
    case kConfigVarBool:
        what = "true or false";
        value = BoolText(d.GetBool());
        break;
    case kConfigVarHashedString:
        what = "text";
        value = IdText(d.GetId());
        break;
    case kConfigVarColor:
        what = "a colour";
        AppendFormat(value, "%g, %g, %g, %g", static_cast<f64>(d.GetColor(0)), static_cast<f64>(d.GetColor(1)),
                     static_cast<f64>(d.GetColor(2)), static_cast<f64>(d.GetColor(3)));
        break;
    default:
        return;
    }
    ZString line;
    AppendFormat(line, var.notAValueKeepsValue ? "The setting %s \"%s\" is not %s; it stays %s."
                                               : "The setting %s \"%s\" is not %s; its default %s is used.",
                 QualifiedName(section, var.nameId).GetText(), Quoted(text).GetText(), what, value.GetText());
    LogSettingLine(line);
}

// The file keeps six decimals: an end written there reads back a little
// beyond itself. Such a value is that end (true, the value set to it).
static bool NearMissOfEnd(f32& value, const f32* ends, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (std::fabs(value - ends[i]) <= 0.000001f + std::fabs(ends[i]) * FLT_EPSILON)
        {
            value = ends[i];
            return true;
        }
    return false;
}

// Moves a number the text put outside the record's range to the nearer
// end (or to the default, when the record is marked so and its default lies
// inside; to 0, "off", for a number below 0 when 0 is the record's off),
// with one log line; a colour's four numbers each to the nearer end of
// their range, with one line for the colour. A record without a range, or
// whose minimum is not below its maximum (a menu control marks one it
// binds to), is left alone. True when the value was moved (a near miss of
// an end is no move).
static bool KeepInRange(const ZConfigVar& var, ZHashedString section, const char* text)
{
    if (!var.hasRange || !var.member)
        return false;
    ZString range;
    if (var.type == kConfigVarFloat)
    {
        const f32 lo = var.minimum.GetFloat();
        const f32 hi = var.maximum.GetFloat();
        f32& value = *static_cast<f32*>(var.member);
        if (!(lo < hi) || (value >= lo && value <= hi) || (var.zeroIsOff && value == 0.0f))
            return false;
        const f32 ends[3] = {lo, hi, 0.0f};
        if (NearMissOfEnd(value, ends, var.zeroIsOff ? 3u : 2u))
            return false;
        const f32 fallback = var.defaultValue.GetFloat();
        if (var.zeroIsOff && value < 0.0f)
            value = 0.0f;
        else
            value = var.outsideTakesDefault && fallback >= lo && fallback <= hi ? fallback : (value < lo ? lo : hi);
        AppendFormat(range, "%s%g to %g: %g", var.zeroIsOff ? "0 or " : "", static_cast<f64>(lo),
                     static_cast<f64>(hi), static_cast<f64>(value));
    }
    else if (var.type == kConfigVarInt)
    {
        const i32 lo = var.minimum.GetInt();
        const i32 hi = var.maximum.GetInt();
        i32& value = *static_cast<i32*>(var.member);
        if (!(lo < hi) || (value >= lo && value <= hi) || (var.zeroIsOff && value == 0))
            return false;
        const i32 fallback = var.defaultValue.GetInt();
        if (var.zeroIsOff && value < 0)
            value = 0;
        else
            value = var.outsideTakesDefault && fallback >= lo && fallback <= hi ? fallback : (value < lo ? lo : hi);
        AppendFormat(range, "%s%d to %d: %d", var.zeroIsOff ? "0 or " : "", lo, hi, value);
    }
    else if (var.type == kConfigVarColor)
    {
        f32* colour = static_cast<f32*>(var.member);
        bool moved = false;
        for (u32 i = 0; i < 4; ++i)
        {
            const f32 lo = var.minimum.GetColor(i);
            const f32 hi = var.maximum.GetColor(i);
            f32& value = colour[i];
            if (!(lo < hi) || (value >= lo && value <= hi))
                continue;
            const f32 ends[2] = {lo, hi};
            if (NearMissOfEnd(value, ends, 2))
                continue;
            value = value < lo ? lo : hi;
            moved = true;
        }
        if (!moved)
            return false;
        AppendFormat(range, "%g to %g for each of red, green, blue and alpha: %g, %g, %g, %g",
                     static_cast<f64>(var.minimum.GetColor(0)), static_cast<f64>(var.maximum.GetColor(0)),
                     static_cast<f64>(colour[0]), static_cast<f64>(colour[1]), static_cast<f64>(colour[2]),
                     static_cast<f64>(colour[3]));
    }
    else
    {
        return false;
    }
    ZString line;
    AppendFormat(line, "The setting %s \"%s\" lies outside its range %s is used.",
                 QualifiedName(section, var.nameId).GetText(), Quoted(text).GetText(), range.GetText());
    LogSettingLine(line);
    return true;
}

// SetFromText, answering also in replaced whether a record got another
// value than its text (no value of its type, or outside its range); Load
// notes that per variable.
static bool SetText(const char* text, ZHashedString section, ZHashedString name, bool& replaced)
{
    replaced = false;
    if (!text)
        text = "";
    if (IsDefaultWord(text))
        return ZConfigVars::ResetVar(section, name);

    ZConfigSection* s = ZConfigVars::FindOrAddSection(section);
    const u32 id = name.GetValue();
    bool found = false;
    // A callback may register or look up variables; index afresh each time.
    for (u32 i = 0; i < s->vars.Count(); ++i)
    {
        const ZConfigVar var = s->vars[i];
        if (var.nameId != id)
            continue;
        found = true;
        if (StoreText(var, text))
        {
            replaced = KeepInRange(var, section, text) || replaced;
        }
        else
        {
            if (!var.notAValueKeepsValue)
                var.StoreDefault();
            LogNotAValue(var, section, text);
            replaced = true;
        }
        if (var.onChanged)
            var.onChanged();
        s = ZConfigVars::FindOrAddSection(section);
    }
    return found;
}

bool ZConfigVars::SetFromText(const char* text, ZHashedString section, ZHashedString name)
{
    bool replaced = false;
    return SetText(text, section, name, replaced);
}

bool ZConfigVars::SetFromNumber(f32 value, ZHashedString section, ZHashedString name)
{
    ZString text;
    AppendFormat(text, "%.9g", static_cast<f64>(value));
    return SetFromText(text.GetText(), section, name);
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
    // Built as one buffer: a ZString counts its characters anew at each
    // append.
    std::string text;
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
    return ZString(text.c_str());
}

// Per-value callback of the INI text parser used by Load: a null section is
// the top level.
static void ApplyIniValue(const char* section, const char* key, const char* value, void* context)
{
    // A name holding bytes no text holds (a damaged file's) names no
    // setting, and its section is not added: the file written next would
    // be damaged by it.
    if ((section && !IsText(section)) || (key && !IsText(key)))
        return;
    const ZHashedString sectionId = section ? ZHashedString(section) : ZHashedString();
    const ZHashedString nameId(key ? key : "");
    bool replaced = false;
    if (SetText(value, sectionId, nameId, replaced))
        s_loadedVars.Add({sectionId.GetValue(), nameId.GetValue(), replaced});
}

// Why the bytes are no text the INI reading can read, or null. A file
// saved as UTF-16 (its byte-order mark), one holding zero bytes (zero-filled,
// UTF-16 or UTF-32 without a mark) or control bytes no text holds (random or
// overwritten bytes) is damaged; it is still read by the INI rules, up to
// its first zero byte. A file a person edited is text however it is laid
// out: an empty one, one whose last line has no line break, or one with
// lines that are no setting, section or comment (the reading skips them).
static const char* ConfigDamage(const char* text, u32 size)
{
    const u8* bytes = reinterpret_cast<const u8*>(text);
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return "it is UTF-16 text";
    if (std::memchr(text, 0, size))
        return "it holds zero bytes";
    for (u32 i = 0; i < size; ++i)
        if (IsControlByte(bytes[i]))
            return "it holds bytes that are no text";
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

const ZArray<ZString>& ZConfigVars::GetLoadReport()
{
    return s_heldLines;
}

bool ZConfigVars::IsLoadedFileDamaged()
{
    return s_damagedFile.IsNoted();
}

bool ZConfigVars::WasSetByLoad(ZHashedString section, ZHashedString name)
{
    for (const ZLoadedVar& var : s_loadedVars)
        if (var.section == section.GetValue() && var.name == name.GetValue())
            return true;
    return false;
}

bool ZConfigVars::WasReplacedByLoad(ZHashedString section, ZHashedString name)
{
    // A name the file gives twice holds its last text's value.
    bool replaced = false;
    for (const ZLoadedVar& var : s_loadedVars)
        if (var.section == section.GetValue() && var.name == name.GetValue())
            replaced = var.replaced;
    return replaced;
}

void ZConfigVars::Load(const char* path)
{
    s_damagedFile.Forget();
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
        s_damagedFile.Note(path);
        return;
    }
    if (const char* damage = ConfigDamage(text, size))
    {
        ReportLoad(ZTempString::Format("The configuration file %s is damaged (%s); the settings that can be read "
                                       "from it apply, and it is moved to %s.damaged when the settings are next "
                                       "written.",
                                       path, damage, path));
        s_damagedFile.Note(path);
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
    if (!s_damagedFile.KeepBesideBeforeWriting(path))
        return false;
    const ZString text = BuildFileText();
    if (!ZFileUtil::WriteAtomically(path, text.GetText(), static_cast<u32>(text.Length())))
    {
        ZLog::LogLine(ZTempString::Format("Could not write the configuration file %s.", path ? path : "(none)"));
        return false;
    }
    // The lines that end the process name it from here on (a first start
    // writes it before it plays).
    ZPlatform::NoteFileWritten(path);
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
    s_damagedFile.Forget();
    s_heldLines.Clear();
    s_loadedVars.Clear();
}
