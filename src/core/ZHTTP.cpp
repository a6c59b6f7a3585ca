/*
 * Runs HTTP/1.1 GET and POST exchanges over a socket, one worker thread per request, and reports
 * the outcome through the callbacks in the request record. StartRequest clones the caller's
 * record, registers a handle in the mutex-guarded manager state and starts RequestThreadProc,
 * which owns the clone. The worker builds the request text, connects, sends it and feeds received
 * blocks to a reply parser, which calls back into CheckHeader and, for downloads, WriteToPart.
 * Plain replies go to onSuccess as text; downloads collect in a ".part" file that CompleteDownload
 * checks and puts in place. The handle is deregistered last, after the callbacks and the freeing
 * of the clone.
 */
#include "core/ZHTTP.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <strings.h>

#include "core/ZBase64.h"
#include "core/ZFileUtil.h"
#include "core/ZHTTPReply.h"
#include "core/ZLog.h"
#include "core/ZSocket.h"
#include "core/ZThreadTagger.h"

namespace
{
// ---- Escape table -----------------------------------------------------------

struct Escape
{
    char c;
    // Three characters in every entry: URLEncode counts two extra bytes per escape and copies
    // exactly three, so an entry of another length would break its buffer size.
    const char* text;
};

// Searched in this order; every other byte is copied unchanged.
const Escape kEscapes[35] = {
    {' ', "%20"},  {'!', "%21"}, {'"', "%22"}, {'#', "%23"}, {'$', "%24"}, {'%', "%25"}, {'&', "%26"},
    {'\'', "%27"}, {'(', "%28"}, {')', "%29"}, {'*', "%2A"}, {'+', "%2B"}, {',', "%2C"}, {'-', "%2D"},
    {'.', "%2E"},  {'/', "%2F"}, {':', "%3A"}, {';', "%3B"}, {'=', "%3D"}, {'?', "%3F"}, {'@', "%40"},
    {'[', "%5B"},  {']', "%5D"}, {'<', "%3C"}, {'>', "%3E"}, {'\\', "%5C"}, {'^', "%5E"}, {'_', "%5F"},
    {'`', "%60"},  {'{', "%7B"}, {'|', "%7C"}, {'}', "%7D"}, {'~', "%7E"}, {'\r', "%0D"}, {'\n', "%0a"},
};

// Returns null for a byte that needs no escape, which URLEncode takes as "copy it as it is".
// Letters, digits and bytes from 0x80 up are not in the table.
const char* EscapeOf(u8 c)
{
    for (const Escape& e : kEscapes)
        if (static_cast<u8>(e.c) == c)
            return e.text;
    return nullptr;
}

// ---- Small helpers ----------------------------------------------------------

char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

// For credentials: the bytes are overwritten before the memory goes back to the heap. The text
// must end in NUL, since its length is measured here, and must come from malloc. explicit_bzero is
// used because a plain memset just before free may be optimised away.
void WipeAndFree(const char* text)
{
    if (!text)
        return;
    char* owned = const_cast<char*>(text);
    explicit_bzero(owned, std::strlen(owned));
    std::free(owned);
}

void FreeText(const char* text)
{
    std::free(const_cast<char*>(text));
}

// Logs a formatted line when logging is on.
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass only measures, the second writes into a buffer of that size, so a
// line of any length is logged whole. When the buffer cannot be allocated the line is dropped.
void LogFormat(const char* format, ...)
{
    if (!ZLog::IsLoggingEnabled())
        return;
    va_list args;
    va_start(args, format);
    // vsnprintf uses up the argument list it is given, so the second pass needs its own copy,
    // taken before the first pass runs.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n >= 0)
    {
        char* line = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
        if (line)
        {
            std::vsnprintf(line, static_cast<size_t>(n) + 1, format, again);
            ZLog::LogLine(line);
            std::free(line);
        }
    }
    va_end(again);
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

// No byte below 0x20 (tab allowed when allowTab) and no DEL.
bool IsPlainText(const char* text, bool allowSpace, bool allowTab)
{
    // Read as unsigned bytes: where char is signed, a byte from 0x80 up would be negative and fail
    // the test against 0x20.
    for (const u8* p = reinterpret_cast<const u8*>(text); *p; ++p)
    {
        if (*p == 0x7F)
            return false;
        if (*p == ' ' && !allowSpace)
            return false;
        // Has to come before the test against 0x20, because the tab is 0x09 and would be refused
        // there.
        if (*p == '\t' && allowTab)
            continue;
        if (*p < 0x20)
            return false;
    }
    return true;
}

// "name" or "name:port" (the port 1 to 65535 in decimal); port 80 without.
bool SplitHostPort(const char* host, char* name, u32 nameSize, u16& port)
{
    port = 80;
    const char* colon = std::strrchr(host, ':');
    size_t nameLength = std::strlen(host);
    if (colon)
    {
        // A second colon or an empty port is refused, so a bare IPv6 address does not pass.
        if (std::strchr(host, ':') != colon || colon[1] == 0)
            return false;
        u32 value = 0;
        for (const char* p = colon + 1; *p; ++p)
        {
            // Testing the value before it is multiplied bounds it: it is at most 65535 * 10 + 9 =
            // 655359 after a step, which fits u32 however many digits follow. The test after the
            // loop catches a last digit that went past 65535.
            if (*p < '0' || *p > '9' || value > 65535)
                return false;
            value = value * 10 + static_cast<u32>(*p - '0');
        }
        if (value == 0 || value > 65535)
            return false;
        port = static_cast<u16>(value);
        nameLength = static_cast<size_t>(colon - host);
    }
    // The name must leave room for its NUL, so with a buffer of 256 bytes it has 1 to 255
    // characters. "example:8080" gives a length of 7 and port 8080.
    if (nameLength == 0 || nameLength >= nameSize)
        return false;
    std::memcpy(name, host, nameLength);
    name[nameLength] = 0;
    return true;
}

// ---- Manager state ------------------------------------------------------------

struct ManagerState
{
    // Guards the handle counter, the thread count and the running map; hold it for any read or
    // write of them.
    std::mutex mutex;
    // Notified after a handle has left the running map; WaitForRequest sleeps on it.
    std::condition_variable ended;
    i32 threadCount = 0;
    u32 lastHandle = 0;
    // Used as a set: a handle is present from StartRequest until its worker has finished, and the
    // value 1 carries no meaning.
    ZMap<u32, u8> running;
};

ManagerState& State()
{
    // Never destroyed: workers may outlive static destruction at exit.
    static ManagerState* state = new ManagerState();
    return *state;
}

// Atomic because it may be set while workers are starting; each worker loads it once, on entry.
std::atomic<ZHTTPManager::ThreadEntryHook> gThreadEntryHook{nullptr};

// ---- One exchange ---------------------------------------------------------------

struct Exchange
{
    // Borrowed, not owned: RequestThreadProc frees the clone itself.
    ZHTTPRequest* request = nullptr;
    ZString partPath;
    FILE* part = nullptr;
    // Set by a short write or by a failed close, and turned into a failure once the receive loop
    // is over.
    bool partWriteFailed = false;
};

// Body sink of the parser, whose user pointer is the worker's Exchange. A short write, as on a
// full disk, sets the flag that later fails the request, so a truncated ".part" file is never
// renamed over the target.
bool WriteToPart(const u8* bytes, i32 count, void* user)
{
    Exchange* x = static_cast<Exchange*>(user);
    if (!x->part || std::fwrite(bytes, 1, static_cast<size_t>(count), x->part) != static_cast<size_t>(count))
    {
        x->partWriteFailed = true;
        return false;
    }
    return true;
}

// Accepts the header block of a 2xx reply: a ranged request needs a 206
// reply that starts at the byte asked for, and a download opens its
// ".part" file here.
bool CheckHeader(ZHTTPReplyParser& parser, void* user)
{
    Exchange* x = static_cast<Exchange*>(user);
    const ZHTTPRequest& r = *x->request;
    if (r.rangeStart > 0)
    {
        if (parser.GetStatus() != 206)
            return false;
        const char* range = parser.FindHeader("content-range");
        if (!range || strncasecmp(range, "bytes ", 6) != 0)
            return false;
        i64 first = 0;
        const char* p = range + 6;
        if (*p < '0' || *p > '9')
            return false;
        for (i32 digits = 0; *p >= '0' && *p <= '9'; ++p)
        {
            // At most 12 digits are read, which keeps the value far inside i64.
            if (++digits > 12)
                return false;
            first = first * 10 + (*p - '0');
        }
        if (*p != '-' || first != r.rangeStart)
            return false;
    }
    if (r.downloadPath)
    {
        // Opened for appending so a resumed download continues after the bytes it already has. As
        // this waits for an acceptable header, a refused reply leaves the ".part" file unopened.
        x->part = ZFileUtil::OpenFile(x->partPath.GetText(), "ab");
        if (!x->part)
            return false;
    }
    return true;
}

// Size in bytes, or -1 when the file cannot be opened or measured; the resume check counts -1 as
// an empty file.
i64 FileSize(const char* path)
{
    FILE* f = ZFileUtil::OpenFile(path, "rb");
    if (!f)
        return -1;
    i64 size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::fclose(f);
    return size;
}

// The counts are narrowed to i32 for the callback. For downloads the body limit set in
// RequestThreadProc keeps them in range.
void Progress(const ZHTTPRequest& r, i64 bytes, i64 total, i32 code)
{
    if (r.onProgress)
        r.onProgress(static_cast<i32>(bytes), static_cast<i32>(total), r.progressData, code);
}

// A time-out calls both callbacks, onTimeout first and then onFailure, so onFailure alone is
// enough to learn of every failure reported here. Runs on the worker's thread.
void Fail(const ZHTTPRequest& r, bool timedOut, const char* why)
{
    LogFormat("HTTP request failed (%s): %s", OrEmpty(r.path), why);
    if (timedOut && r.onTimeout)
        r.onTimeout(r.timeoutData);
    if (r.onFailure)
        r.onFailure(r.failureData);
}

// A whole download: checksum, then the ".part" file replaces the target.
void CompleteDownload(Exchange& x)
{
    ZHTTPRequest& r = *x.request;
    // receivedTotal counts the header, the body and rangeStart, so taking the header off leaves
    // the bytes of the file so far. With a header of 300, a body of 700 and rangeStart 1000, that
    // is 2000 - 300 = 1700.
    const i64 bytes = static_cast<i64>(r.receivedTotal) - r.headerLengthFinal;
    const char* partPath = x.partPath.GetText();
    if (!ZFileUtil::FileExists(partPath))
    {
        Fail(r, false, "the .part file is missing");
        return;
    }
    // The sum is compared as eight hexadecimal digits, zero-padded: 0x1a2b becomes "00001a2b". An
    // expected text of any other length skips this whole step, including its progress calls.
    if (r.expectedChecksum && std::strlen(r.expectedChecksum) == 8)
    {
        Progress(r, bytes, r.expectedTotal, kHTTPProgressChecking);
        u32 partSum = 0;
        u32 targetSum = 0;
        const bool havePart = ZFileUtil::FileXorChecksum(partPath, partSum);
        const bool haveTarget = ZFileUtil::FileXorChecksum(r.downloadPath, targetSum);
        char partText[16];
        char targetText[16];
        std::snprintf(partText, sizeof(partText), "%08x", partSum);
        std::snprintf(targetText, sizeof(targetText), "%08x", targetSum);
        // Hexadecimal digits compare without regard to their case.
        if (havePart && strcasecmp(partText, r.expectedChecksum) != 0)
        {
            Progress(r, bytes, r.expectedTotal, kHTTPProgressChecksumMismatch);
            Fail(r, false, "checksum differs; the .part file is kept");
            return;
        }
        // Only the progress code depends on whether the target already has the same sum; the
        // rename below happens either way.
        if (havePart && haveTarget && std::strcmp(partText, targetText) == 0)
            Progress(r, bytes, r.expectedTotal, kHTTPProgressAlreadyIdentical);
        else
            Progress(r, bytes, r.expectedTotal, kHTTPProgressChecksumPassed);
    }

    LogFormat("#### Renaming %s to %s (or deferring)", partPath, r.downloadPath);
    // With onRename set, the callback takes over the replacement, for instance to do it later. It
    // receives the target first and the ".part" path second, and success is reported as soon as it
    // returns.
    if (r.onRename)
    {
        r.onRename(ZString(r.downloadPath), x.partPath);
    }
    else
    {
        // std::rename takes file-system paths, so both engine paths are resolved here first. The
        // ".part" file has the target's name plus a suffix, so both lie in the same folder and the
        // rename replaces an existing target in one step.
        char from[ZFileUtil::kMaxPath];
        char to[ZFileUtil::kMaxPath];
        if (!ZFileUtil::ResolvePath(partPath, from, sizeof(from)) ||
            !ZFileUtil::ResolvePath(r.downloadPath, to, sizeof(to)) || std::rename(from, to) != 0)
        {
            Fail(r, false, "the .part file could not replace the target");
            return;
        }
    }
    if (r.onSuccess)
        r.onSuccess(nullptr, r.expectedTotal, r.successData);
    Progress(r, bytes, r.expectedTotal, kHTTPProgressComplete);
}

} // namespace

// ---- Form bodies ------------------------------------------------------------------

i32 ZHTTPRequest::URLEncode(const u8* bytes, i32 length, char*& escaped, i32& escapedLength)
{
    // On every failure the outputs stay at null and -1. On success the caller owns the buffer and
    // releases it with std::free.
    escaped = nullptr;
    escapedLength = -1;
    // Every byte may grow to three, so a length above 0x7FFFFFFE / 3 could overflow the i32 total.
    if (length < 0 || (length > 0 && !bytes) || length > (0x7FFFFFFE / 3))
        return -1;
    // Counts the exact size first: "a b" has length 3 and one escape, so the total is 5, the
    // length of "a%20b".
    i32 total = length;
    for (i32 i = 0; i < length; ++i)
        if (EscapeOf(bytes[i]))
            total += 2;
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(total) + 1));
    if (!out)
        return -1;
    i32 o = 0;
    for (i32 i = 0; i < length; ++i)
    {
        if (const char* e = EscapeOf(bytes[i]))
        {
            std::memcpy(out + o, e, 3);
            o += 3;
        }
        else
        {
            out[o++] = static_cast<char>(bytes[i]);
        }
    }
    out[o] = 0;
    escaped = out;
    escapedLength = o;
    return o;
}

