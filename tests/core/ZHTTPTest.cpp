#include "core/ZHTTP.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ZBase64.h"
#include "core/ZFileUtil.h"
#include "core/ZHTTPTestServer.h"
#include "core/ZLog.h"
#include "core/ZTempHome.h"
#include "core/ZThreadTagger.h"

namespace
{
// Generous upper bound for a request to end; tests never wait for a fixed
// time, they wait for the request's end.
constexpr f32 kWaitSeconds = 60.0f;

std::string Sized(const std::string& body, const char* status = "200 OK")
{
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// Everything a request reported, filled in on its HTTP thread.
struct Outcome
{
    std::mutex mutex;
    int successes = 0;
    int failures = 0;
    int timeouts = 0;
    bool bodyNull = false;
    std::string body;
    int expectedTotal = 0;
    std::string threadName;
    std::vector<std::vector<int>> progress; // bytes, total, code
    std::vector<std::string> renames;

    static void OnSuccess(const char* text, i32 expected, void* data)
    {
        Outcome* o = static_cast<Outcome*>(data);
        std::lock_guard<std::mutex> lock(o->mutex);
        ++o->successes;
        o->bodyNull = text == nullptr;
        o->body = text ? text : "";
        o->expectedTotal = expected;
        const char* name = ZThreadTagger::GetInstance()->GetCurrentThreadName().GetString();
        o->threadName = name ? name : "";
    }
    static void OnFailure(void* data)
    {
        Outcome* o = static_cast<Outcome*>(data);
        std::lock_guard<std::mutex> lock(o->mutex);
        ++o->failures;
    }
    static void OnTimeout(void* data)
    {
        Outcome* o = static_cast<Outcome*>(data);
        std::lock_guard<std::mutex> lock(o->mutex);
        ++o->timeouts;
    }
    static void OnProgress(i32 bytes, i32 total, void* data, i32 code)
    {
        Outcome* o = static_cast<Outcome*>(data);
        std::lock_guard<std::mutex> lock(o->mutex);
        o->progress.push_back({bytes, total, code});
    }
    std::vector<int> Codes()
    {
        std::vector<int> codes;
        for (const auto& p : progress)
            codes.push_back(p[2]);
        return codes;
    }
};

class ZHTTPTest : public ::testing::Test
{
protected:
    void SetUp() override { baseline = ZHTTPManager::GetThreadCount(); }
    void TearDown() override
    {
        server.Stop();
        EXPECT_EQ(ZHTTPManager::GetThreadCount(), baseline);
    }

    // A request to the test server with every callback set.
    void Prepare(ZHTTPRequest& r, Outcome& o, i32 method = kHTTPGet, const char* path = "/p")
    {
        host = server.Host();
        r.state = 1;
        r.method = method;
        r.host = host.c_str();
        r.path = path;
        r.referer = "R";
        r.timeout = 20.0f;
        r.onSuccess = &Outcome::OnSuccess;
        r.onFailure = &Outcome::OnFailure;
        r.onTimeout = &Outcome::OnTimeout;
        r.onProgress = &Outcome::OnProgress;
        r.successData = r.failureData = r.timeoutData = r.progressData = &o;
    }

    void Run(ZHTTPRequest& r)
    {
        const ZHTTPHandle h = ZHTTPManager::StartRequest(r);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(r.mutex, h);
        ASSERT_TRUE(ZHTTPManager::WaitForRequest(h, kWaitSeconds));
        EXPECT_FALSE(ZHTTPManager::IsRunning(h));
    }

    ZHTTPTestServer server;
    std::string host;
    i32 baseline = 0;
};

// ---- Form bodies, URL encoding, Base64 ---------------------------------------

ZMap<ZString, ZString> HeaderFields(std::initializer_list<std::pair<const char*, const char*>> list)
{
    ZMap<ZString, ZString> map;
    for (const auto& p : list)
        map.Insert(ZString(p.first), ZString(p.second));
    return map;
}

TEST(ZHTTPFormTest, BodiesSortKeysAndEscapeThem)
{
    struct Case
    {
        ZMap<ZString, ZString> fields;
        const char* body;
    } cases[] = {
        {HeaderFields({{"id_client", "42"}, {"action", "handshake"}, {"context", "vtl_client"}}),
         "action=handshake&context=vtl%5Fclient&id%5Fclient=42"},
        {HeaderFields({{"b", "1"}, {"a", "2"}, {"B", "3"}}), "B=3&a=2&b=1"},
        {HeaderFields({{"", "x y"}}), "=x%20y"},
        {HeaderFields({{"k", ""}}), "k="},
        {HeaderFields({{"k", "a+b c"}}), "k=a%2Bb%20c"},
        {HeaderFields({}), ""},
    };
    for (auto& c : cases)
        EXPECT_STREQ(ZHTTPRequest::BuildFormBody(c.fields).GetText(), c.body);

    // A key added twice keeps its last value.
    ZMap<ZString, ZString> twice;
    twice.Insert(ZString("k"), ZString("old"));
    twice.Insert(ZString("k"), ZString("new"));
    EXPECT_STREQ(ZHTTPRequest::BuildFormBody(twice).GetText(), "k=new");
}

TEST(ZHTTPFormTest, URLEncodeFollowsTheEscapeTable)
{
    struct Case
    {
        std::string in;
        std::string out;
    } cases[] = {
        {" !\"#$%&'()*+,-./:;=?@[]<>\\^_`{|}~\r\n",
         "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C%2D%2E%2F%3A%3B%3D%3F%40%5B%5D%3C%3E%5C%5E%5F%60%7B%7C%7D%7E%0D%0a"},
        {"AZaz09", "AZaz09"},
        {"\t", "\t"},                       // other control characters pass
        {std::string("a\0b", 3), std::string("a\0b", 3)}, // the zero byte too, with a length
        {"caf\xC3\xA9", "caf\xC3\xA9"},     // UTF-8 passes as its bytes
        {"\x7F\x80\xFF", "\x7F\x80\xFF"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        char* out = nullptr;
        i32 length = 0;
        const i32 answered = ZHTTPRequest::URLEncode(reinterpret_cast<const u8*>(c.in.data()),
                                                     static_cast<i32>(c.in.size()), out, length);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(answered, length);
        EXPECT_EQ(std::string(out, static_cast<size_t>(length)), c.out);
        EXPECT_EQ(out[length], 0);
        std::free(out);
    }
    char* out = nullptr;
    i32 length = 0;
    EXPECT_EQ(ZHTTPRequest::URLEncode(nullptr, -1, out, length), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(ZHTTPFormTest, Base64MatchesRfc4648)
{
    struct Case
    {
        std::string in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00", 1), "AA=="},          // last byte ends in zero bits
        {std::string("\x10\x00", 2), "EAA="},
        {"\xFB\xFF", "+/8="},                      // both special letters
        {"\xFF\xFF\xFF", "////"},
    };
    for (const Case& c : cases)
    {
        char* text = nullptr;
        i32 length = -1;
        ASSERT_TRUE(ZBase64::Encode(reinterpret_cast<const u8*>(c.in.data()), static_cast<i32>(c.in.size()), text,
                                    length));
        EXPECT_STREQ(text, c.out);
        EXPECT_EQ(length, 4 * ((static_cast<i32>(c.in.size()) + 2) / 3));
        std::free(text);
    }
}

// ---- Request texts -------------------------------------------------------------------

TEST_F(ZHTTPTest, EachRequestKindSendsItsExactBytes)
{
    server.SetReply(Sized("ok"));
    const std::string h = server.Host();
    const std::string common = "Accept-Encoding: identity;q=1.0, *;q=0.0\r\nTE: identity, chunked\r\n";
    // "user:secret" in Base64.
    const std::string auth = "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n";
    struct Case
    {
        i32 method;
        const char* contentType;
        const char* user;
        const char* password;
        std::string expected;
    } cases[] = {
        {kHTTPGet, nullptr, nullptr, nullptr,
         "GET /p HTTP/1.1\r\nHost: " + h + "\r\n" + common + "Connection: Close\r\nRange: bytes=0-\r\nReferer: R\r\n\r\n"},
        {kHTTPGet, nullptr, "user", "secret",
         "GET /p HTTP/1.1\r\nHost: " + h + "\r\n" + common + auth +
             "Connection: Close\r\nRange: bytes=0-\r\nReferer: R\r\n\r\n"},
        {kHTTPPost, "application/x-www-form-urlencoded", nullptr, nullptr,
         "POST /p HTTP/1.1\r\nHost: " + h + "\r\n" + common +
             "Connection: Close\r\nRange: bytes=0-\r\nReferer: R\r\nContent-Type: "
             "application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\na=b\r\n"},
        {kHTTPPost, nullptr, "user", "secret",
         "POST /p HTTP/1.1\r\nHost: " + h + "\r\n" + common + auth +
             "Connection: Close\r\nRange: bytes=0-\r\nReferer: R\r\nContent-Type: text/plain\r\nContent-Length: "
             "3\r\n\r\na=b\r\n"},
        // Credentials only with both halves.
        {kHTTPGet, nullptr, "user", nullptr,
         "GET /p HTTP/1.1\r\nHost: " + h + "\r\n" + common + "Connection: Close\r\nRange: bytes=0-\r\nReferer: R\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        Outcome o;
        ZHTTPRequest r;
        Prepare(r, o, c.method);
        r.contentType = c.contentType;
        r.user = c.user;
        r.password = c.password;
        r.body = "a=b";
        r.bodyLength = 3;
        Run(r);
        EXPECT_EQ(o.successes, 1);
    }
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i], cases[i].expected) << "case " << i;

    // The text builder gives the same bytes; a POST sends its block + body + 2.
    ZHTTPRequest r;
    r.method = kHTTPPost;
    r.host = "h";
    r.path = "/p";
    r.referer = "R";
    r.contentType = "application/x-www-form-urlencoded";
    r.body = "a=b";
    r.bodyLength = 3;
    char* text = nullptr;
    i32 length = 0;
    ASSERT_TRUE(ZHTTPRequest::BuildRequestText(r, text, length));
    const std::string sent(text, static_cast<size_t>(length));
    EXPECT_EQ(sent.size(), sent.find("\r\n\r\n") + 4 + 5);
    std::free(text);
}

TEST_F(ZHTTPTest, RequestsThatWouldBreakTheTextAreNotSent)
{
    server.SetReply(Sized("ok"));
    const std::string longPath = "/" + std::string(600, 'a');
    struct Case
    {
        i32 method;
        const char* path;
        const char* referer;
    } cases[] = {
        {3, "/p", "R"},                              // neither GET nor POST
        {kHTTPGet, longPath.c_str(), "R"},           // header block above 509 bytes
        {kHTTPGet, "/p\r\nX-Injected: 1", "R"},      // a line break in the path
        {kHTTPGet, "/a b", "R"},                     // a space in the path
        {kHTTPGet, "/p", "R\r\nX-Injected: 1"},      // a line break in a header value
    };
    for (const Case& c : cases)
    {
        Outcome o;
        ZHTTPRequest r;
        Prepare(r, o, c.method, c.path);
        r.referer = c.referer;
        Run(r);
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.failures, 1);
    }
    EXPECT_TRUE(server.Requests().empty());
}

// ---- Replies -------------------------------------------------------------------------

TEST_F(ZHTTPTest, RepliesSucceedOnlyWhole2xx)
{
    struct Case
    {
        const char* name;
        std::string reply;
        size_t pieceSize;
        bool ok;
        const char* body; // null: the callback receives null
        int expectedTotal;
    } cases[] = {
        {"sized", Sized("hello"), 0, true, "hello", 5},
        {"one byte per send", Sized("hello"), 1, true, "hello", 5},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", 0, true,
         "hello world", -1},
        {"chunked, value in upper case", "HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 0,
         true, "abc", -1},
        {"chunked with extensions and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;name=val\r\nhello\r\nA; x\r\n0123456789\r\n0\r\nT: "
         "v\r\n\r\n",
         0, true, "hello0123456789", -1},
        {"chunked, one byte per send", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n", 1,
         true, "ab", -1},
        {"to the end of the connection", "HTTP/1.0 200 OK\r\nServer: t\r\n\r\nrest of it", 0, true, "rest of it", -1},
        {"extra bytes after the length", Sized("hello") + "junk", 0, true, "hello", 5},
        {"empty body", Sized(""), 0, true, nullptr, 0},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", 0, true, nullptr, -1},
        {"status 500", Sized("error page", "500 Internal Server Error"), 0, false, nullptr, 0},
        {"status 404", Sized("missing", "404 Not Found"), 0, false, nullptr, 0},
        {"truncated", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", 0, false, nullptr, 0},
        {"truncated chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", 0, false, nullptr, 0},
        {"nothing at all", "", 0, false, nullptr, 0},
        {"no blank line", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", 0, false, nullptr, 0},
        {"malformed status", "HTTP/1.1 2OO OK\r\nContent-Length: 2\r\n\r\nhi", 0, false, nullptr, 0},
        {"length and chunked", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n",
         0, false, nullptr, 0},
        {"the same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length:  2\r\n\r\nhi", 0, true, "hi",
         2},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nhiya", 0, false,
         nullptr, 0},
        {"two different lengths, the first one right",
         "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX: y\r\nContent-Length: 2\r\n\r\nhiya", 0, false, nullptr, 0},
        {"unknown coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx", 0, false, nullptr, 0},
        // Oversized replies are refused before their body is held.
        {"body above the limit", "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\nabc", 0, false, nullptr, 0},
        {"chunk above the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFF\r\nabc", 0, false,
         nullptr, 0},
        {"chunk size with too many digits",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n000000001\r\na\r\n0\r\n\r\n", 0, false, nullptr, 0},
        {"header line too long", "HTTP/1.1 200 OK\r\nX: " + std::string(9000, 'a') + "\r\nContent-Length: 1\r\n\r\na", 0,
         false, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZHTTPTestServer::Reply reply;
        reply.bytes = c.reply;
        reply.pieceSize = c.pieceSize;
        reply.pauseMicros = c.pieceSize ? 1000 : 0;
        server.SetReply(reply);
        Outcome o;
        ZHTTPRequest r;
        Prepare(r, o);
        Run(r);
        EXPECT_EQ(o.timeouts, 0);
        if (c.ok)
        {
            EXPECT_EQ(o.successes, 1);
            EXPECT_EQ(o.failures, 0);
            EXPECT_EQ(o.bodyNull, c.body == nullptr);
            EXPECT_EQ(o.body, c.body ? c.body : "");
            EXPECT_EQ(o.expectedTotal, c.expectedTotal);
        }
        else
        {
            EXPECT_EQ(o.successes, 0);
            EXPECT_EQ(o.failures, 1);
            // Nothing but failure: no completion code either.
            for (int code : o.Codes())
                EXPECT_NE(code, kHTTPProgressComplete);
        }
    }
}

TEST_F(ZHTTPTest, TooManyOrTooLargeHeaderFieldsAreRefused)
{
    std::string many = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 101; ++i)
        many += "X-" + std::to_string(i) + ": v\r\n";
    std::string large = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 20; ++i)
        large += "X: " + std::string(4000, 'v') + "\r\n";
    for (const std::string& head : {many, large})
    {
        server.SetReply(head + "Content-Length: 1\r\n\r\na");
        Outcome o;
        ZHTTPRequest r;
        Prepare(r, o);
        Run(r);
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.failures, 1);
    }
}

TEST_F(ZHTTPTest, CallbacksRunOnTheHttpThreadWithProgressCodes)
{
    // 350 bytes in all, sent at once: progress every 100 bytes gives three
    // calls, then the completion code with the body's size.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 000\r\n\r\n";
    const std::string body(350 - head.size(), 'b');
    server.SetReply(Sized(body));
    ASSERT_EQ(Sized(body).size(), 350u);
    Outcome o;
    ZHTTPRequest r;
    Prepare(r, o);
    r.progressStep = 100;
    Run(r);
    ASSERT_EQ(o.successes, 1);
    EXPECT_EQ(o.threadName.rfind("HTTP Thread [", 0), 0u) << o.threadName;
    ASSERT_EQ(o.progress.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(o.progress[i][2], kHTTPProgressComplete);
    EXPECT_EQ(o.progress[3], (std::vector<int>{static_cast<int>(body.size()), static_cast<int>(body.size()),
                                               kHTTPProgressComplete}));
}

// ---- Deadlines and failed connections ------------------------------------------------------

TEST_F(ZHTTPTest, ServerThatNeverAnswersEndsAtTheIdleDeadline)
{
    ZHTTPTestServer::Reply hang;
    hang.hang = true;
    server.SetReply(hang);
    Outcome o;
    ZHTTPRequest r;
    Prepare(r, o);
    r.timeout = 0.3f;
    Run(r);
    EXPECT_EQ(o.timeouts, 1);
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.successes, 0);
    EXPECT_TRUE(o.progress.empty());
}

TEST_F(ZHTTPTest, TrickleEndsAtTheOverallDeadline)
{
    // A byte every few milliseconds keeps the idle deadline away; the
    // overall one still ends the request.
    ZHTTPTestServer::Reply slow;
    slow.bytes = Sized(std::string(100000, 'x'));
    slow.pieceSize = 1;
    slow.pauseMicros = 2000;
    server.SetReply(slow);
    Outcome o;
    ZHTTPRequest r;
    Prepare(r, o);
    r.timeout = 20.0f;
    r.overallTimeout = 0.5f;
    Run(r);
    EXPECT_EQ(o.timeouts, 1);
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.successes, 0);
}

TEST_F(ZHTTPTest, RefusedConnectionCallsFailureOnly)
{
    const std::string refused = "127.0.0.1:" + std::to_string(ZHTTPTestServer::UnusedPort());
    const char* hosts[] = {refused.c_str(), "127.0.0.1:0", "127.0.0.1:99999", "no-such-host.invalid"};
    for (const char* h : hosts)
    {
        SCOPED_TRACE(h);
        Outcome o;
        ZHTTPRequest r;
        Prepare(r, o);
        r.host = h;
        Run(r);
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.timeouts, 0);
    }
}

