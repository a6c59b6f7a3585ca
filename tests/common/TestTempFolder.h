// A fresh folder for a test in the temporary folder the environment names
// (TMPDIR; /tmp when it names none), whatever that folder's path holds
// (spaces, quotes). Each test program points TMPDIR at a folder of its own
// that is removed when the program ends (TestProcessGuard.cpp), so what a
// test leaves there goes with it.
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

// The temporary folder, without a trailing separator.
inline std::string TestTempBase()
{
    const char* base = std::getenv("TMPDIR");
    std::string path = base && base[0] == '/' ? base : "/tmp";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Makes "<temporary folder>/<prefix>-XXXXXX"; empty when it cannot.
inline std::string MakeTestTempFolder(const char* prefix)
{
    std::string pattern = TestTempBase() + "/" + prefix + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}
