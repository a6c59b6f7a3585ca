#include "game/ZConsole.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ZHashedString.h"
#include "core/ZFileUtil.h"
#include "core/ZINIFile.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "platform/ZPlatform.h"

ZConsole::ZConsole()
{
    memset(lines, 0, sizeof(lines));
    memset(history, 0, sizeof(history));
}

ZConsole::~ZConsole() = default;

// Bytes of the character that starts at p: an inline code (0x7F and twelve
// bytes of data) or one UTF-8 sequence; never past the end.
static i32 CharSize(const char* p, i32 remaining)
{
    const u8 lead = static_cast<u8>(*p);
    i32 size = 1;
    if (lead == ZString::kInlineCodeByte)
        size = ZString::kInlineCodeSize;
    else if (lead >= 0xC0)
        while (size < remaining && (static_cast<u8>(p[size]) & 0xC0) == 0x80)
            ++size;
    return size < remaining ? size : remaining;
}

void ZConsole::ScrollIn(const char* piece, i32 length)
{
    // Caller holds the lock; length <= kLineBytes.
    memmove(lines[0], lines[1], sizeof(lines[0]) * (kLineCount - 1));
    memcpy(lines[kLineCount - 1], piece, static_cast<size_t>(length));
    lines[kLineCount - 1][length] = 0;
}

void ZConsole::AddLine(const char* text)
{
    if (!text)
        text = "";
    std::lock_guard<std::mutex> lock(linesMutex);
    const char* piece = text;
    for (;;)
    {
        const char* end = strchr(piece, '\n');
        const i32 length = static_cast<i32>(end ? end - piece : static_cast<i32>(strlen(piece)));

        // A piece that does not fit one entry continues in the next ones.
        i32 start = 0;
        do
        {
            i32 taken = 0;
            while (start + taken < length)
            {
                const i32 size = CharSize(piece + start + taken, length - start - taken);
                if (taken + size > kLineBytes)
                    break;
                taken += size;
            }
            ScrollIn(piece + start, taken);
            start += taken;
        } while (start < length);

        if (!end)
            break;
        piece = end + 1;
    }
}

// Copies at most maxBytes bytes of the text, never cutting a character.
static void CopyWhole(char* out, const char* text, i32 maxBytes)
{
    const i32 length = static_cast<i32>(strlen(text));
    i32 taken = 0;
    while (taken < length)
    {
        const i32 size = CharSize(text + taken, length - taken);
        if (taken + size > maxBytes)
            break;
        taken += size;
    }
    memcpy(out, text, static_cast<size_t>(taken));
    out[taken] = 0;
}

void ZConsole::WriteBanner()
{
    ZBaseGame* game = ZBaseGame::GetExistingGame();
    if (!game)
        return;
    char banner[4][kLineBytes + 1];
    snprintf(banner[0], sizeof(banner[0]), "%s %s", game->GetGameName(), game->GetVersionString());
    snprintf(banner[1], sizeof(banner[1]), "%s %s", game->GetEngineName(), game->GetEngineVersionString());
    snprintf(banner[2], sizeof(banner[2]), "%s %s", game->GetNoticeLine(), game->GetAuthorName());
    snprintf(banner[3], sizeof(banner[3]), " ");
    std::lock_guard<std::mutex> lock(linesMutex);
    for (i32 i = 0; i < 4; ++i)
        CopyWhole(lines[kLineCount - 4 + i], banner[i], kLineBytes);
}

static const char* HistoryKey(i32 index)
{
    static char key[24];
    snprintf(key, sizeof(key), "MemoryLine%02d", index);
    return key;
}

// Whether the text (up to its first zero byte, as the INI reading reads
// it) holds a line other than blank ones and comments.
static bool HoldsLines(const char* text, u32 size)
{
    bool lineStart = true;
    bool comment = false;
    for (u32 pos = size >= 3 && !std::memcmp(text, "\xEF\xBB\xBF", 3) ? 3 : 0; pos < size && text[pos]; ++pos)
    {
        const char c = text[pos];
        if (c == '\r' || c == '\n')
        {
            lineStart = true;
            comment = false;
        }
        else if (comment || c == ' ' || c == '\t' || c == '\v' || c == '\f')
            continue;
        else if (lineStart && c == ';')
            comment = true;
        else
            return true;
    }
    return false;
}

