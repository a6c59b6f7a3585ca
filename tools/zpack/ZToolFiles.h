// Whole-file reading and writing for the content tools.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ZFileUtil.h"
#include "core/ZTypes.h"

namespace ZToolFiles
{
// The file's bytes; false when it cannot be opened or read.
inline bool Read(const std::string& path, std::string& out)
{
    FILE* file = ZFileUtil::OpenFile(path.c_str(), "rb");
    if (!file)
        return false;
    char* data = nullptr;
    const u32 size = ZFileUtil::ReadWholeFile(file, &data);
    std::fclose(file);
    if (!data)
        return false;
    out.assign(data, size);
    std::free(data);
    return true;
}

// Replaces the file with the bytes (through a temporary file and a rename).
inline bool Write(const std::string& path, const std::vector<u8>& bytes)
{
    return bytes.size() <= 0xFFFFFFFFu &&
           ZFileUtil::WriteAtomically(path.c_str(), bytes.data(), static_cast<u32>(bytes.size()));
}

// The folder part of a path, with its separator ("" for a bare name).
inline std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace ZToolFiles
