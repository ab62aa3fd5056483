// Settings files from the user's disk: the input is read as both files, then keys chosen by the
// input are set to slices of it or reset, and the images written back. Writing and re-reading an
// image gives the same image, and normalising a normalised value changes nothing.

#include "GameEngine/Settings/SettingsDocument.h"
#include "GameEngine/Settings/SettingsKeyTable.h"
#include "GameEngine/Settings/SettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void requireStableText(const std::string& text)
{
    SettingsDocument first;
    first.parse(text);
    SettingsDocument second;
    second.parse(first.text());
    if (!(first == second))
        std::abort();
}

void requireIdempotentNormalise(const SettingsKeyDef& row, std::string_view text)
{
    std::string once;
    if (!row.normalise(text, once))
        return;
    std::string twice;
    bool outOfRange = true;
    if (!row.normalise(once, twice, &outOfRange) || twice != once || outOfRange)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto table = settingsKeyTable();

    // No settings source: the store reads no file and cannot save.
    SettingsStore& store = SettingsStore::instance();
    SettingsDiagnostics diagnostics;
    readSettingsFiles(store, SETTINGS_FILE_USER, input, &diagnostics);
    readSettingsFiles(store, SETTINGS_FILE_STATE, input, &diagnostics);
    requireStableText(std::string(input));

    // Each step takes three bytes: the row, set or reset, and the length of the value that follows.
    std::size_t at = 0;
    for (int step = 0; step < 64 && at + 3 <= input.size(); ++step) {
        const SettingsKeyDef& row = table[static_cast<uint8_t>(input[at]) % table.size()];
        const bool reset = (static_cast<uint8_t>(input[at + 1]) & 1) != 0;
        const std::size_t length = static_cast<uint8_t>(input[at + 2]) % 24;
        at += 3;
        const std::string_view value = input.substr(at, length);
        at += value.size();
        requireIdempotentNormalise(row, value);
        if (reset) {
            store.resetValue(row.key);
            if (store.hasStoredValue(row.key))
                std::abort();
        } else if (store.setValue(row.key, value)) {
            std::string normalised;
            if (!row.normalise(value, normalised) || store.getStoredValue(row.key) != normalised)
                std::abort();
        }
    }
    for (int file = 0; file < SETTINGS_FILE_COUNT; ++file)
        requireStableText(store.document(file).text());
    SettingsStore::destroyInstance();
    return 0;
}
