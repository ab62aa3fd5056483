/*
 * Maps each top-level definition keyword to the handler that reads its block. A row calls a fixed
 * parser, forwards to a reader that a store installs at run time, or discards its text. Keywords,
 * installedReaders and BlockTable share one row numbering, so an index means the same keyword in
 * all three. A forwarded block without a reader is skipped up to its matching "End" by following a
 * tree of nested block keywords. Handlers look up their reader at each block, so stores may come
 * and go after the table is installed.
 */
#include "GameEngine/Common/INI/DefinitionBlocks.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/INI/WeatherSetting.h"
#include "GameEngine/Common/System/EngineLog.h"

#include <array>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// The reader function and the object it is called with, untyped because the stores share no base
// class. A null reader marks a free row; the store pointer also serves removeBlockReader as proof
// of who owns the row.
struct InstalledReader {
    BlockReaderProc reader = nullptr;
    void* store = nullptr;
};

// One slot per row of the table; only forwarded rows are ever filled.
std::array<InstalledReader, DefinitionBlockCount>& installedReaders()
{
    // Built on the first call, so a store constructed during static initialisation can install
    // itself whatever the order in which the source files are initialised.
    static std::array<InstalledReader, DefinitionBlockCount> readers;
    return readers;
}

// A keyword's position is its row number: "Bridge" is row 5, which BlockTable writes as
// Keywords[5]. Inserting a keyword in the middle shifts every later row, so the numbers in
// BlockTable and DefinitionBlockCount must change with it. An array with too few entries still
// compiles and ends in null pointers, which rowOf would pass to strcmp.
const char* const Keywords[DefinitionBlockCount] = {
    "AIData",
    "Animation",
    "Armor",
    "AudioEvent",
    "AudioSettings",
    "Bridge",
    "Campaign",
    "ChallengeValdors",
    "CommandButton",
    "CommandMap",
    "CommandSet",
    "ControlBarScheme",
    "ControlBarResizer",
    "CrateData",
    "Credits",
    "WindowTransition",
    "DamageFX",
    "DialogEvent",
    "DrawGroupInfo",
    "EvaEvent",
    "FXList",
    "GameData",
    "InGameUI",
    "Locomotor",
    "Language",
    "MapCache",
    "MapData",
    "MappedImage",
    "MiscAudio",
    "Mouse",
    "MouseCursor",
    "MultiplayerColor",
    "MultiplayerStartingMoneyChoice",
    "OnlineChatColors",
    "MultiplayerSettings",
    "MusicTrack",
    "Object",
    "ObjectCreationList",
    "ObjectReskin",
    "ParticleSystem",
    "PlayerTemplate",
    "Road",
    "Science",
    "Rank",
    "SpecialPower",
    "ShellMenuScheme",
    "Terrain",
    "Upgrade",
    "Video",
    "WaterSet",
    "WaterTransparency",
    "Weather",
    "Weapon",
    "WebpageURL",
    "HeaderTemplate",
    "StaticGameLOD",
    "DynamicGameLOD",
    "LODPreset",
    "BenchProfile",
    "ReallyLowMHz",
    "ScriptAction",
    "ScriptCondition",
};

// Exact search with case; a null or unknown keyword gives -1, which installing and removing both
// treat as nothing to do.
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
    // The row is a template argument because a handler receives only the INI: each row gets its
    // own function that knows its slot. A reader installed halfway through a load serves the
    // blocks that come after it.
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
    // The throw comes before anything more of the block is read. A reader for such a row arrives
    // through installBlockReader like those of the forwarded rows.
    if (installed.reader == nullptr)
        throw ERROR_BAD_INI;
    installed.reader(ini, installed.store);
}

// For rows that are skipped even when a reader is installed, since this handler does not look at
// installedReaders.
template <int Row>
void skipWholeBlock(INI& ini)
{
    skipBlock(ini, Keywords[Row]);
}

// LODPreset, BenchProfile, ReallyLowMHz: the rest of the line is read and dropped.
void dropRestOfLine(INI& ini)
{
    // skipBlock would not do for these one-line entries: it reads on until an "End" and would
    // swallow the definitions that follow.
    while (ini.nextTokenOrNull() != nullptr) {
    }
}

// The nested blocks (closed by their own "End") that the blocks of a keyword may hold, for every
// keyword whose blocks nest: one level of the tree per array, ended by a null keyword. A skipped
// block is read with this tree so that the "End" of a nested block does not end the block itself.
struct NestedBlock {
    // Null in the row that ends an array.
    const char* keyword;
    const NestedBlock* nested; // the blocks that this one may hold; null for none
};

