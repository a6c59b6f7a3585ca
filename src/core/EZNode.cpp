/*
 * Holds a tree of named nodes with text values and converts it from and to binary records, and
 * from parsed XML. A record is the node's name, its value count and child count, the key and value
 * texts, then the child records; each text is a 32-bit length followed by its bytes. One reader
 * template serves both buffers and open files through a source class, and checks counts and
 * lengths against the bytes left before it allocates. A failed read leaves the node empty under
 * its old name. Whole-file loading adds a skipped header, a check for stray bytes and a log line.
 */
#include "core/EZNode.h"

#include <cstdlib>
#include <cstring>

#include "core/ZLog.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "core/ZXMLElement.h"

// ---------------------------------------------------------------------------
// Sources of record bytes: a buffer, or an open file with the bytes left in
// it. Both hand out texts as zero-terminated copies in a scratch buffer
// that grows to the longest text met (bounded by the bytes left, so a
// damaged length cannot make it huge).

namespace
{
// One buffer serves all texts, so a returned text lasts only until the next Get. Callers must
// intern or copy it before they read on.
class TextScratch
{
public:
    ~TextScratch() { std::free(bytes); }

    char* Get(u32 length)
    {
        if (length + 1 > capacity)
        {
            u32 wanted = capacity ? capacity : 256;
            // Doubles until the text and its zero byte fit: a length of 1000 goes 256, 512, 1024.
            // Above 0x7FFFFFFF doubling would overflow 32 bits, so the exact size is taken.
            while (wanted < length + 1)
                wanted = wanted > 0x7FFFFFFF ? length + 1 : wanted * 2;
            // Kept in a separate pointer because a failed realloc leaves the old block alive, and
            // the destructor still has to free it.
            char* grown = static_cast<char*>(std::realloc(bytes, wanted));
            if (!grown)
                return nullptr;
            bytes = grown;
            capacity = wanted;
        }
        return bytes;
    }

private:
    char* bytes = nullptr;
    u32 capacity = 0;
};

class MemorySource
{
public:
    // Borrows the data without copying it, so the buffer must outlive the source.
    MemorySource(const void* data, u64 size)
        : start(static_cast<const u8*>(data)), p(start), end(start + size)
    {
    }

    u64 Remaining() const { return static_cast<u64>(end - p); }
    u64 Position() const { return static_cast<u64>(p - start); }

    bool ReadU32(u32& v)
    {
        if (Remaining() < 4)
            return false;
        // Put together byte by byte, lowest first, so neither the machine's byte order nor
        // alignment matters: 01 02 00 00 reads as 513.
        v = static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
            (static_cast<u32>(p[3]) << 24);
        p += 4;
        return true;
    }

    // A copy of the next length bytes with a zero byte after them.
    const char* ReadText(u32 length)
    {
        if (length > Remaining())
            return nullptr;
        char* text = scratch.Get(length);
        if (!text)
            return nullptr;
        std::memcpy(text, p, length);
        text[length] = 0;
        p += length;
        return text;
    }

private:
    const u8* start;
    const u8* p;
    const u8* end;
    TextScratch scratch;
};

class FileSource
{
public:
    // Measures the bytes from the current position to the file's end, then seeks back so that
    // reading starts where the caller stood. If the file cannot seek, the count stays 0 and the
    // first read fails. The file stays open and belongs to the caller.
    explicit FileSource(FILE* file) : file(file)
    {
        const long here = std::ftell(file);
        if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
            return;
        const long size = std::ftell(file);
        if (size >= here && std::fseek(file, here, SEEK_SET) == 0)
        {
            left = static_cast<u64>(size - here);
            begin = static_cast<u64>(here);
        }
    }

    u64 Remaining() const { return left; }
    // Counted from the start of the file, not from where this source began.
    u64 Position() const { return begin + used; }

    bool ReadU32(u32& v)
    {
        u8 b[4];
        if (left < 4 || std::fread(b, 1, 4, file) != 4)
            return false;
        Consume(4);
        v = static_cast<u32>(b[0]) | (static_cast<u32>(b[1]) << 8) | (static_cast<u32>(b[2]) << 16) |
            (static_cast<u32>(b[3]) << 24);
        return true;
    }

    const char* ReadText(u32 length)
    {
        if (length > left)
            return nullptr;
        char* text = scratch.Get(length);
        if (!text || std::fread(text, 1, length, file) != length)
            return nullptr;
        Consume(length);
        text[length] = 0;
        return text;
    }

private:
    void Consume(u64 n)
    {
        left -= n;
        used += n;
    }

