/*
 * Converts between the UTF-8 text of the settings store and the numbers, flags, level codes and
 * engine strings the game works with. Most getters ask stored() for an optional text, choose a
 * fallback when there is none, and otherwise parse leniently and clamp; a few read getValue()
 * instead and treat an empty text as unset. Setters format their argument and hand it to the
 * store, so the ranges seen here are applied on reading. Settings that exist once for skirmish and
 * once for LAN share one function, with scopedKey() picking the name. The only state held here is
 * the pointer to the default-volume source, which its owner has to withdraw before it goes away.
 */
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"

#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/GameSetup/PlayerTemplateQuery.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EscapeCodecs.h"
#include "GameEngine/Common/System/TextValues.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "GameEngine/Settings/SettingsText.h"
#include "GameEngine/Settings/SettingsTextCodecs.h"
#include "Platform/Os/HostInfo.h"
#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace {

// The user name's escaped UTF-16 form decodes into at most this many units.
constexpr std::size_t MaxUserNameUnits = 2046 / 2;

SettingsStore& store()
{
    return SettingsStore::instance();
}

// An empty optional lets the caller choose a fallback that is only known at run time, such as a
// field of the global data.
std::optional<std::string> stored(std::string_view key)
{
    return store().getStoredValue(key);
}

// The leading decimal integer (0 without digits), saturated to 32 bits.
int readInt(std::string_view text)
{
    // The number is clamped while still 64 bits wide, so "3000000000" becomes 2147483647 instead
    // of wrapping to a negative value.
    const int64_t value = leadingSettingNumber(text).value_or(0);
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The leading decimal real (0 without a number).
float readReal(std::string_view text)
{
    text = trimSettingText(text);
    // std::from_chars accepts a leading minus but not a plus, so "+1.5" would read as 0 without
    // this.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // std::from_chars leaves its output untouched when it fails, so this 0 is the answer for text
    // without a number. Unlike strtod it ignores the locale, so the decimal separator is a point
    // on every system.
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return static_cast<float>(value);
}

// The fallback stands in for a missing value only. A stored text that isYes() does not accept
// turns the flag off, even when the fallback is true.
bool storedBool(std::string_view key, bool fallback)
{
    const auto value = stored(key);
    return value ? isYes(value) : fallback;
}

// For "MaxZoom" this gives "Skirmish.MaxZoom" or "Lan.MaxZoom". Callers pass the temporary
// straight on as a string_view, which is valid only until the end of that full expression.
std::string scopedKey(bool skirmish, std::string_view name)
{
    return std::string(skirmish ? "Skirmish." : "Lan.") + std::string(name);
}

// Null while the global data does not exist, so callers test it before each use. The const return
// type keeps the accessors from writing to it.
const GlobalData* globalData()
{
    return TheWritableGlobalData;
}

// `text` cut to whole code points that fit in `maxUnits` UTF-16 units.
std::string limitToUtf16Units(std::string_view text, std::size_t maxUnits)
{
    std::string result;
    std::size_t units = 0;
    for (const char32_t c : decodeUtf8(text)) {
        // Code points above U+FFFF take a surrogate pair in UTF-16. With maxUnits 3, "ab" followed
        // by U+1F600 needs 1 + 1 + 2 = 4 units, so only "ab" is kept.
        const std::size_t needed = (c >= 0x10000 && c <= 0x10FFFF) ? 2 : 1;
        // Stopping, rather than skipping to a shorter character further on, keeps the result a
        // prefix of the text.
        if (units + needed > maxUnits)
            break;
        units += needed;
        Os::appendUtf8(result, c);
    }
    return result;
}

} // namespace

AsciiString getString(std::string_view key)
{
    return fromSettingsText(store().getValue(key));
}

AsciiString getStringOr(std::string_view key, const AsciiString& fallback)
{
    const auto value = stored(key);
    return value ? fromSettingsText(*value) : fallback;
}

bool getSettingBool(std::string_view key, bool fallback)
{
    return storedBool(key, fallback);
}

// A stored text without digits gives 0, not the fallback.
int getSettingInt(std::string_view key, int fallback)
{
    const auto value = stored(key);
    return value ? readInt(*value) : fallback;
}

// Expects Windows-1252 text and converts it to the store's UTF-8; fromSettingsText() is the way
// back. The answer is the store's own.
bool setString(std::string_view key, const AsciiString& text)
{
    return store().setValue(key, windows1252ToUtf8(text.str()));
}

