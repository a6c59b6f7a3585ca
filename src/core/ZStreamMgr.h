// Finds the engine's content by file name in an ordered list of sources,
// each an open content package or a folder on disk. Every request is
// answered by the first source, in the order the sources were added, that
// holds the name. Content names are relative, use backslashes and are found
// in packages without regard to the case of A-Z (folders: see
// ZFileUtil::ResolvePath).
//
// A content file that no source holds is reported through the error
// callback ("No stream source was found containing file %s."): by default
// a log line; the application installs its message box. Existence checks
// use FindSource with the error off.
//
// No lock: main thread only. Streams handed out by OpenFile are
// independent and may be read on another thread.
#pragma once

#include <cstdio>

#include "core/ZArray.h"
#include "core/ZFileUtil.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

class ZPackage;

class ZStreamMgr
{
public:
    // Receives the text of a missing-file error.
    typedef void (*ErrorCallback)(const char* message);

    static ZStreamMgr* GetInstance();
    // Clears the sources and deletes the singleton (shut-down, tests).
    static void DestroyInstance();

    // Installs the callback that reports a missing content file; null puts
    // back the default, which writes the message as a log line.
    static void SetErrorCallback(ErrorCallback callback);
    static void DefaultErrorCallback(const char* message);

    // When the path names an existing file: opens it as a package and
    // appends it as a source, even when the open fails (such a package
    // never matches a name). Otherwise adds nothing: quietly when nothing
    // is there, with a log line naming the path when a folder is there or
    // the file cannot be opened (no permission, a link that loops).
    void AddPackageSource(const char* path);

    // Appends a folder source (a slash is added to a path that does not
    // end in a separator; an empty path stands for the working directory).
    // A null path adds nothing.
    void AddFolderSource(const char* path);

    // For every file that matches the pattern (such as "*.opk") lying
    // directly in a folder source, in source order, adds a package source
    // opened from that folder. Returns the number of sources added.
    i32 AddPackageSourcesFromFolders(const char* pattern);

    // Closes and frees every source and empties the list.
    void ClearSources();

    // Index of the first source that holds the name, or -1 (after the
    // error callback when showError is set).
    i32 FindSource(const char* name, bool showError);

    // A new buffer (free it with std::free) of the file's size + 1 bytes,
    // the data followed by NUL, and the size; null and -1 when no source
    // holds the name (after the error callback), the file cannot be read or
    // it is larger than ZFileUtil::kMaxContentFileBytes (a log line; a
    // package entry and a loose file alike).
    void ReadFile(const char* name, char** buffer, i32* size);

    // Opens the file as a stream ("rb") positioned at its first byte: 0, 2
    // when no source holds the name (after the error callback), or the
    // error of the open or of the positioning. A stream into a package runs
    // on past the file's end; readers stop at GetFileSize.
    i32 OpenFile(const char* name, FILE** file);

    // Size in bytes, or -1 when no source holds the name (after the error
    // callback) or the file cannot be opened.
    i32 GetFileSize(const char* name);

    // Size, offset and the path of the file that holds the data (a package,
    // or the folder file itself at offset 0), in its file-system form (see
    // ZFileUtil::ResolvePath) so that it opens with fopen. Size and offset -1
    // and path empty when no source holds the name (after the error
    // callback).
    void GetFileLocation(const char* name, i32* size, i32* offset, ZString* path);

    // Appends, source by source in order, the names that match the pattern:
    // a folder's files that match under the wildcard rules (no recursion,
    // hidden files skipped), a package's names chosen by ZPackage::FindFiles.
    // Names held by several sources are listed once per source.
    void FindFiles(const char* pattern, ZArray<ZString>& out);

    u32 GetSourceCount() const { return sources.Count(); }
    // The package of a package source, or null.
    ZPackage* GetPackageSource(u32 index) const;
    // The folder path of a folder source, or null.
    const char* GetFolderSource(u32 index) const;

private:
    struct Source
    {
        ZPackage* package = nullptr;
        char* folder = nullptr;
    };

    ZStreamMgr() = default;
    ~ZStreamMgr();

    // The folder source's file path for the name, or false when it does not
    // fit.
    bool JoinFolderPath(const Source& source, const char* name);
    void ReportMissing(const char* name);

    ZArray<Source> sources;
    // Folder path + name of the latest folder lookup; the read or open that
    // follows a lookup opens it.
    char pathBuffer[ZFileUtil::kMaxPath] = {};
};
