/*
 * Finds content files by name across an ordered list of sources, each either a package or a
 * folder, and the first source holding the name wins. ReadFile, OpenFile and GetFileLocation all
 * start with FindSource, then hand over to the package or open the folder file whose path
 * FindSource left in pathBuffer. That buffer is shared state, so no other lookup may come between
 * the search and its use. A name found nowhere goes to the error callback, which writes to the log
 * unless replaced.
 */
#include "core/ZStreamMgr.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZPackage.h"
#include "core/ZStringUtil.h"
#include "core/ZTempString.h"

namespace
{
ZStreamMgr* s_instance = nullptr;
ZStreamMgr::ErrorCallback s_errorCallback = &ZStreamMgr::DefaultErrorCallback;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// The file-system form of an engine path, so that a caller can open it with
// the C runtime directly.
void SetResolvedPath(ZString& out, const char* path)
{
    char resolved[ZFileUtil::kMaxPath];
    // A path that cannot be resolved is passed on as it was given.
    if (ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
        out = resolved;
    else
        out = path;
}
} // namespace

ZStreamMgr* ZStreamMgr::GetInstance()
{
    if (!s_instance)
        s_instance = new ZStreamMgr();
    return s_instance;
}

void ZStreamMgr::DestroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

ZStreamMgr::~ZStreamMgr()
{
    ClearSources();
}

void ZStreamMgr::SetErrorCallback(ErrorCallback callback)
{
    // Null restores the default, so ReportMissing can call the pointer without a check.
    s_errorCallback = callback ? callback : &DefaultErrorCallback;
}

void ZStreamMgr::DefaultErrorCallback(const char* message)
{
    ZLog::LogLine(message);
}

void ZStreamMgr::AddPackageSource(const char* path)
{
    if (!path || !path[0])
        return;
    // A package that is not there is skipped quietly; one that is there
    // but does not open as a file is named.
    errno = 0;
    // errno was cleared just before, so a value of 0 after a failure means no system error was
    // recorded, and the package is then skipped without a log line rather than with a stale
    // reason.
    FILE* probe = ZFileUtil::OpenFile(path, "rb");
    if (!probe)
    {
        if (errno != 0 && errno != ENOENT)
            ZLog::LogLine(ZTempString::Format("The package %s cannot be opened (%s); nothing is read from it.", path,
                                              std::strerror(errno)));
        return;
    }
    struct stat st;
    // On Linux, opening a folder with "rb" succeeds and only reading it fails, so the type has to
    // be asked for separately.
    const bool folder = fstat(fileno(probe), &st) == 0 && S_ISDIR(st.st_mode);
    std::fclose(probe);
    if (folder)
    {
        ZLog::LogLine(ZTempString::Format("The package %s is a folder, not a file; nothing is read from it.", path));
        return;
    }
    Source source;
    source.package = new ZPackage();
    // The result is not used: a refused package is still listed and keeps its index, but stays
    // closed, and FindSource passes over it.
    source.package->Open(path);
    sources.Add(source);
}

void ZStreamMgr::AddFolderSource(const char* path)
{
    if (!path)
        return;
    const size_t n = std::strlen(path);
    Source source;
    if (n > 0 && !IsSeparator(path[n - 1]))
    {
        // JoinFolderPath puts folder and name together without a separator, so "data" is stored as
        // "data/"; the two extra bytes hold the slash and the terminator. An empty path stays
        // empty, which leaves names relative to nothing.
        source.folder = new char[n + 2];
        std::memcpy(source.folder, path, n);
        source.folder[n] = '/';
        source.folder[n + 1] = 0;
    }
    else
    {
        source.folder = ZStringUtil::DupText(path);
    }
    sources.Add(source);
}

i32 ZStreamMgr::AddPackageSourcesFromFolders(const char* pattern)
{
    // Gather first: adding sources while walking them would list the new
    // ones too.
    ZArray<ZString> paths;
    for (const Source& source : sources)
    {
        if (!source.folder)
            continue;
        ZArray<ZString> names;
        ZFileUtil::ListFiles(source.folder, pattern, names, false);
        for (const ZString& name : names)
            paths.Add(ZString(source.folder) + name);
    }
    const u32 before = sources.Count();
    for (const ZString& path : paths)
        AddPackageSource(path.GetText());
    // Counts the sources added, not the files matched: paths that AddPackageSource skips are left
    // out, while packages listed but refused are included.
    return static_cast<i32>(sources.Count() - before);
}

// The list owns its packages and folder strings, so pointers from GetPackageSource and
// GetFolderSource, and indices from FindSource, are no longer valid afterwards.
void ZStreamMgr::ClearSources()
{
    for (Source& source : sources)
    {
        delete source.package; // closes its stream
        delete[] source.folder;
        source.package = nullptr;
        source.folder = nullptr;
    }
    sources.Clear();
}

ZPackage* ZStreamMgr::GetPackageSource(u32 index) const
{
    // Null means either an index past the end or a source that is a folder.
    return index < sources.Count() ? sources[index].package : nullptr;
}

const char* ZStreamMgr::GetFolderSource(u32 index) const
{
    return index < sources.Count() ? sources[index].folder : nullptr;
}

bool ZStreamMgr::JoinFolderPath(const Source& source, const char* name)
{
    const i32 n = std::snprintf(pathBuffer, sizeof(pathBuffer), "%s%s", source.folder, name);
    // snprintf returns the length the full path needs, so a value equal to the buffer size already
    // means the last character was cut. The buffer is emptied so that a shortened path cannot name
    // some other file.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(pathBuffer))
    {
        pathBuffer[0] = 0;
        return false;
    }
    return true;
}

void ZStreamMgr::ReportMissing(const char* name)
{
    const char* message = ZTempString::Format("No stream source was found containing file %s.", name ? name : "");
    // The fixed text stands in when Format yields null, so the callback receives a message either
    // way.
    s_errorCallback(message ? message : "No stream source was found containing file.");
}

// Earlier sources hide later ones with the same name, so the order of adding sets the priority.
// When the result is a folder, pathBuffer holds the joined path until the next join overwrites it.
// A null or empty name matches nothing.
i32 ZStreamMgr::FindSource(const char* name, bool showError)
{
    if (name && name[0])
    {
        for (u32 i = 0; i < sources.Count(); ++i)
        {
            const Source& source = sources[i];
            if (source.package)
            {
                if (source.package->IsOpen() && source.package->FindEntry(name) >= 0)
                    return static_cast<i32>(i);
            }
            else if (source.folder && JoinFolderPath(source, name) && ZFileUtil::FileExists(pathBuffer))
            {
                return static_cast<i32>(i);
            }
        }
    }
    if (showError)
        ReportMissing(name);
    return -1;
}

void ZStreamMgr::ReadFile(const char* name, char** buffer, i32* size)
{
    *buffer = nullptr;
    *size = -1;
    const i32 index = FindSource(name, true);
    if (index < 0)
        return;
    const Source& source = sources[static_cast<u32>(index)];
    if (source.package)
    {
        // ReadEntry sets both outputs itself, to null and -1 when the data cannot be read.
        source.package->ReadEntry(name, buffer, size);
        return;
    }
    // FindSource left the folder file's path in the path buffer.
    FILE* file = ZFileUtil::OpenFile(pathBuffer, "rb");
    if (!file)
        return;
    static_assert(ZFileUtil::kMaxContentFileBytes <= 0x7FFFFFFE, "sizes are handed out as i32");
    char* data = nullptr;
    // The path is passed along with the size limit; a null buffer afterwards means failure, and
    // the outputs keep their null and -1.
    const u32 n = ZFileUtil::ReadWholeFile(file, &data, ZFileUtil::kMaxContentFileBytes, pathBuffer);
    std::fclose(file);
    if (!data)
        return;
    *buffer = data;
    *size = static_cast<i32>(n);
}

// Returns 0 with a stream the caller closes, or an error code with a null stream. A missing name
// gives 2, the same value ZPackage::OpenEntry uses.
i32 ZStreamMgr::OpenFile(const char* name, FILE** file)
{
    *file = nullptr;
    const i32 index = FindSource(name, true);
    if (index < 0)
        return 2;
    const Source& source = sources[static_cast<u32>(index)];
    if (source.package)
        return source.package->OpenEntry(name, file);
    errno = 0;
    *file = ZFileUtil::OpenFile(pathBuffer, "rb");
    // Falls back to 1 when errno was not set, so that a failed open is never returned as 0.
    if (!*file)
        return errno ? errno : 1;
    return 0;
}

i32 ZStreamMgr::GetFileSize(const char* name)
{
    i32 size = -1;
    i32 offset = -1;
    // The size stays -1 when the file is not found or cannot be measured; a missing name is
    // reported as in the other lookups.
    GetFileLocation(name, &size, &offset, nullptr);
    return size;
}

void ZStreamMgr::GetFileLocation(const char* name, i32* size, i32* offset, ZString* path)
{
    *size = -1;
    *offset = -1;
    if (path)
        *path = ZString();
    const i32 index = FindSource(name, true);
    if (index < 0)
        return;
    const Source& source = sources[static_cast<u32>(index)];
    if (source.package)
    {
        const char* location = nullptr;
        // For a packaged file the path is the package's and the offset is where the data begins
        // inside it. A folder file gets its own path and offset 0, so callers can open, seek and
        // read size bytes in both cases.
        if (source.package->GetEntryLocation(name, size, offset, &location) && path)
            SetResolvedPath(*path, location);
        return;
    }
    FILE* file = ZFileUtil::OpenFile(pathBuffer, "rb");
    if (!file)
        return;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        length = std::ftell(file);
    std::fclose(file);
    // Sizes are handed out as i32, so a longer file counts as not located and leaves -1 in both
    // outputs.
    if (length < 0 || length > 0x7FFFFFFE)
        return;
    *size = static_cast<i32>(length);
    *offset = 0;
    if (path)
        SetResolvedPath(*path, pathBuffer);
}

// Goes through the sources in their search order and does not filter duplicates, so a name held by
// two sources can appear twice. Closed packages are asked too.
void ZStreamMgr::FindFiles(const char* pattern, ZArray<ZString>& out)
{
    for (const Source& source : sources)
    {
        if (source.package)
            source.package->FindFiles(out, pattern);
        else if (source.folder)
            ZFileUtil::ListFiles(source.folder, pattern, out, false);
    }
}
