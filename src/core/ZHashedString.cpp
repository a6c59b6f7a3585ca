/*
 * Interns texts in a table of 1024 chains and packs chain and position into one 32-bit value.
 * Constructing an identifier hashes the text, finds or appends it under the table's lock and
 * combines the two numbers; GetString splits them again and walks the chain. Positions must
 * therefore stay fixed while identifiers are in use, so chains grow only at the tail and entries
 * are freed only all together.
 */
#include "core/ZHashedString.h"

#include "core/ZStringUtil.h"

#include <cmath>
#include <cstdlib>
#include <cstring>


ZHashedStringTable* ZHashedStringTable::GetInstance()
{
    // Created on first use (during static initialisation) and never freed:
    // Destroy empties it at shut-down, and identifiers made by static
    // constants stay valid until the process ends.
    static ZHashedStringTable* table = new ZHashedStringTable();
    return table;
}

ZHashedStringTable::ZHashedStringTable()
{
    for (u32 i = 0; i < kBuckets; ++i)
    {
        buckets[i] = nullptr;
        tails[i] = nullptr;
        lengths[i] = 0;
    }
    // "NULL" goes first so the null identifier is a constant.
    Intern("NULL", ZHashedString::kNullValue, false);
}

ZHashedStringTable::Node* ZHashedStringTable::NewNode(const char* text, u32 length, u32 hash)
{
    // Node already counts one byte of text, which leaves room for the terminator.
    Node* node = static_cast<Node*>(std::malloc(sizeof(Node) + length));
    if (!node)
        return nullptr;
    node->next = nullptr;
    node->hash = hash;
    node->length = length;
    std::memcpy(node->text, text, length);
    node->text[length] = 0;
    return node;
}

u32 ZHashedStringTable::Intern(const char* text, u32 bucket, bool caseSensitive)
{
    const u32 hash = ZHashText(text);
    // kBuckets is a power of two, so the mask picks the chain. The hash shortcut is used only when
    // the caller's bucket is the one the text hashes to.
    if ((hash & (kBuckets - 1)) == (bucket & (kBuckets - 1)))
        return InternHashed(text, hash, caseSensitive);
    // A bucket other than the text's own: no shortcut by hash.
    bucket &= kBuckets - 1;
    std::lock_guard<std::mutex> lock(mutex);
    return InternLocked(text, bucket, hash, caseSensitive, false);
}

u32 ZHashedStringTable::InternHashed(const char* text, u32 hash, bool caseSensitive)
{
    std::lock_guard<std::mutex> lock(mutex);
    return InternLocked(text, hash & (kBuckets - 1), hash, caseSensitive, true);
}

u32 ZHashedStringTable::InternLocked(const char* text, u32 bucket, u32 hash, bool caseSensitive, bool byHash)
{
    u32 position = 0;
    // Entries passed over by the hash test still advance the position, because it counts every
    // node in the chain.
    for (Node* n = buckets[bucket]; n; n = n->next, ++position)
    {
        // Equal texts (with or without case) always have equal hashes.
        if (byHash && n->hash != hash)
            continue;
        // A case-sensitive search can give "Door" and "door" separate entries in one chain; a
        // caseless search returns the earlier of them.
        if (caseSensitive ? std::strcmp(n->text, text) == 0 : ZStringUtil::EqualsNoCase(n->text, text))
            return position;
    }
    // The whole text is stored, so a long text is found again when interned
    // a second time.
    Node* node = NewNode(text, static_cast<u32>(std::strlen(text)), hash);
    if (node)
    {
        if (tails[bucket])
            tails[bucket]->next = node;
        else
            buckets[bucket] = node;
        // Appending at the tail leaves earlier positions alone; inserting elsewhere would make
        // existing identifiers name other texts.
        tails[bucket] = node;
        ++lengths[bucket];
    }
    return position;
}

const char* ZHashedStringTable::Lookup(u32 bucket, u32 position)
{
    if (bucket >= kBuckets)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    Node* n = buckets[bucket];
    for (u32 i = 0; n && i < position; ++i)
        n = n->next;
    return n ? n->text : nullptr;
}

ZHashedStringStats ZHashedStringTable::GetStats() const
{
    ZHashedStringStats s;
    s.rows = kBuckets;
    // Starts high so that the first shorter row replaces it.
    s.minimum = 1000000;
    s.maximum = 0;
    for (u32 i = 0; i < kBuckets; ++i)
    {
        i32 len = static_cast<i32>(lengths[i]);
        s.strings += len;
        if (len < s.minimum)
            s.minimum = len;
        if (len > s.maximum)
            s.maximum = len;
    }
    s.mean = static_cast<f32>(s.strings) / static_cast<f32>(kBuckets);
    f32 sum = 0.0f;
    for (u32 i = 0; i < kBuckets; ++i)
    {
        f32 d = static_cast<f32>(lengths[i]) - s.mean;
        sum += d * d;
    }
    s.variance = sum / static_cast<f32>(kBuckets);
    s.deviation = std::sqrt(s.variance);
    return s;
}

void ZHashedStringTable::Destroy()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (u32 i = 0; i < kBuckets; ++i)
    {
        Node* n = buckets[i];
        while (n)
        {
            Node* next = n->next;
            std::free(n);
            n = next;
        }
        buckets[i] = nullptr;
        // The tail must go with the chain, or the next append would write through a freed node.
        tails[i] = nullptr;
        lengths[i] = 0;
    }
}

ZHashedString::ZHashedString(const char* text, bool caseSensitive)
{
    if (!text)
    {
        value = kNullValue;
        return;
    }
    const u32 hash = Hash(text);
    const u32 position = ZHashedStringTable::GetInstance()->InternHashed(text, hash, caseSensitive);
    // The shifted position has ten zero bits at the bottom, so XOR simply fills them in. Position
    // 2 in bucket 5 gives 2048 ^ 5 = 2053; GetString recovers 2053 & 0x3FF = 5 and 2053 >> 10 = 2.
    value = (position << 10) ^ (hash & 0x3FF);
}

const char* ZHashedString::GetString() const
{
    return ZHashedStringTable::GetInstance()->Lookup(value & 0x3FF, value >> 10);
}

ZHashedString ZHashedString::ToCaseInsensitive() const
{
    // An identifier made case-sensitively may sit behind another spelling; interning its text
    // again without case yields the earliest match.
    const char* text = GetString();
    if (!text)
        return ZHashedString();
    return ZHashedString(text, false);
}
