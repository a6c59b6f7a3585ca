// The log switched on into a fresh temporary folder for the object's life,
// and read back: for tests of what is logged (and how often).
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/TestTempFolder.h"
#include "core/ZLog.h"
#include "core/ZTypes.h"

class LogCapture
{
public:
    LogCapture()
    {
        const std::string made = MakeTestTempFolder("zolt-log");
        ZLog::DestroyInstance();
        // Without a folder the log stays off (and nothing is removed).
        if (made.empty())
            return;
        folder = made;
        Folder() = folder + "/";
        ZLog::SetEnabledQuery(+[] { return true; });
        ZLog::SetFolderQuery(+[](char* out, u32 size) {
            std::snprintf(out, size, "%s", Folder().c_str());
            return true;
        });
    }

    ~LogCapture()
    {
        ZLog::SetEnabledQuery(nullptr);
        ZLog::SetFolderQuery(nullptr);
        ZLog::DestroyInstance();
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const
    {
        std::ifstream in(folder + "/Log.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // How many times the text occurs in the log.
    int Count(const std::string& text) const
    {
        const std::string log = Text();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

private:
    static std::string& Folder()
    {
        static std::string path;
        return path;
    }

    std::string folder;
};
