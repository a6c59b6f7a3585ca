#include "core/ZXMLElement.h"

#include <cstring>

#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "core/ZXMLParser.h"

ZXMLElement::ZXMLElement() = default;

ZXMLElement::ZXMLElement(const ZString& elementName) : name(elementName) {}

ZXMLElement::~ZXMLElement()
{
    for (ZXMLAttribute* a : attributes)
        delete a;
    attributes.Clear();
    for (ZXMLElement* child : children)
        delete child;
    children.Clear();
    text.Clear();
    name = ZString();
}

const ZString* ZXMLElement::FindAttribute(const char* attributeName) const
{
    for (const ZXMLAttribute* a : attributes)
        if (a->name.EqualsText(attributeName))
            return &a->value;
    return nullptr;
}

void ZXMLElement::DeleteAll(ZArray<ZXMLElement*>& list)
{
    for (ZXMLElement* e : list)
        delete e;
    list.Clear();
}

void ZXMLElement::ParseContent(ZArray<ZXMLElement*>& list, const char* source, i32 maxLength, ZXMLElement* owner)
{
    if (!source || maxLength <= 0)
        return;
    const char* end = source + strnlen(source, static_cast<size_t>(maxLength));
    ParseContentAt(list, source, end, owner, 0);
}

// Nested content is parsed in place between its bounds: the same result as
// copying each element's content and parsing the copy.
void ZXMLElement::ParseContentAt(ZArray<ZXMLElement*>& list, const char* source, const char* end, ZXMLElement* owner,
                                 i32 depth)
{
    Cursor c{source, end};
    while (c.At() != 0)
    {
        if (c.At() == '<')
        {
            ++c.p;
            ParseElement(list, c, depth);
            continue;
        }
        c.SkipWhitespace();
        const char* start = c.p;
        while (c.At() != 0 && c.At() != '<')
            ++c.p;
        if (owner)
        {
            const char* last = c.p;
            while (last > start && ZXMLParser::IsWhitespace(last[-1]))
                --last;
            if (last > start)
                owner->text.Add(ZString(start, static_cast<i32>(last - start)));
        }
    }
}

void ZXMLElement::ParseElement(ZArray<ZXMLElement*>& list, Cursor& c, i32 depth)
{
    c.SkipWhitespace();
    if (c.At() == '?' || c.At() == '!')
    {
        c.SkipPastClose();
        return;
    }

    const ZString elementName = c.ReadName();
    c.SkipWhitespace();
    if (elementName.IsEmpty())
        return;

    ZXMLElement* element = new ZXMLElement(elementName);
    list.Add(element);

    while (ParseAttribute(element, c))
    {
    }

    c.SkipWhitespace();
    const bool empty = c.At() == '/';
    c.SkipPastClose();
    if (empty)
        return;

    const char* contentStart = c.p;
    const char* contentEnd = nullptr;
    if (!FindCloseTag(elementName, c, &contentEnd))
        return; // no content; the search used up the rest of the text

    if (depth + 1 >= kMaxDepth)
    {
        ZLog::LogLine(ZTempString::Format("ZXMLElement::ParseContent: elements nested deeper than %d, the content of <%s> is dropped",
                                          kMaxDepth, elementName.GetText()));
        return;
    }
    ParseContentAt(element->children, contentStart, contentEnd, element, depth + 1);
}

// An attribute needs only a name; without "=" or with an empty value it is
// kept with an empty value.
bool ZXMLElement::ParseAttribute(ZXMLElement* element, Cursor& c)
{
    c.SkipWhitespace();
    const ZString attributeName = c.ReadAttributeName();
    if (attributeName.IsEmpty())
        return false;
    c.SkipWhitespace();
    ZXMLAttribute* record = new ZXMLAttribute;
    record->name = attributeName;
    if (c.At() == '=')
    {
        ++c.p;
        record->value = c.ReadAttributeValue();
    }
    element->attributes.Add(record);
    return true;
}

// Scans from just after the opening tag at depth 1. A closing tag lowers
// the depth and ends the search when it carries the element's name at depth
// 0; any other tag raises it unless it ends in "/>" or "->". On success the
// content ends at the closing tag's "<" and the cursor moves past its ">";
// otherwise the cursor is at the end of the text.
bool ZXMLElement::FindCloseTag(const ZString& elementName, Cursor& c, const char** contentEnd)
{
    i32 depth = 1;
    while (c.At() != 0)
    {
        if (c.At() != '<')
        {
            ++c.p;
            continue;
        }
        const char* tagStart = c.p;
        ++c.p;
        c.SkipWhitespace();
        if (c.At() == '/')
        {
            ++c.p;
            --depth;
            const ZString closing = c.ReadName();
            if (depth == 0 && closing.Length() == elementName.Length() &&
                memcmp(closing.GetText(), elementName.GetText(), static_cast<size_t>(closing.Length())) == 0)
            {
                *contentEnd = tagStart;
                c.SkipPastClose();
                return true;
            }
            continue;
        }
        while (c.At() != 0 && c.At() != '>')
            ++c.p;
        if (c.At() == '>')
        {
            const char before = c.p[-1];
            if (before != '/' && before != '-')
                ++depth;
            ++c.p;
        }
    }
    return false;
}
