// The processor a bench ran on, from the text of /proc/cpuinfo: the first
// processor's model name, family and model numbers and clock, e.g.
// "AMD EPYC (family 26, model 2), 2096 MHz". The television's figures are
// ratios of an arithmetic-bound chain to a memory-bound copy, and those
// move with the processor: the bench names it beside them. A field that is
// missing is left out; "unknown" when none is there.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

inline std::string DescribeProcessor(std::string_view cpuinfo)
{
    const auto trim = [](std::string_view s) {
        const size_t first = s.find_first_not_of(" \t\r");
        if (first == std::string_view::npos)
            return std::string_view();
        return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
    };
    std::string name, family, model, mhz;
    bool inEntry = false;
    size_t pos = 0;
    while (pos < cpuinfo.size())
    {
        size_t end = cpuinfo.find('\n', pos);
        if (end == std::string_view::npos)
            end = cpuinfo.size();
        const std::string_view line = cpuinfo.substr(pos, end - pos);
        pos = end + 1;
        if (trim(line).empty())
        {
            if (inEntry)
                break;  // the first processor's entry has ended
            continue;
        }
        inEntry = true;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = trim(line.substr(0, colon));
        // At most a line's worth of a value, so a strange file cannot make
        // the context long.
        const std::string value(trim(line.substr(colon + 1)).substr(0, 96));
        if (key == "model name" && name.empty())
            name = value;
        else if (key == "cpu family" && family.empty())
            family = value;
        else if (key == "model" && model.empty())
            model = value;
        else if (key == "cpu MHz" && mhz.empty())
            mhz = value.substr(0, value.find('.'));
    }
    std::string text = name;
    if (!family.empty() || !model.empty())
    {
        text += text.empty() ? "(" : " (";
        if (!family.empty())
            text += "family " + family + (model.empty() ? "" : ", ");
        if (!model.empty())
            text += "model " + model;
        text += ")";
    }
    if (!mhz.empty())
        text += (text.empty() ? "" : ", ") + mhz + " MHz";
    return text.empty() ? "unknown" : text;
}

// The processor of this machine, as DescribeProcessor gives it.
inline std::string ThisProcessor()
{
    std::ifstream file("/proc/cpuinfo");
    std::ostringstream text;
    text << file.rdbuf();
    return DescribeProcessor(text.str());
}
