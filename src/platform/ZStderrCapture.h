// Holds back what the process writes to standard error while a library is
// asked for a device: the X, Wayland and ALSA client libraries print their
// own complaints to the terminal, where the game has its one line to say.
#pragma once

#include <cstddef>
#include <string>

class ZStderrCapture
{
public:
    // From here on standard error goes to an anonymous file (nothing is
    // held back when none can be made).
    ZStderrCapture();
    ~ZStderrCapture();
    ZStderrCapture(const ZStderrCapture&) = delete;
    ZStderrCapture& operator=(const ZStderrCapture&) = delete;

    // Standard error goes to where it went before; nothing the second time.
    void Restore();
    // Restores, then answers what was written meanwhile.
    std::string Finish();

    // The first line of the text with more than blanks in it, trimmed, its
    // control characters shown as '?' and cut at kMaxLine bytes; empty when
    // there is none.
    static std::string FirstLine(const std::string& text);
    static constexpr size_t kMaxLine = 200;

private:
    int saved = -1;
    int file = -1;
};
