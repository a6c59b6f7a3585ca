/*
 * Reads settings from text, one name and one number to a line, and reports the first bad line by
 * its number. Values gather in a local copy, so the caller's settings change only if the whole
 * text is good; names left out keep their initial values.
 */
#include "znespal/ZNESPalSource.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool IsSpace(char c)
{
    // Counting \r as space lets lines ending in \r\n work.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool Fail(ZString* error, u32 line, const char* what)
{
    if (error)
    {
        const std::string text = "line " + std::to_string(line) + ": " + what;
        *error = ZString(text.c_str());
    }
    return false;
}
} // namespace

bool ZNESPalSource::Parse(const char* text, u32 length, ZNESPalSettings& out, ZString* error)
{
    ZNESPalSettings read;
    u32 number = 0;
    for (u32 at = 0; at < length;)
    {
        ++number;
        const char* begin = text + at;
        const void* found = std::memchr(begin, '\n', length - at);
        const u32 end = found ? static_cast<u32>(static_cast<const char*>(found) - text) : length;
        // Without a final newline, end is length, so this steps past it and ends the loop.
        at = end + 1;
        // The line up to its comment, in words.
        std::string line(begin, text + end);
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::vector<std::string> words;
        for (size_t i = 0; i < line.size();)
        {
            while (i < line.size() && IsSpace(line[i]))
                ++i;
            size_t j = i;
            while (j < line.size() && !IsSpace(line[j]))
                ++j;
            if (j > i)
                words.emplace_back(line, i, j - i);
            i = j;
        }
        if (words.empty())
            continue;
        // Names are case-sensitive, and a repeated one overwrites the earlier value.
        f32* target = words[0] == "Tint"      ? &read.tint
                      : words[0] == "IScalar" ? &read.iScalar
                      : words[0] == "QScalar" ? &read.qScalar
                                              : nullptr;
        if (!target || words.size() != 2)
            return Fail(error, number, "expected Tint, IScalar or QScalar and a number");
        // strtof would stop at the zero byte and hide what follows it.
        if (words[1].find('\0') != std::string::npos)
            return Fail(error, number, "the number holds a zero byte");
        char* stop = nullptr;
        const f32 value = std::strtof(words[1].c_str(), &stop);
        // Refuses trailing characters as in "1.5x", and also "inf" and "nan", which strtof
        // accepts.
        if (!stop || *stop || !std::isfinite(value))
            return Fail(error, number, "expected a finite number");
        *target = value;
    }
    out = read;
    return true;
}