// nestedBlocksOf answers null for a word that opens no block, so a block that opens but holds no
// others needs this non-null empty list to tell the two apart.
constexpr NestedBlock NoNesting[] = {{nullptr, nullptr}};

constexpr NestedBlock ImagePartBlocks[] = {{"ImagePart", nullptr}, {nullptr, nullptr}};
// An ImagePart may stand in the scheme itself or inside an AnimatingPart; in the second case three
// "End" lines are needed to close everything.
constexpr NestedBlock ControlBarSchemeBlocks[] = {
    {"ImagePart", nullptr}, {"AnimatingPart", ImagePartBlocks}, {nullptr, nullptr}};
constexpr NestedBlock ShellMenuSchemeBlocks[] = {{"ImagePart", nullptr}, {"LinePart", nullptr}, {nullptr, nullptr}};
constexpr NestedBlock WindowTransitionBlocks[] = {{"Window", nullptr}, {nullptr, nullptr}};
constexpr NestedBlock CampaignBlocks[] = {{"Mission", nullptr}, {nullptr, nullptr}};
constexpr NestedBlock EvaEventBlocks[] = {{"SideSounds", nullptr}, {nullptr, nullptr}};
constexpr NestedBlock SkillSetBlocks[] = {{"SkillSet1", nullptr}, {"SkillSet2", nullptr}, {"SkillSet3", nullptr},
                                          {"SkillSet4", nullptr}, {"SkillSet5", nullptr}, {nullptr, nullptr}};
constexpr NestedBlock StructureBlocks[] = {{"Structure", nullptr}, {nullptr, nullptr}};
constexpr NestedBlock AIDataBlocks[] = {
    {"SideInfo", SkillSetBlocks}, {"SkirmishBuildList", StructureBlocks}, {nullptr, nullptr}};
// Keywords match as whole words, so every numbered block needs its own entry. The "End" of an
// unlisted one would be taken for the end of the ChallengeValdors block.
constexpr NestedBlock ChallengeBlocks[] = {{"GeneralPersona0", nullptr},
                                           {"GeneralPersona1", nullptr},
                                           {"GeneralPersona2", nullptr},
                                           {"GeneralPersona3", nullptr},
                                           {"GeneralPersona4", nullptr},
                                           {"GeneralPersona5", nullptr},
                                           {"GeneralPersona6", nullptr},
                                           {"GeneralPersona7", nullptr},
                                           {"GeneralPersona8", nullptr},
                                           {"GeneralPersona9", nullptr},
                                           {"GeneralPersona10", nullptr},
                                           {"GeneralPersona11", nullptr},
                                           {nullptr, nullptr}};
// "ParticleSystem" is a top-level keyword too. Inside an FXList it counts as a nested block,
// because a lookup searches only the list of the innermost open block.
constexpr NestedBlock FXListBlocks[] = {
    {"Sound", nullptr},          {"Tracer", nullptr},          {"RayEffect", nullptr},
    {"LightPulse", nullptr},     {"ViewShake", nullptr},       {"TerrainScorch", nullptr},
    {"ParticleSystem", nullptr}, {"FXListAtBonePos", nullptr}, {nullptr, nullptr}};
// The radius cursor templates of the in-game interface, each a decal block.
constexpr NestedBlock InGameUIBlocks[] = {{"AttackDamageAreaRadiusCursor", nullptr},
                                          {"AttackScatterAreaRadiusCursor", nullptr},
                                          {"AttackContinueAreaRadiusCursor", nullptr},
                                          {"GuardAreaRadiusCursor", nullptr},
                                          {"EmergencyRepairRadiusCursor", nullptr},
                                          {"FriendlySpecialPowerRadiusCursor", nullptr},
                                          {"OffensiveSpecialPowerRadiusCursor", nullptr},
                                          {"SuperweaponScatterAreaRadiusCursor", nullptr},
                                          {"ParticleCannonRadiusCursor", nullptr},
                                          {"A10StrikeRadiusCursor", nullptr},
                                          {"CarpetBombRadiusCursor", nullptr},
                                          {"DaisyCutterRadiusCursor", nullptr},
                                          {"ParadropRadiusCursor", nullptr},
                                          {"SpySatelliteRadiusCursor", nullptr},
                                          {"SpectreGunshipRadiusCursor", nullptr},
                                          {"HelixNapalmBombRadiusCursor", nullptr},
                                          {"NuclearMissileRadiusCursor", nullptr},
                                          {"EMPPulseRadiusCursor", nullptr},
                                          {"ArtilleryRadiusCursor", nullptr},
                                          {"NapalmStrikeRadiusCursor", nullptr},
                                          {"ClusterMinesRadiusCursor", nullptr},
                                          {"ScudStormRadiusCursor", nullptr},
                                          {"AnthraxBombRadiusCursor", nullptr},
                                          {"AmbushRadiusCursor", nullptr},
                                          {"RadarRadiusCursor", nullptr},
                                          {"SpyDroneRadiusCursor", nullptr},
                                          {"FrenzyRadiusCursor", nullptr},
                                          {"ClearMinesRadiusCursor", nullptr},
                                          {"AmbulanceRadiusCursor", nullptr},
                                          {nullptr, nullptr}};
