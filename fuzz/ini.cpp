// INI text of any bytes: the parser must never crash, and every key and
// value it passes is trimmed and holds no line break.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzInput.h"
#include "core/ZINIFile.h"

namespace
{
bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

void Check(const char* text)
{
    const size_t n = std::strlen(text);
    if (n > 0 && (IsTrimmed(text[0]) || IsTrimmed(text[n - 1])))
        std::abort();
    if (std::strchr(text, '\r') || std::strchr(text, '\n'))
        std::abort();
}

void Store(const char* section, const char* key, const char* value, void* user)
{
    if (section && (std::strchr(section, '\r') || std::strchr(section, '\n') || std::strchr(section, ']')))
        std::abort();
    Check(key);
    Check(value);
    ZINIFile* file = static_cast<ZINIFile*>(user);
    const ZHashedString sectionId = section ? ZHashedString(section) : ZHashedString();
    file->SetValue(sectionId, ZHashedString(key), value);
    ZString back;
    if (!file->GetValue(sectionId, ZHashedString(key), back) || std::strcmp(back.GetText(), value) != 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    if (size > 1u << 20)
        return 0;
    // Every input starts from an empty identifier table (with "NULL" first,
    // as at start-up), so the table does not grow across runs.
    ZHashedStringTable::GetInstance()->Destroy();
    ZHashedString("NULL");
    ZINIFile file;
    ZINIFileParser parser;
    parser.ParseINIFileText(reinterpret_cast<const char*>(data), static_cast<u32>(size), Store, &file);
    return 0;
}
