// Screenshots, opening web pages and folders, and the string-table and
// content dumps.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZPackage.h"
#include "core/ZStreamMgr.h"
#include "core/ZTempString.h"
#include "game/ZBaseGame.h"
#include "game/ZUIHooks.h"
#include "platform/ZDesktop.h"
#include "render/ZBitmap.h"
#include "render/ZRenderer.h"
#include "render/ZScreen.h"

namespace
{
// The final pass's target: the game's screen target, else the renderer's
// target of that name.
ZRenderTarget* FindFinalTarget(ZBaseGame* game)
{
    // The game's own target counts only once it has a texture; until then the search by name goes
    // on.
    if (game->FinalRenderTarget && game->FinalRenderTarget->target.texture)
        return &game->FinalRenderTarget->target;
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!renderer)
        return nullptr;
    const ZHashedString name("__ZOLT_Final_Pass_Texture");
    for (ZRenderTarget* target : renderer->GetRenderTargets())
        if (target && target->name == name && target->texture)
            return target;
    return nullptr;
}

// Only the text is lowered, so the prefix must be given in lower case. A text shorter than the
// prefix fails at its terminating zero, before anything past it is read.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
            return false;
    return true;
}

bool EndsWithNoCase(const char* text, const char* suffix)
{
    const size_t a = std::strlen(text);
    const size_t b = std::strlen(suffix);
    // The length test comes first: without it a short text would make the pointer start before the
    // string.
    return a >= b && strcasecmp(text + a - b, suffix) == 0;
}

// A plain file name: no separators, no drive, not "." or "..".
bool IsPlainFileName(const char* name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    // Backslash and colon are refused as well as the slash, whatever the platform's own separator
    // is.
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            return false;
    return true;
}
}  // namespace