void ZConsole::LoadHistory(const char* path)
{
    damagedHistory.Forget();
    if (!path || !*path)
        return;
    ZFileUtil::RemoveStaleTemporaries(path);
    errno = 0;
    FILE* in = ZFileUtil::OpenFile(path, "rb");
    if (!in)
    {
        if (errno == 0 || errno == ENOENT || errno == ENOTDIR)
            return; // no history yet
        ZLog::LogLine(ZTempString::Format("The console history %s cannot be opened (%s); it is not read.", path,
                                          std::strerror(errno)));
        damagedHistory.Note(path);
        return;
    }
    char* text = nullptr;
    // A folder or a file beyond the limit is named by the read.
    const u32 size = ZFileUtil::ReadWholeFile(in, &text, ZFileUtil::kMaxSettingsFileBytes, path);
    std::fclose(in);
    if (!text)
    {
        damagedHistory.Note(path);
        return;
    }
    // The INI reading stops at a zero byte (a zero-filled file, or one saved
    // as UTF-16): what it reads applies, and the file is kept beside before
    // the history is written over it.
    if (std::memchr(text, 0, size))
    {
        ZLog::LogLine(ZTempString::Format("The console history %s is damaged (it holds zero bytes); the entries "
                                          "before the first zero byte are read.",
                                          path));
        damagedHistory.Note(path);
    }
    const bool filled = HoldsLines(text, size);
    ZINIFile file;
    file.LoadINIText(text, size);
    std::free(text);
    bool read = false;
    for (i32 i = 0; i < kHistoryCount; ++i)
    {
        ZString value;
        if (file.GetValue(ZHashedString(), ZHashedString(HistoryKey(i)), value))
        {
            CopyWhole(history[i], value.GetText(), kMaxLineChars);
            read = true;
        }
    }
    // Lines none of which is an entry (commands written by hand, another
    // program's file) are kept: the history written would hold none of them.
    if (filled && !read && !damagedHistory.IsNoted())
    {
        const char* slash = std::strrchr(path, '/');
        ZLog::LogLine(ZTempString::Format("The console history %s is not one the game wrote (none of its lines is a "
                                          "history entry); it is kept beside as %s.damaged when the history is next "
                                          "written.",
                                          path, slash ? slash + 1 : path));
        damagedHistory.Note(path);
    }
}

bool ZConsole::SaveHistory(const char* path)
{
    if (!damagedHistory.KeepBesideBeforeWriting(path))
        return false;
    ZINIFile file;
    i32 number = 0;
    for (i32 i = 0; i < kHistoryCount; ++i)
        if (history[i][0])
            file.SetValue(ZHashedString(), ZHashedString(HistoryKey(number++)), history[i]);
    if (!file.Write(path))
        return false;
    // The lines that end the process name it from here on.
    ZPlatform::NoteFileWritten(path);
    return true;
}

ZString ZConsole::GetLine(i32 index) const
{
    if (index < 0 || index >= kLineCount)
        return ZString();
    std::lock_guard<std::mutex> lock(linesMutex);
    return ZString(lines[index]);
}

void ZConsole::ClearLines()
{
    std::lock_guard<std::mutex> lock(linesMutex);
    memset(lines, 0, sizeof(lines));
}

const char* ZConsole::GetHistoryEntry(i32 index) const
{
    if (index < 0 || index >= kHistoryCount)
        return "";
    return history[index];
}

// ---------------------------------------------------------------------------
// Tokenizing

namespace
{
// The shared working buffer: a typed line fits the fixed part; a longer text
// (a long command line) gets a heap block that is kept for later calls.
struct ZTokenBuffer
{
    char fixed[ZConsole::kTokenBufferSize] = {};
    char* large = nullptr;
    size_t largeSize = 0;

    ~ZTokenBuffer() { delete[] large; }

    char* Hold(const char* text)
    {
        const size_t size = strlen(text) + 1;
        char* buffer = fixed;
        if (size > sizeof(fixed))
        {
            if (size > largeSize)
            {
                delete[] large;
                large = new char[size];
                largeSize = size;
            }
            buffer = large;
        }
        memmove(buffer, text, size); // the text may be a word of the last call
        return buffer;
    }
};

ZTokenBuffer s_tokens;
} // namespace

static bool IsTokenSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}

bool ZConsole::Tokenize(const char* text, ZWordList& words)
{
    words.Reset();
    char* p = s_tokens.Hold(text ? text : "");
    bool endedBySpace = false;
    for (;;)
    {
        while (*p && IsTokenSpace(*p))
            *p++ = 0;
        if (!*p)
            break;

        char* word;
        const char quote = *p;
        if (quote == '"' || quote == '\'')
        {
            word = ++p;
            char* close = strchr(p, quote);
            if (close)
            {
                *close = 0;
                endedBySpace = true;
                p = close + 1;
            }
            else
            {
                p += strlen(p);
            }
        }
        else
        {
            word = p;
            while (*p && !IsTokenSpace(*p))
                ++p;
            if (*p)
            {
                *p++ = 0;
                endedBySpace = true;
            }
        }
        words.Add(word);
    }
    return endedBySpace;
}
