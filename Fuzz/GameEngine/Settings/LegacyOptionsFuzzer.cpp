// The old option files and the skirmish statistics file from the user's disk. The input is split in
// three at its first two zero bytes and imported as Options.ini, Network.ini and Skirmish.ini into a
// fresh store; each text is also read through the escape decoders and, whole, as a statistics file.
// Text that is valid UTF-8 without a zero byte comes back unchanged from the escaped UTF-16 form.

#include "GameEngine/Settings/Accessors/SkirmishStats.h"
#include "GameEngine/Settings/LegacyOptions.h"
#include "GameEngine/Settings/SettingsTextCodecs.h"
#include "Platform/Os/PathEncoding.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A folder of this process for the statistics file, removed when the process ends.
class StatsFolder {
public:
    StatsFolder()
        : m_path(
              (std::filesystem::temp_directory_path() / ("orvane-fuzz-stats-" + std::to_string(::getpid()))).string())
    {
        std::filesystem::create_directories(m_path);
    }
    ~StatsFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string path() const { return m_path + "/"; }

private:
    std::string m_path;
};

const std::string& statsFolder()
{
    static const StatsFolder folder;
    static const std::string path = folder.path();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::array<std::string, 3> texts;
    std::string_view rest = input;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t zero = i + 1 < texts.size() ? rest.find('\0') : std::string_view::npos;
        texts[i].assign(rest.substr(0, zero));
        rest.remove_prefix(zero == std::string_view::npos ? rest.size() : zero + 1);
    }

    // No settings source: the store reads and writes no file.
    SettingsStore& store = SettingsStore::instance();
    SettingsDiagnostics diagnostics;
    importLegacyOptions(store, texts, &diagnostics);
    SettingsStore::destroyInstance();

    for (const std::string& text : texts) {
        decodeEscapedUtf16(text);
        utf8ToWindows1252(windows1252ToUtf8(text));
        if (text.find('\0') == std::string::npos && Os::isValidUtf8(text) &&
            decodeEscapedUtf16(encodeEscapedUtf16(text)) != text)
            std::abort();
    }

    {
        // A new file each time: truncating one that holds data makes the file system flush it.
        const std::string path = statsFolder() + SkirmishStats::FileName;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::ofstream file(path, std::ios::binary);
        file.write(input.data(), static_cast<std::streamsize>(input.size()));
        if (!file)
            return 0;
    }
    SkirmishStats stats(statsFolder());
    for (const auto& [key, value] : stats.values())
        if (key.size() > SkirmishStats::MaxLineLength || value.empty() ||
            SkirmishStats::unescapeKey(SkirmishStats::escapeKey(key)) != key ||
            SkirmishStats::escapeKey(key).find_first_of("=\r\n") != std::string::npos)
            std::abort();
    stats.getWins();
    stats.getChallenge();
    stats.hasBuiltNuke();
    return 0;
}