// Joins the pairs in the map's own order, with keys and values escaped, so a '&' or '=' inside
// them cannot be taken for a separator. The fields a = "1" and b = "x y" give "a=1&b=x%20y". A key
// or value that cannot be encoded appears as empty text, and no fields give an empty body.
ZString ZHTTPRequest::BuildFormBody(ZMap<ZString, ZString> fields)
{
    ZString body;
    bool first = true;
    for (const auto& node : fields)
    {
        char* key = nullptr;
        char* value = nullptr;
        i32 keyLength = 0;
        i32 valueLength = 0;
        URLEncode(reinterpret_cast<const u8*>(node.key.GetText()), node.key.Length(), key, keyLength);
        URLEncode(reinterpret_cast<const u8*>(node.value.GetText()), node.value.Length(), value, valueLength);
        if (!first)
            body += "&";
        first = false;
        body += key ? key : "";
        body += "=";
        body += value ? value : "";
        std::free(key);
        std::free(value);
    }
    return body;
}

// ---- Records ------------------------------------------------------------------------

ZHTTPRequest* ZHTTPRequest::Clone(const ZHTTPRequest& r)
{
    // The texts and the body are deep copies, so the caller may free its own once StartRequest
    // returns. The callback data pointers are copied as they are and must stay valid until the
    // callbacks have run. Results of an earlier exchange (reply text, headers, received counts)
    // are not carried over.
    ZHTTPRequest* c = new ZHTTPRequest();
    c->state = r.state;
    c->mutex = r.mutex;
    c->method = r.method;
    c->host = CopyText(r.host);
    c->path = CopyText(r.path);
    c->referer = CopyText(r.referer);
    c->contentType = CopyText(r.contentType);
    if (r.body && r.bodyLength > 0)
    {
        // When this allocation fails the length is still copied, and BuildRequestText then refuses
        // a POST with a length but no body.
        char* body = static_cast<char*>(std::malloc(static_cast<size_t>(r.bodyLength)));
        if (body)
            std::memcpy(body, r.body, static_cast<size_t>(r.bodyLength));
        c->body = body;
    }
    c->bodyLength = r.bodyLength;
    c->successData = r.successData;
    c->timeoutData = r.timeoutData;
    c->timeout = r.timeout;
    c->progressData = r.progressData;
    c->progressStep = r.progressStep;
    c->failureData = r.failureData;
    c->downloadPath = CopyText(r.downloadPath);
    c->expectedChecksum = CopyText(r.expectedChecksum);
    c->resume = r.resume;
    c->rangeStart = r.rangeStart;
    c->onSuccess = r.onSuccess;
    c->onTimeout = r.onTimeout;
    c->onProgress = r.onProgress;
    c->onFailure = r.onFailure;
    c->onRename = r.onRename;
    c->user = CopyText(r.user);
    c->password = CopyText(r.password);
    c->connectTimeout = r.connectTimeout;
    c->overallTimeout = r.overallTimeout;
    return c;
}

