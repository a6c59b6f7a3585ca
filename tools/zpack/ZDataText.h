// The readable text form of a data-node tree, for mod makers: the XML that
// the engine's element parser reads and EZNode::FillFromXMLElement turns
// into nodes. One element is one node, its attributes are the node's
// values, child elements are child nodes in order:
//
//   <Entity Class="Player" Speed="4.5">
//       <Component Type="Health" Max="10"/>
//   </Entity>
//
// The engine's parser reads any text without complaint and keeps what it
// can; the tool is stricter, so that a typo never loses data silently:
// ParseText refuses text that the parser would read differently from what
// it shows (an unclosed element, a stray closing tag, text between
// elements, a "<" or ">" inside a value, ...) with the line it found it on.
// ToText refuses trees that the text form cannot hold (see
// docs/formats.md).
#pragma once

#include <cstdio>

#include "core/EZNode.h"
#include "core/ZArray.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZDataText
{
public:
    // Checks the text and converts its one top-level element into root.
    // False with an error text ("line N: ...") when the text breaks a rule.
    static bool ParseText(const char* text, u32 length, EZNode& root, ZString* error);
    // The same, also giving the line each element starts on, in the order
    // the elements open (the root first, then each node before its
    // children), which is the order of a depth-first walk of the tree.
    static bool ParseText(const char* text, u32 length, EZNode& root, ZString* error, ZArray<i32>* elementLines);

    // The checks alone.
    static bool CheckText(const char* text, u32 length, ZString* error);

    // The tree as text, four spaces per level, values in key order. False
    // with an error text naming the node when the tree cannot be written.
    static bool ToText(const EZNode& root, ZString& out, ZString* error);

    // A .zdd image: the 8-byte header ("ZDD1", version 1.0) and the root
    // record.
    static bool WriteZdd(const EZNode& root, FILE* file);

    // Whether a node name or key can be written as an element or attribute
    // name, and a value as an attribute value.
    static bool IsWritableName(const char* text);
    static bool IsWritableValue(const char* text);
};
