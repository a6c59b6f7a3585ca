// The engine's HTTP/1.1 client.
//
// A caller fills in a ZHTTPRequest (plain data; a default-constructed
// record is all zeros) and hands it to ZHTTPManager::StartRequest, which
// copies it and runs the exchange on a thread of its own named
// "HTTP Thread": connect, send the whole request text, read the reply, and
// call the request's callbacks on that thread. A request can download its
// body to a file instead: the bytes go to "<downloadPath>.part", which
// replaces the target once the download is whole (and its checksum, when
// one is given, matches).
//
// Sound behaviour the client keeps whatever the server does:
// - every request has a connect, an idle and an overall deadline, and waits
//   in poll(), never spinning; a failed receive ends the request;
// - a reply succeeds only with a 2xx status and a whole body (all of its
//   Content-Length, or the last chunk); anything else ends with onFailure,
//   and so does a reply whose body has no one end (Content-Length with the
//   chunked coding, or two Content-Length fields that differ);
// - header lines, header fields, the header block, chunk-size digits and
//   the body have limits (see ZHTTPReplyParser);
// - header fields are kept as plain strings, never interned as hashed
//   strings;
// - user and password go only into the Authorization header; they are
//   never logged, and the copies the worker made are wiped when freed.
#pragma once

#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

// Identifies a started request (0: none).
typedef u32 ZHTTPHandle;

typedef void (*ZHTTPSuccessFn)(const char* body, i32 expectedTotal, void* successData);
typedef void (*ZHTTPTimeoutFn)(void* timeoutData);
typedef void (*ZHTTPProgressFn)(i32 bytes, i32 total, void* progressData, i32 code);
typedef void (*ZHTTPFailureFn)(void* failureData);
typedef void (*ZHTTPRenameFn)(ZString targetPath, ZString partPath);

// Codes of onProgress.
enum EZHTTPProgress : i32
{
    kHTTPProgressReceiving = 0,         // no Content-Length known: bytes so far (header included) + rangeStart, -1
    kHTTPProgressReceivingSized = 1,    // body bytes so far + rangeStart, expectedTotal
    kHTTPProgressComplete = 2,          // body bytes + rangeStart, expectedTotal
    kHTTPProgressChecking = 3,          // download: the checksum check starts
    kHTTPProgressChecksumMismatch = 4,  // download: the ".part" file's checksum differs
    kHTTPProgressAlreadyIdentical = 5,  // download: the target already had that checksum
    kHTTPProgressChecksumPassed = 6,    // download: the ".part" file passed the check
};

enum EZHTTPMethod : i32
{
    kHTTPGet = 1,
    kHTTPPost = 2,
};

struct ZHTTPRequest
{
    // Header block limit of the request text (its buffer holds the block,
    // the body, CR LF and a zero byte in bodyLength + 512 bytes).
    static constexpr i32 kMaxRequestHeaderBytes = 509;

    i32 state = 0;                 // set to 1 by the caller when it submits the record
    ZHTTPHandle mutex = 0;         // written by StartRequest into the record and its copy
    i32 method = 0;                // 1 GET, 2 POST; anything else sends nothing
    const char* host = nullptr;    // server name, also the Host header; "name:port" picks a port (else 80)
    const char* path = nullptr;    // request target; also names the request in the log
    const char* referer = nullptr; // the Referer header (the calling client's tag)
    const char* contentType = nullptr; // of a POST; null means "text/plain"
    char* replyText = nullptr;     // result (worker's copy): the reply body
    i32 headerLength = 0;          // result: bytes of the reply's header block with its blank line
    i32 receivedTotal = 0;         // result: header block + body bytes + rangeStart
    i32 headerLengthFinal = 0;     // result: headerLength at the end; -1 without a whole header block
    i32 expectedTotal = 0;         // result: Content-Length + rangeStart (-1 + rangeStart without one)
    ZMap<ZString, ZString> headers; // result: the reply's fields, lower-case name to value
    const char* body = nullptr;    // POST body bytes
    i32 bodyLength = 0;
    void* successData = nullptr;
    void* timeoutData = nullptr;
    f32 timeout = 0.0f;            // idle time-out in seconds; 0 or less: kDefaultIdleSeconds
    void* progressData = nullptr;
    i32 progressStep = 0;          // onProgress every progressStep bytes; 0 or less: none during the transfer
    void* failureData = nullptr;
    const char* downloadPath = nullptr;     // when set, the body goes to this file
    const char* expectedChecksum = nullptr; // 8 hexadecimal digits of ZFileUtil::FileXorChecksum
    u8 resume = 0;                 // download: continue an existing ".part" file of rangeStart bytes
    i32 rangeStart = 0;            // first byte asked for (Range header)
    ZHTTPSuccessFn onSuccess = nullptr;
    ZHTTPTimeoutFn onTimeout = nullptr;
    ZHTTPProgressFn onProgress = nullptr;
    ZHTTPFailureFn onFailure = nullptr;
    ZHTTPRenameFn onRename = nullptr; // download: called instead of the built-in rename
    const char* user = nullptr;       // Basic authorization (both must be set)
    const char* password = nullptr;
    // Seconds to connect (0 or less: the idle time-out) and for the whole
    // exchange (0 or less: kDefaultOverallSeconds, downloads
    // kDefaultDownloadSeconds).
    f32 connectTimeout = 0.0f;
    f32 overallTimeout = 0.0f;