// Releases what Clone allocated and the reply text the worker stored. Only for records made by
// Clone: the caller's own record may hold texts that did not come from malloc.
void ZHTTPRequest::FreeClone(ZHTTPRequest* c)
{
    if (!c)
        return;
    FreeText(c->host);
    FreeText(c->path);
    FreeText(c->referer);
    FreeText(c->contentType);
    std::free(c->replyText);
    FreeText(c->body);
    FreeText(c->downloadPath);
    FreeText(c->expectedChecksum);
    WipeAndFree(c->user);
    WipeAndFree(c->password);
    c->headers.Clear();
    delete c;
}

// Writes the request line, the headers and, for a POST, the body into one buffer that the caller
// wipes and frees. On failure the text is null and the length 0.
bool ZHTTPRequest::BuildRequestText(const ZHTTPRequest& r, char*& text, i32& length)
{
    text = nullptr;
    length = 0;
    if (r.method != kHTTPGet && r.method != kHTTPPost)
        return false;
    if (!r.host || !*r.host || !r.path || !*r.path)
        return false;
    // A CR or LF inside one of these texts would end its header line early, and a space in the
    // path would split the request line. Spaces and tabs are allowed only in the referer and the
    // content type.
    if (!IsPlainText(r.host, false, false) || !IsPlainText(r.path, false, false) ||
        !IsPlainText(OrEmpty(r.referer), true, true) || !IsPlainText(OrEmpty(r.contentType), true, true))
        return false;
    const bool post = r.method == kHTTPPost;
    // A GET sends no body, whatever the record holds.
    const i32 bodyLength = post ? r.bodyLength : 0;
    if (bodyLength < 0 || (bodyLength > 0 && !r.body) || bodyLength > 0x7FFFFFFF - 512)
        return false;

    // Credentials go only into the Authorization header, Base64-encoded.
    char* credentials = nullptr;
    i32 credentialsLength = 0;
    // Both must be set, or no Authorization header is sent. They are joined as "user:password" and
    // encoded; the limit of 1024 characters in all keeps the joined text inside its buffer.
    if (r.user && r.password)
    {
        const size_t userLength = std::strlen(r.user);
        const size_t passwordLength = std::strlen(r.password);
        if (userLength + passwordLength + 1 > 1024)
            return false;
        char joined[1026];
        std::memcpy(joined, r.user, userLength);
        joined[userLength] = ':';
        std::memcpy(joined + userLength + 1, r.password, passwordLength);
        const i32 joinedLength = static_cast<i32>(userLength + passwordLength + 1);
        const bool encoded = ZBase64::Encode(reinterpret_cast<const u8*>(joined), joinedLength, credentials,
                                             credentialsLength);
        // Wiped before the result is tested, so the clear password does not stay on the stack on
        // either path.
        explicit_bzero(joined, sizeof(joined));
        if (!encoded)
            return false;
    }

    const char* contentType = r.contentType ? r.contentType : "text/plain";
    const char* referer = OrEmpty(r.referer);
    char header[kMaxRequestHeaderBytes + 3];
    int n;
    // Four formats, by method and by whether there are credentials. Each sends a Range header, so
    // a whole fetch asks for "bytes=0-", and "Connection: Close", so a reply without a length can
    // end with the connection.
    if (!post && !credentials)
        n = std::snprintf(header, sizeof(header),
                          "GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\nTE: identity, "
                          "chunked\r\nConnection: Close\r\nRange: bytes=%d-\r\nReferer: %s\r\n\r\n",
                          r.path, r.host, r.rangeStart, referer);
    else if (!post)
        n = std::snprintf(header, sizeof(header),
                          "GET %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\nTE: identity, "
                          "chunked\r\nAuthorization: Basic %s\r\nConnection: Close\r\nRange: bytes=%d-\r\nReferer: "
                          "%s\r\n\r\n",
                          r.path, r.host, credentials, r.rangeStart, referer);
    else if (!credentials)
        n = std::snprintf(header, sizeof(header),
                          "POST %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\nTE: identity, "
                          "chunked\r\nConnection: Close\r\nRange: bytes=%d-\r\nReferer: %s\r\nContent-Type: "
                          "%s\r\nContent-Length: %d\r\n\r\n",
                          r.path, r.host, r.rangeStart, referer, contentType, bodyLength);
    else
        n = std::snprintf(header, sizeof(header),
                          "POST %s HTTP/1.1\r\nHost: %s\r\nAccept-Encoding: identity;q=1.0, *;q=0.0\r\nTE: identity, "
                          "chunked\r\nAuthorization: Basic %s\r\nConnection: Close\r\nRange: bytes=%d-\r\nReferer: "
                          "%s\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n",
                          r.path, r.host, credentials, r.rangeStart, referer, contentType, bodyLength);
    if (credentials)
        WipeAndFree(credentials);
    // snprintf returns the length the full text would have had, so a header that was cut off is
    // caught here too and never sent.
    if (n < 0 || n > kMaxRequestHeaderBytes)
    {
        explicit_bzero(header, sizeof(header));
        return false;
    }

    // The 512 bytes beyond the body hold the header and the closing CR LF, so
    // kMaxRequestHeaderBytes must not be raised above 510 without enlarging this.
    const size_t size = static_cast<size_t>(bodyLength) + 512;
    char* out = static_cast<char*>(std::calloc(size, 1));
    if (!out)
    {
        explicit_bzero(header, sizeof(header));
        return false;
    }
    std::memcpy(out, header, static_cast<size_t>(n));
    explicit_bzero(header, sizeof(header));
    length = n;
    if (post)
    {
        if (bodyLength > 0)
            std::memcpy(out + n, r.body, static_cast<size_t>(bodyLength));
        // This closing CR LF follows the body but is not counted in Content-Length.
        out[n + bodyLength] = '\r';
        out[n + bodyLength + 1] = '\n';
        length = n + bodyLength + 2;
    }
    text = out;
    return true;
}