bool setSettingBool(std::string_view key, bool flag)
{
    return store().setValue(key, flag ? "yes" : "no");
}

bool setSettingInt(std::string_view key, int number)
{
    return store().setValue(key, std::to_string(number));
}

void resetSetting(std::string_view key)
{
    store().resetValue(key);
}

AsciiString fromSettingsText(std::string_view text)
{
    const std::string bytes = utf8ToWindows1252(text);
    return AsciiString(bytes.c_str(), static_cast<int>(bytes.size()));
}

// clang-format off
bool getUseShadowDecals() { return storedBool("Detail.UseShadowDecals", globalData() != nullptr && globalData()->useShadowDecals); }
// Like its neighbours, this looks up the global data at each call when nothing is stored, so the
// answer follows later changes of that field. Without global data the fallback is false.
bool getUseShadowVolumes() { return storedBool("Detail.UseShadowVolumes", globalData() != nullptr && globalData()->useShadowVolumes); }
bool getUseCloudMap() { return storedBool("Detail.UseCloudMap", globalData() != nullptr && globalData()->useCloudMap); }
bool getUseLightMap() { return storedBool("Detail.UseLightMap", globalData() != nullptr && globalData()->useLightMap); }
bool getShowSoftWaterEdge() { return storedBool("Detail.ShowSoftWaterEdge", globalData() != nullptr && globalData()->showSoftWaterEdge); }
bool getBuildingOcclusion() { return storedBool("Detail.BuildingOcclusion", globalData() != nullptr && globalData()->useBehindBuildingMarker); }
bool getFPSLimitEnabled() { return storedBool("Detail.FPSLimit", globalData() != nullptr && globalData()->useFPSLimit); }
bool getDynamicLOD() { return storedBool("Detail.DynamicLOD", globalData() != nullptr && globalData()->enableDynamicLOD); }
bool getShowTrees() { return storedBool("Detail.ShowTrees", globalData() != nullptr && globalData()->useTrees); }
bool getHeatEffects() { return storedBool("Detail.HeatEffects", globalData() != nullptr && globalData()->useHeatEffects); }
// The setting says whether the animations are on while the function says whether they are off, so
// a stored value is inverted. The global data's field is already in the negative sense and is
// passed through as it is.
bool getExtraAnimationsDisabled() { const auto value = stored("Detail.ExtraAnimations"); return value ? !isYes(value) : globalData() != nullptr && globalData()->extraAnimationsDisabled; }
bool getUseAlternateMouse() { return storedBool("Controls.UseAlternateMouse", globalData() != nullptr && globalData()->useAlternateMouse); }
bool getRetaliation() { return storedBool("Controls.Retaliation", globalData() != nullptr && globalData()->retaliation); }
bool getUseDoubleClickAttackMove() { return storedBool("Controls.UseDoubleClickAttackMove", globalData() != nullptr && globalData()->doubleClickAttackMove); }
// From here on the fallbacks are constants, so these flags do not depend on the global data.
bool getHardwareHint() { return storedBool("General.HardwareHint", true); }
bool getHardwareHintShown() { return storedBool("Hints.HardwareHintShown", false); }
bool getTestAids() { return storedBool("General.TestAids", false); }
bool getUseSystemMapDirGeneral() { return storedBool("General.UseSystemMapDir", true); }
bool getPrefetchArchives() { return storedBool("System.PrefetchArchives", true); }
bool getVSync() { return storedBool("Display.VSync", true); }
bool getSaveCamera() { return storedBool("Replays.SaveCamera", true); }
bool getUseCamera() { return storedBool("Replays.UseCamera", true); }
// clang-format on

bool isVulkanBackend()
{
    // Compares the effective value, not just a stored one. Letter case does not matter, and any
    // other backend name answers false.
    return Os::equalsIgnoringAsciiCase(store().getValue("Display.RenderBackend"), "vulkan");
}

// A stored "7" gives 2, and a word without digits gives 0, because readInt() runs before the
// clamp.
int getCampaignDifficulty()
{
    const auto value = stored("General.CampaignDifficulty");
    if (value)
        return std::clamp(readInt(*value), 0, 2);
    return 1; // normal, until the script engine answers with its current difficulty
}

int getAntiAliasing()
{
    const auto value = stored("Display.AntiAliasing");
    // The codes 1 and 2 mean the same as 4 and 8. Numbers outside the list, such as 3 or 32, give
    // 0 instead of the nearest level.
    switch (value ? readInt(*value) : 0) {
    case 1:
    case 4: return 4;
    case 2:
    case 8: return 8;
    case 16: return 16;
    default: return 0;
    }
}

