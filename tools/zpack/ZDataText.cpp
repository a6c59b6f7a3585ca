/*
 * Converts between data-node trees and their text form, and writes trees as binary images.
 * ParseText first runs Checker over the whole text and only then lets the engine's parser build
 * elements, because that parser would not report a mistake. ToText goes the other way through
 * AppendNode, which refuses names and values by the same character rules, so that its output can
 * be read back. Checker builds no tree; besides its verdict it can give the starting line of each
 * element.
 */
#include "zpack/ZDataText.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/ZTempString.h"
#include "core/ZXMLElement.h"
#include "core/ZXMLParser.h"

namespace
{
bool IsWhite(char c)
{
    return ZXMLParser::IsWhitespace(c);
}

// Bytes that end or confuse a name in the engine's parser.
bool IsNameByte(char c)
{
    return c != 0 && !IsWhite(c) && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'';
}

// A strict reading of the text under the element parser's rules, keeping
// the line number for error texts.
class Checker
{
public:
    // The text is not copied and needs no closing zero, but it must outlive the checker.
    Checker(const char* text, u32 length, ZArray<i32>* elementLines = nullptr)
        : p(text), end(text + length), lines(elementLines)
    {
    }

    // Each pass takes one blank or one whole tag and stops at the first broken rule. The order of
    // the tests matters: a comment also starts with "!", so it is tried before declarations, and a
    // closing tag must be caught before ReadName, which would find an empty name at "/".
    bool Run(ZString* error)
    {
        i32 topLevel = 0;
        while (p < end)
        {
            if (*p == 0)
                return Fail(error, "a zero byte in the text");
            if (*p != '<')
            {
                if (IsWhite(*p))
                {
                    Advance();
                    continue;
                }
                if (open.empty())
                    return Fail(error, "text outside the top-level element");
                return Fail(error, "text inside an element is not kept; use an attribute");
            }
            // Kept before moving on, since blanks or attributes may carry the tag over several
            // lines. The element is listed under the line of its "<".
            const i32 tagLine = line;
            Advance(); // "<"
            SkipWhite();
            if (At() == '!' && end - p >= 3 && p[1] == '-' && p[2] == '-')
            {
                // A comment ends at its first ">", which must close "-->".
                const char* close = Find('>');
                // p stands on "!", so "<!-->" puts the ">" only 3 bytes on and is refused: its two
                // dashes cannot both open and close the comment. "<!--->" gives 4 and passes.
                if (!close || close - p < 4 || close[-1] != '-' || close[-2] != '-')
                    return Fail(error, "a comment must not hold \">\" before its end \"-->\"");
                if (!SkipTo(close + 1, error))
                    return false;
                continue;
            }
            if (At() == '?' || At() == '!')
            {
                if (!open.empty())
                    return Fail(error, "a declaration inside an element");
                const char* close = Find('>');
                if (!close)
                    return Fail(error, "a declaration without \">\"");
                if (!SkipTo(close + 1, error))
                    return false;
                continue;
            }
            if (At() == '/')
            {
                Advance();
                // Blanks may follow the name but not come before it. "</Entity >" is accepted,
                // while "</ Entity>" reads an empty name, then meets "E" where ">" is due.
                const std::string name = ReadName();
                SkipWhite();
                if (At() != '>')
                    return Fail(error, "a closing tag must end in \">\"");
                Advance();
                if (open.empty())
                    return Fail(error, ("a closing tag </" + name + "> without its element").c_str());
                // Only the innermost open element may be closed, and the names must match in
                // letter case too.
                if (name != open.back())
                    return Fail(error, ("</" + name + "> closes <" + open.back() + ">").c_str());
                open.pop_back();
                continue;
            }

            const std::string name = ReadName();
            if (name.empty())
                return Fail(error, "an element without a name");
            // One entry for each element, added before its children are reached. Comments,
            // declarations and closing tags add none, or the list would no longer match a walk of
            // the tree.
            if (lines)
                lines->Add(tagLine);
            if (!Attributes(error))
                return false;
            bool empty = false;
            if (At() == '/')
            {
                empty = true;
                Advance();
            }
            // The ">" must follow the "/" directly, so "/ >" is refused. The end of the text lands
            // here too, because At gives 0 there.
            if (At() != '>')
                return Fail(error, ("the tag <" + name + " must end in \">\" or \"/>\"").c_str());
            // The parser takes a tag that ends in "->" for the end of a
            // comment when it looks for the closing tag.
            if (!empty && p[-1] == '-')
                return Fail(error, ("put a blank before the \">\" of <" + name + ">").c_str());
            Advance();
            // The count goes up only when no element is open, so nested elements do not affect it.
            if (open.empty() && ++topLevel > 1)
                return Fail(error, "more than one top-level element");
            if (!empty)
            {
                // The new element would sit at level open.size() + 1. One that stays open must
                // keep below kMaxDepth, which leaves a level for its children; an empty element
                // may use the last level itself.
                if (open.size() + 1 >= static_cast<size_t>(EZNode::kMaxDepth))
                    return Fail(error, "elements nested too deeply");
                open.push_back(name);
            }
            else if (open.size() + 1 > static_cast<size_t>(EZNode::kMaxDepth))
            {
                return Fail(error, "elements nested too deeply");
            }
        }
        // The line reported is the last one reached, not the line where the element was opened.
        if (!open.empty())
            return Fail(error, ("<" + open.back() + "> is never closed").c_str());
        if (topLevel == 0)
            return Fail(error, "no element");
        return true;
    }

private:
    // Gives 0 both at the end and at a real zero byte, so callers can test a character without a
    // bounds check.
    char At() const { return p < end ? *p : 0; }