constexpr NestedBlock DeliveryDecalBlocks[] = {{"DeliveryDecal", nullptr}, {nullptr, nullptr}};
constexpr NestedBlock ObjectCreationListBlocks[] = {{"CreateObject", nullptr},
                                                    {"CreateDebris", nullptr},
                                                    {"ApplyRandomForce", nullptr},
                                                    {"DeliverPayload", DeliveryDecalBlocks},
                                                    {"FireWeapon", nullptr},
                                                    {"Attack", nullptr},
                                                    {nullptr, nullptr}};
// A module block may hold a turret or a delivery decal, a draw block the condition and transition
// states of a model draw (an alias state is one line); the module-list blocks hold a whole object's
// rows again.
constexpr NestedBlock ModuleBlocks[] = {
    {"Turret", nullptr}, {"AltTurret", nullptr}, {"DeliveryDecal", nullptr}, {nullptr, nullptr}};
constexpr NestedBlock DrawBlocks[] = {
    {"DefaultConditionState", nullptr}, {"ConditionState", nullptr}, {"TransitionState", nullptr}, {nullptr, nullptr}};
// The last four entries point back to this same array, so an AddModule may hold a Behavior or even
// another AddModule. The tree therefore has no bottom and must not be walked as a whole;
// skipNestedBlock follows only the path of open blocks, and MaxSkippedNesting limits how long that
// path gets.
constexpr NestedBlock ObjectBlocks[] = {{"ArmorSet", nullptr},
                                        {"WeaponSet", nullptr},
                                        {"Prerequisites", nullptr},
                                        {"UnitSpecificSounds", nullptr},
                                        {"UnitSpecificFX", nullptr},
                                        {"Behavior", ModuleBlocks},
                                        {"Body", ModuleBlocks},
                                        {"Draw", DrawBlocks},
                                        {"ClientUpdate", ModuleBlocks},
                                        {"AddModule", ObjectBlocks},
                                        {"ReplaceModule", ObjectBlocks},
                                        {"InheritableModule", ObjectBlocks},
                                        {"OverrideableByLikeKind", ObjectBlocks},
                                        {nullptr, nullptr}};

// The top level of the tree: the keywords of the block table whose blocks nest.
constexpr NestedBlock NestingKeywords[] = {
    {"AIData", AIDataBlocks},
    {"Campaign", CampaignBlocks},
    {"ChallengeValdors", ChallengeBlocks},
    {"ControlBarScheme", ControlBarSchemeBlocks},
    {"EvaEvent", EvaEventBlocks},
    {"FXList", FXListBlocks},
    {"InGameUI", InGameUIBlocks},
    {"Object", ObjectBlocks},
    {"ObjectCreationList", ObjectCreationListBlocks},
    {"ObjectReskin", ObjectBlocks},
    {"ShellMenuScheme", ShellMenuSchemeBlocks},
    {"WindowTransition", WindowTransitionBlocks},
};

// Tells three cases apart for a word met at this level. Within ObjectBlocks, "Draw" gives
// DrawBlocks, "ArmorSet" gives NoNesting since it opens a block that holds no others, and a word
// not in the list gives null, which means an ordinary line. The comparison is with case, and a
// null level counts as an empty list.
const NestedBlock* nestedBlocksOf(const NestedBlock* level, const char* keyword)
{
    for (; level != nullptr && level->keyword != nullptr; ++level)
        if (std::strcmp(level->keyword, keyword) == 0)
            return level->nested != nullptr ? level->nested : NoNesting;
    return nullptr;
}

// The result is not null: a keyword without a row gets NoNesting, so the first "End" closes its
// block.
const NestedBlock* topLevelNesting(const char* keyword)
{
    // Unlike the nested lists, NestingKeywords has no null row at its end. It is walked by its
    // array size and must not be handed to nestedBlocksOf, which would run past it.
    for (const NestedBlock& row : NestingKeywords)
        if (std::strcmp(row.keyword, keyword) == 0)
            return row.nested;
    return NoNesting;
}

