// Fixture pieces for the content tests: a temporary folder, package and
// .zdd images built byte by byte, and a captured log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestTempFolder.h"
#include "core/ZDataFileCache.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"

namespace content_test
{
// Writes the lowest byte first whatever the machine's own order, so 0x01020304 is appended as 04
// 03 02 01.
inline void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void PutU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

struct PackedFile
{
    std::string name;
    std::string bytes;
};

// A package image: header, the files' bytes in order, then the directory.
inline std::string BuildPackage(const std::vector<PackedFile>& files, bool olderLayout = false)
{
    // The older layout has another magic and lacks the two 16-bit numbers after it, so its offset
    // and size fields start at byte 4 instead of byte 8.
    std::string out = olderLayout ? std::string("zpk.") : std::string(".zpk");
    if (!olderLayout)
    {
        PutU16(out, 2);
        PutU16(out, 0);
    }
    const size_t fieldsAt = out.size();
    // Eight zero bytes keep the place of the directory's offset and size, which are known only
    // once the files and the directory have been appended.
    PutU32(out, 0);
    PutU32(out, 0);
    std::vector<std::pair<uint32_t, uint32_t>> places;
    for (const PackedFile& f : files)
    {
        // Recorded before the bytes are appended, so the offset is where the file starts, counted
        // from the start of the image: 16 for the first file, or 12 in the older layout.
        places.emplace_back(static_cast<uint32_t>(out.size()), static_cast<uint32_t>(f.bytes.size()));
        out += f.bytes;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        std::string name = files[i].name;
        // A directory entry takes 256 bytes: 248 for the name, padded with zeros, then offset and
        // size. A longer name is cut, and one of 248 characters or more has no zero at its end.
        name.resize(248, '\0');
        out += name;
        PutU32(out, places[i].first);
        PutU32(out, places[i].second);
    }
    std::string fields;
    PutU32(fields, directoryOffset);
    PutU32(fields, static_cast<uint32_t>(out.size() - directoryOffset));
    // Eight bytes replace eight, so nothing moves and the offsets already written stay right.
    out.replace(fieldsAt, 8, fields);
    return out;
}

// One node record built by hand.
struct RecordNode
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<RecordNode> children;
};

// The length stands before the text and no zero byte follows it, so a text may itself contain zero
// bytes.
inline void PutText(std::string& out, const std::string& text)
{
    PutU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

// Writes the name, both counts, the values and then each child as a complete record of the same
// form. Nothing is merged or sorted, so duplicate keys reach the bytes as given.
inline std::string BuildRecord(const RecordNode& node)
{
    std::string out;
    PutText(out, node.name);
    PutU32(out, static_cast<uint32_t>(node.values.size()));
    PutU32(out, static_cast<uint32_t>(node.children.size()));
    for (const auto& v : node.values)
    {
        PutText(out, v.first);
        PutText(out, v.second);
    }
    for (const RecordNode& c : node.children)
        out += BuildRecord(c);
    return out;
}

inline std::string BuildZdd(const RecordNode& root)
{
    std::string out = "ZDD1";
    PutU16(out, 1);
    PutU16(out, 0);
    return out + BuildRecord(root);
}

// Each test gets a fresh folder, stream manager and cache, and a log that
// is switched on and written into its folder.
class ContentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTestTempFolder("zolt-content");
        ASSERT_FALSE(folder.empty());
        // The callbacks below are plain function pointers that cannot capture the fixture, so what
        // they use has to be static.
        s_logFolder = folder + "/";
        ZLog::SetEnabledQuery(+[] { return true; });
        ZLog::SetFolderQuery(+[](char* out, uint32_t size) {
            std::snprintf(out, size, "%s", s_logFolder.c_str());
            return true;
        });
        ZStreamMgr::DestroyInstance();
        ZDataFileCache::DestroyInstance();
        // The list is static and outlives a test, so messages from the test before have to be
        // dropped here.
        s_errors.clear();
        ZStreamMgr::SetErrorCallback(+[](const char* message) { s_errors.push_back(message); });
    }

    void TearDown() override
    {
        ZDataFileCache::DestroyInstance();
        ZStreamMgr::DestroyInstance();
        ZStreamMgr::SetErrorCallback(nullptr);
        ZLog::SetEnabledQuery(nullptr);
        ZLog::SetFolderQuery(nullptr);
        // With an error code the removal reports a failure instead of throwing out of the
        // teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Writes a file below the test folder (folders created); its path.
    std::string Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path full = std::filesystem::path(folder) / relative;
        std::filesystem::create_directories(full.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the bytes are
        // written out before the caller gets the path.
        std::ofstream(full, std::ios::binary) << bytes;
        return full.string();
    }

    static std::string Read(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string, so LogText() is empty when
        // nothing was logged.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string Path(const std::string& relative) const { return folder + "/" + relative; }
    std::string LogText() const { return Read(folder + "/Log.txt"); }

    std::string folder;
    static inline std::string s_logFolder;
    static inline std::vector<std::string> s_errors;
};
} // namespace content_test