    static constexpr f32 kDefaultIdleSeconds = 30.0f;
    static constexpr f32 kDefaultOverallSeconds = 120.0f;
    static constexpr f32 kDefaultDownloadSeconds = 3600.0f;
    // Body limit of a reply kept in memory.
    static constexpr i32 kMaxReplyBodyBytes = 8 << 20;

    ZHTTPRequest() = default;
    ZHTTPRequest(const ZHTTPRequest&) = delete;
    ZHTTPRequest& operator=(const ZHTTPRequest&) = delete;

    // A new record: the same fields with host, path, referer, contentType,
    // downloadPath, expectedChecksum, user and password copied to the heap
    // (null stays null) and body copied when set and bodyLength is above 0.
    // Results are not copied. Freed with FreeClone.
    static ZHTTPRequest* Clone(const ZHTTPRequest& request);
    // Frees a clone with its texts (the credentials wiped first), the body,
    // the reply text and the header fields.
    static void FreeClone(ZHTTPRequest* clone);

    // The bytes to send: a new buffer (std::free) and its length. False,
    // with nothing made, when the method is neither GET nor POST, host or
    // path is missing, a text would break the request (a line break in any
    // of them, a space or control character in the path, a zero byte or
    // line break in user or password) or the header block would be longer
    // than kMaxRequestHeaderBytes.
    static bool BuildRequestText(const ZHTTPRequest& request, char*& text, i32& length);

    // "application/x-www-form-urlencoded" body of the fields in key order:
    // "key=value" pairs joined by "&", keys and values URL-encoded.
    static ZString BuildFormBody(ZMap<ZString, ZString> fields);

    // Escapes the bytes by the engine's table (35 characters become "%XX");
    // every other byte is copied. escaped is a new zero-terminated text
    // (std::free). Answers escapedLength; -1 (escaped null) on a negative or
    // too large length.
    static i32 URLEncode(const u8* bytes, i32 length, char*& escaped, i32& escapedLength);
};

class ZHTTPManager
{
public:
    // Copies the request and starts its worker. Answers the request's
    // handle, also written into request.mutex; 0 when nothing was started
    // (then onFailure has been called on this thread, unless the request
    // was invalid as a record: no callbacks were given).
    static ZHTTPHandle StartRequest(ZHTTPRequest& request);

    // Request threads started and not yet ended.
    static i32 GetThreadCount();

    // Whether the request's worker is still running.
    static bool IsRunning(ZHTTPHandle handle);
    // Waits until the request's worker has made its last callback, at most
    // maxSeconds; true when it has ended (or never ran).
    static bool WaitForRequest(ZHTTPHandle handle, f32 maxSeconds);

    // Called first on every request thread (the game object's
    // OnWebThreadEntry); null for none.
    typedef void (*ThreadEntryHook)();
    static void SetThreadEntryHook(ThreadEntryHook hook);

    // The worker of one request (owns and frees the copy); answers 0.
    static u32 RequestThreadProc(void* copy);
};
