// The engine's general data tree: a node has a name, text values under
// names (its attributes) and an ordered list of child nodes. Data
// definitions (.zdd), saved entity state and map records are such trees.
//
// Names and keys are hashed strings, so they ignore the case of A-Z. A node
// owns its values and children; copying a node copies the whole subtree.
//
// Binary node record (integers u32 little-endian, texts without terminator):
//   name length, name, value count V, child count C,
//   V times: key length, key, value length, value,
//   C times: a node record.
// A .zdd file is an 8-byte header (tag, two u16 version numbers; read and
// ignored) followed by the root record.
//
// Node records come from files that players and mod makers can change, so
// the readers check every length and count against the bytes that are left
// and refuse a record that runs past its end, nests deeper than kMaxDepth
// or (for a whole .zdd) is followed by stray bytes.
#pragma once

#include <cstdio>

#include "core/ZArray.h"
#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZXMLElement;

class EZNode
{
public:
    static constexpr u32 kHeaderSize = 8;
    static constexpr i32 kMaxDepth = 256;

    // Walks the children of one name in order; yields the null node when
    // none is left.
    class ChildIterator
    {
    public:
        ChildIterator(ZHashedString name, const EZNode& node);
        // The next child of the name, or the null node.
        const EZNode& Next();

    private:
        ZHashedString name;
        i32 index = 0;
        const EZNode* node;
    };

    EZNode();
    EZNode(const EZNode& other);
    EZNode& operator=(const EZNode& other);
    ~EZNode();

    // Frees all values and children (recursively); name and null flag stay.
    void Clear();

    // The one shared empty node; every call sets its null flag again.
    // Callers treat it as read-only.
    static EZNode& GetNullNode();

    bool IsNull() const { return nullFlag != 0; }
    ZHashedString GetName() const { return name; }
    void SetName(ZHashedString newName) { name = newName; }

    ZMap<ZHashedString, ZString>& GetValues() { return values; }
    const ZMap<ZHashedString, ZString>& GetValues() const { return values; }
    ZArray<EZNode>& GetChildren() { return children; }
    const ZArray<EZNode>& GetChildren() const { return children; }

    // The value under the key, or null.
    const ZString* FindValue(ZHashedString key) const;
    // Sets the value under the key, adding the key when missing.
    void SetValue(ZHashedString key, const char* text);

    // The first child at or after start whose name equals the given one,
    // or the null node.
    const EZNode& FindChild(i32 start, ZHashedString childName) const;

    // Writes this node's record at the file's position, values in
    // ascending key order. True when every byte was written.
    bool Write(FILE* file) const;

    // Reads one node record at the file's position into this node (name
    // set, values added, children appended; the node is not emptied first)
    // and leaves the file just past it. A record that does not fit in the
    // bytes left in the file, or nests too deep, is refused: false, this
    // node's values and children emptied, the file position unspecified.
    bool Read(FILE* file);

    // The same on a buffer; *used receives the record's size on success.
    bool ReadFromMemory(const void* data, u64 size, u64* used = nullptr);

    // Empties the node's values and children (its name stays). When no
    // stream source holds the name, returns false leaving the node empty
    // (no error box). Otherwise reads the file's header and root record
    // into the node; a damaged file is refused with a log line naming it
    // and leaves the node empty.
    bool LoadFile(const char* fileName);

    // A whole .zdd image (header and root record, nothing after it) into
    // this node, as LoadFile does with a file's bytes. The name is only
    // used in the log line of a damaged file; the reason also goes to
    // *error when given.
    bool LoadFromMemory(const void* data, u64 size, const char* nameForLog, ZString* error = nullptr);

    // For each element in order: a child built by FillFromXMLElement,
    // appended to the children. The elements stay the caller's.
    void AddChildrenFromXML(const ZArray<ZXMLElement*>& elements);

    // Names the node by the element's name, stores each attribute as a
    // value (a later attribute of one name replacing an earlier one) and
    // adds the child elements as children. Text content is not carried.
    void FillFromXMLElement(const ZXMLElement* element);

private:
    template <class Source>
    friend class EZNodeRecordReader;

    u8 nullFlag = 0;
    ZHashedString name;
    ZMap<ZHashedString, ZString> values;
    ZArray<EZNode> children;
};
