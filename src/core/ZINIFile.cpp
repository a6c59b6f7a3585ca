/*
 * Reads INI text into a two-level map of sections and keys and writes that map back as text. The
 * parser copies each line, section name, key and value into its own work buffer and reports every
 * pair through a callback; StoreValue is the callback that passes them to SetValue. Both loading
 * routes, disk and content streams, end in the same parser after the object has been emptied.
 * Section and key names are held as hashed identifiers, so writing needs the string table to turn
 * them back into text.
 */
#include "core/ZINIFile.h"

#include <cstdlib>
#include <cstring>

#include "core/ZFileUtil.h"
#include "core/ZLog.h"
#include "core/ZStreamMgr.h"

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// [begin, end) without the trimmed bytes at both ends.
void Trim(const char*& begin, const char*& end)
{
    // A range of nothing but trimmed bytes collapses here to begin == end, and the second loop
    // then does nothing.
    while (begin < end && IsTrimmed(*begin))
        ++begin;
    while (end > begin && IsTrimmed(end[-1]))
        --end;
}
} // namespace

const char* ZINIFileParser::Slot::Set(const char* text, u32 n)
{
    // Each call ends the life of the slot's previous text, so the source must not lie in this
    // slot's own spill buffer.
    std::free(spill);
    spill = nullptr;
    char* target = fixed;
    // The terminator needs a byte too: in a 64-byte slot 63 characters fit, while 64 go to the
    // spill buffer.
    if (n >= size)
    {
        spill = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
        if (!spill)
            return nullptr;
        target = spill;
    }
    std::memcpy(target, text, n);
    target[n] = 0;
    return target;
}

void ZINIFileParser::Slot::Release()
{
    std::free(spill);
    spill = nullptr;
}

ZINIFileParser::ZINIFileParser()
{
    line.size = 320;
    section.size = 64;
    key.size = 64;
    value.size = 256;
    for (Slot* slot : {&line, &section, &key, &value})
        slot->fixed = new char[slot->size];
}

ZINIFileParser::~ZINIFileParser()
{
    for (Slot* slot : {&line, &section, &key, &value})
    {
        slot->Release();
        delete[] slot->fixed;
    }
}

