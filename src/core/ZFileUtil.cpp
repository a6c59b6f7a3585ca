#include "core/ZStringUtil.h"
#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}


i32 CompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const u8 x = static_cast<u8>(ZStringUtil::FoldCase(*a));
        const u8 y = static_cast<u8>(ZStringUtil::FoldCase(*b));
        if (x != y || x == 0)
            return static_cast<i32>(x) - static_cast<i32>(y);
    }
}

// A text builder over a caller's buffer that remembers whether anything did
// not fit.
struct PathBuilder
{
    char* buffer;
    u32 size;
    u32 length = 0;
    bool overflow = false;

    PathBuilder(char* buffer, u32 size) : buffer(buffer), size(size)
    {
        if (size)
            buffer[0] = 0;
    }

    // Goes on after a text already in the buffer.
    static PathBuilder Continuing(char* buffer, u32 size)
    {
        PathBuilder b(buffer, 0);
        b.size = size;
        b.length = static_cast<u32>(std::strlen(buffer));
        return b;
    }

    void Append(const char* text, size_t n)
    {
        if (overflow)
            return;
        if (n >= size - length)
        {
            overflow = true;
            return;
        }
        std::memcpy(buffer + length, text, n);
        length += static_cast<u32>(n);
        buffer[length] = 0;
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }

    void Reset()
    {
        length = 0;
        overflow = false;
        if (size)
            buffer[0] = 0;
    }

    bool Finish()
    {
        if (overflow && size)
            buffer[0] = 0;
        return !overflow;
    }
};

bool IsDotName(const char* name, size_t n)
{
    return (n == 1 && name[0] == '.') || (n == 2 && name[0] == '.' && name[1] == '.');
}

// Replaces the last component of the path in the builder (starting at
// componentStart) by the folder entry that equals it without regard to case.
// Several such entries: the one first in byte order, so the choice does not
// depend on the order of the folder. False when there is none.
bool MatchComponentNoCase(PathBuilder& path, u32 componentStart)
{
    char folder[ZFileUtil::kMaxPath];
    if (componentStart == 0)
        std::strcpy(folder, ".");
    else
    {
        std::memcpy(folder, path.buffer, componentStart);
        folder[componentStart] = 0;
    }
    DIR* dir = opendir(folder);
    if (!dir)
        return false;
    const char* wanted = path.buffer + componentStart;
    char best[256];
    bool found = false;
    while (dirent* entry = readdir(dir))
    {
        if (!ZStringUtil::EqualsNoCase(entry->d_name, wanted) || std::strlen(entry->d_name) >= sizeof(best))
            continue;
        if (!found || std::strcmp(entry->d_name, best) < 0)
        {
            std::strcpy(best, entry->d_name);
            found = true;
        }
    }
    closedir(dir);
    if (found)
        // Equal without regard to A-Z case means equal length.
        std::memcpy(path.buffer + componentStart, best, std::strlen(best));
    return found;
}

// Creates the folder and every missing folder above it.
void CreateFolderTree(const char* path)
{
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode))
        return;
    char work[ZFileUtil::kMaxPath];
    const size_t n = std::strlen(path);
    if (n >= sizeof(work))
        return;
    std::memcpy(work, path, n + 1);
    for (size_t i = 1; i <= n; ++i)
    {
        if (i == n || IsSeparator(work[i]))
        {
            const char saved = work[i];
            work[i] = 0;
            mkdir(work, 0777);
            work[i] = saved;
        }
    }
}

bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

