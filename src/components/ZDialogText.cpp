#include "components/ZDialogText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "components/ZDialogProviderComponent.h"
#include "components/ZLocProxyComponent.h"
#include "core/ZStringUtil.h"
#include "entity/ZDatum.h"
#include "entity/ZEntity.h"
#include "entity/ZEntityHost.h"
#include "entity/ZScriptLogic.h"
#include "input/ZControlMap.h"

namespace
{
// Bytes of the unit at pos: an inline code (cut short at the end of the
// text) or one byte.
i32 UnitSize(const ZString& text, i32 pos)
{
    if (static_cast<u8>(text.GetText()[pos]) != ZString::kInlineCodeByte)
        return 1;
    const i32 left = text.Length() - pos;
    return left < ZString::kInlineCodeSize ? left : ZString::kInlineCodeSize;
}

// The first byte c at or after start outside inline codes, or -1.
i32 FindByte(const ZString& text, char c, i32 start)
{
    for (i32 pos = start < 0 ? 0 : start; pos < text.Length(); pos += UnitSize(text, pos))
        if (text.GetText()[pos] == c)
            return pos;
    return -1;
}

// The text with bytes [from, to) replaced.
ZString Replaced(const ZString& text, i32 from, i32 to, const ZString& replacement)
{
    return text.Left(from) + replacement + text.Mid(to, text.Length() - to);
}

// Splits at the first colon: before it and after it (no colon: all of it
// and nothing).
void SplitAtColon(const ZString& text, ZString& before, ZString& after)
{
    const i32 colon = FindByte(text, ':', 0);
    if (colon < 0)
    {
        before = text;
        after = ZString();
        return;
    }
    before = text.Left(colon);
    after = text.Mid(colon + 1, text.Length() - colon - 1);
}

enum class ValueKind
{
    Integer,
    Floating,
};

// A whole number of at most kMaxFormatField, digits only (no "*").
bool ReadField(const char*& p)
{
    i32 value = 0;
    i32 digits = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + (*p - '0');
        if (++digits > 3)
            return false;
        ++p;
    }
    return value <= kMaxFormatField;
}

bool IsSafeFormat(const char* format, ValueKind kind)
{
    if (!format)
        return false;
    i32 conversions = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        if (!ReadField(p))
            return false;
        if (*p == '.')
        {
            ++p;
            if (!ReadField(p))
                return false;
        }
        // Length modifiers that leave the argument as it is passed.
        if (kind == ValueKind::Integer)
        {
            if (*p == 'h')
                p += p[1] == 'h' ? 2 : 1;
        }
        else if (*p == 'l')
        {
            ++p;
        }
        const char conversion = *p;
        if (!conversion)
            return false;
        const char* allowed = kind == ValueKind::Integer ? "diouxX" : "fFeEgGaA";
        if (!std::strchr(allowed, conversion))
            return false;
        if (++conversions > 1)
            return false;
    }
    return true;
}

template <class T>
bool FormatChecked(const char* format, ValueKind kind, T value, ZString& out)
{
    if (!IsSafeFormat(format, kind))
        return false;
    char buffer[1024];
    const int written = std::snprintf(buffer, sizeof(buffer), format, value);
    if (written < 0 || static_cast<size_t>(written) >= sizeof(buffer))
        return false;
    out = ZString(buffer);
    return true;
}

ZString FormatInt(const char* format, i32 value)
{
    ZString out;
    if (!FormatIntSafely(format, value, out))
        FormatIntSafely("%d", value, out);
    return out;
}

ZString FormatFloat(const char* format, f64 value)
{
    ZString out;
    if (!FormatFloatSafely(format, value, out))
        FormatFloatSafely("%f", value, out);
    return out;
}

i32 TruncateClamped(f64 value)
{
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    if (value >= static_cast<f64>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<f64>(INT_MIN))
        return INT_MIN;
    return static_cast<i32>(value);
}

// The replacement of one bracketed placeholder.
ZString Replacement(ZDialogProviderComponent* provider, const ZString& name, const ZString& format)
{
    const ZHashedString hashedName(name.GetText());
    const char* nameText = hashedName.GetString();
    const ZString notFound = ZString("['") + (nameText ? nameText : "") + "' not found]";
    if (format.EqualsNoCase("loc"))
    {
        ZLocProxyComponent* proxy = ComponentCast<ZLocProxyComponent>(provider);
        if (!proxy)
            return notFound;
        static const ZHashedString strings("Strings");
        return ZEntityHost::Get()->ResolveString(strings, proxy->GetSection(hashedName), hashedName);
    }
    ZDatum value;
    ReadExpressionOperand(ZHandle::FromObject(provider), provider->consumer, name, value);
    switch (value.type)
    {
    case kDatumInt:
        if (format.EqualsNoCase("roman"))
            return ZStringUtil::ToRoman(value.intValue);
        return FormatInt(format.IsEmpty() ? "%d" : format.GetText(), value.intValue);
    case kDatumFloat:
        if (format.EqualsNoCase("time"))
            return FormatDialogTime(value.floatValue);
        return FormatFloat(format.IsEmpty() ? "%f" : format.GetText(), value.floatValue);
    case kDatumBool:
        return ZString(value.boolValue ? "true" : "false");
    case kDatumString:
        return value.stringValue;
    case kDatumHashedString:
    {
        const char* text = value.hashValue.GetString();
        return ZString(text ? text : "");
    }
    default:
        return notFound;
    }
}
} // namespace

bool FormatIntSafely(const char* format, i32 value, ZString& out)
{
    return FormatChecked(format, ValueKind::Integer, value, out);
}

bool FormatFloatSafely(const char* format, f64 value, ZString& out)
{
    return FormatChecked(format, ValueKind::Floating, value, out);
}

