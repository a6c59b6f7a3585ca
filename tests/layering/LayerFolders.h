// What the layering checks share: the build's list of library folders, and
// writing the small source trees their own tests check.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The comma-separated folder list the build gives, in the libraries' order.
inline std::vector<std::string> SplitFolders(const std::string& list)
{
    std::vector<std::string> folders;
    std::stringstream stream(list);
    std::string folder;
    while (std::getline(stream, folder, ','))
        if (!folder.empty())
            folders.push_back(folder);
    return folders;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}