void parseWebpageURL(INI& ini)
{
    const AsciiString name = ini.nextToken();
    AsciiString url;
    // With offset 0 and &url as the target, the string itself is the record, and the field parser
    // writes straight into it.
    static const FieldParse table[] = {
        {"URL", INI::parseAsciiString, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    ini.parseFields(&url, table); // read and dropped
}

// Uses one number for both the keyword and the handler, so the two cannot drift apart. Rows
// written out by hand must repeat the number correctly themselves, as in Keywords[12] with
// skipWholeBlock<12>. The argument has to be a constant because it becomes a template argument.
#define FORWARD(row)                      \
    {                                     \
        Keywords[row], &forwardBlock<row> \
    }

// Rows follow the order of Keywords, and the extra element is the null row that ends the table.
// The index decides which keyword a row serves; the name beside it is only a reading aid. A reader
// installed for a row with a fixed parser, such as Weather, is stored but not called, because only
// forwardBlock and requireReader consult installedReaders.
const BlockParse BlockTable[DefinitionBlockCount + 1] = {
    FORWARD(0),                                                   // AIData
    FORWARD(1),                                                   // Animation
    FORWARD(2),                                                   // Armor
    FORWARD(3),                                                   // AudioEvent
    FORWARD(4),                                                   // AudioSettings
    {Keywords[5], &TerrainRoadCollection::parseBridgeDefinition}, // Bridge
    FORWARD(6),                                                   // Campaign
    FORWARD(7),                                                   // ChallengeValdors
    FORWARD(8),                                                   // CommandButton
    FORWARD(9),                                                   // CommandMap
    FORWARD(10),                                                  // CommandSet
    FORWARD(11),                                                  // ControlBarScheme
    {Keywords[12], &skipWholeBlock<12>},                          // ControlBarResizer
    FORWARD(13),                                                  // CrateData
    FORWARD(14),                                                  // Credits
    FORWARD(15),                                                  // WindowTransition
    FORWARD(16),                                                  // DamageFX
    FORWARD(17),                                                  // DialogEvent
    {Keywords[18], &requireReader<18>},                           // DrawGroupInfo (the record must exist)
    FORWARD(19),                                                  // EvaEvent
    FORWARD(20),                                                  // FXList
    {Keywords[21], &GlobalData::readGameDataBlock},               // GameData
    FORWARD(22),                                                  // InGameUI
    FORWARD(23),                                                  // Locomotor
    FORWARD(24),                                                  // Language
    FORWARD(25),                                                  // MapCache
    {Keywords[26], &skipWholeBlock<26>},                          // MapData
    FORWARD(27),                                                  // MappedImage
    FORWARD(28),                                                  // MiscAudio
    FORWARD(29),                                                  // Mouse
    FORWARD(30),                                                  // MouseCursor
    {Keywords[31], &MultiplayerSettings::parseMultiplayerColorDefinition},
    {Keywords[32], &MultiplayerSettings::parseStartingMoneyChoiceDefinition},
    FORWARD(33), // OnlineChatColors
    {Keywords[34], &MultiplayerSettings::parseMultiplayerSettingsDefinition},
    FORWARD(35),                                                    // MusicTrack
    FORWARD(36),                                                    // Object
    FORWARD(37),                                                    // ObjectCreationList
    FORWARD(38),                                                    // ObjectReskin
    FORWARD(39),                                                    // ParticleSystem
    FORWARD(40),                                                    // PlayerTemplate
    {Keywords[41], &TerrainRoadCollection::parseRoadDefinition},    // Road
    FORWARD(42),                                                    // Science
    FORWARD(43),                                                    // Rank
    FORWARD(44),                                                    // SpecialPower
    FORWARD(45),                                                    // ShellMenuScheme
    {Keywords[46], &TerrainTypeCollection::parseTerrainDefinition}, // Terrain
    FORWARD(47),                                                    // Upgrade
    FORWARD(48),                                                    // Video
    FORWARD(49),                                                    // WaterSet (the water settings install it)
    FORWARD(50),                                                    // WaterTransparency (likewise)
    {Keywords[51], &WeatherSetting::parseWeatherDefinition},        // Weather
    FORWARD(52),                                                    // Weapon
    {Keywords[53], &parseWebpageURL},                               // WebpageURL
    FORWARD(54),                                                    // HeaderTemplate
    FORWARD(55),                                                    // StaticGameLOD
    FORWARD(56),                                                    // DynamicGameLOD
    {Keywords[57], &dropRestOfLine},                                // LODPreset
    {Keywords[58], &dropRestOfLine},                                // BenchProfile
    {Keywords[59], &dropRestOfLine},                                // ReallyLowMHz
    FORWARD(60),                                                    // ScriptAction
    FORWARD(61),                                                    // ScriptCondition
    {nullptr, nullptr},
};

#undef FORWARD

} // namespace

// The table is constant and lives as long as the program. Installing a reader changes the slot
// behind a handler, not the table.
const BlockParse* definitionBlockTable()
{
    return BlockTable;
}

void installDefinitionBlockTable()
{
    // Only the pointer is set, so a repeated call leaves the installed readers as they are.
    TheINIBlockTable = BlockTable;
}

// The last installation wins and replaces the reader the row had. The store pointer is kept and
// handed to the reader at each block, so the store must stay alive until it is removed or
// replaced. An unknown keyword changes nothing and reports nothing.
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
    // The store must match so that a late removal does not hit a successor: if A installs, B
    // replaces it and A is then destroyed, the row still belongs to B.
    if (row >= 0 && installedReaders()[row].store == store)
        installedReaders()[row] = InstalledReader{};
}

