// A temporary home folder for tests that touch the user's folders: HOME
// points at a fresh folder in the temporary folder (and the XDG variables
// are cleared) for the fixture's life, so each test starts from an empty
// home. A home still alive when its process ends with exit() (a death
// test's child does, its fixture never destroyed) is removed then. (Each
// test program's own home is never the developer's either:
// tests/common/TestProcessGuard.cpp.)
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/TestTempFolder.h"

class ZTempHome
{
public:
    ZTempHome()
    {
        Save("HOME", savedHome, hadHome);
        Save("XDG_CONFIG_HOME", savedConfig, hadConfig);
        Save("XDG_DOCUMENTS_DIR", savedDocuments, hadDocuments);
        path = MakeTestTempFolder("zolt-test");
        EXPECT_FALSE(path.empty()) << "no temporary folder in " << TestTempBase();
        if (!path.empty())
        {
            setenv("HOME", path.c_str(), 1);
            Alive().folders.emplace_back(path, getpid());
        }
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
    }

    ~ZTempHome()
    {
        Restore("HOME", savedHome, hadHome);
        Restore("XDG_CONFIG_HOME", savedConfig, hadConfig);
        Restore("XDG_DOCUMENTS_DIR", savedDocuments, hadDocuments);
        if (path.empty())
            return;
        auto& folders = Alive().folders;
        for (auto it = folders.begin(); it != folders.end(); ++it)
            if (it->first == path)
            {
                folders.erase(it);
                break;
            }
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    const std::string& Path() const { return path; }

    // Writes a file below the home folder (folders created), returns its path.
    std::string WriteFile(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path full = std::filesystem::path(path) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full.string();
    }

    static std::string ReadFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // The folders of the homes alive in this process, each with the process
    // that made it (a forked child leaves its parent's alone).
    struct AliveFolders
    {
        std::vector<std::pair<std::string, pid_t>> folders;
        ~AliveFolders()
        {
            std::error_code ignored;
            for (const auto& [folder, owner] : folders)
                if (owner == getpid())
                    std::filesystem::remove_all(folder, ignored);
        }
    };
    static AliveFolders& Alive()
    {
        static AliveFolders alive;
        return alive;
    }

    static void Save(const char* name, std::string& value, bool& had)
    {
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void Restore(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string path;
    std::string savedHome, savedConfig, savedDocuments;
    bool hadHome = false, hadConfig = false, hadDocuments = false;
};