void ZINIFileParser::ParseINIFileText(const char* text, u32 length, ZINICallback callback, void* user)
{
    ZLog::LogLine("ZINIFileParser::ParseINIFileText");
    if (!text)
        return;

    u32 pos = 0;
    // Left in place, the mark would become part of the first line, and a header there would not be
    // seen as starting with "[".
    if (length >= 3 && static_cast<u8>(text[0]) == 0xEF && static_cast<u8>(text[1]) == 0xBB &&
        static_cast<u8>(text[2]) == 0xBF)
        pos = 3;

    // Points into the section slot, which only a header line rewrites, so the name holds for all
    // lines up to the next header.
    const char* sectionName = nullptr; // none before the first header
    while (pos < length && text[pos] != 0)
    {
        u32 end = pos;
        while (end < length && text[end] != '\r' && text[end] != '\n' && text[end] != 0)
            ++end;
        const u32 lineLength = end - pos;
        const char* current = line.Set(text + pos, lineLength);
        // The position moves past the line before any of the skips below, so a skipped line cannot
        // stall the loop. Taking the whole run of CR and LF bytes covers CR LF pairs and empty
        // lines alike.
        pos = end;
        while (pos < length && (text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
        if (!current)
            continue; // out of memory for a very long line: skip it
        const char* lineEnd = current + lineLength;

        const char* first = current;
        while (first < lineEnd && IsBlank(*first))
            ++first;
        if (first < lineEnd && *first == ';')
            continue;

        if (first < lineEnd && *first == '[')
        {
            const char* nameBegin = first + 1;
            const char* nameEnd = nameBegin;
            while (nameEnd < lineEnd && *nameEnd != ']')
                ++nameEnd;
            // There is no jump to the next line here: "[a=b]" opens section "a=b" and then also
            // reports key "[a" with value "b]". A plain "[video]" has no separator and stops at
            // the test below.
            sectionName = section.Set(nameBegin, static_cast<u32>(nameEnd - nameBegin));
        }

        // Only the first separator counts, so "path: c:/x" gives key "path" and value "c:/x".
        const char* separator = current;
        while (separator < lineEnd && *separator != ':' && *separator != '=')
            ++separator;
        if (separator == lineEnd)
            continue;

        const char* keyBegin = current;
        const char* keyEnd = separator;
        const char* valueBegin = separator + 1;
        const char* valueEnd = lineEnd;
        Trim(keyBegin, keyEnd);
        Trim(valueBegin, valueEnd);
        // Key and value are copied because the callback takes zero-terminated texts, and both lie
        // inside the line without terminators of their own.
        const char* keyText = key.Set(keyBegin, static_cast<u32>(keyEnd - keyBegin));
        const char* valueText = value.Set(valueBegin, static_cast<u32>(valueEnd - valueBegin));
        if (keyText && valueText && callback)
            callback(sectionName, keyText, valueText, user);
    }

    // Temporary buffers of long items go; the work buffers stay.
    for (Slot* slot : {&line, &section, &key, &value})
        slot->Release();
}

ZINIFile::~ZINIFile()
{
    Clear();
}

void ZINIFile::Clear()
{
    sections.DeleteAll();
}

void ZINIFile::StoreValue(const char* section, const char* key, const char* value, void* user)
{
    ZINIFile* file = static_cast<ZINIFile*>(user);
    // Keys before the first header go under the null identifier, which Write looks for to put them
    // back without a header.
    const ZHashedString sectionId = section ? ZHashedString(section) : ZHashedString();
    file->SetValue(sectionId, ZHashedString(key), value);
}

void ZINIFile::LoadINIFile(const char* fileName, bool readDirectly)
{
    ZLog::LogLine("ZINIFile::LoadINIFile");
    // Emptied ahead of every early return, so a failed load never leaves the previous file's
    // values behind.
    Clear();
    if (!fileName || !*fileName)
        return;

    char* text = nullptr;
    u32 size = 0;
    if (readDirectly)
    {
        if (!ZFileUtil::FileExists(fileName))
            return;
        FILE* file = ZFileUtil::OpenFile(fileName, "rb");
        if (!file)
            return;
        // Read directly: a player's own file, such as the console history.
        size = ZFileUtil::ReadWholeFile(file, &text, ZFileUtil::kMaxSettingsFileBytes, fileName);
        std::fclose(file);
        LoadINIText(text, size);
        std::free(text);
        return;
    }

    ZStreamMgr* streams = ZStreamMgr::GetInstance();
    if (streams->FindSource(fileName, false) < 0)
        return;
    ZLog::LogLine("        Allocate buffer....");
    // The negative start value keeps the parser from running if the read reports no size.
    i32 streamSize = -1;
    streams->ReadFile(fileName, &text, &streamSize);
    ZLog::LogLine("        Parse INI file text....");
    if (text && streamSize >= 0)
    {
        ZINIFileParser parser;
        parser.ParseINIFileText(text, static_cast<u32>(streamSize), StoreValue, this);
    }
    ZLog::LogLine("        Delete buffer....");
    std::free(text);
}

void ZINIFile::LoadINIText(const char* text, u32 length)
{
    Clear();
    if (text && length > 0)
    {
        ZINIFileParser parser;
        parser.ParseINIFileText(text, length, StoreValue, this);
    }
}

bool ZINIFile::GetValue(ZHashedString section, ZHashedString key, ZString& out) const
{
    const ZMap<i32, KeyMap*>::Node* sectionNode = sections.FindNode(section.GetSignedValue());
    if (!sectionNode || !sectionNode->value)
        return false;
    const KeyMap::Node* keyNode = sectionNode->value->FindNode(key);
    if (!keyNode)
        return false;
    out = keyNode->value;
    return true;
}

bool ZINIFile::HasValue(ZHashedString section, ZHashedString key) const
{
    const ZMap<i32, KeyMap*>::Node* sectionNode = sections.FindNode(section.GetSignedValue());
    return sectionNode && sectionNode->value && sectionNode->value->Contains(key);
}

void ZINIFile::SetValue(ZHashedString section, ZHashedString key, const char* text)
{
    // The reference is to the map's own entry, so assigning a new key map to it stores that map
    // under the section.
    KeyMap*& keys = sections.FindOrInsert(section.GetSignedValue());
    if (!keys)
        keys = new KeyMap();
    // A null text is stored as an empty value, and the key still exists for HasValue.
    keys->FindOrInsert(key) = text ? text : "";
}

bool ZINIFile::Write(const char* path) const
{
    // The text is built in two passes: measure, then fill.
    char* buffer = nullptr;
    size_t length = 0;
    // Both passes run the same code over the same maps, so the second fills exactly the bytes the
    // first counted. A lone key "a" with value "1" outside any section counts as "a: 1" plus CR
    // LF, 6 bytes.
    for (int pass = 0; pass < 2; ++pass)
    {
        size_t at = 0;
        auto put = [&](const char* s, size_t n) {
            // In the first pass there is no buffer yet, and only the count advances.
            if (buffer)
                std::memcpy(buffer + at, s, n);
            at += n;
        };
        auto puts = [&](const char* s) { put(s, std::strlen(s)); };

        auto putKeys = [&](const KeyMap* keys) {
            if (!keys)
                return;
            for (const auto& keyNode : *keys)
            {
                const char* keyName = keyNode.key.GetString();
                puts(keyName ? keyName : "");
                puts(": ");
                put(keyNode.value.GetText(), static_cast<size_t>(keyNode.value.Length()));
                puts("\r\n");
            }
        };

        // The keys outside any section go first: written after a header
        // they would be read back as that section's keys.
        const i32 nullKey = ZHashedString().GetSignedValue();
        bool anyWritten = false;
        if (const ZMap<i32, KeyMap*>::Node* top = sections.FindNode(nullKey))
        {
            putKeys(top->value);
            anyWritten = true;
        }
        for (const auto& sectionNode : sections)
        {
            if (sectionNode.key == nullKey)
                continue;
            // The map key is the identifier's signed value; the cast back restores the same 32
            // bits.
            const char* name = ZHashedString::FromValue(static_cast<u32>(sectionNode.key)).GetString();
            // The preceding text already ended its line, so the extra CR LF shows up as an empty
            // line before the header.
            puts(anyWritten ? "\r\n[" : "[");
            puts(name ? name : "");
            puts("]\r\n");
            anyWritten = true;
            putKeys(sectionNode.value);
        }
        if (pass == 0)
        {
            length = at;
            // The size is handed on as 32 bits below, so a longer text is refused before anything
            // is allocated.
            if (length >= 0xFFFFFFFFu)
                return false;
            // An object without sections has length 0, for which malloc may return null; asking
            // for one byte keeps that from looking like a failure.
            buffer = static_cast<char*>(std::malloc(length ? length : 1));
            if (!buffer)
                return false;
        }
    }
    const bool ok = ZFileUtil::WriteAtomically(path, buffer, static_cast<u32>(length));
    std::free(buffer);
    return ok;
}