namespace {

// Reads to the "End" of the current block, whose nested blocks are `nesting`; `keyword` names it in
// the messages.
void skipNestedBlock(INI& ini, const char* keyword, const NestedBlock* nesting)
{
    // Taken before the first readLine, while the line with the block's keyword is still the
    // current one; the messages below point to it.
    const uint32_t firstLine = ini.getLineNumber();
    // One entry per open block: the nested blocks it may hold. The outermost is the block itself.
    std::array<const NestedBlock*, MaxSkippedNesting> open;
    // Counts the open blocks, so open[depth - 1] is the list of the innermost one. For an Object
    // with a Draw that holds one ConditionState, depth climbs from 1 to 3, and three "End" lines
    // bring it back to 0, which ends the loop.
    int depth = 0;
    open[depth++] = nesting;
    while (depth > 0) {
        // Only the first word of each line is examined. The next readLine drops the rest, so a
        // block keyword that appears later in a line as a value opens nothing.
        ini.readLine();
        if (const char* token = ini.nextTokenOrNull()) {
            // "End" counts in any letter case, while block keywords must match exactly. The
            // continue passes over the end-of-file test, so the outermost "End" may stand on the
            // very last line of the file.
            if (strcasecmp(token, INI::END_TOKEN) == 0) {
                --depth;
                continue;
            }
            // The same word can open a block at one level and be plain data at another: "Turret"
            // opens one inside a Behavior but not inside a Draw.
            if (const NestedBlock* nested = nestedBlocksOf(open[depth - 1], token)) {
                // At this depth every entry of `open` is in use, so the test must come before the
                // store below. Both it and the end-of-file test count on failAtLine not returning.
                if (depth == MaxSkippedNesting)
                    ini.failAtLine(("nested blocks deeper than " + std::to_string(MaxSkippedNesting) +
                                    " levels in a skipped " + keyword + " block")
                                       .c_str());
                open[depth++] = nested;
            }
        }
        // A block that lacks its "End" keeps depth above 0, so without this test the loop would
        // not finish at the end of the file.
        if (ini.isEOF())
            ini.failAtLine(("the file ends inside the " + std::string(keyword) + " block begun at line " +
                            std::to_string(firstLine))
                               .c_str());
    }
    // Reached only after the matching "End" was found, so a block that failed is not reported as
    // skipped.
    logFormat(LogCategory::IO, LogLevel::Info, "%s block at line %u of '%s' skipped: nothing reads it", keyword,
              firstLine, ini.getFilename().str());
}

} // namespace

// The line with the keyword must already be the current one, because the skip begins by reading
// the next line. It stops on the line of the matching "End", and the caller's next readLine gives
// whatever follows the block.
void skipBlock(INI& ini, const char* keyword)
{
    skipNestedBlock(ini, keyword, topLevelNesting(keyword));
}

void skipModuleBlock(INI& ini, const char* row)
{
    // The row is looked up among the blocks of an object, not among the top-level keywords.
    // "Behavior" gives ModuleBlocks, so the "End" of a Turret inside it does not close it; a row
    // that is not listed is taken to hold no blocks and closes at the first "End".
    const NestedBlock* nesting = nestedBlocksOf(ObjectBlocks, row);
    skipNestedBlock(ini, row, nesting != nullptr ? nesting : NoNesting);
}