// The home folder: $HOME, else the password database's entry.
bool GetHomeFolder(PathBuilder& out)
{
    const char* home = std::getenv("HOME");
    if (home && *home)
    {
        out.Append(home);
        return !out.overflow;
    }
    char storage[4096];
    passwd entry;
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, storage, sizeof(storage), &result) != 0 || !result || !result->pw_dir ||
        !*result->pw_dir)
        return false;
    out.Append(result->pw_dir);
    return !out.overflow;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs text (shell
// assignments; the last one counts), with a leading $HOME expanded. False
// when the text assigns no usable value.
bool ParseUserDirs(const char* text, const char* home, PathBuilder& out)
{
    static const char kKey[] = "XDG_DOCUMENTS_DIR=";
    bool found = false;
    char value[ZFileUtil::kMaxPath];
    for (const char* line = text; *line;)
    {
        const char* end = line;
        while (*end && *end != '\n')
            ++end;
        const char* p = line;
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (static_cast<size_t>(end - p) >= sizeof(kKey) - 1 && std::memcmp(p, kKey, sizeof(kKey) - 1) == 0)
        {
            p += sizeof(kKey) - 1;
            u32 n = 0;
            bool ok = true;
            if (p < end && *p == '"')
            {
                ++p;
                bool closed = false;
                while (p < end)
                {
                    char c = *p++;
                    if (c == '"')
                    {
                        closed = true;
                        break;
                    }
                    if (c == '\\' && p < end)
                        c = *p++;
                    if (n + 1 >= sizeof(value))
                    {
                        ok = false;
                        break;
                    }
                    value[n++] = c;
                }
                ok = ok && closed;
            }
            else
            {
                while (p < end && *p != ' ' && *p != '\t' && *p != '\r')
                {
                    if (n + 1 >= sizeof(value))
                    {
                        ok = false;
                        break;
                    }
                    value[n++] = *p++;
                }
            }
            value[n] = 0;
            if (ok)
            {
                const char* rest = nullptr;
                if (std::strncmp(value, "$HOME", 5) == 0 && (value[5] == 0 || value[5] == '/'))
                    rest = value + 5;
                else if (std::strncmp(value, "${HOME}", 7) == 0 && (value[7] == 0 || value[7] == '/'))
                    rest = value + 7;
                if (rest)
                {
                    out.Reset();
                    out.Append(home);
                    out.Append(rest);
                    found = !out.overflow;
                }
                else if (IsAbsolute(value))
                {
                    out.Reset();
                    out.Append(value);
                    found = !out.overflow;
                }
            }
        }
        line = *end ? end + 1 : end;
    }
    return found;
}

// Directory identities on the path of a recursive listing, so that a link
// back to a folder above does not recurse forever.
struct VisitedFolder
{
    dev_t device;
    ino_t inode;
    const VisitedFolder* parent;
};

void ListEntries(const char* baseFolder, const char* pattern, ZArray<ZString>& out, bool recurse,
                 const char* subPath, bool folders, const VisitedFolder* above)
{
    if (!pattern)
        return;
    if (!baseFolder)
        baseFolder = "";
    if (!subPath)
        subPath = "";

    char joined[ZFileUtil::kMaxPath];
    PathBuilder join(joined, sizeof(joined));
    join.Append(baseFolder);
    join.Append(subPath);
    if (!join.Finish())
        return;
    char folder[ZFileUtil::kMaxPath];
    if (!ZFileUtil::ResolvePath(joined, folder, sizeof(folder)))
        return;
    if (!folder[0])
        std::strcpy(folder, ".");

    DIR* dir = opendir(folder);
    if (!dir)
        return;
    struct stat folderStat;
    if (fstat(dirfd(dir), &folderStat) != 0)
    {
        closedir(dir);
        return;
    }
    const VisitedFolder here = {folderStat.st_dev, folderStat.st_ino, above};
    for (const VisitedFolder* v = above; v; v = v->parent)
    {
        if (v->device == here.device && v->inode == here.inode)
        {
            closedir(dir);
            return;
        }
    }

    // Names that begin with a dot are the hidden ones (and "." and "..").
    ZArray<ZString> names;
    while (dirent* entry = readdir(dir))
    {
        if (entry->d_name[0] == '.' || !ZFileUtil::MatchesPattern(entry->d_name, pattern))
            continue;
        names.Add(ZString(entry->d_name));
    }
    const int fd = dirfd(dir);
    std::sort(names.Data(), names.Data() + names.Count(), [](const ZString& a, const ZString& b) {
        const i32 c = CompareNoCase(a.GetText(), b.GetText());
        return c != 0 ? c < 0 : std::strcmp(a.GetText(), b.GetText()) < 0;
    });

    for (const ZString& name : names)
    {
        struct stat st;
        if (fstatat(fd, name.GetText(), &st, 0) != 0)
            continue;
        ZString relative = ZString(subPath) + name;
        if (S_ISDIR(st.st_mode))
        {
            if (folders)
                out.Add(relative);
            if (recurse)
            {
                relative += "\\";
                ListEntries(baseFolder, pattern, out, recurse, relative.GetText(), folders, &here);
            }
        }
        else if (!folders)
            out.Add(relative);
    }
    closedir(dir);
}

// Whether the open file's size is within maxBytes; a log line names the
// file when it is larger. The file is left at its first byte.
bool CheckFileSize(FILE* file, u64 maxBytes, const char* nameForLog)
{
    // A folder opens for reading too, and its "size" is meaningless.
    struct stat st;
    if (file && fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode))
    {
        if (nameForLog)
            ZLog::LogLine(ZTempString::Format("%s is a folder, not a file; it is not read.", nameForLog));
        return false;
    }
    if (!file || std::fseek(file, 0, SEEK_END) != 0)
        return true; // no size to judge; the read itself fails
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < 0 || static_cast<u64>(size) <= maxBytes)
        return true;
    if (!nameForLog)
        return false;
    ZLog::LogLine(ZTempString::Format("The file %s is %lld bytes, larger than the %llu bytes such a file may have; "
                                      "it is not read.",
                                      nameForLog ? nameForLog : "(unnamed)", static_cast<long long>(size),
                                      static_cast<unsigned long long>(maxBytes)));
    return false;
}
} // namespace

