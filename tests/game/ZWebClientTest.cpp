/*
 * Runs the game's web client against an HTTP server inside the test process, then checks the
 * clipboard hand-over and the XML printing that its replies rely on. A handshake posts a first
 * form, takes a key from the reply and posts the caller's stored fields with that key; the second
 * reply goes to a callback that prints it to the console and copies its link. Replies are handled
 * on HTTP threads, so the tests wait for a reply count, console output or the thread count before
 * they look at results. The fixture waits for those threads to end before it destroys the game
 * object.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GameTestUtil.h"
#include "core/ZHTTP.h"
#include "core/ZHTTPTestServer.h"
#include "core/ZStringUtil.h"
#include "core/ZXMLParser.h"
#include "game/ZBaseGame.h"
#include "game/ZClipboard.h"
#include "game/ZConfigVars.h"

namespace
{
// A game object that records what it would put on the clipboard.
class WebGame : public ZBaseGame
{
public:
    // Called from an HTTP thread while the test thread may be reading, hence the lock. Recording
    // the text here also keeps the tests away from the real clipboard.
    void PutTextOnClipboard(const ZString& text) override
    {
        std::lock_guard<std::mutex> lock(clipboardMutex);
        clipboard.push_back(text.GetText());
    }
    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    std::vector<std::string> Clipboard()
    {
        std::lock_guard<std::mutex> lock(clipboardMutex);
        return clipboard;
    }

    std::mutex clipboardMutex;
    std::vector<std::string> clipboard;
};

// Raised on an HTTP thread and polled by the test thread, so it has to be atomic.
std::atomic<int> gReplies{0};

// The console command's callback, counted so that the test knows when the
// exchange is over.
void CountedEventReply(ZXMLNode& reply, ZBaseGame* game)
{
    ZBaseGame::OnKestrinEventReply(reply, game);
    // Counted last: once a test sees the new count, the console lines and the clipboard entry are
    // already there.
    ++gReplies;
}

class WebClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZConfigVars::Clear();
        // An existing game object of another class has to go first, so that the next line really
        // creates a WebGame.
        ZCore::DestroyInstance();
        game = ZCore::GetGameInstance<WebGame>();
        game->DoLogging = false;
        game->registerConfigVars();
        // Set again after the registration, so that logging is off whatever value the registered
        // variables brought with them.
        game->DoLogging = false;
        // A fixed name makes the client id predictable; ClientId() hashes the same text.
        game->machineName = ZString("TESTPC");
        gReplies = 0;
    }

    void TearDown() override
    {
        // The result is not used because the next line checks the count itself. Waiting comes
        // first so that no request is still running when the server and the game go.
        WaitFor([] { return ZHTTPManager::GetThreadCount() == 0; });
        EXPECT_EQ(ZHTTPManager::GetThreadCount(), 0);
        server.Stop();
        ZCore::DestroyInstance();
        ZConfigVars::Clear();
    }

    // Goes through the config variable, so registerConfigVars must have run. A failed ASSERT
    // leaves only this helper, and the calling test continues.
    void SetHost(const std::string& host)
    {
        ASSERT_TRUE(ZConfigVars::SetFromText(host.c_str(), ZHashedString("Web"), ZHashedString("KestrinHost")));
    }

    // Waits (yielding, with a generous bound) until the condition holds.
    template <class F>
    static bool WaitFor(F done)
    {
        // A steady clock is not affected by changes to the system time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The condition is tested before the time limit, so one that already holds succeeds
        // without sleeping.
        while (!done())
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Blank lines are dropped, so the tests need not know where in the console's fixed set of
    // lines the text stands.
    std::vector<std::string> ConsoleLines()
    {
        std::vector<std::string> lines;
        for (i32 i = 0; i < ZConsole::kLineCount; ++i)
        {
            const std::string line = game->Console.GetLine(i).GetText();
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }

    std::string ClientId()
    {
        char text[16];
        // "0x", eight digits and the terminator take 11 of the 16 bytes.
        std::snprintf(text, sizeof(text), "0x%08x", ZStringUtil::HashELF("TESTPC"));
        return text;
    }

    // The fields of the console command's create operation, with game id 4.
    static ZMap<ZString, ZString> CreateFields()
    {
        // Three names begin with a percent sign, which must itself be escaped when the form is
        // sent.
        ZMap<ZString, ZString> f;
        const char* pairs[][2] = {{"action", "createevent"}, {"id_game", "4"}, {"id_event", "2"}, {"id_award", "4"},
                                  {"uses", "15"}, {"%player", "Placeholdermans"}, {"%thing", "a shambling horror"},
                                  {"%loot", "500 gold coins"}};
        for (const auto& p : pairs)
            f.Insert(ZString(p[0]), ZString(p[1]));
        return f;
    }

    ZHTTPTestServer server;
    // Owned by ZCore; TearDown destroys the object, so nothing may use the pointer after that.
    WebGame* game = nullptr;
};

TEST_F(WebClientTest, CreateExchangePostsBothFormsAndPrintsTheReply)
{
    // Both requests go to the same path, so the handler tells them apart by the start of the body.
    // rfind with position 0 is a "starts with" test.
    server.SetHandler([](const std::string& request) {
        ZHTTPTestServer::Reply r;
        if (RequestBody(request).rfind("action=handshake&", 0) == 0)
            r.bytes = XmlReply("<kestrin><kest_action key=\"K-42\"/></kestrin>");
        else
            r.bytes = XmlReply("<kestrin status=\"ok\"><kest_event url=\"http://e.example/7\" id=\"7\">made</kest_event>"
                            "<a_first/></kestrin>");
        return r;
    });
    SetHost(server.Host());
    game->KestrinHandshake(CreateFields(), &CountedEventReply);
    ASSERT_TRUE(WaitFor([] { return gReplies.load() == 1; }));

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests)
    {
        EXPECT_EQ(request.rfind("POST /kest/dev/index.php HTTP/1.1\r\nHost: " + server.Host() + "\r\n", 0), 0u);
        EXPECT_NE(request.find("\r\nReferer: Kestrin\r\nContent-Type: application/x-www-form-urlencoded\r\n"),
                  std::string::npos);
    }
    // In both bodies an underscore is sent as %5F, a hyphen as %2D and a space as %20, in names as
    // well as values.
    const std::string id = ClientId();
    EXPECT_EQ(RequestBody(requests[0]), "action=handshake&context=vtl%5Fclient&id%5Fclient=" + id);
    // The fields are sent in name order, not in the order they were inserted. The client adds
    // context, id_client and key_fact itself; the last is the handshake's key, K-42, sent as
    // K%2D42.
    EXPECT_EQ(RequestBody(requests[1]), "%25loot=500%20gold%20coins&%25player=Placeholdermans&%25thing=a%20shambling%20horror&"
                                 "action=createevent&context=vtl%5Fclient&id%5Faward=4&id%5Fclient=" +
                                     id + "&id%5Fevent=2&id%5Fgame=4&key%5Fact=K%2D42&uses=15");

    // Attributes and children are printed in name order: a_first comes before kest_event although
    // the reply has them the other way round.
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"[kestrin]", "    status: ok", "    [a_first]",
                                                        "    [kest_event]", "        id: 7",
                                                        "        url: http://e.example/7", "        made"}));
    EXPECT_EQ(game->Clipboard(), std::vector<std::string>{"http://e.example/7"});
    // The HTTP threads share these two fields with the game, so they are read under their mutex.
    // Both must be empty after an exchange, or the next one would start with old data.
    std::lock_guard<std::mutex> lock(game->pendingMutex);
    EXPECT_EQ(game->pendingFields.Count(), 0u);
    EXPECT_EQ(game->pendingReply, nullptr);
}

TEST_F(WebClientTest, MissingElementsStillLeadOnAndLeaveTheClipboard)
{
    // No kest_action: the second request goes with an empty key; no
    // kest_event: the reply is printed and nothing is copied.
    server.SetHandler([](const std::string& request) {
        ZHTTPTestServer::Reply r;
        r.bytes = RequestBody(request).rfind("action=handshake&", 0) == 0 ? XmlReply("<other/>") : XmlReply("<kestrin error=\"no\"/>");
        return r;
    });
    SetHost(server.Host());
    ZMap<ZString, ZString> fields;
    fields.Insert(ZString("action"), ZString("redeemcode"));
    fields.Insert(ZString("id_game"), ZString("4"));
    fields.Insert(ZString("key_code"), ZString("ABCDE-FGHIJ-KLMNO-PQRST-UVWXY"));
    game->KestrinHandshake(fields, &CountedEventReply);
    ASSERT_TRUE(WaitFor([] { return gReplies.load() == 1; }));

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The missing key is sent as an empty field instead of being left out.
    EXPECT_EQ(RequestBody(requests[1]), "action=redeemcode&context=vtl%5Fclient&id%5Fclient=" + ClientId() +
                                     "&id%5Fgame=4&key%5Fact=&key%5Fcode=ABCDE%2DFGHIJ%2DKLMNO%2DPQRST%2DUVWXY");
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"[kestrin]", "    error: no"}));
    EXPECT_TRUE(game->Clipboard().empty());
}

TEST_F(WebClientTest, FailuresPrintOnceAndForgetTheExchange)
{
    // The cases fail at different points: nothing listens on the port, the server answers with
    // status 500, or there is no host to connect to.
    struct Case
    {
        const char* name;
        std::string host;
        std::string reply;
    } cases[] = {
        {"refused", "127.0.0.1:" + std::to_string(ZHTTPTestServer::UnusedPort()), ""},
        {"error status", server.Host(), "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nno"},
        {"no host set", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, the line printed by the previous case would satisfy the wait below at
        // once.
        game->Console.ClearLines();
        server.SetReply(c.reply);
        SetHost(c.host);
        game->KestrinHandshake(CreateFields(), &CountedEventReply);
        ASSERT_TRUE(WaitFor([&] { return !ConsoleLines().empty(); }));
        // A second message could still come while a thread runs. Only after the last one has ended
        // does a single line prove that the failure was printed once.
        ASSERT_TRUE(WaitFor([] { return ZHTTPManager::GetThreadCount() == 0; }));
        EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"KESTRIN CONNECTION FAILED."});
        // A failure does not reach the reply callback, which is why the waits above watch the
        // console instead.
        EXPECT_EQ(gReplies.load(), 0);
        std::lock_guard<std::mutex> lock(game->pendingMutex);
        EXPECT_EQ(game->pendingFields.Count(), 0u);
        EXPECT_EQ(game->pendingReply, nullptr);
    }
    // Only the error-status case reached the server, with its handshake.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WebClientTest, ClientIdFollowsTheDebugMachineName)
{
    const ZString first = game->GetClientId();
    EXPECT_EQ(std::string(first.GetText()), ClientId());
    EXPECT_TRUE(game->GetClientId().Equals(first));
    // The debug name takes precedence over the machine name; setting it back to empty brings the
    // first id back, so an id made earlier must not stick.
    game->debugMachineName = ZString("OTHERPC");
    char expected[16];
    std::snprintf(expected, sizeof(expected), "0x%08x", ZStringUtil::HashELF("OTHERPC"));
    EXPECT_STREQ(game->GetClientId().GetText(), expected);
    game->debugMachineName = ZString();
    EXPECT_TRUE(game->GetClientId().Equals(first));
}

TEST_F(WebClientTest, ReplyArrivingAfterTheGameIsGoneIsDropped)
{
    ZHTTPTestServer::Reply hang;
    // The server accepts the request but holds back the answer, which keeps the exchange open
    // while the game object is destroyed.
    hang.hang = true;
    server.SetReply(hang);
    SetHost(server.Host());
    game->KestrinHandshake(CreateFields(), &CountedEventReply);
    // Makes sure that the request is really under way before the game goes; otherwise the test
    // could pass without a late callback.
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    // The fixture's game pointer is invalid from here on.
    ZCore::DestroyInstance();
    // The connection ends; the failure callback finds no game object.
    server.Stop();
    ASSERT_TRUE(WaitFor([] { return ZHTTPManager::GetThreadCount() == 0; }));
    EXPECT_EQ(gReplies.load(), 0);
}

TEST(WebClipboardTest, LinkFromAnHttpThreadReachesTheClipboardOnTheMainThread)
{
    ZCore::DestroyInstance();
    ZBaseGame* game = ZBaseGame::GetInstance();
    game->DoLogging = false;
    // A known starting text shows whether the other thread changed the clipboard too early.
    ZClipboard::SetText(nullptr, ZString("before"));
    // A reply's link is set on another thread; the clipboard is untouched
    // until the main thread applies it.
    std::thread([game] { game->PutTextOnClipboard(ZString("http://e.example/9")); }).join();
    EXPECT_STREQ(ZClipboard::GetText(nullptr).GetText(), "before");
    game->ApplyWebClipboard();
    EXPECT_STREQ(ZClipboard::GetText(nullptr).GetText(), "http://e.example/9");
    // Applied once only.
    ZClipboard::SetText(nullptr, ZString("after"));
    // A link that was still pending would overwrite "after" here.
    game->ApplyWebClipboard();
    EXPECT_STREQ(ZClipboard::GetText(nullptr).GetText(), "after");
    ZCore::DestroyInstance();
}

TEST(XMLPrintToConsoleTest, IndentsAttributesTextAndChildrenInNameOrder)
{
    ZXMLNode root;
    ASSERT_TRUE(ZXMLParser::Parse(root, "<r b=\"2\" a=\"1\">top<y><z k=\"v\"/></y><x/></r>", 42, true));
    ZConsole console;
    // The last argument is the starting depth: 1 indents the root by four spaces, and each level
    // below adds four more.
    ZXMLNode::PrintToConsole(console, root, 1);
    std::vector<std::string> lines;
    for (i32 i = 0; i < ZConsole::kLineCount; ++i)
        if (!console.GetLine(i).IsEmpty())
            lines.push_back(console.GetLine(i).GetText());
    // Within a node the attributes come first, by name, then its text, then its children, by name;
    // so a precedes b and x precedes y, against their order in the source.
    EXPECT_EQ(lines, (std::vector<std::string>{"    [r]", "        a: 1", "        b: 2", "        top", "        [x]",
                                               "        [y]", "            [z]", "                k: v"}));
}

TEST(XMLPrintToConsoleTest, BoundedPrintLeavesOutDeeperNodesAndCutsWholeCharacters)
{
    // An inline code (0x7F and twelve bytes) counts as one character.
    const std::string code = std::string("\x7F") + "abcdefghijkl";
    struct Case
    {
        const char* name;
        std::string xml;
        // -1 means no limit. The root has depth 0, so a maximum of 1 already leaves out its
        // children, though its own attributes are still printed.
        i32 maxDepth, maxBytes;
        // The expected return value: true when nodes were left out for their depth. A line
        // shortened by the byte limit does not count.
        bool cut;
        // The byte limit holds for each line, indentation included. Four spaces and "xy" make 6
        // bytes; a 13-byte code would bring them to 19, over the limit of 10, so the line ends
        // before it. With a limit of 17, four spaces and the code fit exactly and only the z is
        // lost.
        std::vector<std::string> lines;
    } cases[] = {
        {"unbounded", "<r><s><t/></s></r>", -1, -1, false, {"[r]", "    [s]", "        [t]"}},
        {"depth 1", "<r a=\"1\"><s><t/></s></r>", 1, -1, true, {"[r]", "    a: 1"}},
        {"leaf at the limit", "<r a=\"1\"/>", 1, -1, false, {"[r]", "    a: 1"}},
        {"cut before a code", "<r>xy" + code + "</r>", -1, 10, false, {"[r]", "    xy"}},
        {"cut before a two-byte character", "<r>xyz\xC3\xA9</r>", -1, 8, false, {"[r]", "    xyz"}},
        {"whole code kept", "<r>" + code + "z</r>", -1, 17, false, {"[r]", "    " + code}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new tree and a new console for each row, so no lines carry over from the one before.
        ZXMLNode root;
        ASSERT_TRUE(ZXMLParser::Parse(root, c.xml.c_str(), static_cast<i32>(c.xml.size()), true));
        ZConsole console;
        EXPECT_EQ(ZXMLNode::PrintToConsole(console, root, 0, c.maxDepth, c.maxBytes), c.cut);
        std::vector<std::string> lines;
        for (i32 i = 0; i < ZConsole::kLineCount; ++i)
            if (!console.GetLine(i).IsEmpty())
                lines.push_back(console.GetLine(i).GetText());
        EXPECT_EQ(lines, c.lines);
    }
}

} // namespace
