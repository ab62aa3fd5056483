#pragma once
// Section-and-key files of the renderer library.
//
// Text rules: a line "[Name]" opens a section; "key=value" is an entry of the current section; ";"
// starts a comment that runs to the end of the line. Names and values are trimmed of blanks. Lines
// of any other shape, and entries before the first section, are ignored. Sections and keys are
// found through the CRC of their upper-cased names (case does not matter); a section that appears
// twice continues the first one, and a key given twice in a section keeps its last value.
//
// The text comes from outside (game data): any byte sequence loads without harm.

#include "BaseLib/StringClass.h"
#include "BaseLib/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class FileClass;
class Straw;

class INIEntry {
public:
    const char* Get_Key() const { return Key.c_str(); }
    const char* Get_Value() const { return Value.c_str(); }

private:
    friend class INIClass;
    std::string Key;
    std::string Value;
};

class INIClass {
public:
    INIClass() = default;
    // Reads the INI text of a file (opened for reading when it is not open).
    explicit INIClass(FileClass& file) { Load(file); }

    // Adds the text's sections and entries to those already held. False when nothing could be
    // read (missing file).
    bool Load(Straw& source);
    bool Load(FileClass& file);
    // Reads the file of that name through the renderer's file factory.
    bool Load(const char* fileName);
    void Clear();

    // Whether the section exists (with `key`: whether that entry exists in it).
    bool Is_Present(const char* section, const char* key = nullptr) const;
    int Section_Count() const { return static_cast<int>(Sections.size()); }
    // Entries of the section; 0 when it is absent.
    int Entry_Count(const char* section) const;
    // Key of the index-th entry of the section (0-based), null when out of range or absent.
    const char* Get_Entry(const char* section, int index) const;
    // The entry, null when absent.
    const INIEntry* Find_Entry(const char* section, const char* key) const;

    // Value as a float: leading blanks and one "+" skipped, a value containing "%" is divided by
    // 100; `defaultValue` when absent or not a number.
    float Get_Float(const char* section, const char* key, float defaultValue = 0.0f) const;
    // Value as an int: decimal, or hexadecimal when it starts with "$" or ends with "h"/"H";
    // `defaultValue` when absent.
    int Get_Int(const char* section, const char* key, int defaultValue = 0) const;
    // First character upper-cased: "0", "F", "N" false; "1", "T", "Y" true; else the default.
    bool Get_Bool(const char* section, const char* key, bool defaultValue = false) const;
    // Copies the value (or the default) trimmed into `buffer`, at most size - 1 characters and a
    // terminator; returns the length copied. Nothing is written when size <= 1.
    int Get_String(const char* section, const char* key, const char* defaultValue, char* buffer, int size) const;
    // The value, else the default, else the empty string.
    StringClass Get_String(const char* section, const char* key, const char* defaultValue = "") const;
    // Three comma-separated numbers (at most 63 characters are read); the default when the entry
    // is absent or empty. A missing number keeps the default's component.
    Vector3 Get_Point(const char* section, const char* key, const Vector3& defaultValue = Vector3()) const;

private:
    struct SectionRecord {
        std::string Name;
        std::vector<INIEntry> Entries;
        std::unordered_multimap<uint32_t, size_t> Index; // key CRC -> entry
    };

    void Parse(const std::string& text);
    SectionRecord& Section_For(const std::string& name);
    const SectionRecord* Find_Section(const char* section) const;
    const char* Find_Value(const char* section, const char* key) const;

    std::vector<std::unique_ptr<SectionRecord>> Sections;
    std::unordered_multimap<uint32_t, size_t> SectionIndex; // name CRC -> section
};