int getRenderFPSLimit()
{
    return std::max(getSettingInt("Display.RenderFPSLimit", 0), 0);
}

int getGamma()
{
    // The effective value already includes the store's own default, so 50 is used only if that is
    // empty too. No range is applied here.
    const std::string value = store().getValue("Display.Gamma");
    return value.empty() ? 50 : readInt(value);
}

int getTerrainAnisotropy()
{
    // Here and in getWaterQuality(), -1 tells the caller that nothing was chosen; text without
    // digits gives 0 instead.
    const std::string value = store().getValue("Detail.TerrainAnisotropy");
    return value.empty() ? -1 : readInt(value);
}

int getWaterQuality()
{
    const std::string value = store().getValue("Detail.WaterQuality");
    return value.empty() ? -1 : readInt(value);
}

// Only the upper end is limited: a stored "5" gives 2, while a stored "-1" reads the same as no
// value.
int getTextureReduction()
{
    const auto value = stored("Detail.TextureReduction");
    return value ? std::min(readInt(*value), 2) : -1;
}

// The minimum of 100 applies to stored numbers only: "20" gives 100, but a smaller count in the
// global data is returned unchanged.
int getMaxParticleCount()
{
    const auto value = stored("Detail.MaxParticleCount");
    if (value)
        return std::max(readInt(*value), 100);
    return globalData() != nullptr ? globalData()->maxParticleCount : 0;
}

int getWorkerThreads()
{
    return getSettingInt("System.WorkerThreads", -1);
}

int getSkirmishFPS(int fallback)
{
    return getSettingInt("Skirmish.FPS", fallback);
}

int getTextureQuality()
{
    const auto value = stored("Detail.TextureQuality");
    if (!value)
        return -1;
    // "uhd" and "4k" are two names for quality 2. An unknown name ends up at -1, the same answer
    // as "auto" or no value.
    static constexpr std::pair<const char*, int> Names[] = {{"auto", -1}, {"sd", 0}, {"hd", 1}, {"uhd", 2}, {"4k", 2}};
    for (const auto& [name, quality] : Names)
        if (Os::equalsIgnoringAsciiCase(*value, name))
            return quality;
    return -1;
}

int getRenderScaleFilter()
{
    const auto value = stored("Display.RenderScaleFilter");
    return value ? GlobalData::scaleFilterFromName(*value) : -1;
}

// Without a stored value the manager's current level is returned, but an unknown name gives -1 and
// does not consult the manager.
int getStaticGameLOD()
{
    const auto value = stored("Detail.StaticGameLOD");
    if (!value)
        return TheGameLODManager != nullptr ? TheGameLODManager->getStaticLevel() : -1;
    // The position in this array is the returned level, from 0 for "Low" to 4 for "Custom". The
    // order has to agree with the numbers of getStaticLevel(), because callers receive either one.
    static constexpr const char* Levels[] = {"Low", "Medium", "High", "VeryHigh", "Custom"};
    for (int level = 0; level < static_cast<int>(std::size(Levels)); ++level)
        if (Os::equalsIgnoringAsciiCase(*value, Levels[level]))
            return level;
    return -1;
}

// An unset scale is reported as -1 before any conversion, so renderScaleFromValue() sees only real
// text.
float getRenderScale()
{
    const std::string value = store().getValue("Display.RenderScale");
    return value.empty() ? -1.0f : GlobalData::renderScaleFromValue(readReal(value));
}

float getScrollFactor()
{
    const auto value = stored("Controls.ScrollFactor");
    // The setting is a whole percentage and the result a factor: "35" gives 0.35 and "250" gives
    // 1.0. The fallback below is already a factor and is neither divided nor clamped.
    if (value)
        return static_cast<float>(std::clamp(readInt(*value), 0, 100)) / 100.0f;
    return globalData() != nullptr ? globalData()->keyboardDefaultScrollSpeedFactor : 0.5f;
}

namespace {

// Not owned. It is followed on each volume query without a stored value, so the object must stay
// alive until it is removed or replaced.
const DefaultAudioVolumeSource* defaultAudioVolumes = nullptr;

// Shared by the four volume getters. A stored text without a number reads as 0, which is silence,
// and does not fall back to the default source.
float volume(std::string_view key, AudioVolumeKind kind)
{
    const auto value = stored(key);
    if (value)
        return std::max(readReal(*value), 0.0f);
    return defaultAudioVolumes != nullptr ? std::max(defaultAudioVolumes->defaultAudioVolume(kind), 0.0f) : 100.0f;
}

} // namespace

