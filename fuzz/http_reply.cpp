// The HTTP reply reader on arbitrary bytes: the first byte picks the size of
// the pieces the rest arrives in, the second the body limit and whether the
// body goes to a sink; the reader must stay within its limits and agree
// with itself on what it read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "core/ZHTTPReply.h"

namespace
{
bool CountingSink(const u8* bytes, i32 count, void* user)
{
    *static_cast<i64*>(user) += count;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size < 2 || size > (1u << 24))
        return 0;
    const i32 piece = data[0] == 0 ? 1 : data[0];
    const i64 limit = (data[1] & 0x7F) == 0 ? ZHTTPReplyParser::kDefaultMaxBodyBytes : (data[1] & 0x7F) * 7;
    const bool toSink = (data[1] & 0x80) != 0;
    data += 2;
    size -= 2;

    ZHTTPReplyParser parser(limit);
    i64 sunk = 0;
    if (toSink)
        parser.SetBodySink(&CountingSink, &sunk);
    for (size_t at = 0; at < size && parser.GetState() == ZHTTPReplyParser::kReading; at += static_cast<size_t>(piece))
    {
        const size_t n = size - at < static_cast<size_t>(piece) ? size - at : static_cast<size_t>(piece);
        parser.Feed(data + at, static_cast<i32>(n));
    }
    parser.Finish();

    if (parser.GetBodyBytes() > limit)
        __builtin_trap();
    if (toSink && (sunk != parser.GetBodyBytes() || parser.GetBody()))
        __builtin_trap();
    if (!toSink && parser.GetBodyBytes() > 0 &&
        (!parser.GetBody() || parser.GetBody()[parser.GetBodyLength()] != 0))
        __builtin_trap();
    if (parser.GetState() == ZHTTPReplyParser::kComplete)
    {
        if (!parser.IsHeaderComplete() || parser.GetStatus() < 200 || parser.GetStatus() > 299)
            __builtin_trap();
        if (parser.GetContentLength() >= 0 && parser.GetStatus() != 204 && parser.GetStatus() != 205 &&
            parser.GetBodyBytes() != parser.GetContentLength())
            __builtin_trap();
    }
    if (parser.IsHeaderComplete() && (parser.GetHeaderLength() > ZHTTPReplyParser::kMaxHeaderBytes ||
                                      parser.GetHeaders().Count() > ZHTTPReplyParser::kMaxHeaderCount))
        __builtin_trap();
    char* body = parser.TakeBody();
    std::free(body);
    return 0;
}