TEST_F(ZHTTPTest, ManyRequestsAtOnceAllEndAndTheCountReturnsToZero)
{
    server.SetHandler([](const std::string& request) {
        ZHTTPTestServer::Reply reply;
        const size_t start = request.find(' ') + 1;
        reply.bytes = Sized(request.substr(start, request.find(' ', start) - start));
        reply.pieceSize = 4;
        reply.pauseMicros = 1000;
        return reply;
    });
    constexpr int kCount = 24;
    std::vector<Outcome> outcomes(kCount);
    std::vector<std::string> paths;
    std::vector<ZHTTPHandle> handles;
    for (int i = 0; i < kCount; ++i)
        paths.push_back("/r" + std::to_string(i));
    int most = 0;
    for (int i = 0; i < kCount; ++i)
    {
        ZHTTPRequest r;
        Prepare(r, outcomes[i], kHTTPGet, paths[i].c_str());
        handles.push_back(ZHTTPManager::StartRequest(r));
        most = std::max(most, ZHTTPManager::GetThreadCount() - baseline);
    }
    EXPECT_GT(most, 0);
    for (ZHTTPHandle h : handles)
        ASSERT_TRUE(ZHTTPManager::WaitForRequest(h, kWaitSeconds));
    for (int i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(outcomes[i].successes, 1);
        EXPECT_EQ(outcomes[i].body, paths[i]);
    }
    EXPECT_EQ(ZHTTPManager::GetThreadCount(), baseline);
}

