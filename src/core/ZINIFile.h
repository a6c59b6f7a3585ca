// INI text: the parser that turns it into (section, key, value) calls, and
// a whole file kept as maps of sections and keys that can be written back.
//
// The text: an optional UTF-8 byte-order mark; lines ended by CR, LF or
// both (empty lines are skipped); a line whose first byte other than blanks
// and tabs is ";" is a comment; one whose first such byte is "[" opens the
// section named up to the first "]" (or the end of the line), untrimmed; a
// line holding ":" or "=" (a section line included) is split at the first
// of them into a key and a value, both trimmed of blanks, tabs, CR, LF, VT
// and FF. Anything else is ignored; no line stops the parse.
#pragma once

#include "core/ZHashedString.h"
#include "core/ZMap.h"
#include "core/ZString.h"
#include "core/ZTypes.h"

// Called once per key line: the section name (null before the first section
// header), the key, the value and the caller's value. The texts are valid
// only during the call.
typedef void (*ZINICallback)(const char* section, const char* key, const char* value, void* user);

class ZINIFileParser
{
public:
    ZINIFileParser();
    ~ZINIFileParser();
    ZINIFileParser(const ZINIFileParser&) = delete;
    ZINIFileParser& operator=(const ZINIFileParser&) = delete;

    // Parses length bytes of text (stopping early at a zero byte).
    void ParseINIFileText(const char* text, u32 length, ZINICallback callback, void* user);

private:
    // A work buffer allocated once; an item that does not fit it is held
    // in a temporary buffer of its own until the next item or the end of
    // the parse.
    struct Slot
    {
        char* fixed = nullptr;
        u32 size = 0;
        char* spill = nullptr;

        const char* Set(const char* text, u32 n);
        void Release();
    };

    Slot line;    // 320 bytes: the current line
    Slot section; // 64 bytes: the current section name
    Slot key;     // 64 bytes: the current key
    Slot value;   // 256 bytes: the current value
};

class ZINIFile
{
public:
    ZINIFile() = default;
    ~ZINIFile();
    ZINIFile(const ZINIFile&) = delete;
    ZINIFile& operator=(const ZINIFile&) = delete;

    // Empties the object, then reads and parses the file, storing every
    // value (a later line with the same section and key wins; repeated
    // sections merge). Without readDirectly the name is looked up in the
    // content stream sources; with it the name is a path on disk (files in
    // the user folder). A missing file leaves the object empty, and so does
    // one larger than its limit (ZFileUtil::kMaxSettingsFileBytes on disk,
    // kMaxContentFileBytes in the content), which is not read.
    void LoadINIFile(const char* fileName, bool readDirectly);
    // The same for text already read (length bytes, stopping early at a
    // zero byte).
    void LoadINIText(const char* text, u32 length);

    // Copies the value into out and answers true; false when the section
    // or the key is missing (out untouched). Keys before the first section
    // header live under the null identifier.
    bool GetValue(ZHashedString section, ZHashedString key, ZString& out) const;
    bool HasValue(ZHashedString section, ZHashedString key) const;

    // Sets the value, adding the section and the key when missing.
    void SetValue(ZHashedString section, ZHashedString key, const char* text);

    // Writes the whole object as INI text, replacing the file safely: first
    // the keys outside any section (the null identifier's) without a header,
    // then each section in identifier order under "[name]", an empty line
    // before every header but a first; keys in identifier order as
    // "key: value", lines ended by CR LF.
    // False when the file could not be written (the old one is kept).
    bool Write(const char* path) const;

    // Removes every section.
    void Clear();

    // Calls visit(section, key) for every stored value, sections and keys
    // in identifier order.
    template <class Visit>
    void ForEachKey(Visit&& visit) const
    {
        for (const auto& section : sections)
            if (section.value)
                for (const auto& key : *section.value)
                    visit(ZHashedString::FromValue(static_cast<u32>(section.key)), key.key);
    }

private:
    typedef ZMap<ZHashedString, ZString> KeyMap;

    static void StoreValue(const char* section, const char* key, const char* value, void* user);

    // Section identifier (its signed value) -> its keys.
    ZMap<i32, KeyMap*> sections;
};
