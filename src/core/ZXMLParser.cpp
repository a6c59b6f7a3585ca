/*
 * Turns reply text into a tree of nodes by recursive descent, and holds the cursor scanning that
 * the element parser shares. Both Parse overloads check the size, then hand a cursor to
 * ParseContent, which passes each opening tag to ParseElement; that fills a child node and calls
 * ParseContent again for what lies inside. One cursor goes by reference through the whole descent,
 * so each step starts where the last one stopped.
 */
#include "core/ZXMLParser.h"

#include <cstring>

#include "core/ZLog.h"
#include "core/ZTempString.h"

// ---------------------------------------------------------------------------
// ZXMLNode

ZXMLNode::ZXMLNode() = default;

ZXMLNode::ZXMLNode(const ZXMLNode& other) : children(other.children), attributes(other.attributes), text(other.text) {}

ZXMLNode& ZXMLNode::operator=(const ZXMLNode& other)
{
    if (this != &other)
    {
        children = other.children;
        attributes = other.attributes;
        text = other.text;
    }
    return *this;
}

ZXMLNode::~ZXMLNode()
{
    // Text, then attributes, then the children with their subtrees.
    text = ZString();
    attributes.Clear();
    children.Clear();
}

ZXMLNode& ZXMLNode::GetChild(const char* name)
{
    return children.FindOrInsert(ZString(name));
}

ZXMLNode& ZXMLNode::GetChild(const ZString& name)
{
    return children.FindOrInsert(name);
}

ZString& ZXMLNode::GetAttribute(const char* name)
{
    return attributes.FindOrInsert(ZString(name));
}

void ZXMLNode::Reset()
{
    children.Clear();
    attributes.Clear();
    text = ZString();
}

// ---------------------------------------------------------------------------
// ZXMLParser

bool ZXMLParser::IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* ZXMLParser::SkipWhitespace(const char* p, const char* end)
{
    while (p < end && IsWhitespace(*p))
        ++p;
    return p;
}

void ZXMLCursor::SkipWhitespace()
{
    p = ZXMLParser::SkipWhitespace(p, end);
}

void ZXMLCursor::SkipPastClose()
{
    while (p < end && *p != '>')
        ++p;
    if (p < end)
        ++p;
}

namespace
{
// Reads up to the end, white space or any of the stop bytes.
ZString ReadUntil(ZXMLCursor& c, const char* stops)
{
    // The cursor stays on the byte that ended the read, so callers can test it with At(); an empty
    // result means it did not move.
    const char* start = c.p;
    while (c.At() != 0 && !ZXMLParser::IsWhitespace(c.At()) && !std::strchr(stops, c.At()))
        ++c.p;
    return ZString(start, static_cast<i32>(c.p - start));
}
} // namespace

ZString ZXMLCursor::ReadName()
{
    return ReadUntil(*this, ">/");
}

ZString ZXMLCursor::ReadAttributeName()
{
    return ReadUntil(*this, "=>/");
}

ZString ZXMLCursor::ReadAttributeValue()
{
    SkipWhitespace();
    const char open = At();
    if (open == '"' || open == '\'')
    {
        ++p;
        const char* start = p;
        while (At() != 0 && At() != open)
            ++p;
        ZString value(start, static_cast<i32>(p - start));
        // An unclosed quote takes the rest of the text as its value; At() is then 0, so the cursor
        // stays at the end.
        if (At() == open)
            ++p;
        return value;
    }
    return ReadUntil(*this, ">/");
}

bool ZXMLParser::Parse(ZXMLNode& node, const char** cursor, bool stopAtText)
{
    if (!cursor || !*cursor)
        return true;
    // Counting one byte past the limit tells a text of exactly 1048576 bytes, which is accepted,
    // from a longer one, which gives 1048577.
    const size_t length = strnlen(*cursor, static_cast<size_t>(kMaxReplyBytes) + 1);
    if (length > static_cast<size_t>(kMaxReplyBytes))
    {
        ZLog::LogLine(ZTempString::Format("ZXMLParser::Parse: reply refused, it is longer than %d bytes", kMaxReplyBytes));
        return false;
    }
    Cursor c{*cursor, *cursor + length};
    ParseContent(node, c, stopAtText, 0);
    *cursor = c.p;
    return true;
}

