// The engine's client of the maker's event and code service ("Kestrin",
// its code side "Lyrem"): a handshake that returns a key, then the request
// of the operation with that key; both are form-encoded POSTs whose XML
// replies arrive on the requests' own HTTP threads.
//
// Thread safety: the pending exchange (fields, reply callback, host and
// client id) is written on the main thread and read and cleared on HTTP
// threads, always under the game object's pendingMutex. The callbacks get
// the game object as their data; they act only while that object is the
// live one (a lock held across each callback keeps the destructor from
// running under it), so a reply that arrives late never touches a deleted
// game object. The clipboard belongs to the main thread: a link from a
// reply waits there until the frame services put it on the clipboard.
#include <cstdio>
#include <mutex>

#include "core/ZHTTP.h"
#include "core/ZLog.h"
#include "core/ZStringUtil.h"
#include "core/ZXMLParser.h"
#include "game/ZBaseGame.h"
#include "game/ZClipboard.h"

namespace
{
const char kServicePath[] = "/kest/dev/index.php";
const char kReferer[] = "Kestrin";
const char kFormType[] = "application/x-www-form-urlencoded";
const char kContext[] = "vtl_client";
const f32 kTimeoutSeconds = 10.0f;

// The game object whose web replies are delivered. Recursive: a callback
// may end in another callback on the same thread (a request that cannot
// start reports its failure at once).
std::recursive_mutex gLiveMutex;
ZBaseGame* gLiveGame = nullptr;

// Holds the live-game lock for a callback's whole run.
class LiveGame
{
public:
    explicit LiveGame(void* data) : lock(gLiveMutex)
    {
        game = data && data == gLiveGame ? static_cast<ZBaseGame*>(data) : nullptr;
    }
    ZBaseGame* Get() const { return game; }

private:
    std::unique_lock<std::recursive_mutex> lock;
    ZBaseGame* game;
};

void WebThreadEntry()
{
    if (ZCore* core = ZCore::GetExisting())
        core->OnWebThreadEntry();
}

// Parses a reply body (null counts as an empty document) into root.
void ParseReply(const char* body, ZXMLNode& root)
{
    const char* cursor = body ? body : "";
    ZXMLParser::Parse(root, &cursor, true);
}

// Posts the form to the service with the given reply callback.
void Post(ZBaseGame* game, const ZString& host, const ZMap<ZString, ZString>& form, ZHTTPSuccessFn onReply)
{
    if (host.IsEmpty())
    {
        ZLog::LogLine("Kestrin: no host is set (setting KestrinHost in [Web])");
        ZBaseGame::OnKestrinFailed(game);
        return;
    }
    const ZString body = ZHTTPRequest::BuildFormBody(form);
    ZHTTPRequest request;
    request.state = 1;
    request.method = kHTTPPost;
    request.host = host.GetText();
    request.path = kServicePath;
    request.referer = kReferer;
    request.contentType = kFormType;
    request.body = body.GetText();
    request.bodyLength = body.Length();
    request.timeout = kTimeoutSeconds;
    request.onSuccess = onReply;
    request.successData = game;
    request.onFailure = &ZBaseGame::OnKestrinFailed;
    request.failureData = game;
    ZHTTPManager::StartRequest(request);
}
} // namespace

void ZBaseGame::AttachWebClient()
{
    ZHTTPManager::SetThreadEntryHook(&WebThreadEntry);
    std::lock_guard<std::recursive_mutex> lock(gLiveMutex);
    gLiveGame = this;
}

void ZBaseGame::DetachWebClient()
{
    std::lock_guard<std::recursive_mutex> lock(gLiveMutex);
    if (gLiveGame == this)
        gLiveGame = nullptr;
}

ZString ZBaseGame::GetClientId()
{
    const ZString& name = debugMachineName.IsEmpty() ? machineName : debugMachineName;
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", ZStringUtil::HashELF(name.GetText()));
    return ZString(text);
}

