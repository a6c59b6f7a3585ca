// The daily-challenge client against a small HTTP server on the loopback
// address: the request bytes of "daily check" and "daily claim", the reply
// printed at the next frame on the main thread, failures, overlapping
// requests, and replies too deep or too long for the console.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/ZHTTP.h"
#include "core/ZHTTPTestServer.h"
#include "core/ZStringUtil.h"
#include "core/ZTempHome.h"
#include "game/ZConfigVars.h"
#include "game/app/OstrelGame.h"

namespace
{
// Drives the game's "daily" console command end to end and checks both what reaches a loopback
// HTTP server and what appears on the console. A test sets the server's reply and the host
// variable, runs a command line, and then lets a frame pass. The request runs on its own thread,
// which leaves its outcome in the game object, and LateUpdate prints it on the main thread. The
// game object, the config variables and the HTTP thread count are global, so SetUp rebuilds the
// first two and TearDown lets the threads end before it destroys anything.
class DailiesClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZConfigVars::Clear();
        ZCore::DestroyInstance();
        game = OstrelGame::GetInstance();
        game->DoLogging = false;
        game->registerConfigVars();
        // Set again so that logging is off whatever registerConfigVars left in the field.
        game->DoLogging = false;
        game->RegisterConsoleCommands();
        // ClientId hashes this same text, so the two must change together.
        game->machineName = ZString("TESTPC");
    }

    void TearDown() override
    {
        // EXPECT rather than ASSERT, so that the server and the game are still taken down after a
        // timeout.
        EXPECT_TRUE(WaitFor([] { return ZHTTPManager::GetThreadCount() == 0; }));
        server.Stop();
        ZCore::DestroyInstance();
        ZConfigVars::Clear();
    }

    void SetHost(const std::string& host)
    {
        ASSERT_TRUE(ZConfigVars::SetFromText(host.c_str(), ZHashedString("Web"), ZHashedString("DailiesHost")));
    }

    void Run(const char* line)
    {
        ZWordList words;
        ZConsole::Tokenize(line, words);
        game->ExecuteCommand(words);
        ZConsole::Tokenize("", words);
    }

    // Waits (yielding, with a generous bound) until the condition holds.
    template <class F>
    static bool WaitFor(F done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits for every request thread to end, then runs a frame's late update.
    void NextFrame()
    {
        // On a timeout the ASSERT leaves only this helper: the late update is skipped, but the
        // calling test runs on.
        ASSERT_TRUE(WaitFor([] { return ZHTTPManager::GetThreadCount() == 0; }));
        game->LateUpdate();
    }

    std::vector<std::string> ConsoleLines()
    {
        std::vector<std::string> lines;
        for (i32 i = 0; i < ZConsole::kLineCount; ++i)
        {
            // Blank lines are dropped, so an unused console reads as an empty list and the tests
            // compare printed text only.
            const std::string line = game->Console.GetLine(i).GetText();
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }

    static std::string ClientId()
    {
        // "0x", eight digits and the terminator take 11 of the 16 bytes.
        char text[16];
        std::snprintf(text, sizeof(text), "0x%08x", ZStringUtil::HashELF("TESTPC"));
        return text;
    }

    ZHTTPTestServer server;
    // The game object's player folders in a home of the test's own.
    ZTempHome home;
    OstrelGame* game = nullptr;
};

TEST_F(DailiesClientTest, CheckAndClaimPostTheFormToTheService)
{
    // The mixed case and the extra word show that the command ignores letter case and whatever
    // follows the action.
    struct Case
    {
        const char* line;
        const char* action;
    } cases[] = {{"daily check", "canclaimdaily"}, {"DAILY CLAIM", "claimdaily"}, {"daily cHeCk extra", "canclaimdaily"}};
    server.SetReply(XmlReply("<ok/>"));
    SetHost(server.Host());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The server keeps the requests of earlier cases, so each case checks for exactly one
        // more.
        const size_t before = server.Requests().size();
        Run(c.line);
        NextFrame();
        const std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        const std::string& request = requests.back();
        // The underscores are sent as %5F, and Content-Length counts the encoded form: 64 bytes
        // for canclaimdaily (20 + 21 + 13 + 10), 61 for claimdaily.
        const std::string body = std::string("action=") + c.action + "&context=vtl%5Fclient&id%5Fclient=" + ClientId();
        // rfind with position 0 can match only at the start, so this is a prefix test: the Host
        // header must follow the request line directly.
        EXPECT_EQ(request.rfind("POST /dailies/index.php HTTP/1.1\r\nHost: " + server.Host() + "\r\n", 0), 0u);
        EXPECT_NE(request.find("\r\nReferer: OstDailies\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                               "Content-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n"),
                  std::string::npos);
        EXPECT_EQ(RequestBody(request), body);
    }
}

TEST_F(DailiesClientTest, MissingOrUnknownActionSendsNothing)
{
    server.SetReply(XmlReply("<ok/>"));
    SetHost(server.Host());
    Run("daily");
    Run("daily refund");
    NextFrame();
    // One line for two commands: the missing action is reported, the unknown one is passed over in
    // silence.
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"\"daily\" command requires action"});
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DailiesClientTest, ReplyIsPrintedOnTheMainThreadAtTheNextFrame)
{
    server.SetReply(XmlReply("<dailies status=\"ok\"><daily when=\"today\">claimable</daily></dailies>"));
    SetHost(server.Host());
    Run("daily check");
    // Waits for the thread without NextFrame, because the state between the reply's arrival and
    // the late update is what is checked here.
    ASSERT_TRUE(WaitFor([] { return ZHTTPManager::GetThreadCount() == 0; }));
    // The HTTP thread has handed the reply over and printed nothing.
    EXPECT_TRUE(ConsoleLines().empty());
    EXPECT_EQ(game->PendingDailiesReply, &OstrelGame::PrintDailiesReply);
    game->LateUpdate();
    // Each level indents by four spaces; an element's attributes, text and children stand one
    // level deeper than its bracketed name.
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"[dailies]", "    status: ok", "    [daily]",
                                                        "        when: today", "        claimable"}));
    EXPECT_EQ(game->PendingDailiesReply, nullptr);
    // Delivered once.
    game->LateUpdate();
    EXPECT_EQ(ConsoleLines().size(), 5u);
}