// Returns the path of the written file, or an empty string when any stage fails. The picture goes
// from the render target to a buffer of colours, then into a bitmap, then to disk.
ZString ZBaseGame::TakeScreenshotLegacy()
{
    if (IsLoggingEnabled())
        ZLog::LogToFile("Taking screenshot (legacy path)");
    ZRenderTarget* target = FindFinalTarget(this);
    ZRenderer* renderer = ZRenderer::GetExisting();
    if (!target || !renderer || target->width <= 0 || target->height <= 0)
        return ZString();

    const i32 width = target->width;
    const i32 height = target->height;
    // Widened before multiplying, so a large target cannot overflow 32 bits.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    u32* colors = static_cast<u32*>(std::malloc(count * sizeof(u32)));
    if (!colors)
        return ZString();
    // Filled with opaque black first, so pixels the read does not write have a defined colour.
    for (size_t i = 0; i < count; ++i)
        colors[i] = 0xFF000000u;
    // While the final pass is skipped the back buffer (of the final
    // target's size) holds the picture.
    ZGfxTexture* shown = FinalPassSkipped ? renderer->GetBackBuffer() : target->texture;
    // The size is passed in bytes: four for each pixel.
    renderer->ReadRenderTarget(shown, colors, static_cast<u32>(count * sizeof(u32)),
                               ZHashedString("__ZOLT_Final_Pass_Texture"));

    ZBitmap bitmap;
    if (!bitmap.CreateDIB(width, height, 3, 24))
    {
        std::free(colors);
        return ZString();
    }
    // The buffer is stored row by row: in a picture 640 wide, pixel (2, 1) is entry 642.
    for (i32 y = 0; y < height; ++y)
        for (i32 x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, colors[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
    std::free(colors);

    char folder[ZFileUtil::kMaxPath];
    if (!GetUserFolderPath(GetScreenshotsFolder(), folder, sizeof(folder), GetProductName(), true))
        return ZString();
    char path[ZFileUtil::kMaxPath];
    // Takes the first number whose file cannot be opened for reading, so earlier screenshots are
    // kept: with 0000 and 0001 present the next is 0002. Four digits are a minimum; after 9999 the
    // number just grows longer.
    for (i32 n = 0; n < INT_MAX; ++n)
    {
        const i32 written = std::snprintf(path, sizeof(path), "%s%s%04d.bmp", folder, GetScreenshotPrefix(), n);
        // A path that does not fit is given up rather than used cut short, which could name
        // another file.
        if (written < 0 || static_cast<u32>(written) >= sizeof(path))
            return ZString();
        FILE* existing = ZFileUtil::OpenFile(path, "rb");
        if (!existing)
            break;
        std::fclose(existing);
    }
    if (!bitmap.SaveBMP(path))
        return ZString();
    return ZString(path);
}

// Returns false for a refused target, otherwise what the desktop call reports. A web address goes
// on as it was given, while a local path is replaced by its resolved form.
bool ZBaseGame::OpenURL(ZString target)
{
    const char* text = target.GetText();
    if (IsLoggingEnabled())
        ZLog::LogToFile(ZTempString::Format("Opening URL %s in a new window", text));

    // Only web addresses and what lies in the player's own folder are
    // handed to the desktop: never a program, a script or an option.
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20)
        {
            ZLog::LogLine("OpenURL: refused a target holding control characters");
            return false;
        }
    ZString opened;
    if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://"))
    {
        opened = target;
    }
    else
    {
        char product[ZFileUtil::kMaxPath];
        char resolved[ZFileUtil::kMaxPath];
        char productReal[PATH_MAX];
        char targetReal[PATH_MAX];
        struct stat info;
        // Both paths go through realpath() before they are compared, so ".." and symbolic links
        // are gone, and a path that does not exist is refused. The character after the shared
        // prefix must be a slash or the end: otherwise "/home/u/Game2" would pass for
        // "/home/u/Game". The product folder comes first because the buffer "resolved" is then
        // reused for the target. Only folders and regular .ini or .txt files are accepted.
        const bool inside =
            GetUserFolderPath(nullptr, product, sizeof(product), GetProductName(), false) &&
            ZFileUtil::ResolvePath(product, resolved, sizeof(resolved)) && realpath(resolved, productReal) &&
            ZFileUtil::ResolvePath(text, resolved, sizeof(resolved)) && realpath(resolved, targetReal) &&
            std::strncmp(targetReal, productReal, std::strlen(productReal)) == 0 &&
            (targetReal[std::strlen(productReal)] == '/' || targetReal[std::strlen(productReal)] == 0) &&
            stat(targetReal, &info) == 0 &&
            (S_ISDIR(info.st_mode) ||
             (S_ISREG(info.st_mode) && (EndsWithNoCase(targetReal, ".ini") || EndsWithNoCase(targetReal, ".txt"))));
        if (!inside)
        {
            ZLog::LogLine(ZTempString::Format(
                "OpenURL: refused \"%s\": only http:// and https:// addresses and the game's own folders open",
                text));
            return false;
        }
        // The resolved path is opened, not the text as given, so what opens is what was checked.
        opened = ZString(targetReal);
    }

    // Full screen is left only after the target is accepted, so a refusal does not disturb the
    // display.
    if (Fullscreen)
        ToggleFullscreen();
    return ZDesktop::OpenWithSystem(opened.GetText());
}

// Writes the folder's path with a trailing slash. It is empty after a failure to find the parent
// or to fit the buffer, but stays in place when only creating the folder fails, so the caller can
// name it in a message.
bool ZBaseGame::GetStringTableFolder(char* out, u32 outSize, bool create)
{
    if (!out || outSize == 0)
        return false;
    out[0] = 0;
    char folder[ZFileUtil::kMaxPath];
    if (!GetUserFolderPath(GetLocalizationFolder(), folder, sizeof(folder), GetProductName(), create))
        return false;
    // "English/" is joined directly, so the parent path must already end in a separator.
    const i32 n = std::snprintf(out, outSize, "%sEnglish/", folder);
    if (n <= 0 || static_cast<u32>(n) >= outSize)
    {
        out[0] = 0;
        return false;
    }
    return !create || ZFileUtil::CreateFolder(out);
}

// False means only that the folder was not available. A table that cannot be read or written is
// skipped and the result is still true.
bool ZBaseGame::DumpStringTables()
{
    // Every table goes into the one folder; when it cannot be made (or its
    // path does not fit), nothing is written.
    char folder[ZFileUtil::kMaxPath];
    if (!GetStringTableFolder(folder, sizeof(folder), true))
    {
        ZLog::LogLine(ZTempString::Format("DumpStringTables: the folder \"%s\" could not be made; nothing written",
                                          folder[0] ? folder : "Localization/English"));
        return false;
    }
    ZArray<ZString> names;
    ZUIHooks::Get()->GetStringFiles(names);
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    for (const ZString& name : names)
    {
        const char* fileName = name.GetText();
        // A listed name that no stream source holds is passed over silently.
        if (streams->FindSource(fileName, false) < 0)
            continue;
        // The file's name becomes a file in the dump folder: one that would
        // leave it is not written.
        if (!IsPlainFileName(fileName))
        {
            ZLog::LogLine(ZTempString::Format("DumpStringTables: %s skipped, its name leaves the dump folder", fileName));
            continue;
        }
        char* bytes = nullptr;
        i32 size = -1;
        // The buffer belongs to this loop from here on, so each way out of the iteration must free
        // it.
        streams->ReadFile(fileName, &bytes, &size);
        if (!bytes || size < 0)
        {
            std::free(bytes);
            continue;
        }
        char path[ZFileUtil::kMaxPath];
        const i32 n = std::snprintf(path, sizeof(path), "%s%s", folder, fileName);
        FILE* out = n > 0 && static_cast<u32>(n) < sizeof(path) ? ZFileUtil::OpenFile(path, "wb") : nullptr;
        if (out)
        {
            std::fwrite(bytes, 1, static_cast<size_t>(size), out);
            std::fclose(out);
            const i32 length = name.Length();
            // Drops the last four characters, meant for a dot and a three-letter extension:
            // "General.txt" becomes "General". A name of four characters or fewer gives an empty
            // stem.
            const ZString stem = length > 4 ? name.Left(length - 4) : ZString();
            Console.AddLine(ZTempString::Format("String table \"%s\" dumped to %s", stem.GetText(), path));
        }
        else
            ZLog::LogLine(ZTempString::Format("DumpStringTables: %s could not be written", fileName));
        std::free(bytes);
    }
    return true;
}

void ZBaseGame::DumpAllContent()
{
    Console.AddLine("Dumping all content...");
    char folder[ZFileUtil::kMaxPath];
    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    bool haveFolder = false;
    for (u32 i = 0; i < streams->GetSourceCount(); ++i)
    {
        // Sources that are not packages give null and are skipped.
        ZPackage* package = streams->GetPackageSource(i);
        if (!package)
            continue;
        // The folder is looked up and created at the first package, so without packages none is
        // made. Later packages reuse the same path.
        if (!haveFolder)
        {
            if (!GetUserFolderPath(GetContentDumpFolder(), folder, sizeof(folder), GetProductName(), true))
                break;
            // The package joins the folder and each entry with a separator.
            const size_t n = std::strlen(folder);
            if (n > 0 && (folder[n - 1] == '\\' || folder[n - 1] == '/'))
                folder[n - 1] = 0;
            haveFolder = true;
        }
        package->DumpContents(folder);
    }
    Console.AddLine("...done!");
}