void installDefaultAudioVolumeSource(const DefaultAudioVolumeSource* source)
{
    defaultAudioVolumes = source;
}

void removeDefaultAudioVolumeSource(const DefaultAudioVolumeSource* source)
{
    // When a new source is installed before the old one is torn down, the old one's late removal
    // must not disconnect its successor.
    if (defaultAudioVolumes == source)
        defaultAudioVolumes = nullptr;
}

float getSFXVolume()
{
    return volume("Audio.SFXVolume", AudioVolumeKind::Sound);
}

float getSFX3DVolume()
{
    return volume("Audio.SFX3DVolume", AudioVolumeKind::Sound3D);
}

float getVoiceVolume()
{
    return volume("Audio.VoiceVolume", AudioVolumeKind::Voice);
}

float getMusicVolume()
{
    return volume("Audio.MusicVolume", AudioVolumeKind::Music);
}

void getResolution(int& width, int& height)
{
    // Both outputs get a value first, so the caller never sees them unset, whatever the setting
    // holds.
    width = globalData() != nullptr ? globalData()->xResolution : 0;
    height = globalData() != nullptr ? globalData()->yResolution : 0;
    const auto value = stored("Display.Resolution");
    int readWidth = 0;
    int readHeight = 0;
    // The format needs two integers separated by white space: "1920 1080" is accepted, while
    // "1920x1080" stops at the "x" after one number and keeps the defaults. Reading into separate
    // variables prevents a mix of one stored and one default side.
    if (value && std::sscanf(value->c_str(), "%d%d", &readWidth, &readHeight) == 2) {
        width = readWidth;
        height = readHeight;
    }
}

AsciiString getD3D11Effects()
{
    return getStringOr("Detail.D3D11Effects", AsciiString());
}

AsciiString getSlotList()
{
    return getStringOr("Skirmish.SlotList", AsciiString());
}

uint32_t getLocalIPAddress()
{
    // The setting is matched as text against the addresses this machine has now, so one that has
    // since disappeared gives 0.
    const std::string wanted = stored("Network.IPAddress").value_or("");
    for (const auto& [text, address] : Os::localIPv4Addresses())
        if (Os::equalsIgnoringAsciiCase(text, wanted))
            return address;
    return 0;
}

namespace {

// The non-empty pieces of the stored list, in UTF-8.
std::vector<std::string> remoteIPPieces()
{
    std::vector<std::string> pieces;
    const std::string list = stored("Lan.RemoteIPs").value_or("");
    // This view points into `list`, which therefore has to be a named string that outlives the
    // loop.
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        if (const std::string_view piece = rest.substr(0, semicolon); !piece.empty())
            pieces.emplace_back(piece);
        // The last piece has no semicolon, and removing more than the view holds is undefined, so
        // exactly the rest is removed. For "a;;b" the loop sees "a", an empty piece that is
        // dropped, and "b".
        rest.remove_prefix(semicolon == std::string_view::npos ? rest.size() : semicolon + 1);
    }
    return pieces;
}

} // namespace

std::vector<AsciiString> getRemoteIPs()
{
    std::vector<AsciiString> entries;
    for (const std::string& piece : remoteIPPieces())
        entries.push_back(fromSettingsText(piece));
    return entries;
}

// Counts the same pieces that getRemoteIPs() and getRemoteIPDisplayText() walk, so indices agree
// between the three as long as the setting is not changed in between.
int getRemoteIPCount()
{
    return static_cast<int>(remoteIPPieces().size());
}

UnicodeString getRemoteIPDisplayText(int index)
{
    // Works on the UTF-8 pieces instead of getRemoteIPs(), because Windows-1252 cannot hold every
    // character a name may contain.
    const std::vector<std::string> pieces = remoteIPPieces();
    if (index < 0 || index >= static_cast<int>(pieces.size()))
        return {};
    const std::string& entry = pieces[static_cast<std::size_t>(index)];
    std::size_t searchFrom = 0;
    // Colons inside brackets belong to the address. For "[a:b]:home" the search starts at position
    // 5, finds the colon there and shows "[a:b](home)". Without a closing bracket no separator is
    // looked for and the entry is shown whole.
    if (entry.starts_with('[')) {
        const std::size_t bracket = entry.find(']');
        searchFrom = bracket == std::string::npos ? entry.size() : bracket + 1;
    }
    const std::size_t colon = entry.find(':', searchFrom);
    std::string shown = entry;
    if (colon != std::string::npos) {
        shown = entry.substr(0, colon);
        // A colon with nothing after it is dropped, so "host:" is shown as "host" without empty
        // parentheses.
        if (colon + 1 < entry.size())
            shown += "(" + entry.substr(colon + 1) + ")";
    }
    const std::u16string wide = Os::widenPath(shown);
    return UnicodeString(wide.c_str(), static_cast<int>(wide.size()));
}

