/*
 * Keeps the player's skirmish and campaign record as key and value texts, read from a file in the
 * user data folder when the object is built. Getters parse the text at each call and setters
 * change memory only, until save() is called. Two copies are held: the current values and those
 * last read or written. save() reads the file again and applies the changes between the two copies
 * to that fresh content, then makes the result the new starting point. Keys are escaped in the
 * file only, so code working in memory uses them in plain form.
 */
#include "GameEngine/Settings/Accessors/SkirmishStats.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/EscapeCodecs.h"
#include "GameEngine/Settings/LegacyOptions.h"
#include "GameEngine/Settings/SettingsFiles.h"
#include "GameEngine/Settings/SettingsText.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <filesystem>
#include <limits>

namespace {

// The number follows the prefix directly, so callers put the underscore into the prefix:
// "USACampaign_" and 2 give "USACampaign_2".
std::string numberedKey(std::string_view prefix, int number)
{
    return std::string(prefix) + std::to_string(number);
}

} // namespace

// An equals sign would end the key too early and a line break would end the line, and keys can
// contain map paths. The percent sign is escaped as well, so that unescapeKey() restores the exact
// key: "a=b%" becomes "a%3Db%25".
std::string SkirmishStats::escapeKey(std::string_view key)
{
    std::string out;
    out.reserve(key.size());
    for (const char c : key) {
        switch (c) {
        case '%': out += "%25"; break;
        case '=': out += "%3D"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    return out;
}

std::string SkirmishStats::unescapeKey(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a "%3" at the very end is kept as it is. In
        // "a%3Db" the digits 3 and 13 give 61, the equals sign, and reading goes on at "b".
        const int high = text[i] == '%' && i + 2 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i]; // a "%" without two hexadecimal digits stands for itself
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

SkirmishStats::SkirmishStats()
    : SkirmishStats(TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : std::string())
{}

SkirmishStats::SkirmishStats(const std::string& userDataFolder) : m_path(userDataFolder + FileName)
{
    // A failed load is not reported: the record simply starts empty, and save() checks the state
    // of the file again before it writes.
    load(m_values);
    m_loadedValues = m_values;
}

bool SkirmishStats::load(Values& target) const
{
    return read(target) == SettingsFileState::Read;
}

// Adds to `target` without clearing it and leaves it untouched unless the file was read. A key
// that occurs twice keeps its last value.
SettingsFileState SkirmishStats::read(Values& target) const
{
    SettingsFileState state{};
    const std::string text = readWholeFile(m_path, &state);
    if (state != SettingsFileState::Read)
        return state;
    std::string key;
    std::string value;
    forEachSettingLine(text, [&](std::string_view line, bool) {
        // save() ends lines with "\r\n"; a carriage return left here would become part of the
        // value.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // A cut piece of an overlong line could read as a pair the file never held.
        if (line.size() <= MaxLineLength && splitKeyValue(line, key, value))
            target[unescapeKey(key)] = value;
    });
    return SettingsFileState::Read;
}

std::string SkirmishStats::getText(std::string_view key, std::string_view fallback) const
{
    const auto found = m_values.find(std::string(key));
    return found != m_values.end() ? found->second : std::string(fallback);
}

// An empty value counts as missing and gives the fallback, while any other text outside the list,
// such as "0", is false.
bool SkirmishStats::getFlag(std::string_view key, bool fallback) const
{
    const std::string text = getText(key, "");
    if (text.empty())
        return fallback;
    for (const char* yes : {"1", "t", "true", "y", "yes", "ok"})
        if (Os::equalsIgnoringAsciiCase(text, yes))
            return true;
    return false;
}

// A missing key reads as 0, the same as a stored 0; larger numbers saturate instead of wrapping.
int SkirmishStats::getInt(std::string_view key) const
{
    const int64_t value = leadingSettingNumber(getText(key, "")).value_or(0);
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

uint32_t SkirmishStats::getChallenge() const
{
    // A bit set: a negative number (as a signed writer left it) wraps to its 32-bit pattern.
    const int64_t value = leadingSettingNumber(getText("Challenge", "")).value_or(0);
    // getInt() would saturate at 2147483647 and lose the top bit. Here "-1" gives 0xFFFFFFFF, and
    // so does "4294967295".
    return static_cast<uint32_t>(static_cast<uint64_t>(value));
}

bool SkirmishStats::isUSACampaignDone(int difficulty) const
{
    return getInt(numberedKey("USACampaign_", difficulty)) != 0;
}

bool SkirmishStats::isChinaCampaignDone(int difficulty) const
{
    return getInt(numberedKey("CHINACampaign_", difficulty)) != 0;
}

bool SkirmishStats::isZUVCampaignDone(int difficulty) const
{
    return getInt(numberedKey("ZUVCampaign_", difficulty)) != 0;
}

bool SkirmishStats::isChallengeCampaignDone(int campaign, int difficulty) const
{
    // The underscore keeps the two numbers apart: campaign 1 with difficulty 12 is
    // "ChallengeCampaign1_12", campaign 11 with difficulty 2 is "ChallengeCampaign11_2".
    return getInt(numberedKey("ChallengeCampaign" + std::to_string(campaign) + "_", difficulty)) != 0;
}

int SkirmishStats::getMapResult(std::string_view mapPath, int difficulty) const
{
    return getInt(numberedKey(std::string(mapPath) + "_", difficulty));
}

void SkirmishStats::setInt(std::string_view key, int64_t number)
{
    m_values[std::string(key)] = std::to_string(number);
}

void SkirmishStats::setFlag(std::string_view key, bool flag)
{
    m_values[std::string(key)] = flag ? "1" : "0";
}

void SkirmishStats::setLastHouse(std::string_view side)
{
    // Values are written without escaping, so the text must not contain a line break.
    m_values["LastHouse"] = std::string(side);
}

void SkirmishStats::setUSACampaignDone(int difficulty)
{
    setInt(numberedKey("USACampaign_", difficulty), 1);
}

void SkirmishStats::setChinaCampaignDone(int difficulty)
{
    setInt(numberedKey("CHINACampaign_", difficulty), 1);
}

void SkirmishStats::setZUVCampaignDone(int difficulty)
{
    setInt(numberedKey("ZUVCampaign_", difficulty), 1);
}

void SkirmishStats::setChallengeCampaignDone(int campaign, int difficulty)
{
    setInt(numberedKey("ChallengeCampaign" + std::to_string(campaign) + "_", difficulty), 1);
}

void SkirmishStats::setMapResult(std::string_view mapPath, int difficulty, int number)
{
    setInt(numberedKey(std::string(mapPath) + "_", difficulty), number);
}

void SkirmishStats::addHonor(int bits)
{
    // Honors accumulate: bits already set stay set, and adding one again changes nothing.
    setInt("Honors", getHonors() | bits);
}

bool SkirmishStats::save()
{
    // Nothing is written during local network tests. The changes stay in memory, and false only
    // means that the file was not updated.
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->localNetworkTestCount > 0)
        return false;
    Values target;
    // An unreadable file has to be moved away before anything is written in its place; if that
    // fails, the save is given up. `target` is still empty then, because read() did not touch it.
    if (read(target) == SettingsFileState::Unreadable && !moveUnreadableAside())
        return false;
    applySectionChanges(m_loadedValues, m_values, target);
    std::string text;
    for (const auto& [key, value] : target)
        text += escapeKey(key) + " = " + value + "\r\n";
    // Replaced through a temporary file: a crash while writing keeps the old record.
    if (!writeFileReplacing(m_path, text))
        return false;
    // Both copies move on only after a successful write, so a failed save leaves the changes
    // pending for the next one. The copy has to come before the move, which empties `target`.
    m_values = target;
    m_loadedValues = std::move(target);
    return true;
}

bool SkirmishStats::moveUnreadableAside() const
{
    // Never write over a record that could not be read: it may hold everything the player earned. A
    // folder in its place cannot be written over anyway; it stays where it is.
    std::error_code error;
    if (std::filesystem::is_directory(Os::diskPath(m_path), error))
        return false;
    // Tries ".unreadable", then ".unreadable2" up to ".unreadable100". Names in use are skipped
    // because the move would replace an earlier rescued record.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string aside =
            m_path + (attempt == 1 ? std::string(".unreadable") : ".unreadable" + std::to_string(attempt));
        if (Os::fileExists(aside))
            continue;
        // A failed move ends the search, without trying further names, and leads to the same
        // warning as running out of them.
        if (!Os::moveFileReplacing(m_path, aside))
            break;
        logFormat(LogCategory::IO, LogLevel::Warn, "%s could not be read; kept as %s and a new one written",
                  m_path.c_str(), aside.c_str());
        return true;
    }
    logFormat(LogCategory::IO, LogLevel::Warn, "%s could not be read and not be moved aside; not written",
              m_path.c_str());
    return false;
}
