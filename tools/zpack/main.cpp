// zpack: the content packing tool.
//
//   zpack pack <folder> <package.zpk>          pack every file below a folder
//   zpack list <package>                       list a package's entries
//   zpack extract <package> <folder> [name...] write entries out below a folder
//   zpack to-zdd <text.xml> <file.zdd>         data-node text form to .zdd
//   zpack to-text <file.zdd> <text.xml>        .zdd to the text form
//
// The formats are described in docs/formats.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/EZNode.h"
#include "core/ZFileUtil.h"
#include "core/ZPackage.h"
#include "core/ZTempString.h"
#include "zpack/ZDataText.h"
#include "zpack/ZPackWriter.h"

namespace
{
// The status 2 sets a wrong command line apart from a command that ran and failed, which gives 1.
int Usage()
{
    std::fprintf(stderr, "usage:\n"
                         "  zpack pack <folder> <package.zpk>\n"
                         "  zpack list <package>\n"
                         "  zpack extract <package> <folder> [name ...]\n"
                         "  zpack to-zdd <text.xml> <file.zdd>\n"
                         "  zpack to-text <file.zdd> <text.xml>\n");
    return 2;
}

// Returns 1 so that a command can print its message and end in one statement. Helpers that return
// a bool or a pointer call it for the message alone and drop the value.
int Fail(const char* what, const char* detail)
{
    std::fprintf(stderr, "zpack: %s: %s\n", what, detail);
    return 1;
}

// The whole file; null with a message when it cannot be read.
char* ReadAll(const char* path, u32* size)
{
    FILE* file = ZFileUtil::OpenFile(path, "rb");
    if (!file)
    {
        Fail(path, "cannot open");
        return nullptr;
    }
    // Starts as null because the pointer, not the size, tells below whether the read worked.
    char* data = nullptr;
    *size = ZFileUtil::ReadWholeFile(file, &data);
    std::fclose(file);
    if (!data)
        Fail(path, "cannot read");
    // The caller owns the buffer and releases it with std::free.
    return data;
}

// Writes the bytes to path + ".part" and renames it over the path.
bool WriteAll(const char* path, const void* data, u32 size)
{
    if (!ZFileUtil::WriteAtomically(path, data, size))
    {
        Fail(path, "cannot write");
        return false;
    }
    return true;
}

// Prints the reason itself, so callers just return 1. The package's own refusal text is preferred,
// and the general text stands in when there is none.
bool OpenPackage(ZPackage& package, const char* path)
{
    if (package.Open(path))
        return true;
    Fail(path, package.GetRefusal().IsEmpty() ? "cannot open" : package.GetRefusal().GetText());
    return false;
}

int Pack(const char* folder, const char* out)
{
    ZString error;
    if (!ZPackWriter::PackFolder(folder, out, &error))
        return Fail(out, error.GetText());
    return 0;
}

int List(const char* path)
{
    ZPackage package;
    if (!OpenPackage(package, path))
        return 1;
    std::printf("%s: version %u, %u entries\n", path, package.GetVersion(), package.GetEntries().Count());
    for (const ZPackageEntry& e : package.GetEntries())
        std::printf("%10u %10u  %s\n", e.offset, e.size, e.name);
    return 0;
}

// With no names given, each entry is wanted. Otherwise letter case is ignored, so SUB\B.TXT on the
// command line picks the entry sub\b.txt.
bool IsWanted(const char* name, int count, char** names)
{
    if (count == 0)
        return true;
    for (int i = 0; i < count; ++i)
    {
        if (ZString(name).EqualsNoCase(names[i]))
            return true;
    }
    return false;
}

// An entry that cannot be written is counted and the loop goes on, so the other entries still come
// out. One failure is enough for the status 1.
int Extract(const char* path, const char* folder, int count, char** names)
{
    ZPackage package;
    if (!OpenPackage(package, path))
        return 1;
    int failures = 0;
    char target[ZFileUtil::kMaxPath];
    char resolved[ZFileUtil::kMaxPath];
    for (const ZPackageEntry& e : package.GetEntries())
    {
        if (!IsWanted(e.name, count, names))
            continue;
        // Names that would leave the folder are not written.
        if (!ZPackage::MakeDumpPath(folder, e.name, target, sizeof(target)) ||
            !ZFileUtil::ResolvePath(target, resolved, sizeof(resolved)))
        {
            Fail(e.name, "skipped, the name leaves the folder");
            ++failures;
            continue;
        }
        // The result is dropped because a folder that could not be made lets WriteAll fail below,
        // which prints the path and counts the entry.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(resolved).parent_path(), ignored);
        char* data = nullptr;
        i32 size = -1;
        // The order matters: WriteAll runs only after a successful read, so the starting size of
        // -1 is not cast and written as a length.
        if (!package.ReadEntry(e.name, &data, &size) || !WriteAll(resolved, data, static_cast<u32>(size)))
            ++failures;
        // Reached after success and failure alike; std::free accepts the null that data starts
        // with.
        std::free(data);
    }
    return failures ? 1 : 0;
}

int ToZdd(const char* in, const char* out)
{
    u32 size = 0;
    char* text = ReadAll(in, &size);
    if (!text)
        return 1;
    EZNode root;
    ZString error;
    const bool parsed = ZDataText::ParseText(text, size, root, &error);
    // Freed before the result is looked at, so both outcomes release the text.
    std::free(text);
    if (!parsed)
        return Fail(in, error.GetText());

    char* bytes = nullptr;
    size_t length = 0;
    FILE* memory = open_memstream(&bytes, &length);
    // A memory stream's pointer and length can be relied on only after a flush or close, so the
    // close belongs to the condition and comes before bytes and length are used.
    const bool ok = memory && ZDataText::WriteZdd(root, memory) && std::fclose(memory) == 0;
    // The length is tested before the cast, which would otherwise cut it to 32 bits. WriteAll
    // prints its own message, so only a failed build needs one below.
    const int result = ok && length <= 0xFFFFFFFFu && WriteAll(out, bytes, static_cast<u32>(length)) ? 0 : 1;
    std::free(bytes);
    if (!ok)
        return Fail(out, "cannot build the file");
    return result;
}

int ToText(const char* in, const char* out)
{
    u32 size = 0;
    char* data = ReadAll(in, &size);
    if (!data)
        return 1;
    EZNode root;
    ZString error;
    const bool loaded = root.LoadFromMemory(data, size, in, &error);
    std::free(data);
    if (!loaded)
        return Fail(in, error.GetText());
    ZString text;
    if (!ZDataText::ToText(root, text, &error))
        return Fail(in, error.GetText());
    return WriteAll(out, text.GetText(), static_cast<u32>(text.Length())) ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* command = argv[1];
    // Stays -1 when no branch matches, since the commands return 0 or 1. The argument count is
    // part of each match, so "pack" with one argument ends in the usage text too. For "zpack
    // extract p.zpk out a b" argc is 6, which gives a count of 2 and names starting at argv[4].
    int result = -1;
    if (std::strcmp(command, "pack") == 0 && argc == 4)
        result = Pack(argv[2], argv[3]);
    else if (std::strcmp(command, "list") == 0 && argc == 3)
        result = List(argv[2]);
    else if (std::strcmp(command, "extract") == 0 && argc >= 4)
        result = Extract(argv[2], argv[3], argc - 4, argv + 4);
    else if (std::strcmp(command, "to-zdd") == 0 && argc == 4)
        result = ToZdd(argv[2], argv[3]);
    else if (std::strcmp(command, "to-text") == 0 && argc == 4)
        result = ToText(argv[2], argv[3]);
    // Commands return a status instead of exiting, so this is reached after each of them, when
    // their local strings and packages are already destroyed.
    ZTempString::DestroyPool();
    return result < 0 ? Usage() : result;
}