    FILE* file;
    u64 left = 0;
    u64 begin = 0;
    u64 used = 0;
    TextScratch scratch;
};

// Values and children both take at least this many bytes each, so a count
// can be checked against the bytes left before anything is allocated.
constexpr u64 kMinValueBytes = 8;
// A child with an empty name and no content is still three 32-bit numbers: name length, value
// count and child count. A value is at least two, the lengths of its key and its text.
constexpr u64 kMinChildBytes = 12;
} // namespace

// Reads a record depth first into a node. After a false result the node may be partly filled, so
// the caller has to clear it.
template <class Source>
class EZNodeRecordReader
{
public:
    explicit EZNodeRecordReader(Source& source) : source(source)
    {
        // Marks the slots as empty. No lookup can match this length, because Intern only looks up
        // texts shorter than kSlotText.
        for (NameSlot& slot : names)
            slot.length = kNoName;
    }

    bool Read(EZNode& node, i32 depth)
    {
        // Each level is a recursive call, so the limit keeps a deeply nested record from using up
        // the stack. The root has depth 0.
        if (depth > EZNode::kMaxDepth)
            return Fail("nodes nested too deeply");

        u32 length = 0;
        if (!source.ReadU32(length))
            return Fail("the node record is cut off");
        const char* text = source.ReadText(length);
        if (!text)
            return Fail("a node name runs past the end");
        node.name = Intern(text, length);

        u32 valueCount = 0;
        u32 childCount = 0;
        if (!source.ReadU32(valueCount) || !source.ReadU32(childCount))
            return Fail("the node record is cut off");
        // Widened before multiplying: 0x20000000 values of 8 bytes would wrap to 0 in 32 bits and
        // pass the check.
        const u64 valueBytes = static_cast<u64>(valueCount) * kMinValueBytes;
        if (valueBytes > source.Remaining())
            return Fail("a value count exceeds the data");
        // The subtraction cannot wrap, since the test above has passed. With 100 bytes left, 5
        // values reserve 40, and the remaining 60 allow at most 5 children.
        if (static_cast<u64>(childCount) * kMinChildBytes > source.Remaining() - valueBytes)
            return Fail("a child count exceeds the data");

        for (u32 i = 0; i < valueCount; ++i)
        {
            if (!source.ReadU32(length) || !(text = source.ReadText(length)))
                return Fail("a key runs past the end");
            // The key has to be interned before the value is read, because both texts use the same
            // scratch buffer.
            ZString& value = node.values.FindOrInsert(Intern(text, length));
            if (!source.ReadU32(length) || !(text = source.ReadText(length)))
                return Fail("a value runs past the end");
            // Taken up to its first zero byte; a key read twice keeps the
            // last value.
            value = text;
        }

        // The children are read in place, so no subtree is copied.
        const u32 first = node.children.Count();
        // Sized once before the loop, so the array does not move while a child is being filled;
        // the recursion only grows the arrays of deeper nodes. New children follow any the node
        // already had.
        node.children.Resize(first + childCount);
        for (u32 i = 0; i < childCount; ++i)
        {
            if (!Read(node.children[first + i], depth + 1))
                return false;
        }
        return true;
    }

    const char* GetError() const { return error; }
    u64 GetErrorPosition() const { return errorPosition; }

private:
    // Names and keys repeat throughout a file, so the reader keeps the
    // identifiers of short texts it has interned; the same bytes always
    // intern to the same identifier, so this only saves the table's lock
    // and chain walk.
    static constexpr u32 kNoName = 0xFFFFFFFF;
    static constexpr u32 kSlotText = 28;
    struct NameSlot
    {
        u32 length;
        u32 id;
        char text[kSlotText];
    };

    // A small cache in front of the identifier table: the bytes' hash picks one slot, and a
    // different text with the same slot simply replaces its content.
    ZHashedString Intern(const char* text, u32 length)
    {
        // Too long for a slot, so it is interned directly.
        if (length >= kSlotText)
            return ZHashedString(text);
        u32 h = 2166136261u;
        for (u32 i = 0; i < length; ++i)
            h = (h ^ static_cast<u8>(text[i])) * 16777619u;
        NameSlot& slot = names[(h ^ (h >> 16)) & 255];
        // The bytes are compared as well as the length, so two texts that share a slot cannot get
        // each other's identifier.
        if (slot.length == length && std::memcmp(slot.text, text, length) == 0)
            return ZHashedString::FromValue(slot.id);
        const ZHashedString id(text);
        slot.length = length;
        slot.id = id.GetValue();
        std::memcpy(slot.text, text, length);
        return id;
    }