bool ZFileUtil::ResolvePath(const char* path, char* out, u32 outSize)
{
    if (!out || outSize == 0)
        return false;
    PathBuilder result(out, outSize);
    if (!path)
        return false;

    const char* p = path;
    if (IsSeparator(*p))
    {
        result.Append("/", 1);
        while (IsSeparator(*p))
            ++p;
    }
    bool missing = false; // a component was not found: the rest is kept as written
    while (*p)
    {
        const char* end = p;
        while (*end && !IsSeparator(*end))
            ++end;
        const size_t n = static_cast<size_t>(end - p);
        if (result.length > 0 && result.buffer[result.length - 1] != '/')
            result.Append("/", 1);
        const u32 componentStart = result.length;
        result.Append(p, n);
        if (result.overflow)
            return result.Finish();

        struct stat st;
        if (!missing && !IsDotName(p, n) && lstat(result.buffer, &st) != 0)
            missing = !MatchComponentNoCase(result, componentStart);

        p = end;
        if (IsSeparator(*p))
        {
            while (IsSeparator(*p))
                ++p;
            if (!*p)
                result.Append("/", 1);
        }
    }
    return result.Finish();
}

FILE* ZFileUtil::OpenFile(const char* path, const char* mode)
{
    if (!path || !*path || !mode)
        return nullptr;
    char resolved[kMaxPath];
    if (!ResolvePath(path, resolved, sizeof(resolved)))
        return nullptr;
    return std::fopen(resolved, mode);
}

bool ZFileUtil::CreateFolder(const char* path)
{
    if (!path || !*path)
        return false;
    char resolved[kMaxPath];
    if (!ResolvePath(path, resolved, sizeof(resolved)))
        return false;
    size_t n = std::strlen(resolved);
    while (n > 1 && resolved[n - 1] == '/')
        resolved[--n] = 0;
    struct stat st;
    if (stat(resolved, &st) == 0)
        return S_ISDIR(st.st_mode);
    if (mkdir(resolved, 0777) == 0)
        return true;
    return stat(resolved, &st) == 0 && S_ISDIR(st.st_mode);
}

bool ZFileUtil::GetDocumentsFolder(char* out, u32 outSize)
{
    if (!out || outSize == 0)
        return false;
    char home[kMaxPath];
    PathBuilder homePath(home, sizeof(home));
    if (!GetHomeFolder(homePath))
    {
        out[0] = 0;
        return false;
    }

    PathBuilder result(out, outSize);
    bool found = false;

    // user-dirs.dirs of the configuration folder.
    char config[kMaxPath];
    PathBuilder configPath(config, sizeof(config));
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(configHome))
        configPath.Append(configHome);
    else
    {
        configPath.Append(home);
        configPath.Append("/.config");
    }
    configPath.Append("/user-dirs.dirs");
    if (configPath.Finish())
    {
        if (FILE* file = std::fopen(config, "rb"))
        {
            // Unnamed, so a refusal is not logged: the log lives in the
            // folder this looks for.
            char* text = nullptr;
            ReadWholeFile(file, &text, kMaxSettingsFileBytes, nullptr);
            std::fclose(file);
            if (text)
            {
                found = ParseUserDirs(text, home, result);
                std::free(text);
            }
        }
    }
    if (!found)
    {
        const char* env = std::getenv("XDG_DOCUMENTS_DIR");
        result.Reset();
        if (IsAbsolute(env))
            result.Append(env);
        else
        {
            result.Append(home);
            result.Append("/Documents");
        }
    }
    if (!result.Finish())
        return false;
    while (result.length > 1 && out[result.length - 1] == '/')
        out[--result.length] = 0;
    CreateFolderTree(out);
    return true;
}