// ---- Manager ----------------------------------------------------------------------------

ZHTTPHandle ZHTTPManager::StartRequest(ZHTTPRequest& request)
{
    // The worker gets its own copy and never touches the caller's record, which may be changed or
    // destroyed after this returns.
    ZHTTPRequest* copy = ZHTTPRequest::Clone(request);
    ManagerState& s = State();
    ZHTTPHandle handle;
    {
        // Counted before the thread starts, so the count never runs below
        // the number of live workers.
        std::lock_guard<std::mutex> lock(s.mutex);
        // Handle 0 means "no request", so the counter skips it when it wraps around.
        if (++s.lastHandle == 0)
            ++s.lastHandle;
        handle = s.lastHandle;
        s.running.Insert(handle, 1);
        ++s.threadCount;
    }
    request.mutex = handle;
    // Has to be set before the thread is created, because the worker reads its handle from the
    // clone on entry.
    copy->mutex = handle;

    ZThreadHandle* thread = ZThreadTagger::GetInstance()->CreateNamedThread("HTTP Thread", &RequestThreadProc, copy);
    if (thread)
    {
        // The worker runs on its own; nothing joins it.
        delete thread;
        return handle;
    }

    {
        // Takes back the registration made above, since no worker exists to do it.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.running.Erase(handle);
        --s.threadCount;
    }
    s.ended.notify_all();
    request.mutex = 0;
    LogFormat("HTTP request failed (%s): no thread could be started", OrEmpty(copy->path));
    ZHTTPRequest::FreeClone(copy);
    // The caller still learns that its request ended.
    if (request.onFailure)
        request.onFailure(request.failureData);
    return 0;
}

