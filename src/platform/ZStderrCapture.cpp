/*
 * Points file descriptor 2 at an anonymous memory file, so text that C libraries write straight to
 * the descriptor is caught too. The constructor swaps the descriptor and keeps a duplicate of the
 * old one, Restore swaps it back, and Finish restores first and then reads the file. FirstLine
 * works on a string alone and needs no capture.
 */
#include "platform/ZStderrCapture.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

ZStderrCapture::ZStderrCapture()
{
    // Text already buffered goes to the old target now; later it would land in the capture.
    std::fflush(stderr);
    file = memfd_create("palovex-stderr", MFD_CLOEXEC);
    if (file < 0)
        return;
    // Asking for 3 or higher keeps the duplicate off the standard descriptors, even if one of them
    // is closed.
    saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || dup2(file, STDERR_FILENO) < 0)
    {
        if (saved >= 0)
            close(saved);
        close(file);
        saved = -1;
        file = -1;
    }
}

ZStderrCapture::~ZStderrCapture()
{
    Restore();
    if (file >= 0)
        close(file);
}

void ZStderrCapture::Restore()
{
    if (saved < 0)
        return;
    // Flushed while descriptor 2 still leads to the file, or buffered text would reach the
    // terminal after the swap.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    saved = -1;
}

std::string ZStderrCapture::Finish()
{
    Restore();
    std::string text;
    if (file < 0)
        return text;
    char chunk[4096];
    for (off_t at = 0;;)
    {
        // Reads at its own offset, because the writes left the shared file offset at their end.
        const ssize_t got = pread(file, chunk, sizeof(chunk), at);
        if (got <= 0)
            break;
        text.append(chunk, static_cast<size_t>(got));
        at += got;
        // A library that wrote without end says nothing more in the rest.
        if (text.size() >= 1u << 16)
            break;
    }
    return text;
}

std::string ZStderrCapture::FirstLine(const std::string& text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t first = start;
        size_t last = end;
        while (first < last && blank(text[first]))
            ++first;
        while (last > first && blank(text[last - 1]))
            --last;
        if (first < last)
        {
            // Whoever wrote it, it reaches the terminal only as plain text
            // of a reasonable length.
            std::string line = text.substr(first, std::min<size_t>(last - first, kMaxLine));
            if (line.size() < last - first)
            {
                // Cut before a character whose bytes would be split.
                while (line.size() > 1 && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
                    line.pop_back();
                if (line.size() > 1 && static_cast<unsigned char>(line.back()) >= 0xC0)
                    line.pop_back();
            }
            // Ends before the line is empty: its first byte is not blank and the cuts above leave
            // at least one byte.
            while (blank(line.back()))
                line.pop_back();
            for (char& c : line)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    c = '?';
            return line;
        }
        start = end + 1;
    }
    return std::string();
}
