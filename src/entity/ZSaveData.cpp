/*
 * Holds one EZNode tree per GUID in a map and moves that map to and from a versioned binary file.
 * Loading runs from Load through ReadFile, which opens and checks the file, into ReadBytes, which
 * parses it. Save and Delete send the file at the path through the same two steps into a scratch
 * map, to learn whether it must be moved aside first. Save then builds the new bytes in memory
 * before writing them out. The quiet and reported members pass the logging choice between Load,
 * KeepUnreadFileBeside and Report.
 */
#include "entity/ZSaveData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZTempString.h"
#include "entity/ZEntityHost.h"

ZSaveData* ZSaveData::instance = nullptr;

namespace
{
const char kMagic[4] = {'.', 'z', 's', 'd'};
const char kFileName[] = "autosave.zsd";

// Bounds-checked little-endian reads over the file's bytes.
class SaveReader
{
public:
    SaveReader(const u8* data, u64 size) : data(data), size(size) {}

    bool ReadU16(u16& out)
    {
        if (Left() < 2)
            return false;
        out = static_cast<u16>(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool ReadU32(u32& out)
    {
        if (Left() < 4)
            return false;
        out = static_cast<u32>(data[pos]) | (static_cast<u32>(data[pos + 1]) << 8) |
              (static_cast<u32>(data[pos + 2]) << 16) | (static_cast<u32>(data[pos + 3]) << 24);
        pos += 4;
        return true;
    }
    bool Skip(u64 n)
    {
        // Compared with what is left, not as pos + n, so a huge n cannot wrap round and pass.
        if (Left() < n)
            return false;
        pos += n;
        return true;
    }
    bool ReadNode(EZNode& node)
    {
        u64 used = 0;
        if (!node.ReadFromMemory(data + pos, Left(), &used))
            return false;
        pos += used;
        return true;
    }
    u64 Left() const { return size - pos; }

private:
    const u8* data;
    u64 size;
    u64 pos = 0;
};

bool HasContent(const EZNode& node)
{
    // A node that has only a name counts as empty and is left out of the file.
    return node.GetValues().Count() > 0 || node.GetChildren().Count() > 0;
}

bool PutU16(FILE* file, u16 v)
{
    const u8 b[2] = {static_cast<u8>(v), static_cast<u8>(v >> 8)};
    return std::fwrite(b, 1, 2, file) == 2;
}

bool PutU32(FILE* file, u32 v)
{
    const u8 b[4] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
    return std::fwrite(b, 1, 4, file) == 4;
}
} // namespace

ZSaveData* ZSaveData::GetInstance()
{
    if (!instance)
        instance = new ZSaveData();
    return instance;
}

void ZSaveData::DestroyInstance()
{
    // The pointer is cleared before the delete, so GetExisting answers null while the destructor
    // runs.
    ZSaveData* doomed = instance;
    instance = nullptr;
    delete doomed;
}

ZSaveData::~ZSaveData()
{
    states.Clear();
}

const EZNode& ZSaveData::GetNullValue()
{
    static const EZNode empty;
    return empty;
}

bool ZSaveData::LoadSlot(i32 slot)
{
    char path[ZFileUtil::kMaxPath];
    if (!GetPath(path, sizeof(path), slot))
    {
        Clear();
        return false;
    }
    return Load(path);
}

bool ZSaveData::SaveSlot(i32 slot)
{
    char path[ZFileUtil::kMaxPath];
    if (!GetPath(path, sizeof(path), slot))
    {
        ZLog::LogLine("Unable to save: no saves folder.");
        return false;
    }
    return Save(path);
}

void ZSaveData::Delete(i32 slot)
{
    // Comes first so that the store is empty even when there is no path or the file cannot be
    // moved.
    Clear();
    char path[ZFileUtil::kMaxPath];
    if (!GetPath(path, sizeof(path), slot))
        return;
    // A file this program cannot read whole (a folder, one it may not open,
    // too) is moved out of the way rather than removed.
    FileState state = FileState::Missing;
    // Only a file read whole goes on to be removed: a missing one leaves nothing to do, and a
    // newer or refused one has just been moved.
    if (!KeepUnreadFileBeside(path, "removed", &state) || state != FileState::Read)
        return;
    char resolved[ZFileUtil::kMaxPath];
    if (ZFileUtil::ResolvePath(path, resolved, sizeof(resolved)))
        std::remove(resolved);
}

bool ZSaveData::KeepUnreadFileBeside(const char* path, const char* action, FileState* state)
{
    // Read again quietly: what is wrong with the file was logged when it
    // was loaded, or the line of the keeping tells it.
    StateMap scratch;
    // A copy, because the reading may overwrite its counter argument and the live nextGUID must
    // not take a value from a file that is only being tested.
    u32 counter = nextGUID;
    const bool wasQuiet = quiet;
    // Saved as well as quiet, because Report sets it even when it logs nothing.
    const bool wasReported = reported;
    quiet = true;
    const FileState found = ReadFile(path, scratch, counter);
    quiet = wasQuiet;
    reported = wasReported;
    if (state)
        *state = found;
    if (found == FileState::ReadNewer)
        return ZFileUtil::KeepBeside(path, "save of a newer version", ".newer", action);
    if (found == FileState::Refused)
        return ZFileUtil::KeepBeside(path, "unreadable save", ".damaged", action);
    return true;
}

bool ZSaveData::GetPath(char* out, u32 outSize, i32 slot)
{
    if (!out || outSize == 0)
        return false;
    char folder[ZFileUtil::kMaxPath];
    if (!ZEntityHost::Get()->GetSavesFolder(folder, sizeof(folder)))
    {
        out[0] = 0;
        return false;
    }
    // No separator is added, so the folder must already end in one. With the folder "a/" the path
    // has 14 characters: a 15-byte buffer holds it and its terminator, while a 14-byte one gives n
    // == outSize and fails.
    const int n = std::snprintf(out, outSize, "%s%s", folder, kFileName);
    if (n < 0 || static_cast<u32>(n) >= outSize)
    {
        out[0] = 0;
        return false;
    }
    return true;
}

void ZSaveData::Clear()
{
    states.Clear();
}

void ZSaveData::Report(const char* line)
{
    reported = true;
    if (!quiet)
        ZLog::LogLine(line);
}

void ZSaveData::Refuse(const char* name, const char* reason)
{
    Report(ZTempString::Format("Save file %s is damaged (%s); starting without it.", name, reason));
}

bool ZSaveData::Load(const char* path)
{
    Clear();
    ZFileUtil::RemoveStaleTemporaries(path);
    // The game loads the save at start and at every reset: what is wrong
    // with a file is logged when it is first read, not again while the
    // same file is there unchanged.
    ZFileStamp stamp;
    // Taken before the read: if the file is replaced meanwhile, the stamp kept is the old one, and
    // the next load sees a difference and logs again.
    const bool stamped = stamp.Take(path);
    quiet = stamped && !reportedFile.IsEmpty() && path && reportedFile.EqualsText(path) && reportedStamp == stamp;
    reported = false;
    const bool ok = ReadFile(path, states, nextGUID) != FileState::Refused;
    if (!quiet)
    {
        // A quiet load skips this and keeps the earlier record, so a third load stays quiet too. A
        // load with nothing to report empties the name, and the next one may log.
        reportedFile = reported && stamped ? ZString(path) : ZString();
        reportedStamp = stamp;
    }
    quiet = false;
    return ok;
}

ZSaveData::FileState ZSaveData::ReadFile(const char* path, StateMap& into, u32& counter)
{
    into.Clear();
    // Cleared so that a failed open that sets no errno is not judged by a value left from an
    // earlier call.
    errno = 0;
    FILE* file = ZFileUtil::OpenFile(path, "rb");
    if (!file)
    {
        if (errno == 0 || errno == ENOENT)
            return FileState::Missing; // no save yet
        Report(ZTempString::Format("Save file %s cannot be opened (%s); starting without it.", path,
                                   std::strerror(errno)));
        return FileState::Refused;
    }
    struct stat st;
    // Asked of the open file, not the path, so the answer is about what is read next. Opening a
    // folder for reading can succeed on POSIX systems, so it has to be ruled out here.
    if (fstat(fileno(file), &st) == 0)
    {
        const char* refusal = nullptr;
        if (S_ISDIR(st.st_mode))
            refusal = ZTempString::Format("Save file %s is a folder, not a file; it is not read.", path);
        else if (static_cast<u64>(st.st_size) > ZFileUtil::kMaxContentFileBytes)
            refusal = ZTempString::Format("Save file %s is %lld bytes, larger than the %llu bytes a save may have; "
                                          "it is not read.",
                                          path, static_cast<long long>(st.st_size),
                                          static_cast<unsigned long long>(ZFileUtil::kMaxContentFileBytes));
        if (refusal)
        {
            std::fclose(file);
            Report(refusal);
            return FileState::Refused;
        }
    }
    char* bytes = nullptr;
    const u32 size = ZFileUtil::ReadWholeFile(file, &bytes, ZFileUtil::kMaxContentFileBytes, nullptr);
    std::fclose(file);
    if (!bytes)
    {
        Refuse(path, "unreadable");
        return FileState::Refused;
    }
    const FileState state = ReadBytes(bytes, size, path, into, counter);
    std::free(bytes);
    return state;
}

bool ZSaveData::LoadFromMemory(const void* data, u64 size, const char* nameForLog)
{
    return ReadBytes(data, size, nameForLog ? nameForLog : "(memory)", states, nextGUID) != FileState::Refused;
}

ZSaveData::FileState ZSaveData::ReadBytes(const void* data, u64 size, const char* name, StateMap& into,
                                          u32& counterOut)
{
    into.Clear();
    SaveReader in(static_cast<const u8*>(data), data ? size : 0);

    // Another file of that name (a zero-filled one, an overwritten one) is
    // no save, whatever its bytes would read as.
    if (in.Left() >= sizeof(kMagic) && std::memcmp(data, kMagic, sizeof(kMagic)) != 0)
    {
        Refuse(name, "its first bytes are not \".zsd\"");
        return FileState::Refused;
    }
    u16 major = 0;
    u16 minor = 0;
    if (!in.Skip(sizeof(kMagic)) || !in.ReadU16(major) || !in.ReadU16(minor))
    {
        Refuse(name, "truncated header");
        return FileState::Refused;
    }
    // No version before 1.0 was ever written: its entries mean nothing here.
    if (major < 1)
    {
        Refuse(name, ZTempString::Format("it claims version %u.%u, older than any save",
                                         static_cast<unsigned>(major), static_cast<unsigned>(minor)));
        return FileState::Refused;
    }

    if (major > 1 || (major == 1 && minor >= 3))
    {
        u32 engine = 0;
        u32 project = 0;
        if (!in.ReadU32(engine) || !in.ReadU32(project))
        {
            Refuse(name, "truncated header");
            return FileState::Refused;
        }
        ZEntityHost* host = ZEntityHost::Get();
        const u32 runningEngine = host->GetEngineChangeList();
        const u32 runningProject = host->GetProjectChangeList();
        if (engine != runningEngine || project != runningProject)
            Report(ZTempString::Format("CLs differ in '%s' (Eng.: %d / %d, Proj.: %d / %d)", name,
                                       static_cast<i32>(engine), static_cast<i32>(runningEngine),
                                       static_cast<i32>(project), static_cast<i32>(runningProject)));
    }

    // Starts from the caller's value, which a 1.0 or 1.1 file keeps, and is handed back only after
    // the last check, so a refusal leaves the caller's counter alone.
    u32 counter = counterOut;
    if (major > 1 || (major == 1 && minor >= 2))
    {
        if (!in.ReadU32(counter))
        {
            Refuse(name, "truncated header");
            return FileState::Refused;
        }
    }

    u32 count = 0;
    if (!in.ReadU32(count))
    {
        Refuse(name, "truncated header");
        return FileState::Refused;
    }

    // major is at least 1 here, so only 1.0 takes the old entry form.
    const bool nodes = major > 1 || minor >= 1;
    for (u32 i = 0; i < count; ++i)
    {
        u32 guid = 0;
        if (!in.ReadU32(guid))
        {
            into.Clear();
            Refuse(name, "fewer entries than counted");
            return FileState::Refused;
        }
        if (nodes)
        {
            // A GUID that occurs twice ends with its last record: the node is found again and
            // emptied before reading, so the two do not mix.
            EZNode& node = into.FindOrInsert(guid);
            node.Clear();
            if (!in.ReadNode(node))
            {
                into.Clear();
                Refuse(name, "damaged entry");
                return FileState::Refused;
            }
        }
        else
        {
            // The texts of a 1.0 entry are stepped over, not stored, so such a file loads with an
            // empty store; the walk only checks that the lengths fit.
            u32 pairCount = 0;
            bool ok = in.ReadU32(pairCount);
            // Each pair is two texts, so 3 pairs give 6 steps. 2ull keeps the product in 64 bits;
            // in 32 bits 0x80000000 pairs would double to 0 and skip the walk.
            for (u32 p = 0; ok && p < pairCount * 2ull; ++p)
            {
                u32 length = 0;
                ok = in.ReadU32(length) && in.Skip(length);
            }
            if (!ok)
            {
                into.Clear();
                Refuse(name, "damaged entry");
                return FileState::Refused;
            }
        }
    }
    if (in.Left() != 0)
    {
        into.Clear();
        Refuse(name, "bytes after the last entry");
        return FileState::Refused;
    }
    counterOut = counter;
    // A version this program does not know is read by the rules of the
    // nearest one it knows; a file that reads so loads, with a line.
    if (major > kVersionUpper || (major == kVersionUpper && minor > kVersionLower))
    {
        Report(ZTempString::Format("Save file %s claims version %u.%u, newer than the %u.%u this program writes; it "
                                   "is read as %u.%u.",
                                   name, static_cast<unsigned>(major), static_cast<unsigned>(minor),
                                   static_cast<unsigned>(kVersionUpper), static_cast<unsigned>(kVersionLower),
                                   static_cast<unsigned>(kVersionUpper), static_cast<unsigned>(kVersionLower)));
        return FileState::ReadNewer;
    }
    return FileState::Read;
}

bool ZSaveData::WriteToMemory(char** bytes, size_t* size) const
{
    *bytes = nullptr;
    *size = 0;
    // The stream sets bytes and size when it is flushed or closed, so they are not used before the
    // fclose below.
    FILE* memory = open_memstream(bytes, size);
    if (!memory)
        return false;
    ZEntityHost* host = ZEntityHost::Get();
    bool ok = std::fwrite(kMagic, 1, sizeof(kMagic), memory) == sizeof(kMagic) && PutU16(memory, kVersionUpper) &&
              PutU16(memory, kVersionLower) && PutU32(memory, host->GetEngineChangeList()) &&
              PutU32(memory, host->GetProjectChangeList()) && PutU32(memory, nextGUID);
    // The count precedes the entries, so the map is walked twice. Both walks must use the same
    // test: a count too high or too low makes the reader refuse the file.
    u32 count = 0;
    for (const auto& entry : states)
        if (HasContent(entry.value))
            ++count;
    ok = ok && PutU32(memory, count);
    for (const auto& entry : states)
    {
        if (!ok)
            break;
        if (HasContent(entry.value))
            ok = PutU32(memory, entry.key) && entry.value.Write(memory);
    }
    // fclose stands first so that it runs even after a failed write; it also reports a failure to
    // flush.
    ok = std::fclose(memory) == 0 && ok;
    if (!ok)
    {
        // The buffer outlives the stream, so it is freed here on failure; on success the caller
        // must free it.
        std::free(*bytes);
        *bytes = nullptr;
        *size = 0;
    }
    return ok;
}

bool ZSaveData::Save(const char* path)
{
    // Decided from the file there now, not from what the last Load found.
    if (!KeepUnreadFileBeside(path, "written over"))
        return false;
    char* bytes = nullptr;
    size_t size = 0;
    // WriteAtomically is given a 32-bit size; a larger one would be cut by the cast and write a
    // partial save.
    bool ok = WriteToMemory(&bytes, &size) && size <= 0xFFFFFFFFu;
    ok = ok && ZFileUtil::WriteAtomically(path, bytes, static_cast<u32>(size));
    std::free(bytes);
    if (!ok)
        ZLog::LogLine(ZTempString::Format("Unable to write the save file %s; the previous save is kept.",
                                          path ? path : "(null)"));
    return ok;
}

const EZNode& ZSaveData::GetEntityState(u32 guid, bool* found) const
{
    // The answer refers into the map, so erasing the GUID or clearing the store ends it. found
    // tells a stored empty state from none.
    const StateMap::Node* node = states.FindNode(guid);
    if (found)
        *found = node != nullptr;
    return node ? node->value : GetNullValue();
}

EZNode& ZSaveData::FindOrAddEntityState(u32 guid)
{
    return states.FindOrInsert(guid);
}

void ZSaveData::RemoveEntityState(u32 guid)
{
    states.Erase(guid);
}

u32 ZSaveData::AllocateGUID()
{
    // A counter outside the range (a value from an odd file) starts the
    // range again rather than hand out -1 or a designer's GUID.
    u32 candidate = nextGUID;
    // kNoGUID needs its own test because it lies above the range: 5 and 0xFFFFFFFF both become
    // 0xC0000000.
    if (candidate == kNoGUID || candidate < kFirstAssignedGUID)
        candidate = kFirstAssignedGUID;
    // The range holds 2^30 - 1 GUIDs; a full store is not reachable in
    // practice, but the walk stops after one round all the same.
    for (u32 tries = 0; states.Contains(candidate) && tries < 0x40000000u; ++tries)
    {
        ++candidate;
        if (candidate == kNoGUID)
            candidate = kFirstAssignedGUID;
    }
    // After handing out 0xFFFFFFFE the next value would be kNoGUID, so the counter goes back to
    // 0xC0000000.
    u32 next = candidate + 1;
    if (next == kNoGUID)
        next = kFirstAssignedGUID;
    // No state is stored here, so moving the counter is what keeps two calls in a row from giving
    // the same GUID.
    nextGUID = next;
    return candidate;
}
