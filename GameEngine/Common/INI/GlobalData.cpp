/*
 * Builds the engine-wide settings, puts them in the TheWritableGlobalData slot and takes them down
 * again. Construction starts from an environment (command line, documents folder, build,
 * addresses), sets the defaults and derives the folders and the program CRC. The instance that
 * finds the slot empty also registers the log-line, fixed-time-step and settings sources; these
 * read the slot when they are called, so they follow whichever instance is in effect. Overrides
 * are owned by the base instance and link down to the instance they copied, and reset() and the
 * destructor unwind that chain from the top.
 */
#include "GameEngine/Common/INI/GlobalData.h"

#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/ProgramStartUp.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/HostInfo.h"
#include "Platform/Os/KnownFolders.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathEncoding.h"
#include "Platform/Os/PathText.h"

#include <array>
#include <bit>
#include <filesystem>

// A name's position is its value, so the order must stay that of the enum: MORNING stands at 1,
// the first index applyTimeOfDayLighting() accepts. The null entry marks the end for code that
// walks the list without a count.
const char* const TimeOfDayNames[TIME_OF_DAY_COUNT + 1] = {"NONE", "MORNING", "AFTERNOON", "EVENING", "NIGHT", nullptr};
const char* const WeatherNames[WEATHER_COUNT + 1] = {"NORMAL", "SNOWY", nullptr};
const char* const TerrainLODNames[TERRAIN_LOD_COUNT + 1] = {
    "NONE",     "MIN", "STRETCH_NO_CLOUDS", "HALF_CLOUDS", "NO_CLOUDS", "STRETCH_CLOUDS",
    "NO_WATER", "MAX", "AUTOMATIC",         "DISABLE",     nullptr};
const char* const BodyDamageTypeNames[BODY_DAMAGE_COUNT + 1] = {"PRISTINE", "DAMAGED", "REALLYDAMAGED", "RUBBLE",
                                                                nullptr};

namespace {

constexpr const char* UserDataSwitch = "-benutzerdaten";

// Reads the instance in effect at the time of the call, so a stacked override's values count.
// Without an instance it returns false and leaves `settings` as it was.
bool fillLogLineSettings(LogLineSettings& settings)
{
    if (TheWritableGlobalData == nullptr)
        return false;
    settings.diagnosticLogFile = TheWritableGlobalData->diagnosticLogFile;
    settings.logActions = TheWritableGlobalData->logActions;
    return true;
}

// The settings store's folders and whether this run may change the user's files.
class GlobalDataSettingsSource final : public SettingsSource {
public:
    std::string userDataFolder() const override
    {
        return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : std::string();
    }
    std::string legacyUserDataFolder() const override
    {
        return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getLegacyDataFolder() : std::string();
    }
    // Test and automation runs never save; watching a replay is no such run.
    bool mustNotSave() const override
    {
        const GlobalData* data = TheWritableGlobalData;
        // One of these fields is enough to block saving. Without an instance nothing blocks it.
        return data != nullptr &&
               (data->localNetworkTestCount != 0 || data->settingsReadOnly || data->runnerMode ||
                data->maxFrames != 0 || data->quitAfterFrame != 0 || !data->screenshotFrames.empty() ||
                data->screenshotEvery != 0 || data->screenshotEveryDraw != 0 || !data->cameraPathFile.empty() ||
                !data->automationScript.empty());
    }
};

const GlobalDataSettingsSource SettingsSourceOfGlobalData;

bool fixedTimeStepOn()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->fixedTimeStep;
}