// ---- Downloads ----------------------------------------------------------------------------------

class ZHTTPDownloadTest : public ZHTTPTest
{
protected:
    std::string File(const char* name) { return home.Path() + "/" + name; }
    static std::string Checksum(const std::string& bytes)
    {
        u32 sum = 0;
        for (size_t i = 0; i < bytes.size(); i += 4)
        {
            u32 word = 0;
            for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k)
                word |= static_cast<u32>(static_cast<u8>(bytes[i + k])) << (8 * k);
            sum ^= word;
        }
        char text[16];
        std::snprintf(text, sizeof(text), "%08x", sum);
        return text;
    }
    bool Exists(const std::string& path) { return ZFileUtil::FileExists(path.c_str()); }

    ZTempHome home;
};

TEST_F(ZHTTPDownloadTest, WholeDownloadReplacesTheTargetWithItsCodes)
{
    const std::string data = "0123456789";
    server.SetReply(Sized(data));
    const std::string target = File("file.bin");
    struct Case
    {
        std::string checksum;
        std::string before; // the target's content before ("" none)
        std::vector<int> codes;
    } cases[] = {
        {"", "", {kHTTPProgressComplete}},
        {Checksum(data), "old", {kHTTPProgressChecking, kHTTPProgressChecksumPassed, kHTTPProgressComplete}},
        {Checksum(data), data, {kHTTPProgressChecking, kHTTPProgressAlreadyIdentical, kHTTPProgressComplete}},
    };
    for (const Case& c : cases)
    {
        std::remove(target.c_str());
        if (!c.before.empty())
            home.WriteFile("file.bin", c.before);
        Outcome o;
        ZHTTPRequest r;
        Prepare(r, o);
        r.downloadPath = target.c_str();
        r.expectedChecksum = c.checksum.empty() ? nullptr : c.checksum.c_str();
        Run(r);
        EXPECT_EQ(o.successes, 1);
        EXPECT_EQ(o.failures, 0);
        EXPECT_TRUE(o.bodyNull);
        EXPECT_EQ(o.expectedTotal, 10);
        EXPECT_EQ(o.Codes(), c.codes);
        EXPECT_EQ(o.progress.back()[0], 10);
        EXPECT_EQ(ZTempHome::ReadFile(target), data);
        EXPECT_FALSE(Exists(target + ".part"));
    }
}

