#pragma once
// GlobalData (TheWritableGlobalData): the engine-wide settings. It holds the values of the GameData
// blocks ("Data\INI\Default\GameData.ini", then "Data\INI\GameData.ini"), the user's choices taken
// from the settings store after each such block, the values the command-line switches write (the
// CommandLineTarget base) and a few values computed when the base instance is built (the user data
// folder, the legacy data folder, the program CRC).
//
// There is always exactly one instance in effect, TheWritableGlobalData. The first instance built
// while the slot is empty is the base instance and installs itself there. A GameData block read in
// override mode (a map's own definitions) stacks a copy of the instance in effect on top, reads the
// block into the copy and makes it the writable instance; reset() drops every such override, so the
// base instance with its values is in effect again. Readers must not keep pointers to an override
// across a reset.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/Common/SubsystemInterface.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class INI;

// What the global data asks of the world outside the definitions. The default is the process's
// own (environment()); tests hand in their own.
struct GlobalDataEnvironment {
    // The settings store: the value of a key ("Controls.ScrollFactor"), none when absent.
    using SettingLookup = std::function<std::optional<std::string>(std::string_view key)>;
    // The local network addresses: {dotted text, 32-bit address}.
    using AddressList = std::function<std::vector<std::pair<std::string, uint32_t>>()>;

    std::vector<std::string> commandLine;       // argv[0] first
    std::optional<std::string> documentsFolder; // none: the documents folder cannot be found
    bool expansion = true;                      // which program's folder names and switches
    uint32_t doubleClickTimeMs = 500;
    SettingLookup setting;      // empty: every setting absent
    AddressList localAddresses; // empty: no local address

    // The process's command line, documents folder, build and local addresses.
    static GlobalDataEnvironment process();
};

class GlobalData final : public SubsystemInterface, public CommandLineTarget, public GlobalDataValues {
public:
    static constexpr float MaxZoomLimit = 1.25f;
    // Added to the script bytes' sum (times 1 for the base game, 2 for the expansion) and mixed into
    // the program CRC; fixed for a program version.
    static constexpr uint32_t ProgramCRCSeed = 0x4F52564Eu;
    static constexpr uint32_t ProgramCRCMask = 0x7A3C91D5u;

    // Builds an instance with every default, the user data folder (created on disk), the legacy
    // folder and the program CRC (read through TheFileSystem when it exists). Installs it as
    // TheWritableGlobalData while the slot is empty, and then also the log-line, fixed-time-step and
    // settings sources.
    GlobalData();
    explicit GlobalData(GlobalDataEnvironment environment);
    // The base instance deletes its overrides and clears the slot and the sources it installed.
    ~GlobalData() override;

    // Drops override instances: the base instance is in effect again.
    void reset() override;

    // The GameData block handler: the block goes into the writable instance (made first when there is
    // none; in override mode a copy of it stacked on top), then the settings are applied.
    static void readGameDataBlock(INI& ini);
    // The 346 rows of the GameData block (offsets from a GlobalData).
    static const FieldParse* fieldTable();
    static int fieldTableRows();

    // Takes the user's settings into the instance (after each GameData block).
    void applySettings();
    void setSettingLookup(GlobalDataEnvironment::SettingLookup lookup) { m_environment.setting = std::move(lookup); }

    // Copies the terrain lighting of time of day `timeOfDay` (1 morning ... 4 night) into the current
    // terrain lighting and sets TimeOfDay. False and nothing changes for another value.
    bool applyTimeOfDayLighting(int timeOfDay);

    // The instance this one overrides; null for the base instance.
    const GlobalData* getOverridden() const { return m_overridden; }
    // The instance at the bottom of the chain of TheWritableGlobalData; null without one.
    static GlobalData* baseInstance();

    const std::string& getUserDataFolder() const { return m_userDataFolder; }
    const std::u16string& getUserDataFolderWide() const { return m_userDataFolderWide; }
    const std::string& getLegacyDataFolder() const { return m_legacyDataFolder; }
    uint32_t getProgramCRC() const { return m_programCRC; }
    uint32_t getGameDataCRC() const { return m_gameDataCRC; }
    void setGameDataCRC(uint32_t crc) { m_gameDataCRC = crc; }

    // ---- Converters (also used by the command line and the settings store).
    // z within 1..1.25; else 1.25 above, 1 below or for a value that is not a number, and the line
    // "MAXZOOM {z} outside 1 to 1.25, using {used}" goes to the diagnostic log.
    static float clampZoomFactor(float zoom);
    // Gamma setting 0..100 (50 neutral) to a gamma factor 0.6..2.
    static float gammaFactorFromSetting(int setting);
    // A value above 4 is a percentage; the result is clamped to 0.5..2, 0 or less gives 1.
    static float renderScaleFromValue(float value);
    // "bilinear"/"linear"/"0" 0, "bicubic"/"bikubisch"/"catmullrom"/"1" 1, "cas"/"2" 2 (ignoring
    // case); anything else -1.
    static int scaleFilterFromName(std::string_view name);
    // An effect list ("fxaa,bloom=1.5 -ssao") into a mask: the bits switched on (or `baseMask` when
    // no word switched anything on), less the bits switched off; with "msaadepth" switched off bit
    // EffectMsaaDepthOff is set. Values after "=" go to `values` when given. False when any word is
    // not recognised (the others still apply).
    static bool parseEffectList(std::string_view text, uint32_t& result, uint32_t baseMask, EffectListValues* values);

    // The user data folder for `folderName` ("Orvane\Tidecrest"): the "-benutzerdaten" value made
    // absolute, else the documents folder joined with the name; created on disk; ends with "\".
    // Empty when there is no documents folder.
    static std::string makeUserDataFolder(const GlobalDataEnvironment& environment, std::string_view folderName);
    // The old program's data folder in the documents folder, ending with "\"; empty when it does not
    // exist or the command line names its own user data folder.
    static std::string findLegacyDataFolder(const GlobalDataEnvironment& environment, std::string_view folderName);
    // The program CRC from the script files through TheFileSystem (files that do not open add
    // nothing).
    static uint32_t computeProgramCRC(bool expansion);

    // ---- CommandLineTarget.
    void storeMaxZoom(float requested) override { maxZoomFactor = clampZoomFactor(requested); }
    void storeGamma(int setting) override { gammaFactor = gammaFactorFromSetting(setting); }
    void storeRenderScale(float value) override { renderScale = renderScaleFromValue(value); }
    void storeRenderScaleFilter(std::string_view name) override { renderScaleFilter = scaleFilterFromName(name); }
    void storeEffectList(std::string_view list) override { parseEffectList(list, effectMask, 0, &effectValues); }

private:
    struct OverrideTag {};
    // An override: every value of `current`, linked to it.
    GlobalData(const GlobalData& current, OverrideTag);
    void setDefaults(bool expansion);

    GlobalDataEnvironment m_environment;
    GlobalData* m_overridden = nullptr;
    std::vector<std::unique_ptr<GlobalData>> m_overrides; // base instance only, bottom first
    bool m_installedSources = false;
    std::string m_userDataFolder;
    std::u16string m_userDataFolderWide;
    std::string m_legacyDataFolder;
    uint32_t m_programCRC = 0;
    uint32_t m_gameDataCRC = 0;
};
