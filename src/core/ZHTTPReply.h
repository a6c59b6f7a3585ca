// The reader of an HTTP/1.1 reply as it arrives: status line, header block,
// and a body framed by Content-Length, by the chunked transfer coding or by
// the end of the connection.
//
// Bytes are fed in pieces of any size (one byte at a time included) and the
// reader needs no socket, so anything holding a buffer can parse a reply.
// Whatever a server sends, the reader holds a bounded amount: header lines,
// header fields and the header block have limits, chunk sizes have a limit
// on their digits, and the body has a limit given at construction. Header
// names and values are kept as plain strings (never interned as hashed
// strings), names lower-cased.
//
// A reply is complete when its body is whole: all Content-Length bytes, the
// last (size 0) chunk, or the end of the connection when neither frames it.
// It fails when its status is not 2xx, when it breaks a limit, when it is
// malformed (two Content-Length fields with different values included), or
// when the connection ends before it is whole.
#pragma once

#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZHTTPReplyParser
{
public:
    static constexpr i32 kMaxHeaderLineBytes = 8192;
    static constexpr i32 kMaxHeaderCount = 100;
    static constexpr i32 kMaxHeaderBytes = 65536;
    // Hexadecimal digits of a chunk size (leading zeros included).
    static constexpr i32 kMaxChunkSizeDigits = 8;
    // Default body limit of a reply kept in memory.
    static constexpr i64 kDefaultMaxBodyBytes = 8 << 20;

    enum State : i32
    {
        kReading = 0,   // more bytes wanted
        kComplete = 1,  // the reply is whole; later bytes are ignored
        kFailed = 2,    // see GetError; later bytes are ignored
    };

    // Receives the body bytes instead of the reader's own buffer (a
    // download); answering false fails the reply.
    typedef bool (*BodySink)(const u8* bytes, i32 count, void* user);
    // Called once when the header block has been read and accepted (2xx,
    // framing understood), before any body byte is handed on; answering
    // false fails the reply.
    typedef bool (*HeaderCheck)(ZHTTPReplyParser& parser, void* user);

    explicit ZHTTPReplyParser(i64 maxBodyBytes = kDefaultMaxBodyBytes);
    ~ZHTTPReplyParser();
    ZHTTPReplyParser(const ZHTTPReplyParser&) = delete;
    ZHTTPReplyParser& operator=(const ZHTTPReplyParser&) = delete;

    void SetBodySink(BodySink sink, void* user);
    void SetHeaderCheck(HeaderCheck check, void* user);

    // Reads the next bytes; answers the state afterwards.
    State Feed(const u8* bytes, i32 count);
    // The connection ended: a reply still reading becomes complete (body up
    // to the end of the connection) or fails (cut short).
    State Finish();

    State GetState() const { return state; }
    // Why the reply failed ("" while it has not).
    const char* GetError() const { return error; }

    bool IsHeaderComplete() const { return headerDone; }
    // Bytes of the header block including its blank line; -1 until read.
    i32 GetHeaderLength() const { return headerDone ? headerLength : -1; }
    // The status code, or 0 until the status line has been read.
    i32 GetStatus() const { return status; }
    // The Content-Length, or -1 when the reply has none.
    i64 GetContentLength() const { return contentLength; }
    bool IsChunked() const { return framing == kChunked; }
    // Every byte fed so far, the ignored ones after the end included.
    i64 GetBytesFed() const { return bytesFed; }
    // Body bytes delivered (to the buffer or the sink).
    i64 GetBodyBytes() const { return bodyBytes; }

    // The header fields, lower-case name to value (a later field of a name
    // replaces an earlier one).
    const ZMap<ZString, ZString>& GetHeaders() const { return headers; }
    // The value of a field (name in lower case), or null.
    const char* FindHeader(const char* lowerName) const;

    // The body held in memory (no sink), followed by a zero byte; null when
    // nothing is held.
    const char* GetBody() const { return body; }
    i32 GetBodyLength() const { return static_cast<i32>(bodyBytes); }
    // Hands the body buffer to the caller (std::free), or null when empty.
    char* TakeBody();

private:
    enum Framing : i32
    {
        kNone = 0,
        kSized,
        kChunked,
        kUntilClose,
    };
    enum ChunkStep : i32
    {
        kChunkSize = 0,   // reading the hexadecimal digits
        kChunkExtension,  // the rest of the size line, ignored
        kChunkData,
        kChunkDataCR,
        kChunkDataLF,
        kChunkTrailer,    // trailer lines after the last chunk
    };

    State Fail(const char* why);
    i32 FeedHeader(const u8* bytes, i32 count);
    bool ParseHeaderBlock();
    bool ParseStatusLine(const char* line, i32 length);
    i32 FeedBody(const u8* bytes, i32 count);
    i32 FeedChunked(const u8* bytes, i32 count);
    bool DeliverBody(const u8* bytes, i32 count);

    i64 maxBodyBytes;
    State state = kReading;
    const char* error = "";

    // Header block.
    char* headerBuffer = nullptr;
    i32 headerUsed = 0;
    i32 headerCapacity = 0;
    i32 lineBytes = 0;
    bool headerDone = false;
    i32 headerLength = 0;
    i32 status = 0;
    ZMap<ZString, ZString> headers;

    // Body.
    Framing framing = kNone;
    i64 contentLength = -1;
    i64 bytesFed = 0;
    i64 bodyBytes = 0;
    char* body = nullptr;
    i64 bodyCapacity = 0;
    BodySink sink = nullptr;
    void* sinkUser = nullptr;
    HeaderCheck headerCheck = nullptr;
    void* headerCheckUser = nullptr;

    // Chunked coding.
    ChunkStep chunkStep = kChunkSize;
    u64 chunkRemaining = 0;
    i32 chunkDigits = 0;
    i32 chunkLineBytes = 0;
    i32 trailerBytes = 0;
    i32 trailerLineBytes = 0;
};