TEST_F(ZHTTPDownloadTest, BadChecksumOrCutOffKeepsTheTargetAndThePart)
{
    const std::string target = File("file.bin");
    struct Case
    {
        std::string reply;
        const char* checksum;
        std::vector<int> codes;
        std::string part;
    } cases[] = {
        {Sized("0123456789"), "deadbeef", {kHTTPProgressChecking, kHTTPProgressChecksumMismatch}, "0123456789"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123", nullptr, {}, "0123"},
    };
    for (const Case& c : cases)
    {
        home.WriteFile("file.bin", "old");
        server.SetReply(c.reply);
        Outcome o;
        ZHTTPRequest r;
        Prepare(r, o);
        r.downloadPath = target.c_str();
        r.expectedChecksum = c.checksum;
        Run(r);
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.Codes(), c.codes);
        EXPECT_EQ(ZTempHome::ReadFile(target), "old");
        EXPECT_EQ(ZTempHome::ReadFile(target + ".part"), c.part);
    }
}

TEST_F(ZHTTPDownloadTest, ResumedDownloadAsksForTheRestAndAppendsIt)
{
    const std::string target = File("file.bin");
    home.WriteFile("file.bin.part", "0123");
    server.SetHandler([](const std::string& request) {
        ZHTTPTestServer::Reply reply;
        if (request.find("\r\nRange: bytes=4-\r\n") != std::string::npos)
            reply.bytes = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4-9/10\r\nContent-Length: 6\r\n\r\n456789";
        else
            reply.bytes = Sized("0123456789");
        return reply;
    });
    Outcome o;
    ZHTTPRequest r;
    Prepare(r, o);
    r.downloadPath = target.c_str();
    r.resume = 1;
    r.rangeStart = 4;
    const std::string sum = Checksum("0123456789");
    r.expectedChecksum = sum.c_str();
    Run(r);
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(o.expectedTotal, 10);
    EXPECT_EQ(o.Codes(), (std::vector<int>{kHTTPProgressChecking, kHTTPProgressChecksumPassed, kHTTPProgressComplete}));
    EXPECT_EQ(o.progress.back()[0], 10);
    EXPECT_EQ(ZTempHome::ReadFile(target), "0123456789");
    EXPECT_FALSE(Exists(target + ".part"));
}