bool ZXMLParser::Parse(ZXMLNode& node, const char* text, i32 length, bool stopAtText)
{
    if (!text || length <= 0)
        return true;
    if (length > kMaxReplyBytes)
    {
        ZLog::LogLine(ZTempString::Format("ZXMLParser::Parse: reply refused, it is longer than %d bytes", kMaxReplyBytes));
        return false;
    }
    Cursor c{text, text + strnlen(text, static_cast<size_t>(length))};
    ParseContent(node, c, stopAtText, 0);
    return true;
}

void ZXMLParser::ParseContent(ZXMLNode& node, Cursor& c, bool stopAtText, i32 depth)
{
    while (c.At() != 0)
    {
        if (c.At() != '<')
        {
            if (stopAtText)
                return;
            ParseText(node, c);
            continue;
        }
        ++c.p;
        const char next = c.At();
        if (next == '/')
        {
            // Any closing tag ends the current element.
            c.SkipPastClose();
            // Names are not compared: in <a><b>x</a>y the </a> ends b, and y becomes the text of
            // a.
            return;
        }
        if (next == '?' || next == '!')
        {
            c.SkipPastClose();
            continue;
        }
        ParseElement(node, c, depth);
    }
}

void ZXMLParser::ParseElement(ZXMLNode& parent, Cursor& c, i32 depth)
{
    c.SkipWhitespace();
    const ZString name = c.ReadName();
    c.SkipWhitespace();
    if (name.IsEmpty())
        return;

    // Outermost elements have depth 0, so 256 nested levels are read and the 257th ends the parse.
    if (depth >= kMaxDepth)
    {
        ZLog::LogLine(ZTempString::Format("ZXMLParser::Parse: elements nested deeper than %d, the rest of the reply is ignored", kMaxDepth));
        // At the end At() gives 0, which makes the loop of every enclosing ParseContent finish.
        c.p = c.end;
        return;
    }

    // A later element of the same name replaces an earlier sibling whole.
    // The child is emptied and filled in place, which gives the same tree as
    // parsing into a new node and assigning it, without copying subtrees.
    ZXMLNode& child = parent.GetChild(name);
    child.Reset();

    while (ParseAttribute(child, c))
    {
    }

    bool empty = c.At() == '/';
    if (!empty)
    {
        // The rest of a tag cut short by a rejected attribute is skipped; it
        // still closes an empty element when it ends in "/>".
        while (c.At() != 0 && c.At() != '>')
            ++c.p;
        // In <a b="" c="1"/> the empty b ends the attributes, c is skipped, and the slash before
        // ">" marks a as empty. Reading p[-1] stays inside the text because "<" was already
        // passed.
        empty = c.At() == '>' && c.p[-1] == '/';
    }
    c.SkipPastClose();
    // Text inside an element is content, so only the outermost level can stop at text.
    if (!empty)
        ParseContent(child, c, false, depth + 1);
}

bool ZXMLParser::ParseAttribute(ZXMLNode& node, Cursor& c)
{
    c.SkipWhitespace();
    const ZString name = c.ReadAttributeName();
    c.SkipWhitespace();
    // False ends the attribute list: in <a b c="1"> b has no "=", so neither b nor c is stored.
    if (c.At() != '=')
        return false;
    ++c.p;
    const ZString value = c.ReadAttributeValue();
    // Checked only after the value is read, so a ">" inside its quotes cannot be taken for the end
    // of the tag.
    if (name.IsEmpty() || value.IsEmpty())
        return false;
    node.GetAttributes().Insert(name, value);
    return true;
}

void ZXMLParser::ParseText(ZXMLNode& node, Cursor& c)
{
    // Only leading white space is dropped. A blank run counts as text too: in <a>hi<b/> </a> the
    // space after b leaves the text of a empty.
    c.SkipWhitespace();
    const char* start = c.p;
    while (c.At() != 0 && c.At() != '<')
        ++c.p;
    // Every run between tags replaces the text; only the last one stays.
    node.GetText() = ZString(start, static_cast<i32>(c.p - start));
}
