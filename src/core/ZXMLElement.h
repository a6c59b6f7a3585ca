// The element parser: reads the XML text stored in map records into an
// ordered tree of ZXMLElement (EZNode::AddChildrenFromXML turns it into
// data nodes).
//
// Unlike the reply parser it keeps every child in document order, every
// text piece between children, and attributes with empty values; an element
// ends only at a closing tag of its own name at its own depth. Whitespace,
// names and the lack of entities are as in the reply parser.
//
// A parse reads at most the given number of bytes and stops at a zero byte.
// Elements nested deeper than kMaxDepth keep their name and attributes but
// get no content.
#pragma once

#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"
#include "core/ZXMLParser.h"

struct ZXMLAttribute
{
    ZString name;
    ZString value;
};

class ZXMLElement
{
public:
    static constexpr i32 kMaxDepth = 256;

    ZXMLElement();
    explicit ZXMLElement(const ZString& name);
    // Deletes the attribute records, then the children (recursively), then
    // the texts and the name.
    ~ZXMLElement();

    ZXMLElement(const ZXMLElement&) = delete;
    ZXMLElement& operator=(const ZXMLElement&) = delete;

    // Parses at most maxLength bytes of text (stopping at a zero byte) and
    // appends the elements found to the list, which the caller owns (and
    // deletes the elements of). Text pieces go to the owner's text array; at
    // the top level (no owner) text outside elements is skipped.
    static void ParseContent(ZArray<ZXMLElement*>& list, const char* text, i32 maxLength, ZXMLElement* owner);

    const ZString& GetName() const { return name; }
    const ZArray<ZXMLAttribute*>& GetAttributes() const { return attributes; }
    const ZArray<ZXMLElement*>& GetChildren() const { return children; }
    const ZArray<ZString>& GetText() const { return text; }

    // The value of the first attribute of that name, or null.
    const ZString* FindAttribute(const char* attributeName) const;

    // Deletes every element of a list and empties it.
    static void DeleteAll(ZArray<ZXMLElement*>& list);

private:
    using Cursor = ZXMLCursor;
    static void ParseContentAt(ZArray<ZXMLElement*>& list, const char* text, const char* end, ZXMLElement* owner,
                               i32 depth);
    static void ParseElement(ZArray<ZXMLElement*>& list, Cursor& c, i32 depth);
    static bool ParseAttribute(ZXMLElement* element, Cursor& c);
    static bool FindCloseTag(const ZString& elementName, Cursor& c, const char** contentEnd);

    ZString name;
    ZArray<ZXMLAttribute*> attributes;
    ZArray<ZXMLElement*> children;
    ZArray<ZString> text;
};
