/*
 * Turns the bytes of an HTTP/1.1 reply, in pieces of whatever size they arrive, into a status, a
 * map of header fields and a body held in memory or passed to a sink. Feed drives the work: bytes
 * go to FeedHeader until the blank line, where ParseHeaderBlock judges the reply and picks its
 * framing, then to FeedBody, which stores them through DeliverBody, by way of FeedChunked for
 * chunked replies. Progress lives in fields, so parsing can stop and resume at any byte. Once
 * state leaves kReading nothing more is parsed. Finish settles a reply that is still reading when
 * the connection ends.
 */
#include "core/ZHTTPReply.h"

#include <cstdlib>
#include <cstring>

#include "core/ZStringUtil.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Folds ASCII letters alone, independent of the locale: 'A' (65) becomes 'a' (97), and bytes above
// 127 pass unchanged.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The loop stops at the end of the shorter text, so the last comparison is true only when both end
// together: "chunk" against "chunked" compares a zero byte with 'e' and fails.
bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    return *a == *b;
}
} // namespace

// A negative limit becomes 0, which still accepts a reply without a body but fails on the first
// body byte.
ZHTTPReplyParser::ZHTTPReplyParser(i64 maxBodyBytes) : maxBodyBytes(maxBodyBytes < 0 ? 0 : maxBodyBytes)
{
}

ZHTTPReplyParser::~ZHTTPReplyParser()
{
    std::free(headerBuffer);
    std::free(body);
}

// Set the sink before any body byte is delivered. DeliverBody looks at it for each piece, so a
// later change would split the body between the memory buffer and the sink.
void ZHTTPReplyParser::SetBodySink(BodySink newSink, void* user)
{
    sink = newSink;
    sinkUser = user;
}

// The check has to be in place before the header block ends, because ParseHeaderBlock is the one
// place that calls it.
void ZHTTPReplyParser::SetHeaderCheck(HeaderCheck check, void* user)
{
    headerCheck = check;
    headerCheckUser = user;
}

// Acts only while reading, so the first reason is kept and a complete reply cannot turn into a
// failed one. The text is stored as a pointer, so it must outlive the parser; the callers here
// pass literals.
ZHTTPReplyParser::State ZHTTPReplyParser::Fail(const char* why)
{
    if (state == kReading)
    {
        state = kFailed;
        error = why;
    }
    return state;
}

const char* ZHTTPReplyParser::FindHeader(const char* lowerName) const
{
    const auto* node = headers.FindNode(ZString(lowerName));
    return node ? node->value.GetText() : nullptr;
}

// Ownership moves to the caller, and clearing the pointer keeps the destructor from freeing the
// buffer again. bodyBytes keeps its count, so take the body after reading has ended: a later
// delivery would write at that offset in a fresh buffer.
char* ZHTTPReplyParser::TakeBody()
{
    char* taken = bodyBytes > 0 ? body : nullptr;
    if (!taken)
        std::free(body);
    body = nullptr;
    bodyCapacity = 0;
    return taken;
}

ZHTTPReplyParser::State ZHTTPReplyParser::Feed(const u8* bytes, i32 count)
{
    if (!bytes || count <= 0)
        return state;
    i32 at = 0;
    while (state == kReading && at < count)
    {
        // One piece may hold the end of the header block and the start of the body. FeedHeader
        // stops right after the blank line, and the next round hands the rest to FeedBody.
        const i32 used = headerDone ? FeedBody(bytes + at, count - at) : FeedHeader(bytes + at, count - at);
        if (used < 0)
            break;
        at += used;
    }
    // Bytes after the end (or after a failure) are counted but not read.
    bytesFed += count;
    return state;
}

