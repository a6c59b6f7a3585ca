/*
 * Loads a text source into a node tree and reads typed attribute values from it, naming a line in
 * its refusals. Parse gets the line of each element from ZDataText, and Index then walks the tree
 * in the same order to tie each node's address to its line. The readers fetch text through Value
 * and refuse through Fail, which looks the line up by that address. The tree must therefore stay
 * as parsed for as long as lines are wanted.
 */
#include "zpack/ZDataSource.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ZHashedString.h"
#include "zpack/ZDataText.h"

namespace
{
// The sign is taken off before the base is chosen, so "-0x10" gives -16. A leading "+" or blank is
// refused, as is "0x" with no digits after it.
bool ParseWhole(const char* text, i64& out)
{
    if (!text || !*text)
        return false;
    const bool negative = *text == '-';
    const char* digits = negative ? text + 1 : text;
    int base = 10;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
    {
        base = 16;
        digits += 2;
    }
    if (!*digits)
        return false;
    // strtoull would skip blanks, take a second sign and stop quietly at a stray letter, so each
    // character is checked first. "--5" and "12a" fail here.
    for (const char* p = digits; *p; ++p)
    {
        const bool ok = base == 16 ? std::strchr("0123456789abcdefABCDEF", *p) != nullptr : (*p >= '0' && *p <= '9');
        if (!ok)
            return false;
    }
    errno = 0;
    const unsigned long long v = std::strtoull(digits, nullptr, base);
    // The limit holds for the digits without their sign, so the negation below cannot overflow. It
    // also means the lowest i64 value is refused.
    if (errno != 0 || v > 0x7FFFFFFFFFFFFFFFull)
        return false;
    out = negative ? -static_cast<i64>(v) : static_cast<i64>(v);
    return true;
}
} // namespace

bool ZDataSource::Parse(const char* text, u32 length, ZString* error)
{
    // Entries are keyed by node address, so those of an earlier parse must go. After a failed
    // parse the map stays empty and LineOf gives 0.
    lineOf.clear();
    if (!ZDataText::ParseText(text, length, root, error, &lines))
        return false;
    u32 next = 0;
    Index(root, next);
    return true;
}

// Numbers nodes parent first: the root takes 0, its first child 1, that child's children come
// next, then the second child. next is shared by reference so that the count runs on from one
// subtree to its sibling.
void ZDataSource::Index(const EZNode& node, u32& next)
{
    lineOf[&node] = next < lines.Count() ? lines[next] : 0;
    ++next;
    for (const EZNode& child : node.GetChildren())
        Index(child, next);
}

i32 ZDataSource::LineOf(const EZNode& node) const
{
    const auto found = lineOf.find(&node);
    return found == lineOf.end() ? 0 : found->second;
}

bool ZDataSource::Fail(const EZNode& node, const std::string& what, ZString* error) const
{
    if (error)
        *error = ("line " + std::to_string(LineOf(node)) + ": " + what).c_str();
    return false;
}

std::string ZDataSource::NameOf(const EZNode& node)
{
    const char* name = node.GetName().GetString();
    return name ? name : "";
}

bool ZDataSource::IsNamed(const EZNode& node, const char* name)
{
    return node.GetName() == ZHashedString(name);
}

bool ZDataSource::CheckKeys(const EZNode& node, const char* const* allowed, ZString* error) const
{
    for (const auto& entry : node.GetValues())
    {
        bool known = false;
        // Keys are compared as hashed strings. The list's closing null is what ends the search for
        // an unknown key.
        for (const char* const* a = allowed; *a && !known; ++a)
            known = entry.key == ZHashedString(*a);
        if (!known)
        {
            const char* key = entry.key.GetString();
            return Fail(node, "<" + NameOf(node) + "> has no attribute " + (key ? key : "?"), error);
        }
    }
    return true;
}

const char* ZDataSource::Value(const EZNode& node, const char* key)
{
    const ZString* value = node.FindValue(ZHashedString(key));
    return value ? value->GetText() : nullptr;
}

bool ZDataSource::ReadInt(const EZNode& node, const char* key, i64 minimum, i64 maximum, bool required, i64& out,
                          ZString* error) const
{
    const char* text = Value(node, key);
    if (!text)
        return required ? Fail(node, "<" + NameOf(node) + "> needs " + key, error) : true;
    // Parsed into a local first, so a refused number leaves the caller's default in out untouched.
    i64 v = 0;
    if (!ParseWhole(text, v))
        return Fail(node, std::string(key) + " \"" + text + "\" is not a whole number", error);
    if (v < minimum || v > maximum)
        return Fail(node, std::string(key) + " " + text + " is outside " + std::to_string(minimum) + " to " +
                              std::to_string(maximum), error);
    out = v;
    return true;
}

bool ZDataSource::ReadFloat(const EZNode& node, const char* key, bool required, f32& out, ZString* error) const
{
    const char* text = Value(node, key);
    if (!text)
        return required ? Fail(node, "<" + NameOf(node) + "> needs " + key, error) : true;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    // An empty text leaves *end at zero just as a good number does, so it needs its own test. The
    // 3.0e38 bound keeps the cast to f32 within that type's range.
    if (!*text || *end || errno != 0 || !std::isfinite(v) || std::fabs(v) > 3.0e38)
        return Fail(node, std::string(key) + " \"" + text + "\" is not a number", error);
    out = static_cast<f32>(v);
    return true;
}

bool ZDataSource::ReadBool(const EZNode& node, const char* key, bool required, bool& out, ZString* error) const
{
    const char* text = Value(node, key);
    if (!text)
        return required ? Fail(node, "<" + NameOf(node) + "> needs " + key, error) : true;
    // An empty text means true, so Key="" counts the same as a bare Key.
    if (!*text || ZString(text).EqualsNoCase("true"))
        out = true;
    else if (ZString(text).EqualsNoCase("false"))
        out = false;
    else
        return Fail(node, std::string(key) + " must be true or false", error);
    return true;
}

bool ZDataSource::ReadText(const EZNode& node, const char* key, bool required, std::string& out, ZString* error) const
{
    const char* text = Value(node, key);
    if (!text)
        return required ? Fail(node, "<" + NameOf(node) + "> needs " + key, error) : true;
    out = text;
    return true;
}

// Each child is written as a tree of its own, starting without indentation. On failure out keeps
// the children written before the refused one.
bool ZDataSource::ChildrenAsText(const EZNode& node, std::string& out, ZString* error)
{
    out.clear();
    for (const EZNode& child : node.GetChildren())
    {
        ZString text;
        if (!ZDataText::ToText(child, text, error))
            return false;
        out += text.GetText();
    }
    return true;
}