bool ZFileUtil::GetUserFolderPath(const char* subFolder, char* out, u32 outSize, const char* productName,
                                  bool create, const char* myGamesFolder)
{
    if (!out || outSize == 0)
        return false;
    if (!GetDocumentsFolder(out, outSize))
        return false;
    PathBuilder result = PathBuilder::Continuing(out, outSize);

    const char* parts[3] = {myGamesFolder, productName, subFolder};
    for (const char* part : parts)
    {
        if (!part || !*part)
            continue;
        result.Append("/", 1);
        const u32 partStart = result.length;
        result.Append(part);
        if (result.overflow)
            return result.Finish();
        if (!create)
            continue;
        // Each level of the part, so "Localization\English\" makes both.
        for (u32 i = partStart; i <= result.length; ++i)
        {
            if (i == result.length || IsSeparator(out[i]))
            {
                const char saved = out[i];
                out[i] = 0;
                CreateFolder(out);
                out[i] = saved;
            }
        }
    }
    return result.Finish();
}

u32 ZFileUtil::ReadWholeFile(FILE* file, char** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    if (!file || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file);
    if (size < 0 || static_cast<unsigned long>(size) >= 0xFFFFFFFFul || std::fseek(file, 0, SEEK_SET) != 0)
        return 0;
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (!buffer)
        return 0;
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), file);
    buffer[read] = 0;
    *out = buffer;
    return static_cast<u32>(read);
}

u32 ZFileUtil::ReadWholeFile(FILE* file, char** out, u64 maxBytes, const char* nameForLog)
{
    if (!out)
        return 0;
    *out = nullptr;
    if (!CheckFileSize(file, maxBytes, nameForLog))
        return 0;
    return ReadWholeFile(file, out);
}

bool ZFileStamp::Take(const char* path)
{
    char resolved[ZFileUtil::kMaxPath];
    struct stat st;
    if (!path || !ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)) ||
        (stat(resolved, &st) != 0 && lstat(resolved, &st) != 0))
        return false;
    device = static_cast<u64>(st.st_dev);
    inode = static_cast<u64>(st.st_ino);
    size = static_cast<u64>(st.st_size);
    mode = static_cast<u32>(st.st_mode);
    modified = static_cast<i64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    changed = static_cast<i64>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

void ZFileToKeep::Note(const char* path)
{
    noted = path ? ZString(path) : ZString();
    stamped = IsNoted() && stamp.Take(path);
}

bool ZFileToKeep::KeepBesideBeforeWriting(const char* path)
{
    if (!Names(path))
        return true;
    ZFileStamp now;
    if (stamped && now.Take(path) && !now.SameFile(stamp))
    {
        // Another writer replaced it meanwhile (and kept it, when it was
        // one too): what is there now is no file of ours to keep.
        Forget();
        return true;
    }
    if (!ZFileUtil::KeepBeside(path, "damaged file", ".damaged", "written over"))
        return false;
    Forget();
    return true;
}

