/*
 * Turns the texts of three old option files into values of the settings store. Each text is first
 * parsed into a flat key map; the settings table then drives the import, each row naming the file,
 * key and form it wants. A found value is converted to UTF-8, passed through the row's own
 * normalise step and handed to the store. Keys that were looked up are collected per file on the
 * way, so a final pass, made only with diagnostics, can report what no row asked for.
 */
#include "GameEngine/Settings/LegacyOptions.h"

#include "GameEngine/Common/System/EscapeCodecs.h"
#include "GameEngine/Settings/SettingsText.h"
#include "GameEngine/Settings/SettingsTextCodecs.h"

#include <algorithm>

namespace {

// At most this many items of a numbered list are read.
constexpr int MaxLegacyListItems = 100;

// One character outside the kept set and "_" makes the whole value count as plain text, so it is
// never half decoded. An empty value passes the test, though parseLegacyFile stores none.
bool isEscapedForm(std::string_view value)
{
    return std::all_of(value.begin(), value.end(),
                       [](char c) { return c == '_' || isKeptByEscape(static_cast<unsigned char>(c)); });
}

} // namespace

const char* legacyFileName(int legacyFile)
{
    switch (legacyFile) {
    case LEGACY_FILE_OPTIONS: return "Options.ini";
    case LEGACY_FILE_NETWORK: return "Network.ini";
    case LEGACY_FILE_SKIRMISH: return "Skirmish.ini";
    default: return "";
    }
}

bool splitKeyValue(std::string_view line, std::string& key, std::string& value)
{
    const std::size_t equals = line.find('=');
    // Without "=" the whole trimmed line lands in `key`; callers must look at the result before
    // using it.
    if (equals == std::string_view::npos) {
        key.assign(trimSettingText(line));
        value.clear();
        return false;
    }
    key.assign(trimSettingText(line.substr(0, equals)));
    value.assign(trimSettingText(line.substr(equals + 1)));
    return !key.empty() && !value.empty();
}

LegacyValues parseLegacyFile(std::string_view text)
{
    LegacyValues values;
    std::string key;
    std::string value;
    // The two strings are reused from line to line, which works because splitKeyValue refills both
    // each time. A line with an empty value is ignored and does not clear an earlier one: "A = 1"
    // followed by "A =" leaves "1".
    forEachSettingLine(text, [&](std::string_view line, bool) {
        if (splitKeyValue(line, key, value))
            values[key] = value;
    });
    return values;
}

std::string convertLegacyValue(const SettingsKeyDef& row, std::string_view text)
{
    if (row.legacyForm == 1 && isEscapedForm(text)) {
        const std::string bytes = decodeByteEscapes(text);
        // The text ends at the first zero byte. Without one, find gives npos and substr takes
        // everything.
        return windows1252ToUtf8(std::string_view(bytes).substr(0, bytes.find('\0')));
    }
    if (row.legacyForm == 2 && isEscapedForm(text))
        return decodeEscapedUtf16(text);
    return windows1252ToUtf8(text);
}

std::string buildLegacyList(const SettingsKeyDef& row, const LegacyValues& values, LegacyKeys& used)
{
    const std::string legacyKey = row.legacyKey != nullptr ? row.legacyKey : "";
    const std::string countKey = "Num" + legacyKey + "s";
    // Marked as used even when the file lacks it or the list ends up empty, so the count line is
    // never reported as unknown.
    used.insert(countKey);
    std::optional<int64_t> count;
    if (const auto found = values.find(countKey); found != values.end())
        count = leadingSettingNumber(found->second);
    // A negative count is treated like a missing one: the items are then read until the first gap.
    if (count && *count < 0)
        count.reset();

    std::string result;
    // The count changes what a gap means. With items 0 and 2 present and a count of 3, item 1 is
    // skipped and the result is "a;c"; without a count the loop stops at item 1 and gives "a".
    for (int i = 0; i < MaxLegacyListItems && (!count || i < *count); ++i) {
        const std::string itemKey = legacyKey + std::to_string(i);
        const auto item = values.find(itemKey);
        if (item == values.end()) {
            if (!count)
                break;
            continue;
        }
        used.insert(itemKey);
        if (!result.empty())
            result += ';';
        result += windows1252ToUtf8(item->second);
    }
    return result;
}

void importLegacyOptions(SettingsStore& store, const std::array<std::string, 3>& texts,
                         SettingsDiagnostics* diagnostics)
{
    std::array<LegacyValues, 3> values;
    std::array<LegacyKeys, 3> used;
    for (std::size_t file = 0; file < texts.size(); ++file)
        values[file] = parseLegacyFile(texts[file]);

    for (const SettingsKeyDef& row : settingsKeyTable()) {
        // This check must come before the index below: file numbers run from 1 to 3, the arrays
        // from 0 to 2.
        if (row.legacyFile < LEGACY_FILE_OPTIONS || row.legacyFile > LEGACY_FILE_SKIRMISH || row.legacyKey == nullptr)
            continue;
        const std::size_t file = static_cast<std::size_t>(row.legacyFile - 1);
        std::string converted;
        if (row.legacyForm == 3) {
            converted = buildLegacyList(row, values[file], used[file]);
            if (converted.empty())
                continue;
        } else {
            const auto found = values[file].find(row.legacyKey);
            if (found == values[file].end())
                continue;
            // Noted before the value is checked, so a refused value gets its "invalid" line only
            // and is not listed again as unknown.
            used[file].insert(found->first);
            converted = convertLegacyValue(row, found->second);
        }
        const std::string prefix = std::string(legacyFileName(row.legacyFile)) + " " + row.legacyKey;
        std::string normalised;
        bool outOfRange = false;
        // setValue also refuses what its file could not hold (a line break inside the value).
        if (row.normalise(converted, normalised, &outOfRange) && store.setValue(row.key, normalised)) {
            if (diagnostics != nullptr)
                diagnostics->push_back(prefix + " -> " + SettingsStore::FileNames[row.file] + " " + row.key + " = " +
                                       normalised + (outOfRange ? " (out of range, limited)" : ""));
        } else if (diagnostics != nullptr) {
            diagnostics->push_back(prefix + " = " + converted + ": invalid, not imported");
        }
    }

    if (diagnostics == nullptr)
        return;
    // List items beyond the count, or after a gap in a list without one, were never marked as used
    // and are reported here too.
    for (std::size_t file = 0; file < values.size(); ++file) {
        for (const auto& [key, value] : values[file]) {
            if (used[file].contains(key))
                continue;
            const bool retired =
                std::find(RetiredLegacyKeys.begin(), RetiredLegacyKeys.end(), key) != RetiredLegacyKeys.end();
            diagnostics->push_back(std::string(legacyFileName(static_cast<int>(file) + 1)) + " " + key +
                                   (retired ? ": no reader any more, not imported" : ": unknown, not imported"));
        }
    }
}
