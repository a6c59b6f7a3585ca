// A D-Bus address list of any bytes (DBUS_SESSION_BUS_ADDRESS as the
// player's environment holds it) and a socket's path, as the watches match
// the one against the other to name what the game waits for: the input up
// to its first zero byte is the list, the rest the path.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "platform/ZProcessWatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 16)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t cut = text.find('\n');
    const std::string addresses = text.substr(0, cut);
    const std::string path = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    const bool named = ZBusAddressNamesSocket(addresses.c_str(), path.c_str());
    // A list names a socket only by its path (or abstract name) as given.
    const std::string wanted = path.c_str()[0] == '@' ? path.c_str() + 1 : path.c_str();
    if (named && addresses.find(wanted) == std::string::npos)
        std::abort();
    return 0;
}