int getGracePeriod(bool skirmish)
{
    const auto value = stored(scopedKey(skirmish, "GracePeriod"));
    return value ? std::clamp(readInt(*value), 0, 60) : 0;
}

// A percentage: 100 is both the fallback and the lowest answer, so "90" gives 100 and "200" gives
// 125.
int getMaxZoom(bool skirmish)
{
    const auto value = stored(scopedKey(skirmish, "MaxZoom"));
    return value ? std::clamp(readInt(*value), 100, 125) : 100;
}

int getPlayerColor(bool skirmish)
{
    const auto value = stored(scopedKey(skirmish, "Color"));
    if (!value)
        return -1;
    const int color = readInt(*value);
    // Without multiplayer settings the count is 0, so every stored index counts as out of range
    // and gives -1. With 8 colors, 7 is the last index accepted.
    const int colors = TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->colorCount() : 0;
    return color < -1 || color >= colors ? -1 : color;
}

int getPlayerTemplate(bool skirmish)
{
    const auto value = stored(scopedKey(skirmish, "PlayerTemplate"));
    if (!value)
        return -1;
    const int playerTemplate = readInt(*value);
    // -2 is valid for skirmish only; the same number under the LAN key is answered as -1.
    if (playerTemplate < -2 || (playerTemplate == -2 && !skirmish))
        return -1;
    // An index past the installed templates (or any index while no store answers) is random.
    if (playerTemplate >= playerTemplateCount())
        return -1;
    return playerTemplate; // a template, -1 random, or -2 (skirmish) observer
}

AsciiString getPreferredMap(bool skirmish)
{
    if (TheMapCache == nullptr)
        return {};
    // The map cache is searched with Windows-1252 text, so the stored UTF-8 is converted before
    // trimming. The result is copied into a string at once because the converted text is a
    // temporary.
    const std::string name(trimSettingText(utf8ToWindows1252(stored(scopedKey(skirmish, "Map")).value_or(""))));
    // A stored map counts only while the cache still knows it as a multiplayer map.
    if (!name.empty())
        if (const MapCacheEntry* map = TheMapCache->entryForPath(name); map != nullptr && map->isMultiplayer)
            return AsciiString(name.c_str(), static_cast<int>(name.size()));
    // Otherwise the first multiplayer map in the cache's own order is chosen.
    for (const auto& [path, map] : TheMapCache->entries())
        if (map.isMultiplayer)
            return AsciiString(path.c_str(), static_cast<int>(path.size()));
    return {};
}

bool getSuperweaponRestrict(bool skirmish)
{
    return storedBool(scopedKey(skirmish, "SuperweaponRestrict"), false);
}

bool getUseSystemMapDir(bool skirmish)
{
    return storedBool(scopedKey(skirmish, "UseSystemMapDir"), true);
}

uint32_t getStartingCash(bool skirmish)
{
    const auto value = stored(scopedKey(skirmish, "StartingCash"));
    if (!value)
        return TheMultiplayerSettings != nullptr ? TheMultiplayerSettings->getDefaultStartingMoney().countMoney() : 0;
    // readInt() would cap the amount at 2147483647, so the 64-bit number is clamped to the
    // unsigned range directly: "4000000000" survives and "-5" gives 0.
    const int64_t amount = leadingSettingNumber(*value).value_or(0);
    return static_cast<uint32_t>(std::clamp<int64_t>(amount, 0, std::numeric_limits<uint32_t>::max()));
}