namespace
{
// rename() that fails with EEXIST rather than replace what is at to.
bool RenameWithoutReplacing(const char* from, const char* to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without the flag: look first.
    struct stat st;
    if (lstat(to, &st) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && rename(from, to) == 0;
}
} // namespace

bool ZFileUtil::KeepBeside(const char* path, const char* what, const char* suffix, const char* action)
{
    char target[kMaxPath];
    if (!path || !*path || !ResolvePath(path, target, sizeof(target)))
    {
        ZLog::LogLine(ZTempString::Format("The %s %s could not be kept beside (its path is too long); it is not %s.",
                                          what, path ? path : "(null)", action));
        return false;
    }
    size_t length = std::strlen(target);
    while (length > 1 && target[length - 1] == '/')
        target[--length] = 0;
    struct stat st;
    if (lstat(target, &st) != 0)
        return true; // nothing there to keep
    char kept[kMaxPath];
    char first[kMaxPath];
    std::snprintf(first, sizeof(first), "%s%s", target, suffix);
    int error = EEXIST;
    for (u32 copy = 1; copy <= kMaxKeptCopies && error == EEXIST; ++copy)
    {
        const i32 n = copy == 1 ? std::snprintf(kept, sizeof(kept), "%s%s", target, suffix)
                                : std::snprintf(kept, sizeof(kept), "%s%s.%u", target, suffix, copy);
        if (n < 0 || static_cast<u32>(n) >= sizeof(kept))
            error = ENAMETOOLONG;
        else
            error = RenameWithoutReplacing(target, kept) ? 0 : errno;
    }
    if (error == 0)
    {
        ZLog::LogLine(ZTempString::Format("The %s %s is kept beside as %s before it is %s.", what, target, kept,
                                          action));
        return true;
    }
    if (error == ENOENT && lstat(target, &st) != 0)
        return true; // gone meanwhile: nothing to keep, nothing lost
    if (error == EEXIST)
        ZLog::LogLine(ZTempString::Format("The %s %s could not be kept beside: %s and the next %u names are taken; it "
                                          "is not %s.",
                                          what, target, first, kMaxKeptCopies - 1, action));
    else
        ZLog::LogLine(ZTempString::Format("The %s %s could not be kept beside as %s (%s); it is not %s.", what, target,
                                          first, std::strerror(error), action));
    return false;
}

i32 ZFileUtil::RemoveStaleTemporaries(const char* path, ZArray<ZString>* lines)
{
    char target[kMaxPath];
    if (!path || !*path || !ResolvePath(path, target, sizeof(target)))
        return 0;
    const char* slash = std::strrchr(target, '/');
    const char* name = slash ? slash + 1 : target;
    const size_t nameLength = std::strlen(name);
    if (nameLength == 0)
        return 0;
    char folder[kMaxPath];
    const size_t folderLength = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    std::memcpy(folder, target, folderLength);
    folder[folderLength] = 0;
    DIR* dir = opendir(folderLength ? folder : ".");
    if (!dir)
        return 0;
    // WriteAtomically's temporaries: "." + name + "." + six letters or digits.
    ZArray<ZString> stale;
    while (dirent* entry = readdir(dir))
    {
        const char* e = entry->d_name;
        if (e[0] != '.' || std::strncmp(e + 1, name, nameLength) != 0 || e[1 + nameLength] != '.')
            continue;
        const char* suffix = e + 2 + nameLength;
        bool matches = std::strlen(suffix) == 6;
        for (const char* c = suffix; matches && *c; ++c)
            matches = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9');
        if (matches)
            stale.Add(ZString(e));
    }
    const int dirFd = dirfd(dir);
    i32 removed = 0;
    for (const ZString& entry : stale)
    {
        // A writer holds its temporary locked from its creation to its
        // rename, so one that can be locked at once has no writer left (a
        // copy of the game that is still writing keeps its file). The lock
        // is held through the removal, and only the file that was locked is
        // removed: the name may have been renamed away meanwhile.
        const int fd = openat(dirFd, entry.GetText(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, entry.GetText(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino && unlinkat(dirFd, entry.GetText(), 0) == 0)
        {
            ++removed;
            const char* line = ZTempString::Format("Removed %s%s, the temporary file of a write of %s that never "
                                                   "finished.",
                                                   folder, entry.GetText(), path);
            if (lines)
                lines->Add(ZString(line));
            else
                ZLog::LogLine(line);
        }
        close(fd);
    }
    closedir(dir);
    return removed;
}

bool ZFileUtil::FileExists(const char* path)
{
    FILE* file = OpenFile(path, "rb");
    if (!file)
        return false;
    struct stat st;
    const bool isFile = fstat(fileno(file), &st) == 0 && !S_ISDIR(st.st_mode);
    std::fclose(file);
    return isFile;
}

bool ZFileUtil::FileXorChecksum(const char* path, u32& out)
{
    out = 0;
    if (!path || !*path)
        return false;
    char resolved[kMaxPath];
    if (!ResolvePath(path, resolved, sizeof(resolved)))
        return false;
    struct stat st;
    if (stat(resolved, &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    FILE* file = std::fopen(resolved, "rb");
    if (!file)
        return true;
    u8 chunk[65536];
    u32 sum = 0;
    u32 shift = 0;
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
    {
        for (size_t i = 0; i < n; ++i)
        {
            sum ^= static_cast<u32>(chunk[i]) << shift;
            shift = (shift + 8) & 31;
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    out = failed ? 0 : sum;
    return true;
}

void ZFileUtil::ListFiles(const char* baseFolder, const char* pattern, ZArray<ZString>& out, bool recurse,
                          const char* subPath)
{
    ListEntries(baseFolder, pattern, out, recurse, subPath, false, nullptr);
}

void ZFileUtil::ListFolders(const char* baseFolder, const char* pattern, ZArray<ZString>& out, bool recurse,
                            const char* subPath)
{
    ListEntries(baseFolder, pattern, out, recurse, subPath, true, nullptr);
}

bool ZFileUtil::MatchesPattern(const char* name, const char* pattern)
{
    if (!name || !pattern)
        return false;
    if (std::strcmp(pattern, "*.*") == 0)
        return true;
    const char* starPattern = nullptr; // just after the latest "*"
    const char* starName = nullptr;    // where that "*" currently stops
    while (*name)
    {
        if (*pattern == '*')
        {
            starPattern = ++pattern;
            starName = name;
        }
        else if (*pattern && (*pattern == '?' || ZStringUtil::FoldCase(*pattern) == ZStringUtil::FoldCase(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (starPattern)
        {
            pattern = starPattern;
            name = ++starName;
        }
        else
            return false;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// The process's file mode creation mask, read without setting it: umask(2)
// would change it for every thread for a moment, and a file another thread
// made meanwhile would get the wrong permissions.
namespace
{
mode_t CurrentUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "re"))
    {
        char line[128];
        unsigned long mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof(line), status))
            found = std::sscanf(line, "Umask: %lo", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}
}  // namespace

bool ZFileUtil::WriteAtomically(const char* path, const void* data, u32 size)
{
    if (!path || !*path || (!data && size))
        return false;
    char target[kMaxPath];
    if (!ResolvePath(path, target, sizeof(target)))
        return false;
    const size_t length = std::strlen(target);
    if (length == 0 || target[length - 1] == '/')
        return false;

    // A hidden temporary beside the target: ".<name>.XXXXXX".
    const char* slash = std::strrchr(target, '/');
    const size_t folderLength = slash ? static_cast<size_t>(slash - target) + 1 : 0;
    char temp[kMaxPath];
    PathBuilder tempPath(temp, sizeof(temp));
    tempPath.Append(target, folderLength);
    tempPath.Append(".", 1);
    tempPath.Append(target + folderLength);
    tempPath.Append(".XXXXXX");
    if (!tempPath.Finish())
        return false;

    // The temporary stays locked from its creation until its rename (or
    // removal), so another copy of the game that cleans up stale
    // temporaries at start-up leaves it alone. A clean-up that locked the
    // file between its creation and the lock here has removed it: then
    // another name is taken.
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        std::memcpy(temp + tempPath.length - 6, "XXXXXX", 6);
        fd = mkostemp(temp, O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat made;
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &made) == 0 && made.st_nlink == 0)
        {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    // The old file's permissions, or for a new file those the user's
    // umask leaves of reading and writing for all, as any program's new
    // file gets; never fewer than the owner's reading and writing: a file
    // the game wrote is one it can read back and replace.
    struct stat old;
    const mode_t mode = (stat(target, &old) == 0 ? (old.st_mode & 07777) : (0666 & ~CurrentUmask())) | S_IRUSR | S_IWUSR;
    fchmod(fd, mode); // a mode that cannot be set is no reason to fail
    bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
    if (ok)
        ok = rename(temp, target) == 0;
    if (!ok)
        unlink(temp);
    // Closing releases the lock, after the rename or the removal (what was
    // written is on disk already: fsync answered for it).
    close(fd);
    if (!ok)
        return false;
    // Make the rename itself durable.
    char folder[kMaxPath];
    if (folderLength)
    {
        std::memcpy(folder, target, folderLength);
        folder[folderLength] = 0;
    }
    else
        std::strcpy(folder, ".");
    const int dirFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool ZFileUtil::WriteAll(int fd, const void* data, size_t size)
{
    const u8* bytes = static_cast<const u8*>(data);
    while (size > 0)
    {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool IsContainedContentName(const char* name, const char* use)
{
    if (!name || !*name)
        return true;
    bool contained = !(name[0] == '/' || name[0] == '\\' || name[1] == ':');
    const char* part = name;
    for (const char* c = name; contained; ++c)
    {
        if (*c == '/' || *c == '\\' || *c == 0)
        {
            if (c - part == 2 && part[0] == '.' && part[1] == '.')
                contained = false;
            if (*c == 0)
                break;
            part = c + 1;
        }
    }
    if (!contained)
        ZLog::LogLine(ZTempString::Format("%s: the name \"%s\" leaves the game's content; nothing is loaded from it.",
                                          use ? use : "Content", name));
    return contained;
}