    // All movement of p goes through here, because this is where lines are counted. It does not
    // look at end, so callers must know that a character is left.
    void Advance()
    {
        if (*p == '\n')
            ++line;
        ++p;
    }

    void AdvanceTo(const char* to)
    {
        while (p < to)
            Advance();
    }

    // Moves past text that is not read (a comment, a declaration); false
    // at a zero byte in it, which would end the text for the game's element
    // parser.
    bool SkipTo(const char* to, ZString* error)
    {
        while (p < to)
        {
            if (*p == 0)
                return Fail(error, "a zero byte in the text");
            Advance();
        }
        return true;
    }

    void SkipWhite()
    {
        while (p < end && IsWhite(*p))
            Advance();
    }

    // Searches from p to the end and passes over zero bytes. Whoever uses the result has to look
    // for those in the text it skips.
    const char* Find(char c) const
    {
        const void* at = std::memchr(p, c, static_cast<size_t>(end - p));
        return static_cast<const char*>(at);
    }

    // Returns an empty string, without moving, when p is not on a name byte. The callers decide
    // what that means.
    std::string ReadName()
    {
        const char* start = p;
        while (p < end && IsNameByte(*p))
            Advance();
        return std::string(start, p);
    }

    // Attributes up to the tag's "/" or ">".
    bool Attributes(ZString* error)
    {
        for (;;)
        {
            SkipWhite();
            // A 0 ends the list without an error here; Run then misses its ">" and refuses the
            // tag.
            if (At() == '/' || At() == '>' || At() == 0)
                return true;
            const std::string key = ReadName();
            if (key.empty())
                return Fail(error, "an attribute name holds a character it may not hold");
            SkipWhite();
            // Blanks around "=" are allowed, so Key = "x" is one attribute, while Key Other is
            // two, the first without a value.
            if (At() != '=')
                continue; // kept with an empty value
            Advance();
            SkipWhite();
            const char quote = At();
            if (quote == '"' || quote == '\'')
            {
                Advance();
                const char* close = Find(quote);
                if (!close)
                    return Fail(error, ("the value of " + key + " has no closing quote").c_str());
                // The value is checked before p moves, so a refusal names the line the value
                // starts on. AdvanceTo then counts the line breaks inside it.
                for (const char* q = p; q < close; ++q)
                {
                    if (*q == '<' || *q == '>')
                        return Fail(error, ("the value of " + key + " holds \"<\" or \">\"").c_str());
                    if (*q == 0)
                        return Fail(error, "a zero byte in the text");
                }
                AdvanceTo(close + 1);
                continue;
            }
            // Unquoted: up to white space, "/" or ">"; a "/" must close the tag.
            while (p < end && !IsWhite(*p) && *p != '/' && *p != '>')
            {
                if (*p == '<' || *p == 0)
                    return Fail(error, ("the value of " + key + " must be quoted").c_str());
                Advance();
            }
            // In Speed=4.5/> the slash is followed by ">" and closes the tag. In Path=a/b it is
            // followed by "b", so the value needs quotes.
            if (At() == '/' && (end - p < 2 || p[1] != '>'))
                return Fail(error, ("the value of " + key + " holds \"/\" and must be quoted").c_str());
        }
    }

    // Reports the line p has reached, which can lie after the start of the faulty tag.
    bool Fail(ZString* error, const char* what)
    {
        if (error)
            *error = ZTempString::Format("line %d: %s", line, what);
        return false;
    }