UnicodeString getUserName(bool skirmish)
{
    UnicodeString name;
    if (const auto value = stored(scopedKey(skirmish, "UserName"))) {
        // Cut to whole characters first, so the decoder's limit never splits a surrogate pair.
        const std::string escaped = encodeEscapedUtf16(limitToUtf16Units(*value, MaxUserNameUnits));
        name = unescapeUnicodeString(AsciiString(escaped.c_str(), static_cast<int>(escaped.size())));
        name.trim();
    }
    // Tested after trimming, so a name made only of blanks also gives way to the host name.
    if (name.isEmpty()) {
        const std::string host = Os::hostName();
        name.setFromAscii(AsciiString(host.c_str(), static_cast<int>(host.size())));
    }
    return name;
}

void setCampaignDifficulty(int difficulty)
{
    setSettingInt("General.CampaignDifficulty", difficulty);
}

void setSkirmishFPS(int fps)
{
    setSettingInt("Skirmish.FPS", fps);
}

// The other setters here leave saving to their caller; this one writes at once, so the flag does
// not depend on a later save.
bool markHardwareHintShown()
{
    store().setValue("Hints.HardwareHintShown", "yes");
    return SettingsStore::save();
}

void setRemoteIPs(const std::vector<AsciiString>& entries)
{
    std::string joined;
    for (const AsciiString& entry : entries) {
        // The separator depends on `joined` being non-empty, so empty entries at the start add
        // nothing, and later ones leave ";;", which remoteIPPieces() skips. An entry must not
        // contain a semicolon itself, or it is read back as two.
        if (!joined.empty())
            joined += ';';
        joined += windows1252ToUtf8(entry.str());
    }
    store().setValue("Lan.RemoteIPs", joined);
}

void setSlotList(const AsciiString& slots)
{
    setString("Skirmish.SlotList", slots);
}

// The number is passed on unclamped; getGracePeriod() limits it to 0..60 when it is read. The
// zoom, color and template setters likewise leave the range to their getters.
void setGracePeriod(bool skirmish, int minutes)
{
    setSettingInt(scopedKey(skirmish, "GracePeriod"), minutes);
}

void setMaxZoom(bool skirmish, int percent)
{
    setSettingInt(scopedKey(skirmish, "MaxZoom"), percent);
}

void setPlayerColor(bool skirmish, int color)
{
    setSettingInt(scopedKey(skirmish, "Color"), color);
}

void setPlayerTemplate(bool skirmish, int playerTemplate)
{
    setSettingInt(scopedKey(skirmish, "PlayerTemplate"), playerTemplate);
}

void setPreferredMap(bool skirmish, const AsciiString& map)
{
    setString(scopedKey(skirmish, "Map"), map);
}

void setSuperweaponRestrict(bool skirmish, bool restrict)
{
    setSettingBool(scopedKey(skirmish, "SuperweaponRestrict"), restrict);
}

void setUseSystemMapDir(bool skirmish, bool official)
{
    setSettingBool(scopedKey(skirmish, "UseSystemMapDir"), official);
}

void setStartingCash(bool skirmish, uint32_t amount)
{
    // Formatted directly, because going through setSettingInt() would turn amounts above
    // 2147483647 into negative numbers.
    store().setValue(scopedKey(skirmish, "StartingCash"), std::to_string(amount));
}

void setUserName(bool skirmish, const UnicodeString& name)
{
    // The units the escaped form has room for (1,023 places, at least six left per unit), without
    // a high surrogate whose low half did not fit.
    std::u16string units;
    int places = ESCAPED_PLACES;
    // A byte the escape keeps takes one place and any other takes three, so a unit of two bytes
    // costs between 2 and 6.
    const auto cost = [](unsigned byte) { return isKeptByEscape(static_cast<unsigned char>(byte)) ? 1 : 3; };
    // Requiring six free places means the next unit fits whatever its cost. At 4 places each, 255
    // units use 1,020 of the 1,023 and the loop ends with 3 left. A zero unit ends the name early.
    for (int i = 0; i < name.getLength() && name.getCharAt(i) != 0 && places >= 6; ++i) {
        const char16_t unit = name.getCharAt(i);
        places -= cost(unit & 0xFF) + cost(unit >> 8);
        units += unit;
    }
    // The length comparison limits this to names that were really cut; a high surrogate that is
    // the name's own last unit stays.
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF &&
        static_cast<int>(units.size()) < name.getLength())
        units.pop_back();
    // The reverse of getUserName(): the units pass through the escaped form and are decoded from
    // it into the text the store keeps.
    const AsciiString escaped = escapeUnicodeString(UnicodeString(units.c_str(), static_cast<int>(units.size())));
    store().setValue(scopedKey(skirmish, "UserName"), decodeEscapedUtf16(escaped.str()));
}
