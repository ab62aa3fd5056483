/*
 * Turns INI text into sections of entries and answers typed look-ups on them. Each successful Load
 * ends in Parse, which merges into what is already held, so a later file overrides values of an
 * earlier one unless Clear runs between them. Sections and entries sit in vectors in order of
 * first appearance, each vector with a multimap from name CRC to position beside it. Different
 * names can share a CRC, so a candidate counts only after a case-blind compare. The typed getters
 * go through Find_Value and fall back to the caller's default.
 */
#include "BaseLib/INIClass.h"

#include "BaseLib/Crc.h"
#include "BaseLib/File.h"
#include "BaseLib/Straw.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string trimmed(const char* begin, const char* end)
{
    // The two loops stop where they meet, so an all-blank range gives an empty string.
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return std::string(begin, end);
}

} // namespace

bool INIClass::Load(Straw& source)
{
    // The whole text is gathered before parsing because a line may straddle two blocks.
    std::string text;
    char block[4096];
    for (int got; (got = source.Get(block, sizeof(block))) > 0;)
        text.append(block, static_cast<size_t>(got));
    Parse(text);
    return true;
}

bool INIClass::Load(FileClass& file)
{
    if (!file.Is_Open() && !file.Is_Available())
        return false;
    FileStraw straw(file);
    // Tested after the straw is built: a file that was merely available must be open by now, or
    // the load fails.
    return file.Is_Open() && Load(straw);
}

bool INIClass::Load(const char* fileName)
{
    AutoFileClass file(fileName);
    return Load(*file);
}

void INIClass::Clear()
{
    // The index holds positions into Sections, so the two must be emptied together.
    Sections.clear();
    SectionIndex.clear();
}

void INIClass::Parse(const std::string& text)
{
    SectionRecord* current = nullptr;
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end) {
        // The searches are bounded by length, so a zero byte in the text does not end the scan.
        const char* lineEnd = static_cast<const char*>(std::memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
        if (!lineEnd)
            lineEnd = end;
        // The comment is cut before the line is examined, so "a=1;2" stores "1" and a value cannot
        // contain a semicolon.
        const char* comment = static_cast<const char*>(std::memchr(cursor, ';', static_cast<size_t>(lineEnd - cursor)));
        const std::string line = trimmed(cursor, comment ? comment : lineEnd);
        cursor = lineEnd + 1;

        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            const std::string name =
                close == std::string::npos ? std::string() : trimmed(line.data() + 1, line.data() + close);
            // A header without "]" or with a blank name leaves no current section. The entries
            // after it are dropped instead of landing in the section before.
            current = name.empty() ? nullptr : &Section_For(name);
            continue;
        }
        // The first "=" splits the line: "a=b=c" gives key "a" and value "b=c". An empty value is
        // stored, an empty key is not.
        const size_t equals = line.find('=');
        if (!current || equals == std::string::npos)
            continue;
        std::string key = trimmed(line.data(), line.data() + equals);
        if (key.empty())
            continue;
        std::string value = trimmed(line.data() + equals + 1, line.data() + line.size());
        const uint32_t crc = Upper_Name_CRC(key.c_str());
        auto range = current->Index.equal_range(crc);
        auto same = std::find_if(range.first, range.second, [&](const auto& item) {
            return strcasecmp(current->Entries[item.second].Key.c_str(), key.c_str()) == 0;
        });
        // A repeated key is overwritten in place and keeps its position and first spelling: a=1,
        // b=2, A=3 leaves two entries, with a=3 still first.
        if (same != range.second) {
            current->Entries[same->second].Value = std::move(value);
            continue;
        }
        // Indexed before the append, while size() is still the position the new entry will take.
        current->Index.emplace(crc, current->Entries.size());
        INIEntry& entry = current->Entries.emplace_back();
        entry.Key = std::move(key);
        entry.Value = std::move(value);
    }
}

INIClass::SectionRecord& INIClass::Section_For(const std::string& name)
{
    // The cast is sound because the record belongs to this object, which is not const here.
    if (const SectionRecord* existing = Find_Section(name.c_str()))
        return *const_cast<SectionRecord*>(existing);
    SectionIndex.emplace(Upper_Name_CRC(name.c_str()), Sections.size());
    // Each record has its own allocation, so growth of the vector moves only the pointers and
    // earlier references to records stay valid.
    Sections.push_back(std::make_unique<SectionRecord>());
    Sections.back()->Name = name;
    return *Sections.back();
}

const INIClass::SectionRecord* INIClass::Find_Section(const char* section) const
{
    if (!section)
        return nullptr;
    auto range = SectionIndex.equal_range(Upper_Name_CRC(section));
    for (auto item = range.first; item != range.second; ++item)
        if (strcasecmp(Sections[item->second]->Name.c_str(), section) == 0)
            return Sections[item->second].get();
    return nullptr;
}

