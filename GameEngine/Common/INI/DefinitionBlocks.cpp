#include "GameEngine/Common/INI/DefinitionBlocks.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/MapCacheBlock.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/System/EngineLog.h"

#include <array>
#include <cstring>

namespace {

struct InstalledReader {
    BlockReaderProc reader = nullptr;
    void* store = nullptr;
};

// One slot per row of the table; only forwarded rows are ever filled.
std::array<InstalledReader, DefinitionBlockCount>& installedReaders()
{
    static std::array<InstalledReader, DefinitionBlockCount> readers;
    return readers;
}

const char* const Keywords[DefinitionBlockCount] = {
    "AIData", "Animation", "Armor", "AudioEvent", "AudioSettings", "Bridge", "Campaign", "ChallengeValdors",
    "CommandButton", "CommandMap", "CommandSet", "ControlBarScheme", "ControlBarResizer", "CrateData", "Credits",
    "WindowTransition", "DamageFX", "DialogEvent", "DrawGroupInfo", "EvaEvent", "FXList", "GameData", "InGameUI",
    "Locomotor", "Language", "MapCache", "MapData", "MappedImage", "MiscAudio", "Mouse", "MouseCursor",
    "MultiplayerColor", "MultiplayerStartingMoneyChoice", "OnlineChatColors", "MultiplayerSettings", "MusicTrack",
    "Object", "ObjectCreationList", "ObjectReskin", "ParticleSystem", "PlayerTemplate", "Road", "Science", "Rank",
    "SpecialPower", "ShellMenuScheme", "Terrain", "Upgrade", "Video", "WaterSet", "WaterTransparency", "Weather",
    "Weapon", "WebpageURL", "HeaderTemplate", "StaticGameLOD", "DynamicGameLOD", "LODPreset", "BenchProfile",
    "ReallyLowMHz", "ScriptAction", "ScriptCondition",
};

int rowOf(const char* keyword)
{
    for (int row = 0; row < DefinitionBlockCount; ++row)
        if (keyword != nullptr && std::strcmp(Keywords[row], keyword) == 0)
            return row;
    return -1;
}

// The handler of a forwarded row: the installed reader, else the block is skipped.
template <int Row>
void forwardBlock(INI& ini)
{
    const InstalledReader& installed = installedReaders()[Row];
    if (installed.reader != nullptr)
        installed.reader(ini, installed.store);
    else
        skipBlock(ini, Keywords[Row]);
}

// The handler of a row whose target record must exist: without an installed reader the block is
// ERROR_BAD_INI.
template <int Row>
void requireReader(INI& ini)
{
    const InstalledReader& installed = installedReaders()[Row];
    if (installed.reader == nullptr)
        throw ERROR_BAD_INI;
    installed.reader(ini, installed.store);
}

template <int Row>
void skipWholeBlock(INI& ini)
{
    skipBlock(ini, Keywords[Row]);
}

// LODPreset, BenchProfile, ReallyLowMHz: the rest of the line is read and dropped.
void dropRestOfLine(INI& ini)
{
    while (ini.nextTokenOrNull() != nullptr) {
    }
}

// The keywords that open a nested block (closed by its own "End") inside the blocks of a row that
// may be skipped, for the rows whose blocks nest; null-terminated.
struct NestedBlockKeywords {
    const char* keyword;
    const char* const* opening;
};

const char* const ControlBarSchemeParts[] = {"ImagePart", "AnimatingPart", nullptr};
const char* const ShellMenuSchemeParts[] = {"ImagePart", "LinePart", nullptr};
const char* const WindowTransitionParts[] = {"Window", nullptr};
const char* const CampaignParts[] = {"Mission", nullptr};
const char* const EvaEventParts[] = {"SideSounds", nullptr};
const char* const AIDataParts[] = {"SideInfo", "SkirmishBuildList", "Structure", "SkillSet1", "SkillSet2",
                                   "SkillSet3", "SkillSet4", "SkillSet5", nullptr};
const char* const ChallengeParts[] = {"GeneralPersona0", "GeneralPersona1", "GeneralPersona2", "GeneralPersona3",
                                      "GeneralPersona4", "GeneralPersona5", "GeneralPersona6", "GeneralPersona7",
                                      "GeneralPersona8", "GeneralPersona9", "GeneralPersona10", "GeneralPersona11",
                                      nullptr};
const char* const FXListParts[] = {"Sound", "Tracer", "RayEffect", "LightPulse", "ViewShake", "TerrainScorch",
                                   "ParticleSystem", "FXListAtBonePos", nullptr};
const char* const NoParts[] = {nullptr};

const NestedBlockKeywords NestedBlocks[] = {
    {"ControlBarScheme", ControlBarSchemeParts}, {"ShellMenuScheme", ShellMenuSchemeParts},
    {"WindowTransition", WindowTransitionParts}, {"Campaign", CampaignParts},
    {"EvaEvent", EvaEventParts},                 {"AIData", AIDataParts},
    {"ChallengeValdors", ChallengeParts},        {"FXList", FXListParts},
};

const char* const* nestedBlockKeywords(const char* keyword)
{
    for (const NestedBlockKeywords& row : NestedBlocks)
        if (std::strcmp(row.keyword, keyword) == 0)
            return row.opening;
    return NoParts;
}

bool opensNestedBlock(const char* const* opening, const char* token)
{
    for (; *opening != nullptr; ++opening)
        if (std::strcmp(*opening, token) == 0)
            return true;
    return false;
}

void skipFields(INI& ini, const char* const* opening);

// Catch-all of a skipped block: `instance` is the keyword list of nestedBlockKeywords. A keyword that
// opens a nested block skips that block up to its own "End"; any other line is dropped.
void ignoreField(INI& ini, void* instance, void*, const void* userData)
{
    const auto* opening = static_cast<const char* const*>(instance);
    if (opensNestedBlock(opening, static_cast<const char*>(userData)))
        skipFields(ini, opening);
    else
        dropRestOfLine(ini);
}

// Reads the lines of one block up to its "End", nested blocks included.
void skipFields(INI& ini, const char* const* opening)
{
    static const FieldParse everything[] = {{nullptr, &ignoreField, nullptr, 0}};
    // The list rides along as the object being filled; nothing writes to it.
    ini.parseFields(const_cast<char**>(opening), everything);
}

void parseWebpageURL(INI& ini)
{
    const AsciiString name = ini.nextToken();
    AsciiString url;
    static const FieldParse table[] = {
        {"URL", INI::parseAsciiString, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    ini.parseFields(&url, table); // read and dropped
}

#define FORWARD(row) {Keywords[row], &forwardBlock<row>}

const BlockParse BlockTable[DefinitionBlockCount + 1] = {
    FORWARD(0),                                                  // AIData
    FORWARD(1),                                                  // Animation
    FORWARD(2),                                                  // Armor
    FORWARD(3),                                                  // AudioEvent
    FORWARD(4),                                                  // AudioSettings
    {Keywords[5], &TerrainRoadCollection::parseBridgeDefinition}, // Bridge
    FORWARD(6),                                                  // Campaign
    FORWARD(7),                                                  // ChallengeValdors
    FORWARD(8),                                                  // CommandButton
    FORWARD(9),                                                  // CommandMap
    FORWARD(10),                                                 // CommandSet
    FORWARD(11),                                                 // ControlBarScheme
    {Keywords[12], &skipWholeBlock<12>},                         // ControlBarResizer
    FORWARD(13),                                                 // CrateData
    FORWARD(14),                                                 // Credits
    FORWARD(15),                                                 // WindowTransition
    FORWARD(16),                                                 // DamageFX
    FORWARD(17),                                                 // DialogEvent
    {Keywords[18], &requireReader<18>},                          // DrawGroupInfo (the record must exist)
    FORWARD(19),                                                 // EvaEvent
    FORWARD(20),                                                 // FXList
    {Keywords[21], &GlobalData::readGameDataBlock},              // GameData
    FORWARD(22),                                                 // InGameUI
    FORWARD(23),                                                 // Locomotor
    FORWARD(24),                                                 // Language
    {Keywords[25], &parseMapCacheDefinition},                    // MapCache
    {Keywords[26], &skipWholeBlock<26>},                         // MapData
    FORWARD(27),                                                 // MappedImage
    FORWARD(28),                                                 // MiscAudio
    FORWARD(29),                                                 // Mouse
    FORWARD(30),                                                 // MouseCursor
    {Keywords[31], &MultiplayerSettings::parseMultiplayerColorDefinition},
    {Keywords[32], &MultiplayerSettings::parseStartingMoneyChoiceDefinition},
    FORWARD(33),                                                 // OnlineChatColors
    {Keywords[34], &MultiplayerSettings::parseMultiplayerSettingsDefinition},
    FORWARD(35),                                                 // MusicTrack
    FORWARD(36),                                                 // Object
    FORWARD(37),                                                 // ObjectCreationList
    FORWARD(38),                                                 // ObjectReskin
    FORWARD(39),                                                 // ParticleSystem
    FORWARD(40),                                                 // PlayerTemplate
    {Keywords[41], &TerrainRoadCollection::parseRoadDefinition}, // Road
    FORWARD(42),                                                 // Science
    FORWARD(43),                                                 // Rank
    FORWARD(44),                                                 // SpecialPower
    FORWARD(45),                                                 // ShellMenuScheme
    {Keywords[46], &TerrainTypeCollection::parseTerrainDefinition}, // Terrain
    FORWARD(47),                                                 // Upgrade
    FORWARD(48),                                                 // Video
    FORWARD(49),                                                 // WaterSet (the water settings install it)
    FORWARD(50),                                                 // WaterTransparency (likewise)
    FORWARD(51),                                                 // Weather
    FORWARD(52),                                                 // Weapon
    {Keywords[53], &parseWebpageURL},                            // WebpageURL
    FORWARD(54),                                                 // HeaderTemplate
    FORWARD(55),                                                 // StaticGameLOD
    FORWARD(56),                                                 // DynamicGameLOD
    {Keywords[57], &dropRestOfLine},                             // LODPreset
    {Keywords[58], &dropRestOfLine},                             // BenchProfile
    {Keywords[59], &dropRestOfLine},                             // ReallyLowMHz
    FORWARD(60),                                                 // ScriptAction
    FORWARD(61),                                                 // ScriptCondition
    {nullptr, nullptr},
};

#undef FORWARD

} // namespace

const BlockParse* definitionBlockTable()
{
    return BlockTable;
}

void installDefinitionBlockTable()
{
    TheINIBlockTable = BlockTable;
}

void installBlockReader(const char* keyword, BlockReaderProc reader, void* store)
{
    const int row = rowOf(keyword);
    if (row < 0)
        return;
    installedReaders()[row] = InstalledReader{reader, store};
}

void removeBlockReader(const char* keyword, void* store)
{
    const int row = rowOf(keyword);
    if (row >= 0 && installedReaders()[row].store == store)
        installedReaders()[row] = InstalledReader{};
}

void skipBlock(INI& ini, const char* keyword)
{
    const uint32_t firstLine = ini.getLineNumber();
    skipFields(ini, nestedBlockKeywords(keyword));
    logFormat(LogCategory::IO, LogLevel::Info, "%s block at line %u of '%s' skipped: nothing reads it",
              keyword, firstLine, ini.getFilename().str());
}
