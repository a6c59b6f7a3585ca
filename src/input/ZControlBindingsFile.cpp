// The bindings file "ControlBindings.bnd": binary, little-endian, no
// padding.
//
//   magic "obnd", u32 version 3, engine tag "zolt", u32 group count, then
//   per group:   u32 name length (with its NUL), the name, u32 control count
//   per control: u32 name length, the name, u32 binding count
//   per binding: u32 kind, u32 source, u32 code (an axis's f32 direction)
//
// The oldest files start with the magic ".bnd" and the group count right
// after it; files of other versions carry no engine tag. Groups and controls
// are named by text, so the file does not depend on the order in which they
// were created; entries the map does not know are skipped.
//
// A file is checked whole before anything of it is applied: a damaged file,
// or one with another engine's tag, leaves the bindings as they were. A
// file that reads through but does not start with a known magic, or has
// bytes after its last group (zero-filled, overwritten), is applied as read
// and counts as damaged: it is kept beside before it is written over.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZStringUtil.h"
#include "core/ZTempString.h"
#include "input/ZControlMap.h"
#include "input/ZInputHost.h"
#include "platform/ZPlatform.h"

namespace
{
constexpr u32 kVersion = 3;

struct Reader
{
    const u8* data;
    u32 size;
    u32 pos = 0;

    bool U32(u32& out)
    {
        if (size - pos < 4)
            return false;
        out = static_cast<u32>(data[pos]) | (static_cast<u32>(data[pos + 1]) << 8) |
              (static_cast<u32>(data[pos + 2]) << 16) | (static_cast<u32>(data[pos + 3]) << 24);
        pos += 4;
        return true;
    }
    // A length-prefixed name: the text up to its first NUL.
    bool Name(const char*& text, u32& length)
    {
        u32 n = 0;
        if (!U32(n) || n > size - pos)
            return false;
        text = reinterpret_cast<const char*>(data + pos);
        const void* nul = std::memchr(text, 0, n);
        length = nul ? static_cast<u32>(static_cast<const char*>(nul) - text) : n;
        pos += n;
        return true;
    }
    u32 Left() const { return size - pos; }
};

struct FileBinding
{
    u32 kind;
    u32 source;
    u32 code;
};

struct FileControl
{
    i32 group;    // index in the map, -1 when unknown
    i32 control;  // index in its group, -1 when unknown
    u32 firstBinding;
    u32 bindingCount;
};

// Index of the group whose name equals the text (A-Z folded, as hashed names
// compare); -1 when none. Names are not interned, so foreign names leave no
// trace in the hashed-string table.
bool SameName(ZHashedString id, const char* text, u32 length)
{
    const char* name = id.GetString();
    if (!name)
        return false;
    for (u32 i = 0; i < length; ++i)
        if (!name[i] || ZStringUtil::FoldCase(name[i]) != ZStringUtil::FoldCase(text[i]))
            return false;
    return name[length] == 0;
}

i32 FindGroupByText(const ZControlMap& map, const char* text, u32 length)
{
    for (u32 g = 0; g < map.groups.Count(); ++g)
        if (SameName(map.groups[g]->name, text, length))
            return static_cast<i32>(g);
    return -1;
}

i32 FindControlByText(const ZControlGroup* group, const char* text, u32 length)
{
    for (u32 c = 0; c < group->controls.Count(); ++c)
        if (SameName(group->controls[c]->name, text, length))
            return static_cast<i32>(c);
    return -1;
}

void PutU32(ZArray<u8>& out, u32 v)
{
    for (u32 i = 0; i < 4; ++i)
        out.Add(static_cast<u8>((v >> (8 * i)) & 0xFF));
}

void PutName(ZArray<u8>& out, ZHashedString id)
{
    const char* text = id.GetString();
    if (!text)
        text = "";
    const u32 n = static_cast<u32>(std::strlen(text)) + 1;
    PutU32(out, n);
    for (u32 i = 0; i < n; ++i)
        out.Add(static_cast<u8>(text[i]));
}

void PutTag(ZArray<u8>& out, const char (&tag)[5])
{
    for (u32 i = 0; i < 4; ++i)
        out.Add(static_cast<u8>(tag[i]));
}
}  // namespace

void ZControlMap::WriteBindings(ZArray<u8>& out) const
{
    out.Clear();
    PutTag(out, "obnd");
    PutU32(out, kVersion);
    PutTag(out, "zolt");
    PutU32(out, groups.Count());
    for (const ZControlGroup* g : groups)
    {
        PutName(out, g->name);
        PutU32(out, g->controls.Count());
        for (const ZControl* c : g->controls)
        {
            PutName(out, c->name);
            PutU32(out, c->bindings.Count());
            for (const ZInputBinding& b : c->bindings)
            {
                PutU32(out, static_cast<u32>(b.kind));
                PutU32(out, static_cast<u32>(b.source));
                PutU32(out, b.code);
            }
        }
    }
}

