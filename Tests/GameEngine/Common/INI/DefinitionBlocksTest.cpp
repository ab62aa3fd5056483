/*
 * Feeds short definition texts through the block table and checks what the stores hold afterwards.
 * Loading gives back an empty string on success and the error text otherwise, so many checks
 * compare that string alone. The tests share global state: a block reaches its reader only while
 * its store exists, and is otherwise skipped to its End line. A test therefore creates the stores
 * it needs before it loads, and they go away with its scope. The multiplayer settings are the
 * exception, because their own block creates them and the test has to take ownership.
 */
#include "DefinitionTestSupport.h"

#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <cstring>

namespace {

using Tests::loadDefinitions;

TEST(DefinitionBlockTable, SixtyTwoKeywordsInOrder)
{
    const BlockParse* table = definitionBlockTable();
    int rows = 0;
    // The table ends with a row whose keyword is null, so this loop finds its length without
    // trusting the constant it is then compared with.
    while (table[rows].keyword != nullptr) {
        EXPECT_NE(table[rows].parse, nullptr) << table[rows].keyword;
        ++rows;
    }
    EXPECT_EQ(rows, DefinitionBlockCount);
    EXPECT_STREQ(table[0].keyword, "AIData");
    EXPECT_STREQ(table[21].keyword, "GameData");
    EXPECT_STREQ(table[61].keyword, "ScriptCondition");
}

TEST(DefinitionBlockTable, KeywordsAreCaseSensitiveAndOneLinersReadOneLine)
{
    // The lower-case word is an unknown top-level line and an error, whereas a known keyword
    // without a store would be skipped quietly.
    EXPECT_EQ(loadDefinitions("terrain Grass\nEnd\n"), "code 0xDEAD0006");

    TerrainTypeCollection types;
    // The one-line entries have no End. If one of them were read as a block, it would swallow the
    // Terrain block that follows.
    ASSERT_EQ(loadDefinitions("LODPreset VeryLow 1000 1 1024 768\n"
                              "BenchProfile a b c\n"
                              "ReallyLowMHz 400\n"
                              "Terrain Grass\n  Texture = g.tga\nEnd\n"),
              "");
    ASSERT_NE(types.findTerrain("Grass"), nullptr);
    // The line after a one-line entry is a top-level line again.
    EXPECT_EQ(loadDefinitions("LODPreset Low 1\n  Texture = g.tga\n"), "code 0xDEAD0006");
}

// Blocks whose store does not exist, and the blocks nothing reads, are read up to their End line so
// the rest of the file still loads; a file ending inside such a block is an error.
TEST(DefinitionBlockTable, BlocksWithoutAReaderAreSkippedToTheirEnd)
{
    TerrainTypeCollection types;
    // Only a line that starts with End closes a block, in any letter case: the field value "End of
    // line" does not, while END and end do.
    ASSERT_EQ(loadDefinitions("Weapon Cannon\n  PrimaryDamage = 10\n  Nested = End of line\nEnd\n"
                              "ControlBarResizer Bar\n  Size = 4\nEND\n"
                              "MapData\nend\n"
                              "WebpageURL Home\n  URL = somewhere\nEnd\n"
                              "Terrain Grass\nEnd\n"),
              "");
    EXPECT_NE(types.findTerrain("Grass"), nullptr);
    // The error names the line that opened the block, not the last line of the file.
    EXPECT_EQ(loadDefinitions("Armor Plate\n  Armor = DEFAULT 50%\n", INI_LOAD_NORMAL, "Data\\INI\\Armor.ini"),
              "Error parsing INI file 'Data\\INI\\Armor.ini' (Line: 'Armor Plate')\n");

    // Nested blocks close with their own End lines, at any depth.
    ASSERT_EQ(loadDefinitions("ControlBarScheme Side\n  ImagePart\n    Layer = 1\n  End\n"
                              "  AnimatingPart\n    Name = Slide\n    ImagePart\n      Layer = 2\n    End\n  End\n"
                              "  QueueButtonImage = Queue\nEnd\n"
                              "Campaign Story\n  Mission One\n    Map = a.map\n  End\nEnd\n"
                              "Terrain Sand\nEnd\n"),
              "");
    EXPECT_NE(types.findTerrain("Sand"), nullptr);
    // The single End closes ImagePart, so the scheme itself is still open when the file ends.
    EXPECT_EQ(loadDefinitions("ControlBarScheme Side\n  ImagePart\n  End\n", INI_LOAD_NORMAL, "Data\\INI\\Bar.ini"),
              "Error parsing INI file 'Data\\INI\\Bar.ini' (Line: 'ControlBarScheme Side')\n");

    // An installed reader takes the block instead.
    static int seen = 0;
    int store = 0;
    installBlockReader(
        "Weapon",
        [](INI& ini, void* target) {
            // The store holds 0, so a result of 1 shows both that the reader ran and that it was
            // given the installed pointer.
            seen = *static_cast<int*>(target) + 1;
            // The reader has to consume the block up to its End; otherwise that line would be read
            // as a top-level one.
            skipBlock(ini, "Weapon");
        },
        &store);
    EXPECT_EQ(loadDefinitions("Weapon Cannon\nEnd\n"), "");
    EXPECT_EQ(seen, 1);
    // The store is a local variable, so the reader must be gone before the test returns, or a
    // later Weapon block would reach a dead pointer.
    removeBlockReader("Weapon", &store);
}

// Every keyword that opens a nested block in a block without a reader closes at its own End line,
// with the nested blocks it may hold in turn; the line after the block still loads.
TEST(DefinitionBlockTable, EveryNestedBlockOfASkippedBlockIsSkippedWithItsOwnEnd)
{
    struct Case {
        const char* block;
        const char* nested; // keywords separated by blanks; "Outer>Inner" nests Inner in Outer
    } cases[] = {
        {"AIData", "SideInfo SkirmishBuildList SideInfo>SkillSet1 SideInfo>SkillSet2 SideInfo>SkillSet3 "
                   "SideInfo>SkillSet4 SideInfo>SkillSet5 SkirmishBuildList>Structure"},
        {"Campaign", "Mission"},
        {"ChallengeValdors", "GeneralPersona0 GeneralPersona1 GeneralPersona2 GeneralPersona3 GeneralPersona4 "
                             "GeneralPersona5 GeneralPersona6 GeneralPersona7 GeneralPersona8 GeneralPersona9 "
                             "GeneralPersona10 GeneralPersona11"},
        {"ControlBarScheme", "ImagePart AnimatingPart AnimatingPart>ImagePart"},
        {"EvaEvent", "SideSounds"},
        {"FXList", "Sound Tracer RayEffect LightPulse ViewShake TerrainScorch ParticleSystem FXListAtBonePos"},
        {"InGameUI",
         "AttackDamageAreaRadiusCursor AttackScatterAreaRadiusCursor AttackContinueAreaRadiusCursor "
         "GuardAreaRadiusCursor EmergencyRepairRadiusCursor FriendlySpecialPowerRadiusCursor "
         "OffensiveSpecialPowerRadiusCursor SuperweaponScatterAreaRadiusCursor ParticleCannonRadiusCursor "
         "A10StrikeRadiusCursor CarpetBombRadiusCursor DaisyCutterRadiusCursor ParadropRadiusCursor "
         "SpySatelliteRadiusCursor SpectreGunshipRadiusCursor HelixNapalmBombRadiusCursor "
         "NuclearMissileRadiusCursor EMPPulseRadiusCursor ArtilleryRadiusCursor NapalmStrikeRadiusCursor "
         "ClusterMinesRadiusCursor ScudStormRadiusCursor AnthraxBombRadiusCursor AmbushRadiusCursor "
         "RadarRadiusCursor SpyDroneRadiusCursor FrenzyRadiusCursor ClearMinesRadiusCursor AmbulanceRadiusCursor"},
        {"Object", "ArmorSet WeaponSet Prerequisites UnitSpecificSounds UnitSpecificFX Behavior Body Draw "
                   "ClientUpdate AddModule ReplaceModule InheritableModule OverrideableByLikeKind Behavior>Turret "
                   "Behavior>AltTurret Behavior>DeliveryDecal AddModule>Behavior AddModule>Behavior>Turret "
                   "Draw>DefaultConditionState Draw>ConditionState Draw>TransitionState AddModule>Draw>ConditionState"},
        {"ObjectReskin", "ArmorSet Behavior InheritableModule>Draw"},
        {"ObjectCreationList",
         "CreateObject CreateDebris ApplyRandomForce DeliverPayload FireWeapon Attack DeliverPayload>DeliveryDecal"},
        {"ShellMenuScheme", "ImagePart LinePart"},
        {"WindowTransition", "Window"},
    };
    TerrainTypeCollection types;
    for (const Case& c : cases) {
        std::istringstream words(c.nested);
        std::string path;
        while (words >> path) {
            // "A>B": the block holds A, which holds B; each level has a field line and its End.
            std::string text = std::string(c.block) + " Name\n";
            std::vector<std::string> levels;
            // Cuts the path at each '>'. "AddModule>Behavior>Turret" is cut at 9 and 18 and gives
            // three levels; for the last one find returns npos, and the substring runs to the end
            // of the path.
            for (std::size_t start = 0;;) {
                const std::size_t cut = path.find('>', start);
                levels.push_back(path.substr(start, cut - start));
                if (cut == std::string::npos)
                    break;
                start = cut + 1;
            }
            for (const std::string& level : levels)
                text += level + " Tag\n  Field = 1\n";
            // There is one End for each nested level, and the outer block gets its own on the line
            // after the loop. "Mission" thus gives the fields 1, 2 and 3 with an End after 2 and
            // after 3.
            for (std::size_t i = 0; i < levels.size(); ++i)
                text += "  Field = 2\nEnd\n";
            text += "  Field = 3\nEnd\nTerrain After\nEnd\n";
            EXPECT_EQ(loadDefinitions(text), "") << c.block << " " << path;
            EXPECT_NE(types.findTerrain("After"), nullptr) << c.block << " " << path;
        }
    }
}

// A skipped block is read without recursion: nesting past the limit, and a long block that never
// ends, are data errors that name the line, not a crash.
TEST(DefinitionBlockTable, SkippingIsBoundedAndNamesTheLine)
{
    // Uses an INI object directly, because the detail text is read from it after the load has
    // failed. The exception is swallowed on purpose: the detail is the result, and it is empty
    // when the load succeeded.
    const auto detailOf = [](const std::string& text) {
        INI ini(definitionBlockTable());
        try {
            ini.loadOpenFile(Tests::memoryFile(text, "Deep.ini"), "Deep.ini", INI_LOAD_NORMAL, nullptr);
        } catch (...) {
        }
        return ini.errorDetail();
    };
    std::string deep = "Object Deep\n";
    for (int i = 0; i < MaxSkippedNesting + 5; ++i)
        deep += "  AddModule\n";
    EXPECT_EQ(detailOf(deep), "line 65 of 'Deep.ini': nested blocks deeper than 64 levels in a skipped Object block");
    std::string fits = "Object Deep\n";
    // Starts at 1 because the Object line already takes a level: 63 AddModule lines make exactly
    // 64, and 64 End lines close them all.
    for (int i = 1; i < MaxSkippedNesting; ++i)
        fits += "  AddModule\n";
    for (int i = 0; i < MaxSkippedNesting; ++i)
        fits += "End\n";
    EXPECT_EQ(detailOf(fits), "");

    std::string sounds = "FXList Deep\n";
    for (int i = 0; i < 5000; ++i)
        sounds += "  Sound\n";
    EXPECT_EQ(detailOf(sounds), "line 5002 of 'Deep.ini': the file ends inside the FXList block begun at line 1");
}

// DefaultRoad and DefaultBridge supply the starting values of later types. TwoLane sets only its
// width in the texture and keeps the texture and width 35 of the default; Steel keeps the bridge
// scale and the damage effect.
TEST(DefinitionBlocks, RoadsAndBridges)
{
    TerrainRoadCollection roads;
    ASSERT_EQ(loadDefinitions(
                  "Road DefaultRoad\n  Texture = road.tga\n  RoadWidth = 35\nEnd\n"
                  "Road TwoLane\n  RoadWidthInTexture = 0.8\nEnd\n"
                  "Bridge DefaultBridge\n  BridgeScale = 2\n  RadarColor = R:255 G:0 B:0\n"
                  "  TransitionToOCL = Transition:Damage ToState:REALLYDAMAGED EffectNum:2 OCL:Debris\nEnd\n"
                  "Bridge Steel\n  TransitionToFX = Transition:repair ToState:Pristine EffectNum:3 FX:Shine\nEnd\n"),
              "");
    const TerrainRoadType* twoLane = roads.findRoad("TwoLane");
    ASSERT_NE(twoLane, nullptr);
    EXPECT_EQ(twoLane->texture, "road.tga");
    EXPECT_FLOAT_EQ(twoLane->roadWidth, 35.0f);
    EXPECT_FLOAT_EQ(twoLane->roadWidthInTexture, 0.8f);
    const TerrainRoadType* steel = roads.findBridge("Steel");
    ASSERT_NE(steel, nullptr);
    EXPECT_FLOAT_EQ(steel->bridgeScale, 2.0f);
    EXPECT_EQ(steel->radarColor, RGBColor{}); // not taken from DefaultBridge
    // EffectNum counts from 1 in the text and from 0 in the array, so EffectNum:2 lands at index 1
    // and EffectNum:3 at index 2.
    EXPECT_EQ(steel->damageToOCL[BODY_REALLYDAMAGED][1], "Debris");
    EXPECT_EQ(steel->repairedToFX[BODY_PRISTINE][2], "Shine");
    // Steel is the fourth type read, after two roads and one bridge, so roads and bridges share
    // one numbering.
    EXPECT_EQ(steel->getID(), 4);

    // A second type of one name is an error in every load mode.
    for (INILoadMode mode : {INI_LOAD_NORMAL, INI_LOAD_OVERRIDE})
        EXPECT_EQ(loadDefinitions("Road TwoLane\nEnd\n", mode, "map.ini"),
                  "Error parsing INI file 'map.ini' (Line: 'Road TwoLane')\n");
    // Effect number 3 was accepted above; 4 is refused.
    EXPECT_NE(
        loadDefinitions("Bridge Bad\n  TransitionToFX = Transition:Damage ToState:DAMAGED EffectNum:4 FX:x\nEnd\n"),
        "");
    // The second bad bridge has a name of its own, because a repeated name would be an error in
    // itself and hide the unknown transition.
    EXPECT_NE(
        loadDefinitions("Bridge Bad2\n  TransitionToFX = Transition:Wreck ToState:DAMAGED EffectNum:1 FX:x\nEnd\n"),
        "");
}

TEST(DefinitionBlocks, WaterSetsAndTransparencyOverrides)
{
    WaterSettings water;
    // The set names are matched in either letter case, as none and NIGHT show, and none is the set
    // at index 0.
    ASSERT_EQ(loadDefinitions("WaterSet none\n  WaterTexture = still.tga\n  WaterRepeatCount = 4\nEnd\n"
                              "WaterSet NIGHT\n  DiffuseColor = R:1 G:2 B:3 A:4\nEnd\n"
                              "WaterTransparency\n  TransparentWaterDepth = 3\n  SkyboxTextureN = north.tga\nEnd\n"),
              "");
    EXPECT_EQ(water.getWaterSet(0).waterTextureFile, "still.tga");
    EXPECT_EQ(water.getWaterSet(0).waterRepeatCount, 4);
    EXPECT_EQ(water.getWaterSet(TIME_OF_DAY_NIGHT).waterDiffuseColor, (RGBAColorInt{1, 2, 3, 4}));
    EXPECT_NE(loadDefinitions("WaterSet DUSK\nEnd\n"), "");
    // Once the transparency has been read, another block in normal mode is refused, and its depth
    // of 9 does not get through: the base still has 3 below.
    EXPECT_NE(loadDefinitions("WaterTransparency\n  TransparentWaterDepth = 9\nEnd\n"), "");

    // In override mode the block makes a second setting that starts as a copy of the base. Only
    // the opacity changes, to 0.5; the depth 3 and the north texture carry over, and the base
    // keeps its own opacity.
    ASSERT_EQ(loadDefinitions("WaterTransparency\n  TransparentWaterMinOpacity = 0.5\nEnd\n", INI_LOAD_OVERRIDE), "");
    const WaterTransparencySetting* base = water.getBaseTransparency();
    const WaterTransparencySetting* current = water.getTransparency();
    ASSERT_NE(base, current);
    EXPECT_FLOAT_EQ(base->transparentWaterDepth, 3.0f);
    EXPECT_FLOAT_EQ(base->minWaterOpacity, 1.0f); // the default
    EXPECT_FLOAT_EQ(current->transparentWaterDepth, 3.0f);
    EXPECT_EQ(current->skyboxTextureN, "north.tga");
    EXPECT_FLOAT_EQ(current->minWaterOpacity, 0.5f);
    EXPECT_TRUE(current->isOverride);
    water.removeOverrides();
    // With the overrides gone both getters give the same object again, so it is asked for anew
    // instead of using the pointers from above.
    EXPECT_EQ(water.getTransparency(), water.getBaseTransparency());
}

TEST(DefinitionBlocks, MultiplayerSettingsColoursAndMoney)
{
    // The first colour is only skipped if no settings exist yet, so the test cannot go on if
    // another one left them behind.
    ASSERT_EQ(TheMultiplayerSettings, nullptr);
    ASSERT_EQ(loadDefinitions("MultiplayerColor Red\n  RGBColor = R:255 G:0 B:0\nEnd\n"), "");
    ASSERT_EQ(loadDefinitions("MultiplayerSettings\n  InitialCreditsMax = 10000\n  UseShroud = yes\nEnd\n"
                              "MultiplayerColor Gold\n  TooltipName = Color:Gold\n  RGBColor = R:255 G:128 B:0\nEnd\n"
                              "MultiplayerColor Teal\nEnd\n"
                              "MultiplayerStartingMoneyChoice\n  Value = 5000\n  Default = yes\nEnd\n"
                              "MultiplayerStartingMoneyChoice\n  Value = 10000\nEnd\n"
                              "MultiplayerStartingMoneyChoice\n  Value = 20000\n  Default = yes\nEnd\n"),
              "");
    // From here the test owns the settings, so a failing assertion frees them as well.
    std::unique_ptr<MultiplayerSettings> settings(TheMultiplayerSettings); // made by the block
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->initialCreditsMax, 10000);
    EXPECT_TRUE(settings->useShroud);
    ASSERT_EQ(settings->colorCount(), 2); // the colour read before the settings existed is gone
    const MultiplayerColorDefinition& gold = *settings->colorByIndex(0);
    EXPECT_EQ(gold.tooltipName, "Color:Gold");
    // The colour is packed as alpha, red, green, blue with full alpha: 255, 128, 0 becomes FF, 80,
    // 00 behind FF. A colour that is not given stays white.
    EXPECT_EQ(gold.color, 0xFFFF8000u);
    EXPECT_EQ(gold.nightColor, 0xFFFFFFFFu);
    EXPECT_EQ(settings->colorByIndex(1)->color, 0xFFFFFFFFu);
    std::vector<uint32_t> amounts;
    for (const Money& choice : settings->getStartingMoneyChoices())
        amounts.push_back(choice.countMoney());
    EXPECT_EQ(amounts, (std::vector<uint32_t>{5000, 10000, 20000}));
    // Two choices are marked as default, 5000 and 20000, and the later one wins.
    EXPECT_EQ(settings->getDefaultStartingMoney().countMoney(), 20000u);