TEST_F(ZHTTPDownloadTest, ResumeThatCannotContinueLeavesThePartAlone)
{
    const std::string target = File("file.bin");
    struct Case
    {
        const char* part;
        i32 rangeStart;
        std::string reply;
    } cases[] = {
        // The server ignores the range and sends everything.
        {"0123", 4, Sized("0123456789")},
        // The range answered from the wrong place.
        {"0123", 4, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 2-9/10\r\nContent-Length: 8\r\n\r\n23456789"},
        // The ".part" file does not end where the range starts: nothing sent.
        {"01", 4, Sized("x")},
    };
    for (const Case& c : cases)
    {
        home.WriteFile("file.bin.part", c.part);
        server.SetReply(c.reply);
        Outcome o;
        ZHTTPRequest r;
        Prepare(r, o);
        r.downloadPath = target.c_str();
        r.resume = 1;
        r.rangeStart = c.rangeStart;
        Run(r);
        EXPECT_EQ(o.failures, 1);
        EXPECT_EQ(o.successes, 0);
        EXPECT_EQ(ZTempHome::ReadFile(target + ".part"), c.part);
        EXPECT_FALSE(Exists(target));
    }
    EXPECT_EQ(server.Requests().size(), 2u);
}

std::mutex gRenameMutex;
std::vector<std::string> gRenames;
void RecordRename(ZString target, ZString part)
{
    std::lock_guard<std::mutex> lock(gRenameMutex);
    gRenames.push_back(std::string(target.GetText()) + "|" + part.GetText());
}

TEST_F(ZHTTPDownloadTest, RenameCallbackDecidesInsteadOfTheClient)
{
    const std::string target = File("file.bin");
    server.SetReply(Sized("abc"));
    gRenames.clear();
    Outcome o;
    ZHTTPRequest r;
    Prepare(r, o);
    r.downloadPath = target.c_str();
    r.onRename = &RecordRename;
    Run(r);
    EXPECT_EQ(o.successes, 1);
    ASSERT_EQ(gRenames.size(), 1u);
    EXPECT_EQ(gRenames[0], target + "|" + target + ".part");
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(ZTempHome::ReadFile(target + ".part"), "abc");
}

// ---- Credentials ------------------------------------------------------------------------------------

bool LogOn()
{
    return true;
}

TEST_F(ZHTTPTest, CredentialsNeverReachTheLog)
{
    ZTempHome home;
    ZLog::DestroyInstance();
    ZLog::SetEnabledQuery(&LogOn);
    server.SetReply(Sized("ok"));
    Outcome o;
    ZHTTPRequest r;
    Prepare(r, o, kHTTPGet, "/secret-test");
    r.user = "someone";
    r.password = "pa55word";
    Run(r);
    // The same request failing is logged too.
    Outcome failed;
    ZHTTPRequest again;
    Prepare(again, failed, kHTTPGet, "/secret-test");
    const std::string refused = "127.0.0.1:" + std::to_string(ZHTTPTestServer::UnusedPort());
    again.host = refused.c_str();
    again.user = "someone";
    again.password = "pa55word";
    Run(again);

    char path[ZFileUtil::kMaxPath];
    ASSERT_TRUE(ZLog::GetInstance()->GetLogFilePath(path, sizeof(path)));
    char resolved[ZFileUtil::kMaxPath];
    ZFileUtil::ResolvePath(path, resolved, sizeof(resolved));
    const std::string log = ZTempHome::ReadFile(resolved);
    ZLog::SetEnabledQuery(nullptr);
    ZLog::DestroyInstance();

    EXPECT_NE(log.find("Grabbed mutex (/secret-test)"), std::string::npos) << log;
    EXPECT_NE(log.find("Released mutex (/secret-test)"), std::string::npos);
    EXPECT_NE(log.find("HTTP request failed (/secret-test)"), std::string::npos);
    EXPECT_EQ(log.find("pa55word"), std::string::npos);
    EXPECT_EQ(log.find("someone"), std::string::npos);
    EXPECT_EQ(log.find("c29tZW9uZTpwYTU1d29yZA"), std::string::npos); // the Base64 form
    EXPECT_NE(server.Requests()[0].find("Authorization: Basic c29tZW9uZTpwYTU1d29yZA==\r\n"), std::string::npos);
}

} // namespace
