// The game's daily-challenge client: the console's "daily" asks the
// service whether today's challenge may be claimed, or claims it, and
// prints the XML reply.
//
// Threads: a request runs on its own HTTP thread, whose callbacks only hand
// the reply bytes (or the failure) to the game object's inbox under the
// inbox lock, and only while that game object is the live one (the
// destructor detaches it under the same lock). Everything else (the
// waiting callback, the parse, the console lines) belongs to the main
// thread, which empties the inbox in the next frame's late update.
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "core/ZHTTP.h"
#include "core/ZLog.h"
#include "core/ZXMLParser.h"
#include "game/app/OstrelGame.h"

namespace
{
const char kDailiesPath[] = "/dailies/index.php";
const char kDailiesReferer[] = "OstDailies";
const char kFormType[] = "application/x-www-form-urlencoded";
const char kContext[] = "vtl_client";
const char kFailedLine[] = "OST DAILIES CONNECTION FAILED.";
const f32 kTimeoutSeconds = 10.0f;
// The reply printer's bounds: 4 spaces per level fill 252 of a line's 255
// bytes at the deepest level printed.
const i32 kMaxPrintDepth = 63;
const i32 kMaxLineBytes = 255;

struct DailiesAnswer
{
    bool failed = false;
    std::string body;
};

std::mutex gInboxMutex;
OstrelGame* gLiveGame = nullptr;
std::deque<DailiesAnswer> gInbox;

// Hands an answer to the live game object; one for another (or no) game
// object is dropped.
void HandOver(void* data, DailiesAnswer answer)
{
    std::lock_guard<std::mutex> lock(gInboxMutex);
    if (!data || data != gLiveGame)
        return;
    gInbox.push_back(std::move(answer));
}

ZString HostSetting(u32 value)
{
    const char* text = ZHashedString::FromValue(value).GetString();
    return ZString(value == ZHashedString::kNullValue || !text ? "" : text);
}
} // namespace

void OstrelGame::AttachDailiesClient()
{
    std::lock_guard<std::mutex> lock(gInboxMutex);
    if (gLiveGame != this)
        gInbox.clear();
    gLiveGame = this;
}

void OstrelGame::DetachDailiesClient()
{
    std::lock_guard<std::mutex> lock(gInboxMutex);
    if (gLiveGame != this)
        return;
    gLiveGame = nullptr;
    gInbox.clear();
}

void OstrelGame::Cmd_Daily(ZWordList& words)
{
    OstrelGame* game = GetExisting();
    if (!game)
        return;
    if (words.Count() < 2)
    {
        game->Console.AddLine("\"daily\" command requires action");
        return;
    }
    const ZString action(words[1] ? words[1] : "");
    ZMap<ZString, ZString> form;
    if (action.EqualsNoCase("Check"))
        form.Insert(ZString("action"), ZString("canclaimdaily"));
    else if (action.EqualsNoCase("Claim"))
        form.Insert(ZString("action"), ZString("claimdaily"));
    else
        return;
    game->SendDailiesRequest(form, &OstrelGame::PrintDailiesReply);
}

void OstrelGame::SendDailiesRequest(ZMap<ZString, ZString> fields, DailiesReplyFn reply)
{
    AttachDailiesClient();
    PendingDailiesReply = reply;
    const ZString host = HostSetting(DailiesHost);
    if (host.IsEmpty())
    {
        // Nothing to ask: the failure shows at once.
        ZLog::LogLine("Dailies: no host is set (setting DailiesHost in [Web])");
        Console.AddLine(kFailedLine);
        PendingDailiesReply = nullptr;
        return;
    }
    fields.FindOrInsert(ZString("context")) = ZString(kContext);
    fields.FindOrInsert(ZString("id_client")) = GetClientId();
    const ZString body = ZHTTPRequest::BuildFormBody(fields);

    ZHTTPRequest request;
    request.state = 1;
    request.method = kHTTPPost;
    request.host = host.GetText();
    request.path = kDailiesPath;
    request.referer = kDailiesReferer;
    request.contentType = kFormType;
    request.body = body.GetText();
    request.bodyLength = body.Length();
    request.rangeStart = 0;
    request.timeout = kTimeoutSeconds;
    request.onSuccess = &OstrelGame::OnDailiesReply;
    request.successData = this;
    request.onFailure = &OstrelGame::OnDailiesFailed;
    request.failureData = this;
    ZHTTPManager::StartRequest(request);
}

void OstrelGame::OnDailiesReply(const char* body, i32 expectedTotal, void* game)
{
    (void)expectedTotal;
    DailiesAnswer answer;
    if (body)
    {
        // A body the parser would refuse is kept only far enough for the
        // parser to see that.
        const size_t limit = static_cast<size_t>(ZXMLParser::kMaxReplyBytes) + 1;
        answer.body.assign(body, strnlen(body, limit));
    }
    HandOver(game, std::move(answer));
}

void OstrelGame::OnDailiesFailed(void* game)
{
    DailiesAnswer answer;
    answer.failed = true;
    HandOver(game, std::move(answer));
}

void OstrelGame::DeliverDailies()
{
    std::deque<DailiesAnswer> answers;
    {
        std::lock_guard<std::mutex> lock(gInboxMutex);
        if (gLiveGame != this)
            return;
        answers.swap(gInbox);
    }
    for (const DailiesAnswer& answer : answers)
    {
        DailiesReplyFn reply = PendingDailiesReply;
        if (!reply)
            continue;
        PendingDailiesReply = nullptr;
        if (answer.failed)
        {
            Console.AddLine(kFailedLine);
            continue;
        }
        // A reply that is too long to parse, or holds no element at all (not
        // XML), is a failure like any other bad reply.
        ZXMLNode root;
        if (!ZXMLParser::Parse(root, answer.body.data(), static_cast<i32>(answer.body.size()), true) ||
            (root.GetChildren().Count() == 0 && root.GetAttributes().Count() == 0))
        {
            ZLog::LogLine("Dailies: the reply is not an XML reply the client can read");
            Console.AddLine(kFailedLine);
            continue;
        }
        reply(root, this);
    }
}

void OstrelGame::LateUpdate()
{
    ZBaseGame::LateUpdate();
    DeliverDailies();
}

void OstrelGame::PrintDailiesReply(ZXMLNode& reply, OstrelGame* game)
{
    PrintReplyTree(game, reply, 0);
}

void OstrelGame::PrintReplyTree(OstrelGame* game, ZXMLNode node, i32 depth)
{
    if (!game)
        return;
    if (ZXMLNode::PrintToConsole(game->Console, node, depth, kMaxPrintDepth, kMaxLineBytes))
        ZLog::LogLine("Dailies: the reply is deeper than 63 levels; the deeper elements are not printed");
}