    // A block is matched by the tooltip name of an existing colour, not by the name of its block.
    ASSERT_EQ(loadDefinitions("MultiplayerColor Color:Gold\n  RGBNightColor = R:0 G:0 B:255\nEnd\n"), "");
    EXPECT_EQ(settings->colorCount(), 2);
    EXPECT_EQ(settings->colorByIndex(0)->color, 0xFFFF8000u);
    EXPECT_EQ(settings->colorByIndex(0)->nightColor, 0xFF0000FFu);
    // The colour shown as Color:Gold does not match the plain name Gold, so this block adds a
    // third colour instead of changing the first.
    ASSERT_EQ(loadDefinitions("MultiplayerColor Gold\nEnd\n"), "");
    EXPECT_EQ(settings->colorCount(), 3);
    settings.reset();
    // Destroying the settings also clears the global pointer, which leaves the state that the
    // check at the start of this test relies on.
    EXPECT_EQ(TheMultiplayerSettings, nullptr);
}

// The sample data loads, and an error planted in a copy names the file and the block's first line.
TEST(DefinitionBlocks, SampleDataLoadsAndAPlantedErrorNamesFileAndBlock)
{
    // Without the environment variable the sample data is looked for under the working directory.
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    const std::string data = std::string(root != nullptr ? root : ".") + "/SampleData/Data/INI/";
    const auto read = [&data](const char* name) { return Tests::readFileText(data + name); };
    // Declared before the global data, so the folder is destroyed after it.
    Tests::TempFolder documents;
    GlobalData global(Tests::testEnvironment(documents.path()));
    // These stores have to be alive during the loads, since blocks without a store would be
    // skipped and their content never checked.
    TerrainTypeCollection terrain;
    TerrainRoadCollection roads;
    WaterSettings water;
    // Each Default file comes before the file of the same name that builds on it, and all of them
    // load in normal mode into the same stores.
    for (const char* name :
         {"Default/GameData.ini", "GameData.ini", "Default/Water.ini", "Water.ini", "Default/Multiplayer.ini",
          "Multiplayer.ini", "Default/Terrain.ini", "Terrain.ini", "Default/Roads.ini", "Roads.ini"}) {
        const std::string text = read(name);
        // An empty text would load without an error, so a file that was not found has to be caught
        // here.
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(loadDefinitions(text, INI_LOAD_NORMAL, name), "") << name;
    }
    // The Multiplayer files created the settings, so the test takes them over and frees them at
    // its end.
    std::unique_ptr<MultiplayerSettings> settings(TheMultiplayerSettings);
    ASSERT_NE(settings, nullptr);
    EXPECT_GT(settings->colorCount(), 0);
    EXPECT_NE(terrain.findTerrain("DefaultTerrain"), nullptr);
    EXPECT_NE(roads.firstRoad(), nullptr);
    EXPECT_NE(water.getTransparency(), nullptr);

    std::string planted = read("GameData.ini");
    const std::size_t field = planted.find("  MaxCameraHeight");
    ASSERT_NE(field, std::string::npos);
    // The search text includes the two leading blanks, so the unknown field goes in as a whole
    // line of its own inside the block, just before MaxCameraHeight.
    planted.insert(field, "  NoSuchField = 1\n");
    // The error quotes the opening line of the block, GameData, and not the planted field.
    EXPECT_EQ(loadDefinitions(planted, INI_LOAD_NORMAL, "Data\\INI\\GameData.ini"),
              "Error parsing INI file 'Data\\INI\\GameData.ini' (Line: 'GameData')\n");
}

} // namespace