ZHTTPReplyParser::State ZHTTPReplyParser::Finish()
{
    if (state != kReading)
        return state;
    if (!headerDone)
        return Fail(headerUsed == 0 ? "the server sent nothing" : "no complete header block");
    switch (framing)
    {
    case kUntilClose:
        state = kComplete;
        return state;
    case kChunked:
        // The last chunk arrived; only its trailer was not ended.
        if (chunkStep == kChunkTrailer)
        {
            state = kComplete;
            return state;
        }
        return Fail("chunked body cut short");
    // A sized reply comes here with bytes still owed, since FeedBody or ParseHeaderBlock would
    // already have marked a whole one complete.
    default:
        return Fail("body cut short");
    }
}

// Collects the header block byte by byte up to its blank line, within the
// limits; answers the bytes used.
i32 ZHTTPReplyParser::FeedHeader(const u8* bytes, i32 count)
{
    i32 i = 0;
    while (i < count)
    {
        const char c = static_cast<char>(bytes[i++]);
        // Tested before the byte is stored, so a block of exactly kMaxHeaderBytes passes and one
        // byte more fails.
        if (headerUsed >= kMaxHeaderBytes)
        {
            Fail("header block too large");
            return i;
        }
        // Capacity starts at 512 and doubles, with one byte kept spare. The cap of kMaxHeaderBytes
        // + 1 lets the last step go from 65536 to 65537, enough for the largest block.
        if (headerUsed + 1 >= headerCapacity)
        {
            i32 grown = headerCapacity ? headerCapacity * 2 : 512;
            if (grown > kMaxHeaderBytes + 1)
                grown = kMaxHeaderBytes + 1;
            char* larger = static_cast<char*>(std::realloc(headerBuffer, static_cast<size_t>(grown)));
            if (!larger)
            {
                Fail("out of memory");
                return i;
            }
            headerBuffer = larger;
            headerCapacity = grown;
        }
        headerBuffer[headerUsed++] = c;
        if (c == '\n')
        {
            lineBytes = 0;
            // Looking back at the stored bytes, not the incoming piece, finds the blank line even
            // when its four bytes arrive in separate calls. Bare line feeds do not end the block.
            if (headerUsed >= 4 && std::memcmp(headerBuffer + headerUsed - 4, "\r\n\r\n", 4) == 0)
            {
                headerLength = headerUsed;
                // Set before parsing so that GetHeaderLength already answers the real length when
                // the header check runs.
                headerDone = true;
                if (!ParseHeaderBlock())
                    return i;
                return i;
            }
        }
        else if (++lineBytes > kMaxHeaderLineBytes)
        {
            Fail("header line too long");
            return i;
        }
    }
    return i;
}

bool ZHTTPReplyParser::ParseStatusLine(const char* line, i32 length)
{
    // "HTTP/" digit+ "." digit+ SP three digits, then the end or a space.
    i32 p = 0;
    // The shortest valid line, "HTTP/1.1 200", has 12 characters; this also makes the five-byte
    // comparison stay inside the line.
    if (length < 12 || std::memcmp(line, "HTTP/", 5) != 0)
        return false;
    p = 5;
    i32 digits = 0;
    while (p < length && line[p] >= '0' && line[p] <= '9' && digits < 3)
        ++p, ++digits;
    if (digits == 0 || p >= length || line[p] != '.')
        return false;
    ++p;
    digits = 0;
    while (p < length && line[p] >= '0' && line[p] <= '9' && digits < 3)
        ++p, ++digits;
    if (digits == 0 || p >= length || line[p] != ' ')
        return false;
    ++p;
    // The length test above does not cover longer version numbers: "HTTP/11.1 20" has 12
    // characters, but its code starts at 10 and would need 13.
    if (p + 3 > length)
        return false;
    i32 code = 0;
    for (i32 k = 0; k < 3; ++k)
    {
        const char d = line[p + k];
        if (d < '0' || d > '9')
            return false;
        code = code * 10 + (d - '0');
    }
    p += 3;
    // Rejects a fourth digit, as in "HTTP/1.1 2000". The reason phrase after the space is not
    // read.
    if (p < length && line[p] != ' ')
        return false;
    if (code < 100)
        return false;
    // Stored only once the whole line is accepted, so a malformed line leaves status at 0.
    status = code;
    return true;
}