    const char* p;
    const char* end;
    i32 line = 1;
    // Names of the elements entered but not yet closed, outermost first. Its size is the current
    // depth.
    std::vector<std::string> open;
    ZArray<i32>* lines;
};

void Indent(std::string& out, i32 depth)
{
    out.append(static_cast<size_t>(depth) * 4, ' ');
}

// Writes the node and its subtree, parent first. path is one shared string, such as
// "Entity/Component", that grows on entry and is cut back on success, so error texts can say where
// a node sits. After a failure path and out are left half built, and the caller must drop them.
bool AppendNode(const EZNode& node, i32 depth, std::string& path, std::string& out, ZString* error)
{
    const char* name = node.GetName().GetString();
    if (!name)
        name = "";
    const size_t pathLength = path.size();
    path += path.empty() ? "" : "/";
    path += name;
    // The root has depth 0, so the deepest node that can be written has depth kMaxDepth - 2.
    if (depth >= EZNode::kMaxDepth - 1)
    {
        if (error)
            *error = ("the nodes below " + path + " nest too deeply for the text form").c_str();
        return false;
    }
    if (!ZDataText::IsWritableName(name))
    {
        if (error)
            *error = ("the node name \"" + std::string(name) + "\" (" + path + ") cannot be written as text").c_str();
        return false;
    }
    Indent(out, depth);
    out += "<";
    out += name;
    for (const auto& entry : node.GetValues())
    {
        const char* key = entry.key.GetString();
        const char* value = entry.value.GetText();
        if (!key || !ZDataText::IsWritableName(key) || !ZDataText::IsWritableValue(value))
        {
            if (error)
                *error = ("the value " + std::string(key ? key : "") + " of " + path + " cannot be written as text")
                             .c_str();
            return false;
        }
        // IsWritableValue has ruled out values holding both kinds of quote, so one kind is free to
        // enclose the value. A value with a double quote in it goes between single quotes.
        const char quote = std::strchr(value, '"') ? '\'' : '"';
        out += " ";
        out += key;
        out += "=";
        out += quote;
        out += value;
        out += quote;
    }
    if (node.GetChildren().Count() == 0)
    {
        out += "/>\n";
    }
    else
    {
        // A tag must not end in "->" (see the checker).
        out += out.back() == '-' ? " >\n" : ">\n";
        for (const EZNode& child : node.GetChildren())
        {
            if (!AppendNode(child, depth + 1, path, out, error))
                return false;
        }
        Indent(out, depth);
        out += "</";
        out += name;
        out += ">\n";
    }
    path.resize(pathLength);
    return true;
}

// Writes the low byte first whatever the machine's own order: 1 becomes 01 00 00 00.
bool PutU32(FILE* f, u32 v)
{
    const u8 b[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}
} // namespace

// Uses the same byte test as the checker's ReadName, so a name that passes here is read back
// whole.
bool ZDataText::IsWritableName(const char* text)
{
    if (!text || !text[0])
        return false;
    for (const char* p = text; *p; ++p)
    {
        if (!IsNameByte(*p))
            return false;
    }
    return true;
}

// Nothing is escaped in this form, so a value such as 5" x 3' has no quote left to enclose it and
// is refused. Null counts as writable.
bool ZDataText::IsWritableValue(const char* text)
{
    if (!text)
        return true;
    return !std::strpbrk(text, "<>") && !(std::strchr(text, '"') && std::strchr(text, '\''));
}

// Skips a UTF-8 byte-order mark.
static void SkipByteOrderMark(const char*& text, u32& length)
{
    if (text && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
}

// A null text is checked as an empty one and fails for having no element.
bool ZDataText::CheckText(const char* text, u32 length, ZString* error)
{
    SkipByteOrderMark(text, length);
    Checker checker(text ? text : "", text ? length : 0);
    return checker.Run(error);
}

bool ZDataText::ParseText(const char* text, u32 length, EZNode& root, ZString* error)
{
    return ParseText(text, length, root, error, nullptr);
}

bool ZDataText::ParseText(const char* text, u32 length, EZNode& root, ZString* error, ZArray<i32>* elementLines)
{
    SkipByteOrderMark(text, length);
    // Emptied before the check, so a reused array holds no old lines. After a failure it may hold
    // those of the elements met so far.
    if (elementLines)
        elementLines->Resize(0);
    Checker checker(text ? text : "", text ? length : 0, elementLines);
    if (!checker.Run(error))
        return false;
    // The parser takes its length as an i32, so a larger value would not survive the cast below.
    if (length > 0x7FFFFFFF)
    {
        if (error)
            *error = "the text is larger than 2 GiB";
        return false;
    }
    ZArray<ZXMLElement*> elements;
    ZXMLElement::ParseContent(elements, text, static_cast<i32>(length), nullptr);
    const bool ok = elements.Count() == 1;
    if (ok)
    {
        // The tree is changed only once exactly one element has come back, so every failure leaves
        // the caller's root as it was.
        root.Clear();
        root.FillFromXMLElement(elements[0]);
    }
    else if (error)
    {
        *error = "the text does not hold exactly one element";
    }
    // The elements are freed on both paths, and only after root has been filled from them.
    ZXMLElement::DeleteAll(elements);
    return ok;
}

bool ZDataText::ToText(const EZNode& root, ZString& out, ZString* error)
{
    std::string text;
    std::string path;
    if (!AppendNode(root, 0, path, text, error))
        return false;
    // Assigned only on success, so a refused tree leaves out unchanged.
    out = text.c_str();
    return true;
}

bool ZDataText::WriteZdd(const EZNode& root, FILE* file)
{
    if (!file)
        return false;
    // Written low byte first, the 1 also reads as two 16-bit numbers, 1 and then 0. The root
    // follows only if the whole header was written, and the file stays open for the caller.
    const bool header = std::fwrite(".zdd", 1, 4, file) == 4 && PutU32(file, 1); // version 1, 0
    return header && root.Write(file);
}