i32 ZHTTPManager::GetThreadCount()
{
    ManagerState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.threadCount;
}

bool ZHTTPManager::IsRunning(ZHTTPHandle handle)
{
    ManagerState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.running.Contains(handle);
}

// True as soon as the handle is not in the running map, so also at once for 0 or a handle that has
// already ended; false when the time runs out first. Calling it from one of the request's own
// callbacks can only time out, as the handle is removed after they return.
bool ZHTTPManager::WaitForRequest(ZHTTPHandle handle, f32 maxSeconds)
{
    ManagerState& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(static_cast<i64>(static_cast<f64>(maxSeconds) * 1e6));
    // The predicate is checked again after each wake-up, since the condition variable is shared by
    // all requests and another one may have ended.
    return s.ended.wait_until(lock, limit, [&] { return !s.running.Contains(handle); });
}

void ZHTTPManager::SetThreadEntryHook(ThreadEntryHook hook)
{
    gThreadEntryHook.store(hook);
}

// Worker body. The failure text doubles as the control flag: once it is set, the later steps are
// skipped, but the clean-up, the callbacks and the deregistration still run.
u32 ZHTTPManager::RequestThreadProc(void* argument)
{
    ZHTTPRequest* r = static_cast<ZHTTPRequest*>(argument);
    const ZHTTPHandle handle = r->mutex;
    if (ThreadEntryHook hook = gThreadEntryHook.load())
        hook();
    LogFormat("Grabbed mutex (%s)", OrEmpty(r->path));

    const f64 start = ZSocket::Now();
    const f64 idle = r->timeout > 0.0f ? r->timeout : ZHTTPRequest::kDefaultIdleSeconds;
    const f64 connectTime = r->connectTimeout > 0.0f ? r->connectTimeout : idle;
    const f64 overall = r->overallTimeout > 0.0f ? r->overallTimeout
                        : r->downloadPath      ? ZHTTPRequest::kDefaultDownloadSeconds
                                               : ZHTTPRequest::kDefaultOverallSeconds;
    const f64 end = start + overall;
    // Caps each step's deadline at the overall one. With a start at 100, an overall time of 60 and
    // an idle time of 30, a wait begun at 150 ends at 160, not 180.
    auto until = [end](f64 t) { return t < end ? t : end; };

    Exchange x;
    x.request = r;
    const char* failure = nullptr;
    bool timedOut = false;

    if (r->downloadPath)
    {
        x.partPath = ZString(r->downloadPath) + ".part";
        // CheckHeader opens the file for appending, so a leftover from an earlier try has to go
        // first, or the new bytes would land behind it.
        if (!r->resume)
        {
            char resolved[ZFileUtil::kMaxPath];
            if (ZFileUtil::ResolvePath(x.partPath.GetText(), resolved, sizeof(resolved)))
                std::remove(resolved);
        }
        LogFormat("#### Downloading %s to %s", r->downloadPath, x.partPath.GetText());
        // Appending to a ".part" file that does not end where the range
        // starts would corrupt the download.
        if (r->resume)
        {
            const i64 size = FileSize(x.partPath.GetText());
            // A missing ".part" file counts as size 0 and so fits only a range that starts at 0.
            if ((size < 0 ? 0 : size) != r->rangeStart)
                failure = "the .part file does not end where the range starts";
        }
    }
    if (r->rangeStart < 0)
        failure = "negative range start";

    // Counts stay within i32 with rangeStart added.
    i64 maxBody = ZHTTPRequest::kMaxReplyBodyBytes;
    // Room for the header is kept back as well, because receivedTotal adds header, body and
    // rangeStart in one i32. A negative rangeStart counts as 0 here, as the request has already
    // failed by then.
    if (r->downloadPath)
        maxBody = static_cast<i64>(0x7FFFFFFF) - ZHTTPReplyParser::kMaxHeaderBytes - (r->rangeStart > 0 ? r->rangeStart : 0);
    ZHTTPReplyParser parser(maxBody);
    parser.SetHeaderCheck(&CheckHeader, &x);
    if (r->downloadPath)
        parser.SetBodySink(&WriteToPart, &x);

    char* text = nullptr;
    i32 textLength = 0;
    if (!failure && !ZHTTPRequest::BuildRequestText(*r, text, textLength))
        failure = "the request could not be built (method, texts or header size)";

    ZSocket socket;
    char hostName[256];
    u16 port = 80;
    if (!failure && !SplitHostPort(r->host, hostName, sizeof(hostName), port))
        failure = "bad host";
    if (!failure)
    {
        const ZSocket::Result connected = socket.Connect(hostName, port, until(start + connectTime));
        if (connected == ZSocket::kTimedOut)
            timedOut = true, failure = "connect timed out";
        else if (connected != ZSocket::kOk)
            failure = "could not resolve or connect";
    }
    if (!failure)
    {
        const ZSocket::Result sent = socket.SendAll(text, textLength, until(ZSocket::Now() + idle));
        if (sent == ZSocket::kTimedOut)
            timedOut = true, failure = "send timed out";
        else if (sent != ZSocket::kOk)
            failure = "send failed";
    }
    // Freed whether or not it was sent, and wiped first because it may hold the Authorization
    // header.
    if (text)
    {
        explicit_bzero(text, static_cast<size_t>(textLength));
        std::free(text);
    }

    if (!failure)
    {
        u8 block[1024];
        f64 lastByte = ZSocket::Now();
        i64 reported = 0;
        while (parser.GetState() == ZHTTPReplyParser::kReading)
        {
            i32 got = 0;
            // The idle time counts from the last bytes received, so a slow but steady reply is
            // ended only by the overall limit.
            const ZSocket::Result received = socket.Receive(block, sizeof(block), got, until(lastByte + idle));
            if (received == ZSocket::kClosed)
            {
                // A close by the peer is not a failure in itself: the parser's state, tested after
                // the loop, decides whether the reply was whole.
                parser.Finish();
                break;
            }
            if (received == ZSocket::kTimedOut)
            {
                timedOut = true;
                failure = ZSocket::Now() >= end ? "overall time-out" : "idle time-out";
                break;
            }
            if (received != ZSocket::kOk)
            {
                failure = "receive failed";
                break;
            }
            lastByte = ZSocket::Now();
            parser.Feed(block, got);
            if (r->onProgress && r->progressStep > 0)
            {
                const i64 fed = parser.GetBytesFed();
                // One call for each step passed, and a step must be exceeded, not just reached.
                // With a step of 1000 and 2500 bytes fed at once there are two calls, both with
                // the current counts; at exactly 1000 there is none.
                while (fed > reported + r->progressStep)
                {
                    reported += r->progressStep;
                    if (parser.GetContentLength() >= 0)
                        Progress(*r, parser.GetBodyBytes() + r->rangeStart, parser.GetContentLength() + r->rangeStart,
                                 kHTTPProgressReceivingSized);
                    else
                        Progress(*r, fed + r->rangeStart, -1, kHTTPProgressReceiving);
                }
            }
        }
    }
    socket.Close();
    // Buffered bytes may reach the disk only at the close, so its result counts as a write. The
    // file also has to be closed before CompleteDownload sums and renames it.
    if (x.part && std::fclose(x.part) != 0)
        x.partWriteFailed = true;
    x.part = nullptr;

    // Results.
    const bool headerDone = parser.IsHeaderComplete();
    r->headerLength = headerDone ? parser.GetHeaderLength() : 0;
    r->headerLengthFinal = headerDone ? parser.GetHeaderLength() : -1;
    r->expectedTotal = static_cast<i32>((parser.GetContentLength() >= 0 ? parser.GetContentLength() : -1) + r->rangeStart);
    r->receivedTotal = static_cast<i32>(r->headerLength + parser.GetBodyBytes() + r->rangeStart);
    r->headers = parser.GetHeaders();

    if (!failure && parser.GetState() != ZHTTPReplyParser::kComplete)
        failure = parser.GetError();
    if (!failure && x.partWriteFailed)
        failure = "the .part file could not be written";

    if (failure)
    {
        Fail(*r, timedOut, failure);
    }
    else if (r->downloadPath)
    {
        CompleteDownload(x);
    }
    else
    {
        // The record owns the text and FreeClone releases it below, so onSuccess must copy
        // whatever it wants to keep.
        r->replyText = parser.TakeBody();
        if (r->onSuccess)
            r->onSuccess(r->replyText, r->expectedTotal, r->successData);
        Progress(*r, static_cast<i64>(r->receivedTotal) - r->headerLengthFinal, r->expectedTotal,
                 kHTTPProgressComplete);
    }

    LogFormat("Released mutex (%s)", OrEmpty(r->path));
    // Comes before the deregistration, so a caller that waited for the handle knows the callbacks
    // have returned and the clone is gone. It follows the log line above, which still reads the
    // path from the record.
    ZHTTPRequest::FreeClone(r);

    ManagerState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.running.Erase(handle);
        --s.threadCount;
    }
    s.ended.notify_all();
    return 0;
}
