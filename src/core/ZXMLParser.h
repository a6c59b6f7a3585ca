// The reply parser: reads the XML replies of the web services into a tree
// of ZXMLNode in which children are found by element name.
//
// Not a general XML parser: no entities, no CDATA, no namespaces. Names run
// up to whitespace, ">" or "/" (attribute names also up to "="), names are
// compared byte-wise and case-sensitively. Malformed text gives a partial
// tree; nothing is read beyond the zero byte that ends the text.
//
// Replies come from the network, so a parse is bounded: a text longer than
// kMaxReplyBytes is refused whole, and elements nested deeper than
// kMaxDepth end the parse (the tree keeps what was read before them).
#pragma once

#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZConsole;

class ZXMLNode
{
public:
    ZXMLNode();
    ZXMLNode(const ZXMLNode& other);
    ZXMLNode& operator=(const ZXMLNode& other);
    ~ZXMLNode();

    // The child of that name, inserted empty first when missing, so walking
    // a path of names never fails.
    ZXMLNode& GetChild(const char* name);
    ZXMLNode& GetChild(const ZString& name);

    // The attribute of that name, inserted empty first when missing.
    ZString& GetAttribute(const char* name);

    ZMap<ZString, ZXMLNode>& GetChildren() { return children; }
    const ZMap<ZString, ZXMLNode>& GetChildren() const { return children; }
    ZMap<ZString, ZString>& GetAttributes() { return attributes; }
    const ZMap<ZString, ZString>& GetAttributes() const { return attributes; }
    ZString& GetText() { return text; }
    const ZString& GetText() const { return text; }

    // Empties children, attributes and text.
    void Reset();

    // Prints the tree as console lines indented by 4 spaces per depth
    // level: "%s: %s" per attribute (name order), the text when not empty,
    // then "[%s]" per child (name order) followed by the child's lines one
    // level deeper. Defined with the console, in the game library.
    static void PrintToConsole(ZConsole& console, const ZXMLNode& node, i32 depth);
    // The same within bounds, for replies that must not flood the console:
    // a node at maxDepth prints its attributes and text but none of its
    // children (their "[%s]" lines included), and every line, indent
    // included, keeps only the whole characters that fit in maxLineBytes.
    // A negative limit is no limit. Answers whether children were left out.
    static bool PrintToConsole(ZConsole& console, const ZXMLNode& node, i32 depth, i32 maxDepth, i32 maxLineBytes);

private:
    ZMap<ZString, ZXMLNode> children;
    ZMap<ZString, ZString> attributes;
    ZString text;
};

// A position in a text and the text's end (the first zero byte or the byte
// limit, whichever comes first), with the scanning both XML parsers share.
// At() reads 0 at the end.
struct ZXMLCursor
{
    const char* p;
    const char* end;

    char At() const { return p < end ? *p : 0; }

    void SkipWhitespace();

    // Moves just past the next ">", or to the end.
    void SkipPastClose();

    // A tag name: up to white space, ">" or "/".
    ZString ReadName();
    // An attribute name: up to white space, "=", ">" or "/".
    ZString ReadAttributeName();
    // After optional white space, a quoted value (either quote, the closing
    // quote consumed when present) or a bare one up to white space, ">" or
    // "/".
    ZString ReadAttributeValue();
};

class ZXMLParser
{
public:
    static constexpr i32 kMaxReplyBytes = 1 << 20;
    static constexpr i32 kMaxDepth = 256;

    // Parses the text at *cursor into node until the text ends, a closing
    // tag ends the current element, or (with stopAtText) text outside any
    // tag is met; *cursor is left where the parse stopped. The web clients
    // pass a root node, the reply body and stopAtText = true. Returns false,
    // with a log line and without touching node, when the text is longer
    // than kMaxReplyBytes; true otherwise (even for a partial tree).
    static bool Parse(ZXMLNode& node, const char** cursor, bool stopAtText);

    // The same on a text of a known length that need not end in a zero
    // byte (the fuzzers and anything holding a sized buffer).
    static bool Parse(ZXMLNode& node, const char* text, i32 length, bool stopAtText);

    // Skips space, tab, line feed, vertical tab, form feed and carriage
    // return; shared with the element parser.
    static bool IsWhitespace(char c);
    static const char* SkipWhitespace(const char* p, const char* end);

private:
    using Cursor = ZXMLCursor;
    static void ParseContent(ZXMLNode& node, Cursor& c, bool stopAtText, i32 depth);
    static void ParseElement(ZXMLNode& parent, Cursor& c, i32 depth);
    static bool ParseAttribute(ZXMLNode& node, Cursor& c);
    static void ParseText(ZXMLNode& node, Cursor& c);
};
