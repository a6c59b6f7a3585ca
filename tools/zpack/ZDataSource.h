// A content source in the data-node text form, kept with the line each of
// its elements starts on, for tools that turn such sources into binary
// files and must name the line of whatever they refuse.
//
// The value readers are strict: a number must be written in full (decimal,
// or hexadecimal after "0x"), lie in its range, and a yes/no value must be
// "true" or "false" (any case). Each refusal is an error text
// "line N: ..." naming the element's line.
#pragma once

#include <string>
#include <unordered_map>

#include "core/EZNode.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZDataSource
{
public:
    ZDataSource() = default;
    ZDataSource(const ZDataSource&) = delete;
    ZDataSource& operator=(const ZDataSource&) = delete;

    // Checks and parses the text (see ZDataText::ParseText).
    bool Parse(const char* text, u32 length, ZString* error);

    const EZNode& Root() const { return root; }

    // The line the node's element starts on, 0 for a node not of this
    // source.
    i32 LineOf(const EZNode& node) const;

    // "line N: what" for the node, into *error; always false.
    bool Fail(const EZNode& node, const std::string& what, ZString* error) const;

    // The node's name as text.
    static std::string NameOf(const EZNode& node);
    static bool IsNamed(const EZNode& node, const char* name);

    // Refuses a value whose key is not one of the null-ended list.
    bool CheckKeys(const EZNode& node, const char* const* allowed, ZString* error) const;

    // The value's text, or null when the node lacks the key.
    static const char* Value(const EZNode& node, const char* key);

    // A whole number in [minimum, maximum]. A missing key is refused when
    // required, else leaves out unchanged and answers true.
    bool ReadInt(const EZNode& node, const char* key, i64 minimum, i64 maximum, bool required, i64& out,
                 ZString* error) const;
    // A finite decimal number.
    bool ReadFloat(const EZNode& node, const char* key, bool required, f32& out, ZString* error) const;
    // "true" or "false", any case; an attribute written without a value
    // counts as true.
    bool ReadBool(const EZNode& node, const char* key, bool required, bool& out, ZString* error) const;
    // A text; a missing key is refused when required.
    bool ReadText(const EZNode& node, const char* key, bool required, std::string& out, ZString* error) const;

    // The node's children as XML content, as the game's element parser
    // reads it back: each child element in turn.
    static bool ChildrenAsText(const EZNode& node, std::string& out, ZString* error);

private:
    void Index(const EZNode& node, u32& next);

    EZNode root;
    ZArray<i32> lines;
    std::unordered_map<const EZNode*, i32> lineOf;
};