// The result points into the section's vector, so a later Load that adds entries to that section,
// or Clear, can leave it dangling.
const INIEntry* INIClass::Find_Entry(const char* section, const char* key) const
{
    const SectionRecord* record = Find_Section(section);
    if (!record || !key)
        return nullptr;
    auto range = record->Index.equal_range(Upper_Name_CRC(key));
    for (auto item = range.first; item != range.second; ++item)
        if (strcasecmp(record->Entries[item->second].Key.c_str(), key) == 0)
            return &record->Entries[item->second];
    return nullptr;
}

const char* INIClass::Find_Value(const char* section, const char* key) const
{
    const INIEntry* entry = Find_Entry(section, key);
    return entry ? entry->Get_Value() : nullptr;
}

bool INIClass::Is_Present(const char* section, const char* key) const
{
    return key ? Find_Entry(section, key) != nullptr : Find_Section(section) != nullptr;
}

int INIClass::Entry_Count(const char* section) const
{
    const SectionRecord* record = Find_Section(section);
    return record ? static_cast<int>(record->Entries.size()) : 0;
}

const char* INIClass::Get_Entry(const char* section, int index) const
{
    const SectionRecord* record = Find_Section(section);
    if (!record || index < 0 || index >= static_cast<int>(record->Entries.size()))
        return nullptr;
    return record->Entries[static_cast<size_t>(index)].Get_Key();
}

float INIClass::Get_Float(const char* section, const char* key, float defaultValue) const
{
    const char* value = Find_Value(section, key);
    if (!value)
        return defaultValue;
    const char* start = value;
    while (*start == ' ' || *start == '\t')
        ++start;
    if (*start == '+')
        ++start;
    char* parsedEnd = nullptr;
    double number = std::strtod(start, &parsedEnd);
    // Nothing was converted, so text such as "abc" yields the default.
    if (parsedEnd == start)
        return defaultValue;
    // The sign counts wherever it stands in the value: "50%" gives 0.5.
    if (std::strchr(value, '%'))
        number /= 100.0;
    return static_cast<float>(number);
}

int INIClass::Get_Int(const char* section, const char* key, int defaultValue) const
{
    const char* value = Find_Value(section, key);
    if (!value)
        return defaultValue;
    const size_t length = std::strlen(value);
    // Going through uint32_t lets a full 32-bit pattern wrap instead of being clamped: "$FFFFFFFF"
    // gives -1.
    if (value[0] == '$')
        return static_cast<int>(static_cast<uint32_t>(std::strtoull(value + 1, nullptr, 16)));
    // The conversion stops at the suffix by itself, so "10h" gives 16.
    if (length > 0 && (value[length - 1] == 'h' || value[length - 1] == 'H'))
        return static_cast<int>(static_cast<uint32_t>(std::strtoull(value, nullptr, 16)));
    // atoi's result, with values beyond the int range held at its limits.
    return static_cast<int>(std::clamp<long long>(std::strtoll(value, nullptr, 10), INT_MIN, INT_MAX));
}

bool INIClass::Get_Bool(const char* section, const char* key, bool defaultValue) const
{
    const char* value = Find_Value(section, key);
    if (!value)
        return defaultValue;
    // The cast keeps bytes above 127 from reaching toupper as negative values. An empty value
    // presents its terminator and takes the default.
    switch (std::toupper(static_cast<unsigned char>(value[0]))) {
    case '0':
    case 'F':
    case 'N': return false;
    case '1':
    case 'T':
    case 'Y': return true;
    default: return defaultValue;
    }
}

int INIClass::Get_String(const char* section, const char* key, const char* defaultValue, char* buffer, int size) const
{
    if (!buffer || size <= 1)
        return 0;
    const char* value = Find_Value(section, key);
    if (!value)
        value = defaultValue ? defaultValue : "";
    const std::string text = trimmed(value, value + std::strlen(value));
    // One place is reserved for the terminator: size 4 turns "hello" into "hel" and returns 3.
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

StringClass INIClass::Get_String(const char* section, const char* key, const char* defaultValue) const
{
    const char* value = Find_Value(section, key);
    return StringClass(value ? value : defaultValue ? defaultValue : "");
}

Vector3 INIClass::Get_Point(const char* section, const char* key, const Vector3& defaultValue) const
{
    const char* value = Find_Value(section, key);
    if (!value || !*value)
        return defaultValue;
    const std::string text(value, strnlen(value, 63));
    Vector3 point = defaultValue;
    size_t start = 0;
    // With default (7, 8, 9), "1,,3" gives (1, 8, 3): the empty middle part converts nothing.
    // After the last part start passes the end of the text, so "5" stops the loop at (5, 8, 9).
    for (int component = 0; component < 3 && start <= text.size(); ++component) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = trimmed(text.data() + start, text.data() + comma);
        char* parsedEnd = nullptr;
        const float number = std::strtof(part.c_str(), &parsedEnd);
        if (parsedEnd != part.c_str())
            point[component] = number;
        start = comma + 1;
    }
    return point;
}