bool ZHTTPReplyParser::ParseHeaderBlock()
{
    const char* text = headerBuffer;
    const i32 end = headerLength - 2; // the blank line's CR LF
    i32 start = 0;
    bool first = true;
    i32 fields = 0;
    // Two Content-Length fields that disagree leave the body's end unknown;
    // the same value repeated is harmless.
    bool conflictingLengths = false;
    while (start < end)
    {
        i32 stop = start;
        while (stop < end && text[stop] != '\n')
            ++stop;
        i32 lineEnd = stop;
        if (lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        const char* line = text + start;
        const i32 length = lineEnd - start;
        start = stop + 1;

        if (first)
        {
            first = false;
            if (!ParseStatusLine(line, length))
            {
                Fail("malformed status line");
                return false;
            }
            continue;
        }
        // A field: name ":" value; other lines are ignored.
        i32 colon = 0;
        while (colon < length && line[colon] != ':')
            ++colon;
        if (colon >= length)
            continue;
        // Counts each line with a colon, including repeated names and empty ones, so the limit
        // bounds the lines handled and not just the entries in the map.
        if (++fields > kMaxHeaderCount)
        {
            Fail("too many header fields");
            return false;
        }
        i32 nameStart = 0;
        i32 nameEnd = colon;
        while (nameStart < nameEnd && IsBlank(line[nameStart]))
            ++nameStart;
        while (nameEnd > nameStart && IsBlank(line[nameEnd - 1]))
            --nameEnd;
        if (nameEnd == nameStart)
            continue;
        i32 valueStart = colon + 1;
        i32 valueEnd = length;
        while (valueStart < valueEnd && IsBlank(line[valueStart]))
            ++valueStart;
        while (valueEnd > valueStart && IsBlank(line[valueEnd - 1]))
            --valueEnd;

        // The name fits with its zero byte because FeedHeader has already refused lines of more
        // than kMaxHeaderLineBytes bytes.
        char name[kMaxHeaderLineBytes + 1];
        const i32 nameLength = nameEnd - nameStart;
        for (i32 k = 0; k < nameLength; ++k)
            name[k] = Lower(line[nameStart + k]);
        name[nameLength] = 0;
        const ZString value(line + valueStart, valueEnd - valueStart);
        if (std::strcmp(name, "content-length") == 0)
        {
            // Must run before Insert, which replaces the earlier value. The comparison is by text,
            // so "5" and "05" count as different.
            const char* earlier = FindHeader(name);
            if (earlier && std::strcmp(earlier, value.GetText()) != 0)
                conflictingLengths = true;
        }
        headers.Insert(ZString(name, nameLength), value);
    }

    // Redirects and 1xx replies fail here too. The fields are already in the map, so a caller can
    // still read them after the failure.
    if (status < 200 || status > 299)
    {
        Fail("status is not 2xx");
        return false;
    }

    if (conflictingLengths)
    {
        Fail("different Content-Length values");
        return false;
    }

    const char* transferEncoding = FindHeader("transfer-encoding");
    const char* length = FindHeader("content-length");
    // "identity" means no coding, so the reply is framed as if the field were absent.
    if (transferEncoding && EqualsNoCase(transferEncoding, "identity"))
        transferEncoding = nullptr;
    if (transferEncoding)
    {
        // The whole value has to be "chunked"; a list such as "gzip, chunked" is refused, as
        // nothing here decodes other codings.
        if (!EqualsNoCase(transferEncoding, "chunked"))
        {
            Fail("unsupported transfer coding");
            return false;
        }
        if (length)
        {
            Fail("both Content-Length and chunked coding");
            return false;
        }
        framing = kChunked;
    }
    else if (length)
    {
        i64 value = 0;
        i32 digits = 0;
        for (const char* p = length; *p; ++p)
        {
            // Eighteen digits stay below the i64 maximum of about 9.2e18, so the sum below cannot
            // overflow. Signs, inner spaces and lists such as "5, 5" fail as non-digits.
            if (*p < '0' || *p > '9' || ++digits > 18)
            {
                Fail("bad Content-Length");
                return false;
            }
            value = value * 10 + (*p - '0');
        }
        // An empty field value passes the loop without a digit and would otherwise read as length
        // 0.
        if (digits == 0)
        {
            Fail("bad Content-Length");
            return false;
        }
        if (value > maxBodyBytes)
        {
            Fail("body too large");
            return false;
        }
        contentLength = value;
        framing = kSized;
    }
    else
    {
        framing = kUntilClose;
    }

    // Runs after framing and contentLength are set, so the check can query both, and before any
    // body byte, so it can still install a sink through the parser it receives.
    if (headerCheck && !headerCheck(*this, headerCheckUser))
    {
        Fail("reply refused");
        return false;
    }
    // No content: the reply is whole with its header block.
    if (status == 204 || status == 205 || (framing == kSized && contentLength == 0))
        state = kComplete;
    return true;
}

bool ZHTTPReplyParser::DeliverBody(const u8* bytes, i32 count)
{
    if (count <= 0)
        return true;
    // A body of exactly maxBodyBytes is accepted. Chunked and until-close bodies give no total in
    // advance, so this running test is what bounds them.
    if (bodyBytes + count > maxBodyBytes)
    {
        Fail("body too large");
        return false;
    }
    if (sink)
    {
        if (!sink(bytes, count, sinkUser))
        {
            Fail("body could not be stored");
            return false;
        }
        // Counted after the sink has accepted the piece, so bodyBytes leaves out a refused one.
        bodyBytes += count;
        return true;
    }
    if (bodyBytes + count + 1 > bodyCapacity)
    {
        // Doubles until the piece and its zero byte fit: with 1000 bytes held and 3000 arriving,
        // 4001 are needed and 1024 grows to 4096.
        i64 grown = bodyCapacity ? bodyCapacity : 1024;
        while (grown < bodyBytes + count + 1)
            grown *= 2;
        // Kept in a separate pointer because a failed realloc leaves the old block allocated; body
        // still owns it and the destructor frees it.
        char* larger = static_cast<char*>(std::realloc(body, static_cast<size_t>(grown)));
        if (!larger)
        {
            Fail("out of memory");
            return false;
        }
        body = larger;
        bodyCapacity = grown;
    }
    std::memcpy(body + bodyBytes, bytes, static_cast<size_t>(count));
    bodyBytes += count;
    body[bodyBytes] = 0;
    return true;
}

i32 ZHTTPReplyParser::FeedBody(const u8* bytes, i32 count)
{
    switch (framing)
    {
    case kSized:
    {
        // Takes no more than the promised length: with 10 bytes owed and 25 given, 10 are
        // delivered and the other 15 dropped.
        const i64 remaining = contentLength - bodyBytes;
        const i32 take = remaining < count ? static_cast<i32>(remaining) : count;
        if (!DeliverBody(bytes, take))
            return count;
        if (bodyBytes == contentLength)
            state = kComplete;
        return count;
    }
    // The state stays kReading here however much arrives; Finish completes the reply.
    case kUntilClose:
        DeliverBody(bytes, count);
        return count;
    case kChunked:
        return FeedChunked(bytes, count);
    default:
        Fail("no body framing");
        return count;
    }
}

// A state machine over chunkStep that picks up where the previous piece ended, even inside a size
// or between CR and LF. "5\r\nhello\r\n0\r\n\r\n" goes through size, extension, data, CR, LF,
// size, extension and trailer, and delivers "hello".
i32 ZHTTPReplyParser::FeedChunked(const u8* bytes, i32 count)
{
    i32 i = 0;
    while (i < count && state == kReading)
    {
        const u8 c = bytes[i];
        switch (chunkStep)
        {
        case kChunkSize:
        {
            const i32 v = ZStringUtil::HexDigitValue(static_cast<char>(c));
            if (v >= 0)
            {
                if (++chunkDigits > kMaxChunkSizeDigits)
                {
                    Fail("chunk size has too many digits");
                    return count;
                }
                // Starts from 0 for each chunk because the data step has counted the previous one
                // down. "1a" gives 1, then 1 * 16 + 10 = 26; eight digits reach at most
                // 4294967295, well within u64.
                chunkRemaining = chunkRemaining * 16 + static_cast<u64>(v);
                ++i;
                ++chunkLineBytes;
                break;
            }
            if (chunkDigits == 0)
            {
                Fail("chunk size missing");
                return count;
            }
            // The byte is not consumed because it may itself be the line feed that ends the size
            // line.
            chunkStep = kChunkExtension;
            break; // the same byte is read again as part of the rest
        }
        case kChunkExtension:
            ++i;
            if (c == '\n')
            {
                if (chunkRemaining == 0)
                {
                    chunkStep = kChunkTrailer;
                    trailerLineBytes = 0;
                }
                else
                {
                    // Refuses an oversized chunk from its announced size, before its data arrives.
                    // bodyBytes does not exceed maxBodyBytes, so the subtraction cannot go
                    // negative.
                    if (static_cast<i64>(chunkRemaining) > maxBodyBytes - bodyBytes)
                    {
                        Fail("body too large");
                        return count;
                    }
                    chunkStep = kChunkData;
                }
                chunkDigits = 0;
                chunkLineBytes = 0;
            }
            else if (++chunkLineBytes > kMaxHeaderLineBytes)
            {
                Fail("chunk size line too long");
                return count;
            }
            break;
        case kChunkData:
        {
            const u64 available = static_cast<u64>(count - i);
            // The smaller of what the chunk still owes and what this piece holds, so it fits an
            // i32; the remainder waits in chunkRemaining for the next call.
            const i32 take = static_cast<i32>(chunkRemaining < available ? chunkRemaining : available);
            if (!DeliverBody(bytes + i, take))
                return count;
            i += take;
            chunkRemaining -= static_cast<u64>(take);
            if (chunkRemaining == 0)
                chunkStep = kChunkDataCR;
            break;
        }
        // CR and LF are separate steps because a piece may end between them.
        case kChunkDataCR:
            if (c != '\r')
            {
                Fail("chunk data not followed by CR LF");
                return count;
            }
            ++i;
            chunkStep = kChunkDataLF;
            break;
        case kChunkDataLF:
            if (c != '\n')
            {
                Fail("chunk data not followed by CR LF");
                return count;
            }
            ++i;
            chunkStep = kChunkSize;
            break;
        case kChunkTrailer:
            ++i;
            // Totals the whole trailer and is not reset per line, so many short lines are bounded
            // too. Trailer fields are discarded, not added to headers.
            if (++trailerBytes > kMaxHeaderBytes)
            {
                Fail("trailer too large");
                return count;
            }
            // A CR at the start of a line is left uncounted, so "\r\n" arrives here with a count
            // of 0, while a line holding any other byte does not.
            if (c == '\n')
            {
                // An empty line (only CR before it) ends the reply.
                if (trailerLineBytes == 0)
                    state = kComplete;
                trailerLineBytes = 0;
            }
            else if (c != '\r' || trailerLineBytes > 0)
            {
                if (++trailerLineBytes > kMaxHeaderLineBytes)
                {
                    Fail("trailer line too long");
                    return count;
                }
            }
            break;
        }
    }
    // Reports the whole piece as used even when the reply ended inside it, so whatever follows the
    // trailer is dropped.
    return i < count ? count : i;
}