void ZBaseGame::KestrinHandshake(ZMap<ZString, ZString> fields, ZKestrinReplyFn reply)
{
    // The setting and the machine names belong to the main thread: the
    // exchange takes its own copies here.
    const char* hostText = ZHashedString::FromValue(KestrinHost).GetString();
    const ZString host(KestrinHost == ZHashedString::kNullValue || !hostText ? "" : hostText);
    const ZString clientId = GetClientId();
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pendingFields = fields;
        pendingReply = reply;
        pendingHost = host;
        pendingClientId = clientId;
    }
    ZMap<ZString, ZString> form;
    form.Insert(ZString("action"), ZString("handshake"));
    form.Insert(ZString("context"), ZString(kContext));
    form.Insert(ZString("id_client"), clientId);
    Post(this, host, form, &ZBaseGame::OnKestrinHandshakeReply);
}

void ZBaseGame::OnKestrinHandshakeReply(const char* body, i32 expectedTotal, void* data)
{
    LiveGame live(data);
    ZBaseGame* game = live.Get();
    if (!game)
        return;
    game->OnWebThreadEntry();
    ZXMLNode root;
    ParseReply(body, root);
    const ZString key = root.GetChild("kestrin").GetChild("kest_action").GetAttribute("key");
    game->LyremRequest(key);
}

void ZBaseGame::LyremRequest(ZString key)
{
    ZMap<ZString, ZString> pending;
    ZString host;
    ZString clientId;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        pending = pendingFields;
        pendingFields.Clear();
        host = pendingHost;
        clientId = pendingClientId;
    }
    if (clientId.IsEmpty())
        clientId = GetClientId();
    ZMap<ZString, ZString> form;
    form.Insert(ZString("context"), ZString(kContext));
    form.Insert(ZString("id_client"), clientId);
    form.Insert(ZString("key_act"), key);
    // A pending field of the same name replaces the one above.
    for (const auto& field : pending)
        form.Insert(field.key, field.value);
    Post(this, host, form, &ZBaseGame::OnLyremReply);
}

void ZBaseGame::OnLyremReply(const char* body, i32 expectedTotal, void* data)
{
    LiveGame live(data);
    ZBaseGame* game = live.Get();
    if (!game)
        return;
    game->OnWebThreadEntry();
    ZXMLNode root;
    ParseReply(body, root);
    ZKestrinReplyFn reply;
    {
        std::lock_guard<std::mutex> lock(game->pendingMutex);
        reply = game->pendingReply;
        game->pendingReply = nullptr;
    }
    if (reply)
        reply(root, game);
}

void ZBaseGame::OnKestrinFailed(void* data)
{
    LiveGame live(data);
    ZBaseGame* game = live.Get();
    if (!game)
        return;
    game->OnWebThreadEntry();
    game->Console.AddLine("KESTRIN CONNECTION FAILED.");
    std::lock_guard<std::mutex> lock(game->pendingMutex);
    game->pendingFields.Clear();
    game->pendingReply = nullptr;
}

void ZBaseGame::OnKestrinEventReply(ZXMLNode& reply, ZBaseGame* game)
{
    if (!game)
        return;
    ZXMLNode::PrintToConsole(game->Console, reply, 0);
    const ZString url = reply.GetChild("kestrin").GetChild("kest_event").GetAttribute("url");
    if (!url.IsEmpty())
        game->PutTextOnClipboard(url);
}

void ZBaseGame::PutTextOnClipboard(const ZString& text)
{
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingClipboard = text;
    hasPendingClipboard = true;
}

void ZBaseGame::ApplyWebClipboard()
{
    ZString text;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        if (!hasPendingClipboard)
            return;
        text = pendingClipboard;
        pendingClipboard = ZString();
        hasPendingClipboard = false;
    }
    // The platform's clipboard needs no window.
    ZClipboard::SetString(nullptr, text);
}