    // Keeps the first reason and position, and returns false so that a caller can pass the result
    // straight on. The position is where the source stands: for a name that runs past the end,
    // just after its length.
    bool Fail(const char* reason)
    {
        if (!error)
        {
            error = reason;
            errorPosition = source.Position();
        }
        return false;
    }

    Source& source;
    const char* error = nullptr;
    u64 errorPosition = 0;
    NameSlot names[256];
};

// ---------------------------------------------------------------------------
// EZNode

EZNode::EZNode() = default;

// Copies the whole subtree, which can be costly for large nodes. The null flag goes along with it.
EZNode::EZNode(const EZNode& other) : nullFlag(other.nullFlag), name(other.name)
{
    other.values.CopyTo(values);
    children = other.children;
}

EZNode& EZNode::operator=(const EZNode& other)
{
    // Without this, clearing the values below would destroy the source of the copy.
    if (this == &other)
        return *this;
    nullFlag = other.nullFlag;
    name = other.name;
    values.Clear();
    other.values.CopyTo(values);
    children = other.children;
    return *this;
}

EZNode::~EZNode()
{
    Clear();
}

// Leaves the name and the null flag alone; the loaders rely on restoring the name themselves.
void EZNode::Clear()
{
    values.Clear();
    children.Clear();
}

// One shared node stands for "not found", so searches can return a reference in every case.
// Callers must not write to it, as every failed search hands out the same object. The flag is set
// again at each call.
EZNode& EZNode::GetNullNode()
{
    static EZNode s_null;
    s_null.nullFlag = 1;
    return s_null;
}

// Null means the key is missing; a key with an empty text still gives a pointer. It points into
// this node's map, so it should not be kept across changes to the node.
const ZString* EZNode::FindValue(ZHashedString key) const
{
    const auto* n = values.FindNode(key);
    return n ? &n->value : nullptr;
}

void EZNode::SetValue(ZHashedString key, const char* text)
{
    values.FindOrInsert(key) = text;
}

const EZNode& EZNode::FindChild(i32 start, ZHashedString childName) const
{
    // A negative start counts as 0, and one past the last child finds nothing.
    for (u32 i = start < 0 ? 0 : static_cast<u32>(start); i < children.Count(); ++i)
    {
        if (children[i].name == childName)
            return children[i];
    }
    return GetNullNode();
}

EZNode::ChildIterator::ChildIterator(ZHashedString name, const EZNode& node) : name(name), node(&node) {}

// Remembers the index after the match, so repeated calls walk through the children of that name in
// order. The node is held by pointer and has to outlive the iterator.
const EZNode& EZNode::ChildIterator::Next()
{
    const ZArray<EZNode>& list = node->children;
    for (u32 i = static_cast<u32>(index); i < list.Count(); ++i)
    {
        if (list[i].name == name)
        {
            index = static_cast<i32>(i) + 1;
            return list[i];
        }
    }
    index = static_cast<i32>(list.Count());
    return GetNullNode();
}