ZString FormatDialogTime(f32 seconds)
{
    // Whole seconds first (clamped); truncating division then gives the
    // same parts as truncating the fractions of v.
    const i32 t = TruncateClamped(seconds);
    const i32 s = t % 60;
    const i32 m = (t / 60) % 60;
    const i32 h = t / 3600;
    ZEntityHost* host = ZEntityHost::Get();
    static const ZHashedString file("General"), section("DialogHints"), hours("Hours"), minutes("Minutes"),
        secondsKey("Seconds");
    return FormatInt(host->GetString(file, section, hours).GetText(), h) +
           FormatInt(host->GetString(file, section, minutes).GetText(), m) +
           FormatInt(host->GetString(file, section, secondsKey).GetText(), s);
}

void FormatDialogText(ZDialogProviderComponent* provider, ZString& text)
{
    const bool bound = provider && ResolveHandle(provider->consumer) != nullptr;
    i32 start = 0;
    for (;;)
    {
        const i32 open = FindByte(text, '[', start);
        if (open < 0)
            break;
        const i32 close = FindByte(text, ']', open);
        if (close < 0)
            break;
        if (!bound)
        {
            start = close + 1;
            continue;
        }
        ZString name;
        ZString format;
        SplitAtColon(text.Mid(open + 1, close - open - 1), name, format);
        const ZString replacement = Replacement(provider, name, format);
        text = Replaced(text, open, close + 1, replacement);
        start = open + replacement.Length();
    }
    ExpandBracePlaceholders(text);
}

void ExpandBracePlaceholders(ZString& text)
{
    static const ZHashedString img("img");
    bool markup = false;
    i32 start = 0;
    for (;;)
    {
        const i32 open = FindByte(text, '{', start);
        if (open < 0)
            break;
        const i32 close = FindByte(text, '}', open);
        if (close < 0)
            break;
        const ZString placeholder = text.Mid(open + 1, close - open - 1);
        ZString group;
        ZString rest;
        if (FindByte(placeholder, ':', 0) >= 0)
            SplitAtColon(placeholder, group, rest);
        ZString replacement;
        if (ZHashedString(group.GetText()) == img)
        {
            ZString a;
            ZString b;
            if (FindByte(rest, ':', 0) < 0)
            {
                // Not a set and a cell: left as written.
                start = close + 1;
                continue;
            }
            SplitAtColon(rest, a, b);
            replacement = ZString("<img>") + a + ":" + b + "<img>";
            markup = true;
        }
        else if (const ZControlMap* controls = ZControlMap::GetExisting())
        {
            bool pad = false;
            replacement =
                controls->GetBindingName(ZHashedString(group.GetText()), ZHashedString(rest.GetText()), pad);
            markup = markup || pad || HasImageTags(replacement);
        }
        text = Replaced(text, open, close + 1, replacement);
        start = open + replacement.Length();
    }
    if (markup)
        text = ParseDialogMarkup(text);
}

void FormatTextAttributes(ZDialogProviderComponent* provider, EZNode& node, ZHashedString key)
{
    if (auto* entry = node.GetValues().Find(key))
        FormatDialogText(provider, entry->value);
    for (EZNode& child : node.GetChildren())
        FormatTextAttributes(provider, child, key);
}

ZString LookUpDialogString(const ZString& key, const ZString& section, const ZString& file, bool noLoc)
{
    if (noLoc)
        return key;
    ZEntityHost* host = ZEntityHost::Get();
    if (file.IsEmpty())
    {
        static const ZHashedString strings("Strings");
        return host->ResolveString(strings, ZHashedString(section.GetText()), ZHashedString(key.GetText()));
    }
    return host->GetString(ZHashedString(file.GetText()), ZHashedString(section.GetText()),
                           ZHashedString(key.GetText()));
}

ZString UnescapeDialogNewlines(const ZString& text)
{
    ZString out;
    i32 copied = 0;
    for (i32 pos = 0; pos < text.Length(); pos += UnitSize(text, pos))
    {
        if (text.GetText()[pos] == '\\' && pos + 1 < text.Length() && text.GetText()[pos + 1] == 'n')
        {
            out += text.Mid(copied, pos - copied);
            out += "\n";
            copied = pos + 2;
            ++pos; // with the unit step, past both bytes
        }
    }
    if (copied == 0)
        return text;
    out += text.Mid(copied, text.Length() - copied);
    return out;
}

namespace
{
// Calls visit(from, to, isCode) for each run of plain bytes and each inline
// code, in order.
template <class Visit>
void ForEachRun(const ZString& text, Visit visit)
{
    i32 runStart = 0;
    i32 pos = 0;
    while (pos < text.Length())
    {
        const i32 size = UnitSize(text, pos);
        if (size > 1 || static_cast<u8>(text.GetText()[pos]) == ZString::kInlineCodeByte)
        {
            if (pos > runStart)
                visit(runStart, pos, false);
            visit(pos, pos + size, true);
            runStart = pos + size;
        }
        pos += size;
    }
    if (pos > runStart)
        visit(runStart, pos, false);
}
} // namespace

bool HasImageTags(const ZString& text)
{
    bool found = false;
    ForEachRun(text, [&](i32 from, i32 to, bool isCode) {
        if (!isCode && !found)
            found = std::strstr(text.Mid(from, to - from).GetText(), "<img>") != nullptr;
    });
    return found;
}

ZString ParseDialogMarkup(const ZString& text)
{
    ZString out;
    ForEachRun(text, [&](i32 from, i32 to, bool isCode) {
        const ZString run = text.Mid(from, to - from);
        out += isCode ? run : ZString::ParseMarkup(run);
    });
    return out;
}