bool ZControlMap::SaveBindings(const char* path)
{
    if (!damagedFile.KeepBesideBeforeWriting(path))
        return false;
    ZArray<u8> bytes;
    WriteBindings(bytes);
    if (!ZFileUtil::WriteAtomically(path, bytes.Data(), bytes.Count()))
    {
        ZLog::LogLine(ZTempString::Format("Could not write the bindings file %s.", path ? path : "(none)"));
        return false;
    }
    // The lines that end the process name it from here on.
    ZPlatform::NoteFileWritten(path);
    return true;
}

bool ZControlMap::ReadBindings(const u8* data, u32 size, bool* whole)
{
    if (whole)
        *whole = false;
    Reader r{data, data ? size : 0};
    u32 magic = 0;
    if (!r.U32(magic))
        return false;
    const bool oldest = std::memcmp(data, ".bnd", 4) == 0;
    const bool knownMagic = oldest || std::memcmp(data, "obnd", 4) == 0;
    if (!oldest)
    {
        u32 version = 0;
        if (!r.U32(version))
            return false;
        if (version == kVersion)
        {
            if (r.Left() < 4 || std::memcmp(data + r.pos, "zolt", 4) != 0)
                return false;
            r.pos += 4;
        }
    }
    u32 groupCount = 0;
    if (!r.U32(groupCount))
        return false;

    // Check the whole file first, remembering what to apply.
    ZArray<FileControl> controls;
    ZArray<FileBinding> bindings;
    const i32 signedGroups = static_cast<i32>(groupCount);
    for (i32 g = 0; g < signedGroups; ++g)
    {
        const char* groupText = nullptr;
        u32 groupLength = 0;
        u32 controlCount = 0;
        if (!r.Name(groupText, groupLength) || !r.U32(controlCount) || controlCount > r.Left() / 8)
            return false;
        const i32 groupIndex = FindGroupByText(*this, groupText, groupLength);
        for (u32 c = 0; c < controlCount; ++c)
        {
            const char* controlText = nullptr;
            u32 controlLength = 0;
            u32 bindingCount = 0;
            if (!r.Name(controlText, controlLength) || !r.U32(bindingCount) || bindingCount > r.Left() / 12)
                return false;
            FileControl entry;
            entry.group = groupIndex;
            entry.control =
                groupIndex < 0 ? -1
                               : FindControlByText(groups[static_cast<u32>(groupIndex)], controlText, controlLength);
            entry.firstBinding = bindings.Count();
            entry.bindingCount = bindingCount;
            for (u32 b = 0; b < bindingCount; ++b)
            {
                FileBinding fb{0, 0, 0};
                r.U32(fb.kind);
                r.U32(fb.source);
                r.U32(fb.code);
                if (entry.control >= 0)
                    bindings.Add(fb);
            }
            if (entry.control >= 0)
                controls.Add(entry);
        }
    }
    if (whole)
        *whole = knownMagic && r.Left() == 0;

    // Apply: a listed control gets exactly the file's bindings, each taken
    // away from the group's other controls as binding does.
    for (const FileControl& entry : controls)
    {
        const ZHashedString group = groups[static_cast<u32>(entry.group)]->name;
        ZControl* control = GetControlAt(entry.group, entry.control);
        control->bindings.Clear();
        for (u32 b = 0; b < entry.bindingCount; ++b)
        {
            const FileBinding& fb = bindings[entry.firstBinding + b];
            ZInputBinding binding;
            binding.kind = static_cast<i32>(fb.kind);
            binding.source = static_cast<i32>(fb.source);
            binding.code = fb.code;
            RemoveBinding(group, control->name, binding);
            control->bindings.Add(binding);
        }
    }
    return true;
}

void ZControlMap::LoadBindings(const char* path)
{
    ZFileUtil::RemoveStaleTemporaries(path);
    ClearAllBindings(false);
    damagedFile.Forget();
    errno = 0;
    FILE* file = ZFileUtil::OpenFile(path, "rb");
    const bool missing = !file && (errno == 0 || errno == ENOENT);
    ClearAllBindings(false);
    ZInputHost::Get()->SetUpDefaultControlBindings();
    if (missing)
    {
        SaveBindings(path);
        return;
    }
    char* bytes = nullptr;
    u32 size = 0;
    if (file)
    {
        size = ZFileUtil::ReadWholeFile(file, &bytes, ZFileUtil::kMaxSettingsFileBytes, path);
        std::fclose(file);
    }
    bool whole = false;
    if (!bytes || !ReadBindings(reinterpret_cast<const u8*>(bytes), size, &whole))
    {
        ZLog::LogLine(ZTempString::Format("The bindings file %s is damaged or not this engine's; "
                                          "keeping the default bindings.",
                                          path));
        damagedFile.Note(path);
    }
    else if (!whole)
    {
        // Read as the layout reads it (the start is not otherwise tested,
        // what follows the last group is not read), but no writer makes
        // such a file: a zero-filled or overwritten one.
        ZLog::LogLine(ZTempString::Format("The bindings file %s is damaged (%s); the bindings it gives are kept "
                                          "over the defaults.",
                                          path, size >= 4 && (std::memcmp(bytes, "obnd", 4) == 0 ||
                                                              std::memcmp(bytes, ".bnd", 4) == 0)
                                                    ? "bytes after its last group"
                                                    : "it does not start with \"obnd\""));
        damagedFile.Note(path);
    }
    std::free(bytes);
}