TEST_F(DailiesClientTest, FailuresPrintTheFailureLine)
{
    struct Case
    {
        const char* name;
        std::string host;
        std::string reply;
    } cases[] = {
        {"closed at once", server.Host(), ""},
        {"refused", "127.0.0.1:" + std::to_string(ZHTTPTestServer::UnusedPort()), ""},
        {"error status", server.Host(), "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nno"},
        {"success that is not XML", server.Host(), XmlReply("daily: yes")},
        {"success with an empty body", server.Host(), XmlReply("")},
        {"XML over 1 MiB", server.Host(), XmlReply("<r>" + std::string(1 << 20, 'x') + "</r>")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case expects the same line, so one left from the case before would make the list
        // two long.
        game->Console.ClearLines();
        server.SetReply(c.reply);
        SetHost(c.host);
        Run("daily check");
        NextFrame();
        EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"OST DAILIES CONNECTION FAILED."});
        EXPECT_EQ(game->PendingDailiesReply, nullptr);
    }
}

TEST_F(DailiesClientTest, NoHostFailsAtOnceAndSendsNothing)
{
    // No SetHost here: the host variable is as registration left it. The failure is printed within
    // the command itself, before any late update, and no thread is started.
    Run("daily check");
    EXPECT_EQ(ConsoleLines(), std::vector<std::string>{"OST DAILIES CONNECTION FAILED."});
    EXPECT_EQ(game->PendingDailiesReply, nullptr);
    EXPECT_EQ(ZHTTPManager::GetThreadCount(), 0);
    game->LateUpdate();
    EXPECT_EQ(ConsoleLines().size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DailiesClientTest, OverlappingRequestsPrintTheFirstAnswerOnly)
{
    server.SetReply(XmlReply("<r n=\"1\"/>"));
    SetHost(server.Host());
    Run("daily check");
    Run("daily claim");
    // Both threads have ended before the one late update, so two answers compete for a single
    // pending slot. The later one is dropped, not queued.
    NextFrame();
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(ConsoleLines(), (std::vector<std::string>{"[r]", "    n: 1"}));
    EXPECT_EQ(game->PendingDailiesReply, nullptr);
}

TEST_F(DailiesClientTest, AnswerForAGameThatIsGoneIsDropped)
{
    ZHTTPTestServer::Reply hang;
    hang.hang = true;
    server.SetReply(hang);
    SetHost(server.Host());
    Run("daily check");
    // The request must have reached the server before the game goes, so that its thread is still
    // waiting for an answer when the object is destroyed.
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() == 1; }));
    ZCore::DestroyInstance();
    game = nullptr;
    // The connection ends; its failure finds no game object.
    server.Stop();
    ASSERT_TRUE(WaitFor([] { return ZHTTPManager::GetThreadCount() == 0; }));
    // A new game object gives a late answer somewhere to show up, and gives ConsoleLines a console
    // to read.
    game = OstrelGame::GetInstance();
    game->DoLogging = false;
    game->LateUpdate();
    EXPECT_TRUE(ConsoleLines().empty());
}

TEST_F(DailiesClientTest, DeepAndLongRepliesStayWithinTheBounds)
{
    std::string deep;
    for (int i = 0; i < 70; ++i)
        deep += "<e d=\"" + std::to_string(i) + "\">";
    for (int i = 0; i < 70; ++i)
        deep += "</e>";
    // Indent and text fill 254 bytes; the next character would end at 256.
    const std::string longText = std::string(250, 'x') + "\xC3\xA9" + "\xC3\xA9" + "\xC3\xA9" + "tail";
    // The bound is 255 bytes a line. At level 63 the attribute is indented by 252, so "d: " fills
    // the line and its value is lost. The long attribute keeps 255 - 4 - 3 = 248 letters. The long
    // text stops at 254, since a two-byte character is left out whole rather than split.
    struct Case
    {
        const char* name;
        std::string xml;
        std::vector<std::string> lastLines;
    } cases[] = {
        // Level 63 prints its attribute (cut to 255 bytes), nothing deeper.
        {"deep", deep, {std::string(248, ' ') + "[e]", std::string(252, ' ') + "d: "}},
        {"long attribute", "<r a=\"" + std::string(600, 'y') + "\"/>", {"[r]", "    a: " + std::string(248, 'y')}},
        {"long text", "<r>" + longText + "</r>", {"[r]", "    " + std::string(250, 'x')}},
    };
    SetHost(server.Host());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game->Console.ClearLines();
        server.SetReply(XmlReply(c.xml));
        Run("daily check");
        NextFrame();
        const std::vector<std::string> lines = ConsoleLines();
        // Guards the iterator arithmetic below, which would step before the start of a shorter
        // list.
        ASSERT_GE(lines.size(), c.lastLines.size());
        // Only the tail is compared, as the deep reply prints two lines for each level above it.
        const std::vector<std::string> last(lines.end() - static_cast<long>(c.lastLines.size()), lines.end());
        EXPECT_EQ(last, c.lastLines);
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), 255u);
    }
}

} // namespace