static bool WriteU32(FILE* file, u32 v)
{
    const u8 b[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
    return std::fwrite(b, 1, 4, file) == 4;
}

static bool WriteText(FILE* file, const char* text, u32 length)
{
    return WriteU32(file, length) && (length == 0 || std::fwrite(text, 1, length, file) == length);
}

static bool WriteText(FILE* file, const char* text)
{
    // A name without a string is written as an empty text.
    if (!text)
        text = "";
    return WriteText(file, text, static_cast<u32>(std::strlen(text)));
}

// The order of the fields must match EZNodeRecordReader::Read. After the first failure ok stays
// false and nothing more is written. No file header is written, so the result suits Read and
// ReadFromMemory, not LoadFromMemory.
bool EZNode::Write(FILE* file) const
{
    if (!file)
        return false;
    bool ok = WriteText(file, name.GetString());
    ok = ok && WriteU32(file, values.Count()) && WriteU32(file, children.Count());
    for (const auto& entry : values)
    {
        ok = ok && WriteText(file, entry.key.GetString());
        ok = ok && WriteText(file, entry.value.GetText(), static_cast<u32>(entry.value.Length()));
    }
    for (const EZNode& child : children)
        ok = ok && child.Write(file);
    return ok;
}

// Reads one record from the current position and, on success, leaves the file just behind it. The
// node is not cleared first: existing values and children stay and the record's are added. On
// failure those are lost too.
bool EZNode::Read(FILE* file)
{
    if (!file)
        return false;
    const ZHashedString oldName = name;
    FileSource source(file);
    EZNodeRecordReader<FileSource> reader(source);
    if (reader.Read(*this, 0))
        return true;
    Clear();
    name = oldName;
    return false;
}

bool EZNode::ReadFromMemory(const void* data, u64 size, u64* used)
{
    const ZHashedString oldName = name;
    // Null data counts as zero bytes, so the read fails as cut off.
    MemorySource source(data, data ? size : 0);
    EZNodeRecordReader<MemorySource> reader(source);
    if (reader.Read(*this, 0))
    {
        // Set only on success; the caller can add it to the data pointer to reach a following
        // record.
        if (used)
            *used = source.Position();
        return true;
    }
    Clear();
    name = oldName;
    return false;
}

bool EZNode::LoadFromMemory(const void* data, u64 size, const char* nameForLog, ZString* errorText)
{
    Clear();
    const char* shown = nameForLog ? nameForLog : "(memory)";
    // Also keeps the size subtraction below from wrapping under zero.
    if (!data || size < kHeaderSize)
    {
        const char* line =
            ZTempString::Format("EZNode::LoadFile: %s is damaged: shorter than its %u-byte header", shown, kHeaderSize);
        ZLog::LogLine(line);
        if (errorText)
            *errorText = line;
        return false;
    }

    // The tag and the two version numbers are not used.
    const ZHashedString oldName = name;
    MemorySource source(static_cast<const u8*>(data) + kHeaderSize, size - kHeaderSize);
    EZNodeRecordReader<MemorySource> reader(source);
    const char* error = nullptr;
    u64 position = 0;
    if (!reader.Read(*this, 0))
    {
        error = reader.GetError();
        position = reader.GetErrorPosition();
    }
    else if (source.Remaining() != 0)
    {
        error = "stray bytes follow the root node";
        position = source.Position();
    }

    if (!error)
        return true;
    // The reader's position starts after the header, so the header's size is added to give the
    // offset in the whole buffer.
    const char* line = ZTempString::Format("EZNode::LoadFile: %s is damaged: %s (byte %llu)", shown, error,
                                           static_cast<unsigned long long>(kHeaderSize + position));
    ZLog::LogLine(line);
    if (errorText)
        *errorText = line;
    Clear();
    name = oldName;
    return false;
}

bool EZNode::LoadFile(const char* fileName)
{
    Clear();
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    // A file that is not found gives false without a log line; one that is found but cannot be
    // read is logged.
    if (!fileName || streams->FindSource(fileName, false) < 0)
        return false;

    char* data = nullptr;
    i32 size = -1;
    streams->ReadFile(fileName, &data, &size);
    // Size starts at -1, so a read that never sets it counts as failed.
    if (!data || size < 0)
    {
        ZLog::LogLine(ZTempString::Format("EZNode::LoadFile: %s could not be read", fileName));
        std::free(data);
        return false;
    }
    const bool ok = LoadFromMemory(data, static_cast<u64>(size), fileName);
    std::free(data);
    return ok;
}

// Grows the array once and fills the new nodes in place, so no subtree is copied. The elements are
// only read.
void EZNode::AddChildrenFromXML(const ZArray<ZXMLElement*>& elements)
{
    const u32 first = children.Count();
    children.Resize(first + elements.Count());
    for (u32 i = 0; i < elements.Count(); ++i)
        children[first + i].FillFromXMLElement(elements[i]);
}

void EZNode::FillFromXMLElement(const ZXMLElement* element)
{
    if (!element)
        return;
    name = element->GetName().IsEmpty() ? ZHashedString() : ZHashedString(element->GetName().GetText());
    // An attribute name that occurs twice keeps its last value.
    for (const ZXMLAttribute* attribute : element->GetAttributes())
        values.FindOrInsert(ZHashedString(attribute->name.GetText())) = attribute->value;
    AddChildrenFromXML(element->GetChildren());
}
