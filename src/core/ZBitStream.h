// A stream of bits packed most significant bit first into 32-bit words:
// bit 0 of the stream is the top bit of word 0.
#pragma once

#include "core/ZArray.h"
#include "core/ZTypes.h"

// One field of a stream: width (1 to 32) bits holding value.
struct ZBitField
{
    u32 value = 0;
    i32 width = 0;
};

class ZBitStream
{
public:
    // A stream of bitCount bits whose words are the first bitCount / 8 bytes
    // copied in memory order (byte 0 becomes the lowest byte of word 0; see
    // SwapWordBytes). A null pointer gives zero bits. No arguments: empty.
    explicit ZBitStream(i32 bitCount = 0, const void* bytes = nullptr);
    virtual ~ZBitStream();

    // Appends the width low bits of the value at the end of the stream.
    // Higher bits of the value are ignored; a width outside 1..32 appends
    // nothing.
    void AppendField(const ZBitField& field);

    // Empties the stream, then appends every field in order.
    void WriteFields(const ZArray<ZBitField>& fields);

    // Reads the width bits at position into the field's value and advances
    // position by the width. Bits beyond the stored words read as 0; a
    // width outside 1..32 reads 0 and leaves the position.
    void ReadField(ZBitField& field, i32& position) const;

    // Reads every field in order from bit 0.
    void ReadFields(ZArray<ZBitField>& fields) const;

    // Reverses the byte order of every word (0x11223344 <-> 0x44332211).
    void SwapWordBytes();

    const ZArray<u32>& GetWords() const { return words; }
    i32 GetBitCount() const { return bitCount; }

private:
    u32 WordAt(i32 index) const;

    ZArray<u32> words;
    i32 bitCount = 0;
};
