// The last-save text and the save's thumbnail picture.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "game/ZUIHooks.h"
#include "game/app/OstrelGame.h"
#include "render/ZTextureImage.h"
#include "render/ZTextureMgr.h"

namespace
{
// The search goes on after the inserted text, so a replacement that itself contains the marker is
// not replaced again. The marker must not be empty: an empty one is found at every position and
// the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

ZString OstrelGame::GetLastSaveText()
{
    static const ZHashedString kFile("OstrelMenus");
    static const ZHashedString kSection("PauseMenu");
    ZUIHooks* loc = ZUIHooks::Get();
    std::string text = loc->GetString(kFile, kSection, ZHashedString("LastSave")).GetText();
    const ZString where = loc->GetString(kFile, kSection, ZHashedString("AtCheckpoint"));
    // The save's time is not kept.
    ReplaceAll(text, "%1", "some time ago");
    // Filled in after "%1", so a "%1" inside the checkpoint text would stay as it is.
    ReplaceAll(text, "%2", where.GetText());
    return ZString(text.c_str());
}

bool OstrelGame::BuildThumbnailPath(const char* savesFolder, char* out, u32 outSize)
{
    if (!out || outSize == 0)
        return false;
    // snprintf returns the length the whole text needs, without its terminator, so a result equal
    // to outSize is already cut short. "Saves/" with "autosave.bmp" is 18 characters: outSize 18
    // fails and 19 is enough.
    const int n = std::snprintf(out, outSize, "%s%s", savesFolder ? savesFolder : "", "autosave.bmp");
    if (n < 0 || static_cast<u32>(n) >= outSize)
    {
        // Leaves an empty string and not a cut path, in case the result is ignored.
        out[0] = 0;
        return false;
    }
    return true;
}

// A null game, a missing folder, a path that is too long and a missing file all leave found false
// and end at blank.bmp.
void OstrelGame::LoadSaveThumbnail(OstrelGame* game)
{
    static const ZHashedString kThumbnail("Texture_Thumbnail");
    ZTextureMgr* textures = ZTextureMgr::GetInstance();
    char folder[ZFileUtil::kMaxPath];
    char path[ZFileUtil::kMaxPath];
    bool found = false;
    if (game && game->GetUserFolderPath("Saves/", folder, sizeof(folder), game->GetProductName(), true))
    {
        // A path cut short could name another file: such a save has no
        // picture.
        if (BuildThumbnailPath(folder, path, sizeof(path)))
            found = ZFileUtil::FileExists(path);
        else
            ZLog::LogLine("Save thumbnail: the saves folder's path is too long; blank.bmp stands in");
    }
    // Done on every path before the name is acquired again, so an earlier picture does not stay
    // under it.
    textures->ReleaseTexture(kThumbnail);
    // The saves folder's own file, read by its full path (the content
    // sources would find a mod's file of that name first).
    if (found)
    {
        ZTextureImage image;
        char* bytes = nullptr;
        u32 size = 0;
        if (FILE* file = ZFileUtil::OpenFile(path, "rb"))
        {
            size = ZFileUtil::ReadWholeFile(file, &bytes, ZFileUtil::kMaxContentFileBytes, path);
            std::fclose(file);
        }
        const bool decoded = bytes && ZLoadBMP(reinterpret_cast<const u8*>(bytes), size, image, path);
        // Also right when the file did not open, as freeing null does nothing. The image is used
        // after this, so it must not point into these bytes.
        std::free(bytes);
        if (decoded)
        {
            ZTexture* texture = textures->AcquireBlankTexture(kThumbnail, static_cast<i32>(image.width),
                                                              static_cast<i32>(image.height));
            if (texture)
                texture->CreateFromImage(image, path);
            return;
        }
        // Reached when the file exists but could not be opened, read or decoded; the blank picture
        // is then acquired below.
        ZLog::LogLine("Save thumbnail: autosave.bmp could not be read; blank.bmp stands in");
    }
    textures->AcquireTexture("blank.bmp", kThumbnail);
}
