// Hashed strings: a 32-bit identifier standing for a text, interned once in
// the process-wide table. Two identifiers are equal exactly when their texts
// are equal without regard to the case of A-Z.
//
// value = (position in the bucket's chain << 10) | bucket, where the bucket
// is the low 10 bits of the djb2 hash of the text.
#pragma once

#include <mutex>

#include "core/ZTypes.h"

// djb2 over the bytes read as signed values, with A-Z folded to lower case.
constexpr u32 ZHashText(const char* text)
{
    u32 h = 5381;
    for (; *text; ++text)
    {
        i32 c = static_cast<i8>(*text);
        if (c >= 'A' && c <= 'Z')
            c += 32;
        h = h * 33 + static_cast<u32>(c);
    }
    return h;
}

class ZHashedString
{
public:
    static constexpr u32 Hash(const char* text) { return ZHashText(text); }

    // The identifier of "NULL": the table interns it first, so it sits at
    // position 0 of its bucket and its value is a constant.
    static constexpr u32 kNullValue = ZHashText("NULL") & 0x3FF;

    constexpr ZHashedString() : value(kNullValue) {}
    ZHashedString(const char* text, bool caseSensitive = false);

    static constexpr ZHashedString FromValue(u32 v)
    {
        ZHashedString h;
        h.value = v;
        return h;
    }

    constexpr u32 GetValue() const { return value; }
    constexpr i32 GetSignedValue() const { return static_cast<i32>(value); }
    constexpr bool IsNull() const { return value == kNullValue; }

    // The text as first interned, or null for a value the table never made.
    const char* GetString() const;

    // The text interned again without regard to case.
    ZHashedString ToCaseInsensitive() const;

    constexpr bool operator==(const ZHashedString& o) const { return value == o.value; }
    constexpr bool operator!=(const ZHashedString& o) const { return value != o.value; }
    constexpr bool operator<(const ZHashedString& o) const { return GetSignedValue() < o.GetSignedValue(); }

private:
    u32 value;
};

struct ZHashedStringPair
{
    ZHashedString a;
    ZHashedString b;
    u32 value = 0;
};

struct ZHashedStringStats
{
    i32 strings = 0;
    i32 rows = 0;
    i32 minimum = 0;
    i32 maximum = 0;
    f32 mean = 0.0f;
    f32 variance = 0.0f;
    f32 deviation = 0.0f;
};

class ZHashedStringTable
{
public:
    static constexpr u32 kBuckets = 1024;

    static ZHashedStringTable* GetInstance();

    // Position of the text in the bucket's chain, appending it when missing.
    u32 Intern(const char* text, u32 bucket, bool caseSensitive);
    // The same with the text's full hash known: entries whose hash differs
    // are passed over without comparing texts.
    u32 InternHashed(const char* text, u32 hash, bool caseSensitive);

    // Text at the position of the bucket's chain, or null past its end.
    const char* Lookup(u32 bucket, u32 position);

    // Figures for the console's statistics command; walks without the lock
    // (main thread only).
    ZHashedStringStats GetStats() const;

    // Frees every entry; at shut-down, when no other thread interns.
    void Destroy();

private:
    ZHashedStringTable();

    struct Node
    {
        Node* next;
        u32 hash;
        u32 length;
        char text[1]; // length + 1 bytes follow
    };

    static Node* NewNode(const char* text, u32 length, u32 hash);
    u32 InternLocked(const char* text, u32 bucket, u32 hash, bool caseSensitive, bool byHash);

    std::mutex mutex;
    Node* buckets[kBuckets];
    Node* tails[kBuckets];
    u32 lengths[kBuckets];
};
