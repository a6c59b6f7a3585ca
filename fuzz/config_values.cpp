// The game's settings read from Config.ini bytes: every value is converted
// by its setting's type, kept in its range (or 0 where 0 is off) and
// handed to the setting's change callback. After any bytes every setting
// with a range lies inside it (each of a colour's four numbers within 0 to
// 1) and every number is finite; the file the game then writes reads back
// to the same file, without a line about any value.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "FuzzInput.h"
#include "common/TestTempFolder.h"
#include "core/ZLog.h"
#include "game/ZConfigVars.h"
#include "game/app/OstrelGame.h"

namespace
{
std::string folder;

bool LoggingOff()
{
    return false;
}

void SetUpOnce()
{
    if (!folder.empty())
        return;
    folder = MakeTestTempFolder("palovex-fuzz-config");
    if (folder.empty())
        std::abort();
    // The player's folders lie in the fuzzing folder.
    setenv("HOME", folder.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    OstrelGame::GetInstance();
    // The lines Load holds are read here, never logged.
    ZLog::SetEnabledQuery(&LoggingOff);
}

void Write(const std::string& path, const char* bytes, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(bytes, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

// Every setting with a range inside it (or 0 where 0 is off; a colour's
// four numbers each inside theirs), every number finite.
void CheckValues()
{
    for (u32 s = 0; s < ZConfigVars::GetSectionCount(); ++s)
        for (const ZConfigVar& var : ZConfigVars::GetSection(s)->vars)
        {
            const ZConfigValue value = var.GetCurrent();
            if (var.type == kConfigVarFloat)
            {
                const f32 v = value.GetFloat();
                if (!std::isfinite(v))
                    std::abort();
                if (var.hasRange && var.minimum.GetFloat() < var.maximum.GetFloat() &&
                    !(var.zeroIsOff && v == 0.0f) && (v < var.minimum.GetFloat() || v > var.maximum.GetFloat()))
                    std::abort();
            }
            else if (var.type == kConfigVarInt && var.hasRange && var.minimum.GetInt() < var.maximum.GetInt() &&
                     !(var.zeroIsOff && value.GetInt() == 0) &&
                     (value.GetInt() < var.minimum.GetInt() || value.GetInt() > var.maximum.GetInt()))
                std::abort();
            else if (var.type == kConfigVarColor)
                for (u32 i = 0; i < 4; ++i)
                    if (!std::isfinite(value.GetColor(i)) || value.GetColor(i) < var.minimum.GetColor(i) ||
                        value.GetColor(i) > var.maximum.GetColor(i))
                        std::abort();
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ZFuzzInputScope scope;
    SetUpOnce();
    if (size > 1u << 16)
        return 0;
    OstrelGame* game = OstrelGame::GetInstance();
    ZConfigVars::Clear();
    game->registerConfigVars();

    const std::string path = folder + "/Config.ini";
    Write(path, reinterpret_cast<const char*>(data), size);
    ZConfigVars::Load(path.c_str());
    CheckValues();

    // The file the game writes now reads back as itself, quietly.
    const ZString written = ZConfigVars::BuildFileText();
    Write(path, written.GetText(), static_cast<size_t>(written.Length()));
    ZConfigVars::Load(path.c_str());
    CheckValues();
    if (ZConfigVars::IsLoadedFileDamaged() || ZConfigVars::GetLoadReport().Count() != 0)
    {
        std::fprintf(stderr, "written:\n%s\n", written.GetText());
        for (const ZString& line : ZConfigVars::GetLoadReport())
            std::fprintf(stderr, "read back: %s\n", line.GetText());
        std::abort();
    }
    const ZString again = ZConfigVars::BuildFileText();
    if (!again.EqualsText(written.GetText()))
    {
        std::fprintf(stderr, "written:\n%s\nread back and written again:\n%s\n", written.GetText(), again.GetText());
        std::abort();
    }
    ZConfigVars::Clear();
    return 0;
}