// A native folder path as messages and files show it: '/' throughout, and one at the end.
std::string withTrailingSeparator(std::string_view folder)
{
    // "C:\Data" becomes "C:/Data/". An empty folder would come out as "/", which is why both
    // callers return early when they have no folder.
    std::string path = Os::withForwardSlashes(folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// MurmurHash3's 32-bit finaliser.
uint32_t finalMix(uint32_t value)
{
    // Each step can be undone (a shift-xor or a multiplication by an odd number), so different
    // inputs give different results. 0 stays 0.
    value ^= value >> 16;
    value *= 0x85EBCA6Bu;
    value ^= value >> 13;
    value *= 0xC2B2AE35u;
    value ^= value >> 16;
    return value;
}

} // namespace

GlobalDataEnvironment GlobalDataEnvironment::process()
{
    // `setting` is left empty here, so applySettings() sees every setting as absent until
    // setSettingLookup() supplies a lookup.
    GlobalDataEnvironment environment;
    environment.commandLine = processCommandLine();
    const std::string documents = Os::documentsFolder(Os::currentFolderEnvironment());
    if (!documents.empty())
        environment.documentsFolder = documents;
    environment.expansion = isExpansionBuild();
    // The function is stored, not its result: the addresses are listed only when applySettings()
    // has one to match.
    environment.localAddresses = Os::localIPv4Addresses;
    return environment;
}

GlobalData::GlobalData() : GlobalData(GlobalDataEnvironment::process()) {}

GlobalData::GlobalData(GlobalDataEnvironment environment) : m_environment(std::move(environment))
{
    // The parameter has been moved from by now, so the body reads m_environment only;
    // setDefaults() takes the double-click time from it too.
    setDefaults(m_environment.expansion);
    m_userDataFolder = makeUserDataFolder(m_environment, userDataFolderName(m_environment.expansion));
    m_userDataFolderWide = Os::widenPath(m_userDataFolder);
    m_legacyDataFolder = findLegacyDataFolder(
        m_environment, m_environment.expansion ? "Steelvane Valdors Tidecrest Data" : "Steelvane Valdors Data");
    // Computed once here: an instance built before TheFileSystem exists keeps a CRC without any
    // script bytes.
    m_programCRC = computeProgramCRC(m_environment.expansion);

    // An instance built while the slot is taken stays outside it and registers nothing, so its
    // destructor leaves the sources alone.
    if (TheWritableGlobalData == nullptr) {
        TheWritableGlobalData = this;
        setLogLineSettingsSource(&fillLogLineSettings);
        setFixedTimeStepSource(&fixedTimeStepOn);
        setSettingsSource(&SettingsSourceOfGlobalData);
        m_installedSources = true;
    }
}

// The defaults and the CRC computation are skipped because everything is copied.
// m_installedSources stays false and m_overrides empty, so deleting an override neither clears the
// sources nor touches other overrides. The const_cast is needed because the link is later written
// back into the writable slot.
GlobalData::GlobalData(const GlobalData& current, OverrideTag)
    : CommandLineTarget(current), GlobalDataValues(current), m_environment(current.m_environment),
      m_overridden(const_cast<GlobalData*>(&current)), m_userDataFolder(current.m_userDataFolder),
      m_userDataFolderWide(current.m_userDataFolderWide), m_legacyDataFolder(current.m_legacyDataFolder),
      m_programCRC(current.m_programCRC), m_gameDataCRC(current.m_gameDataCRC)
{}

GlobalData::~GlobalData()
{
    // Overrides go first, top down, so the slot never points at a deleted instance.
    while (!m_overrides.empty()) {
        if (TheWritableGlobalData == m_overrides.back().get())
            TheWritableGlobalData = m_overrides.back()->m_overridden;
        m_overrides.pop_back();
    }
    if (m_overridden == nullptr && TheWritableGlobalData == this)
        TheWritableGlobalData = nullptr;
    if (m_installedSources) {
        setLogLineSettingsSource(nullptr);
        setFixedTimeStepSource(nullptr);
        setSettingsSource(nullptr);
    }
}

void GlobalData::setDefaults(bool expansion)
{
    // Switch-owned definition fields (their CommandLineTarget defaults are those of the switches).
    windowed = false;
    xResolution = 800;
    yResolution = 600;
    fixedSeed = -1;
    playStats = -1;
    shellMapOn = true;
    playIntro = true;
    useFPSLimit = false;
    framesPerSecondLimit = 0;
    dumpAssetUsage = false;
    chipsetType = 0;

    // The base game's rules unless this is the expansion.
    empSparesAlliedTransports = !expansion;
    weaponChoiceLikeValdors = !expansion;
    dronesNeverSelectable = !expansion;
    battlePlanRevealsStrategyCenter = !expansion;
    scriptsLikeValdors = !expansion;
    // The flags set from `expansion` run opposite to the five above. A GameData row can replace
    // these rule flags, except retaliation, which has no row and is read from the settings in
    // applySettings().
    groupMovesClampedToMap = expansion;
    mapFluffAsClientProps = expansion;
    weaponBonusRestartsReload = true;
    oclUpdatePausedWhenDisabled = true;
    retaliation = expansion;

    shellMapName = "Maps\\ShellMap1\\ShellMap1.map";
    doubleClickTimeMs = m_environment.doubleClickTimeMs;
}

void GlobalData::reset()
{
    GlobalData* base = baseInstance();
    if (base == nullptr)
        return;
    // The slot steps down before the top instance is deleted. With overrides B and C on base A it
    // goes from C to B to A.
    while (!base->m_overrides.empty()) {
        TheWritableGlobalData = base->m_overrides.back()->m_overridden;
        base->m_overrides.pop_back();
    }
    TheWritableGlobalData = base;
}

GlobalData* GlobalData::baseInstance()
{
    GlobalData* instance = TheWritableGlobalData;
    while (instance != nullptr && instance->m_overridden != nullptr)
        instance = instance->m_overridden;
    return instance;
}

bool GlobalData::applyTimeOfDayLighting(int time)
{
    // The time is an array index below, and NONE (0) is refused as well, so a failed call leaves
    // both the time and the lighting alone.
    if (time < TIME_OF_DAY_MORNING || time > TIME_OF_DAY_NIGHT)
        return false;
    timeOfDay = time;
    for (int light = 0; light < MAX_GLOBAL_LIGHTS; ++light)
        currentTerrainLighting[light] = terrainLighting[time][light];
    return true;
}

std::string GlobalData::makeUserDataFolder(const GlobalDataEnvironment& environment, std::string_view folderName)
{
    const std::string folder =
        userDataFolderFor(environment.commandLine, environment.documentsFolder.value_or(""), folderName);
    if (folder.empty())
        return {};
    Os::createFolders(folder);
    return withTrailingSeparator(folder);
}

std::string GlobalData::findLegacyDataFolder(const GlobalDataEnvironment& environment, std::string_view folderName)
{
    const std::vector<std::string>& words = environment.commandLine;
    // Starts after the program name and stops before the last word, because the switch counts only
    // when a value follows it. Writing the test as i + 1 < size also copes with an empty command
    // line, where size - 1 would wrap.
    for (std::size_t i = 1; i + 1 < words.size(); ++i)
        if (Os::equalsIgnoringAsciiCase(words[i], UserDataSwitch))
            return {};
    if (!environment.documentsFolder || environment.documentsFolder->empty())
        return {};
    const std::string folder = Os::joinPath(*environment.documentsFolder, folderName);
    // The old folder is only looked up; unlike the user data folder it is not created.
    return Os::fileExists(folder) ? withTrailingSeparator(folder) : std::string();
}

uint32_t GlobalData::computeProgramCRC(bool expansion)
{
    uint32_t value = 0;
    if (TheFileSystem != nullptr) {
        for (const char* name : {"Data\\Scripts\\SkirmishScripts.scb", "Data\\Scripts\\MultiplayerScripts.scb"}) {
            File* file = TheFileSystem->openFile(name, File::READ);
            if (file == nullptr)
                continue;
            std::array<unsigned char, 65536> chunk;
            for (int got = file->read(chunk.data(), static_cast<int>(chunk.size())); got > 0;
                 got = file->read(chunk.data(), static_cast<int>(chunk.size()))) {
                // The rotation makes the sum depend on byte order: bytes 1, 2 give 1, then 2 + 2 =
                // 4, while 2, 1 give 2, then 4 + 1 = 5. `value` carries on from one file to the
                // next, so the order of the file names matters too, but the chunk size does not.
                for (int i = 0; i < got; ++i)
                    value = std::rotl(value, 1) + chunk[i];
            }
            file->close();
        }
    }
    // The sum wraps at 32 bits. The mixing and the mask are reversible, so the same scripts give
    // the base game and the expansion different CRCs.
    value += ProgramCRCSeed * (expansion ? 2u : 1u);
    return finalMix(finalMix(value) ^ ProgramCRCMask);
}
