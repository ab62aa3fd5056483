/*
 * Exercises GlobalData through loaded GameData texts and through its static helpers. The fixture
 * puts one instance in the TheWritableGlobalData slot, and loadDefinitions works on that slot: a
 * normal load fills the instance, an override load stacks a changed copy on it. Entries put in
 * m_settings reach the fields when the next GameData block ends, not at once, so the tests edit
 * the table first, load, and then read the fields back. The converter, folder and program CRC
 * tests need no instance and call static functions directly.
 */
#include "DefinitionTestSupport.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/FileSystem/FileSystemSubsystems.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

namespace {

using Tests::loadDefinitions;

// Gives each test its own instance, made over an empty documents folder and an empty settings
// table, and checks before and after that the global slot is free.
class GlobalDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An instance left by an earlier test would keep the slot, since a second one does not
        // take it over. The loads of this test would then fill the wrong object.
        ASSERT_EQ(TheWritableGlobalData, nullptr);
        GlobalDataEnvironment environment = Tests::testEnvironment(m_documents.path());
        // The lookup holds a reference to m_settings, so later edits of the table are seen without
        // making the instance again.
        environment.setting = Tests::lookupIn(m_settings);
        m_data = std::make_unique<GlobalData>(std::move(environment));
    }
    void TearDown() override
    {
        // Reset by hand because the member would otherwise live on past this function, and the
        // check below could not see whether the destructor emptied the slot.
        m_data.reset();
        // The log tests write their file into m_documents, so it is closed while that folder still
        // exists.
        closeDiagnosticLogFile();
        EXPECT_EQ(TheWritableGlobalData, nullptr);
    }

    // Members are destroyed in reverse order, so the folder and the table stand before m_data
    // here: both must outlive the instance that refers to them.
    Tests::TempFolder m_documents;
    Tests::SettingTable m_settings;
    std::unique_ptr<GlobalData> m_data;
};

TEST_F(GlobalDataTest, BaseInstanceInstallsItselfWithBuildDefaults)
{
    EXPECT_EQ(TheWritableGlobalData, m_data.get());
    EXPECT_EQ(GlobalData::baseInstance(), m_data.get());
    EXPECT_EQ(m_data->xResolution, 800);
    EXPECT_EQ(m_data->fixedSeed, -1);
    EXPECT_FALSE(m_data->useFPSLimit);
    EXPECT_EQ(m_data->shellMapName, "Maps\\ShellMap1\\ShellMap1.map");
    EXPECT_EQ(m_data->terrainLOD, TERRAIN_LOD_AUTOMATIC);
    EXPECT_EQ(m_data->aiFeaturesOff, 0x3800u);
    EXPECT_EQ(m_data->currentTerrainLighting[2].lightPos.z, -1.0f);

    // A second instance made while one is in effect leaves the slot alone; the behaviour switches
    // follow the program it is built for.
    Tests::TempFolder documents;
    // The false argument builds it for the base game; m_data was built with the default, for the
    // expansion.
    GlobalData baseGame(Tests::testEnvironment(documents.path(), false));
    EXPECT_EQ(TheWritableGlobalData, m_data.get());
    EXPECT_FALSE(m_data->empSparesAlliedTransports);
    EXPECT_TRUE(baseGame.empSparesAlliedTransports);
    EXPECT_TRUE(m_data->groupMovesClampedToMap);
    EXPECT_FALSE(baseGame.groupMovesClampedToMap);
    EXPECT_TRUE(m_data->retaliation);
    EXPECT_FALSE(baseGame.retaliation);
    // Unlike the three switches above, this one is on for both programs.
    EXPECT_TRUE(baseGame.weaponBonusRestartsReload && m_data->weaponBonusRestartsReload);
    // The CRC adds its seed once for the base game and twice for the expansion, so the two differ
    // even though neither folder holds scripts of its own.
    EXPECT_NE(baseGame.getProgramCRC(), m_data->getProgramCRC());
}

// The table ends at a row with a null token. A token listed twice makes the set's insert answer
// false, and the failure prints its name.
TEST_F(GlobalDataTest, FieldTableHasEveryTokenOnce)
{
    // An exact count, so adding or removing a row of the table means changing this number too.
    EXPECT_EQ(GlobalData::fieldTableRows(), 346);
    std::set<std::string> tokens;
    for (const FieldParse* row = GlobalData::fieldTable(); row->token != nullptr; ++row)
        EXPECT_TRUE(tokens.insert(row->token).second) << row->token;
    for (const char* token : {"VertexWaterAttenuationRange4", "TerrainObjectsLightingNightLightPos3", "PlayStats",
                              "AutoAflameParticleMax", "HumanSoloPlayerHealthBonus_Hard"})
        EXPECT_EQ(tokens.count(token), 1u) << token;
}

// One block covers each kind of conversion, and each expectation shows the stored form and not the
// written one. Number suffixes in the tokens count from 1 while the arrays count from 0.
TEST_F(GlobalDataTest, GameDataBlockFillsFieldsWithTheirUnits)
{
    const std::string error = loadDefinitions("GameData\n"
                                              "  Windowed = yes\n"
                                              "  Gravity = -900\n"
                                              "  DefaultOcclusionDelay = 1000\n"
                                              "  TimeOfDay = EVENING\n"
                                              "  VertexWaterAngle4 = 180\n"
                                              "  TerrainObjectsLightingNightLightPos3 = X:1 Y:2 Z:3\n"
                                              "  StandardPublicBone = BoneA\n"
                                              "  StandardPublicBone = BoneB\n"
                                              "  WeaponBonus = VETERAN DAMAGE 120%\n"
                                              "  SellPercentage = 50%\n"
                                              "End\n");
    ASSERT_EQ(error, "");
    EXPECT_TRUE(m_data->windowed);
    // Written per second squared and stored per frame squared. At 30 frames a second that divides
    // by 900, so -900 becomes -1.
    EXPECT_FLOAT_EQ(m_data->gravity, -1.0f);
    // 1000 milliseconds are 30 frames.
    EXPECT_EQ(m_data->defaultOcclusionDelay, 30u);
    EXPECT_EQ(m_data->timeOfDay, TIME_OF_DAY_EVENING);
    // Degrees become radians, and the 4 in VertexWaterAngle4 is index 3.
    EXPECT_NEAR(m_data->vertexWater[3].angle, 3.14159f, 1e-4);
    // The token picks both indexes: Night gives the time of day, LightPos3 the light at index 2.
    EXPECT_EQ(m_data->terrainObjectsLighting[TIME_OF_DAY_NIGHT][2].lightPos, (Coord3D{1, 2, 3}));
    // A repeated StandardPublicBone line appends to the list; it does not replace the first name.
    ASSERT_EQ(m_data->standardPublicBones.size(), 2u);
    EXPECT_EQ(m_data->standardPublicBones[1], "BoneB");
    EXPECT_FLOAT_EQ(m_data->weaponBonusSet.getEntry(WEAPONBONUSCONDITION_VETERAN, WEAPONBONUSFIELD_DAMAGE), 1.2f);
    EXPECT_FLOAT_EQ(m_data->sellPercentage, 0.5f);

    // An unknown name ends the load with an error, so the text that comes back is not empty.
    EXPECT_NE(loadDefinitions("GameData\n  TimeOfDay = DUSK\nEnd\n"), "");

    // The AI debugging level is a number; yes and no still read as 1 and 0.
    for (const auto& [text, level] : {std::pair{"2", 2}, std::pair{"yes", 1}, std::pair{"no", 0}}) {
        ASSERT_EQ(loadDefinitions(std::string("GameData\n  DebugAI = ") + text + "\nEnd\n"), "") << text;
        EXPECT_EQ(m_data->debugAI, level) << text;
    }
    EXPECT_NE(loadDefinitions("GameData\n  DebugAI = maybe\nEnd\n"), "");
}

// An override copies the instance in effect (not the constructor's defaults), so a map's GameData
// block changes only what it names; the reset brings the untouched base instance back.
TEST_F(GlobalDataTest, OverrideStacksACopyAndResetRestoresTheBase)
{
    // Loaded normally, so it changes the base itself. The value 250 is what later tells a copy of
    // the base from a new instance with constructor defaults.
    ASSERT_EQ(loadDefinitions("GameData\n  ValuePerSupplyBox = 250\nEnd\n"), "");
    ASSERT_EQ(loadDefinitions("GameData\n  MaxCameraHeight = 500\nEnd\n", INI_LOAD_OVERRIDE), "");
    GlobalData* overriding = TheWritableGlobalData;
    // The override load has put another object in the slot, and the base is reachable from it
    // through getOverridden.
    ASSERT_NE(overriding, m_data.get());
    EXPECT_EQ(overriding->getOverridden(), m_data.get());
    EXPECT_FLOAT_EQ(overriding->maxCameraHeight, 500.0f);
    EXPECT_EQ(overriding->valuePerSupplyBox, 250);
    EXPECT_FLOAT_EQ(m_data->maxCameraHeight, 300.0f);

    // The second override copies the first. MaxCameraHeight stays 500 although this block names
    // only MinCameraHeight.
    ASSERT_EQ(loadDefinitions("GameData\n  MinCameraHeight = 50\nEnd\n", INI_LOAD_OVERRIDE), "");
    EXPECT_FLOAT_EQ(TheWritableGlobalData->maxCameraHeight, 500.0f);
    EXPECT_EQ(GlobalData::baseInstance(), m_data.get());

    // One call on the base drops both stacked overrides, however deep the stack is here.
    m_data->reset();
    EXPECT_EQ(TheWritableGlobalData, m_data.get());
    EXPECT_FLOAT_EQ(m_data->maxCameraHeight, 300.0f);
    EXPECT_FLOAT_EQ(m_data->minCameraHeight, 100.0f);
    // The reset does not undo normal loads: 250 came from a block read into the base, not from an
    // override.
    EXPECT_EQ(m_data->valuePerSupplyBox, 250);

    // Overrides still stacked when the base goes are deleted with it.
    ASSERT_EQ(loadDefinitions("GameData\n  MaxCameraHeight = 500\nEnd\n", INI_LOAD_OVERRIDE), "");
}

// The first part varies one setting against a default in the block; the second gives many settings
// at once with an empty block, which is enough to have them applied.
TEST_F(GlobalDataTest, SettingsAppliedAfterEachBlock)
{
    struct Case {
        const char* scrollFactor; // null: absent
        float expected;
    };
    // The setting is a percentage held to 0 to 100: 150 gives 1.0, -5 gives 0.0 and 40 gives 0.4.
    // With no setting, the 0.25 from the block is used.
    for (const Case& c : {Case{"150", 1.0f}, Case{"-5", 0.0f}, Case{"40", 0.4f}, Case{nullptr, 0.25f}}) {
        m_settings.clear();
        if (c.scrollFactor != nullptr)
            m_settings["Controls.ScrollFactor"] = c.scrollFactor;
        ASSERT_EQ(loadDefinitions("GameData\n  KeyboardDefaultScrollSpeedFactor = 0.25\nEnd\n"), "");
        EXPECT_FLOAT_EQ(m_data->keyboardScrollSpeedFactor, c.expected) << (c.scrollFactor ? c.scrollFactor : "absent");
    }

    m_settings = {{"Controls.Retaliation", "YES"},    {"Controls.ScrollSpeedEdge", "150"},
                  {"Controls.ScrollSpeedDrag", ""},   {"Controls.EdgeScrollInWindow", "Yes"},
                  {"Replays.SaveCamera", "no"},       {"Display.Gamma", "25"},
                  {"Display.Resolution", "1024 768"}, {"Network.IPAddress", "10.1.2.3"}};
    // The expansion starts with retaliation on, so it is switched off first; otherwise the check
    // could not show that "YES" was read.
    m_data->retaliation = false;
    ASSERT_EQ(loadDefinitions("GameData\nEnd\n"), "");
    EXPECT_TRUE(m_data->retaliation);
    // Not held to 100 percent like the scroll factor: 150 gives 1.5.
    EXPECT_FLOAT_EQ(m_data->edgeScrollSpeed, 1.5f);
    // An empty value gives -1, the same as the keyboard speed below, whose key is absent from the
    // table.
    EXPECT_FLOAT_EQ(m_data->dragScrollSpeed, -1.0f);
    EXPECT_FLOAT_EQ(m_data->keyboardScrollSpeed, -1.0f);
    EXPECT_FALSE(m_data->edgeScrollInWindow); // exactly "yes"
    EXPECT_FALSE(m_data->saveReplayCamera);
    // The table has no entry for this one, so it keeps its value while the saving switch beside it
    // goes off.
    EXPECT_TRUE(m_data->useReplayCamera);
    // Goes through the gamma conversion, where setting 25 gives factor 0.8.
    EXPECT_FLOAT_EQ(m_data->gammaFactor, 0.8f);
    EXPECT_EQ(m_data->xResolution, 1024);
    EXPECT_EQ(m_data->yResolution, 768);
    EXPECT_EQ(m_data->preferredLocalAddress, 0u); // no local address has that text
}

// Uses the field itself as the mark for "not set": at 0 the next load reads the setting, and at
// any value in range it does not.
TEST_F(GlobalDataTest, MaxZoomFromTheSettingIsClampedWithOneLogLine)
{
    const std::string log = m_documents.path() + "/diagnostic.txt";
    m_data->diagnosticLogFile = log;
    m_settings["Camera.MaxZoomFactor"] = "1.4";
    ASSERT_EQ(loadDefinitions("GameData\nEnd\n"), "");
    EXPECT_FLOAT_EQ(m_data->maxZoomFactor, 1.25f);
    // A value in range is kept and logs nothing, and the setting is read only while unset.
    m_settings["Camera.MaxZoomFactor"] = "0.5";
    ASSERT_EQ(loadDefinitions("GameData\nEnd\n"), "");
    // Closed before reading, so the file holds all that was logged. Two loads have run by now, and
    // the exact comparison shows that only the first one wrote.
    closeDiagnosticLogFile();
    EXPECT_EQ(Tests::readFileText(log), "MAXZOOM 1.40 outside 1 to 1.25, using 1.25\n");

    // Back to unset, so this load does read the 0.5 still in the table and raises it to the lower
    // limit 1.
    m_data->maxZoomFactor = 0.0f;
    ASSERT_EQ(loadDefinitions("GameData\nEnd\n"), "");
    EXPECT_FLOAT_EQ(m_data->maxZoomFactor, 1.0f);
    // NaN fails every ordered comparison, so a clamp made only of less-than and greater-than tests
    // would let it through. It has to come out as 1.
    EXPECT_FLOAT_EQ(GlobalData::clampZoomFactor(std::nanf("")), 1.0f);
}

// Each limit has its own cap, and values inside the range stay as written and log nothing. Both
// loads write to the same log file, which is closed only before the comparison at the end.
TEST_F(GlobalDataTest, RoadLimitsAreClampedToOneAndTheirCapsWithALogLine)
{
    const std::string log = m_documents.path() + "/diagnostic.txt";
    m_data->diagnosticLogFile = log;
    ASSERT_EQ(loadDefinitions("GameData\n  MaxRoadSegments = 0\n  MaxRoadVertex = 70000\n  MaxRoadIndex = 1000\n"
                              "  MaxRoadTypes = -3\nEnd\n"),
              "");
    EXPECT_EQ(m_data->maxRoadSegments, 1);
    EXPECT_EQ(m_data->maxRoadVertex, 65532);
    EXPECT_EQ(m_data->maxRoadIndex, 1000);
    EXPECT_EQ(m_data->maxRoadTypes, 1);
    // These sit at or just past the caps: 262145 drops by one to 262144, while 256 road types
    // equal the cap and stay. MaxRoadVertex is not named and keeps the 65532 from the first load,
    // which is in range and so gives no second line.
    ASSERT_EQ(loadDefinitions("GameData\n  MaxRoadSegments = 20000\n  MaxRoadIndex = 262145\n  MaxRoadTypes = 256\n"
                              "End\n"),
              "");
    EXPECT_EQ(m_data->maxRoadSegments, 10000);
    EXPECT_EQ(m_data->maxRoadIndex, 262144);
    EXPECT_EQ(m_data->maxRoadTypes, 256);
    closeDiagnosticLogFile();
    EXPECT_EQ(Tests::readFileText(log), "ROADLIMIT MaxRoadSegments 0 outside 1 to 10000, using 1\n"
                                        "ROADLIMIT MaxRoadVertex 70000 outside 1 to 65532, using 65532\n"
                                        "ROADLIMIT MaxRoadTypes -3 outside 1 to 256, using 1\n"
                                        "ROADLIMIT MaxRoadSegments 20000 outside 1 to 10000, using 10000\n"
                                        "ROADLIMIT MaxRoadIndex 262145 outside 1 to 262144, using 262144\n");
}

// The lower bound is 1 and the upper bound is the number of light records, so both 0 and -2 become
// 1 and 4 becomes 3. The value 3 itself is the edge that must not log.
TEST_F(GlobalDataTest, NumberGlobalLightsIsHeldToTheThreeLightRecords)
{
    const struct {
        const char* text;
        int32_t kept;
        bool logged;
    } cases[] = {{"4", 3, true}, {"0", 1, true}, {"-2", 1, true}, {"2", 2, false}, {"3", 3, false}};
    for (const auto& c : cases) {
        // Built for the rows in range as well, as in "NumberGlobalLights 2 held to 2", to show
        // that no such line appears.
        const std::string line = std::string("NumberGlobalLights ") + c.text + " held to " + std::to_string(c.kept);
        // The captured log may already hold matching lines, so the row compares the growth of the
        // count and not the count itself.
        const size_t before = Log_Lines_Containing(line);
        ASSERT_EQ(loadDefinitions(std::string("GameData\n  NumberGlobalLights = ") + c.text + "\nEnd\n"), "");
        EXPECT_EQ(m_data->numberGlobalLights, c.kept) << c.text;
        EXPECT_EQ(Log_Lines_Containing(line), before + (c.logged ? 1u : 0u)) << c.text;
    }
}

TEST(GlobalDataConverters, GammaRenderScaleAndFilter)
{
    // The points fit two straight lines that meet at 50, the neutral setting. Below it 25 lies
    // halfway between 0.6 and 1.0, giving 0.8; above it 75 lies halfway between 1.0 and 2.0,
    // giving 1.5. Negative settings count as 0.
    const std::pair<int, float> gamma[] = {{0, 0.6f}, {-7, 0.6f}, {25, 0.8f}, {50, 1.0f}, {75, 1.5f}, {100, 2.0f}};
    for (const auto& [setting, factor] : gamma)
        EXPECT_FLOAT_EQ(GlobalData::gammaFactorFromSetting(setting), factor) << setting;

    // Small values are factors and large ones percentages: 0.75 stays 0.75, while 150 means 1.5.
    // The result is then held to 0.5 to 2.0, so 4 gives 2.0, and 1000 percent, which is 10, gives
    // 2.0 as well. Zero and negative values mean full size, 1.0, and not the lower limit.
    const std::pair<float, float> scale[] = {{150.0f, 1.5f}, {0.3f, 0.5f},    {3.0f, 2.0f}, {0.0f, 1.0f},
                                             {-2.0f, 1.0f},  {1000.0f, 2.0f}, {4.0f, 2.0f}, {0.75f, 0.75f}};
    for (const auto& [value, result] : scale)
        EXPECT_FLOAT_EQ(GlobalData::renderScaleFromValue(value), result) << value;

    // A filter is known by name in any case or by its number; empty and unknown texts give -1.
    const std::pair<const char*, int> filters[] = {{"BiLinear", 0}, {"0", 0}, {"catmullrom", 1}, {"Bikubisch", 1},
                                                   {"CAS", 2},      {"2", 2}, {"", -1},          {"lanczos", -1}};
    for (const auto& [name, filter] : filters)
        EXPECT_EQ(GlobalData::scaleFilterFromName(name), filter) << name;
}

// A list that opens with a minus changes the base mask; one that opens with a plain name ignores
// the base and starts from nothing. So "-ssao" takes 0x08 out of 0x1F and leaves 0x17, while
// "fxaa,bloom=1.5" gives 0x101 whatever the base. Commas, spaces and plus signs all separate
// names. An unknown name is skipped and makes the answer false, but the known ones still count, as
// in the 0x9 row. Switching off msaadepth also sets an explicit off bit.
TEST(GlobalDataConverters, EffectLists)
{
    struct Case {
        const char* text;
        uint32_t base;
        uint32_t mask;
        bool known;
    };
    const Case cases[] = {
        {"-ssao", 0x1F, 0x17, true},
        {"fxaa,bloom=1.5", 0x1F, 0x101, true},
        {"fxaa bogus+ssao", 0, 0x9, false},
        {"all -sharpen", 0, 0x1D, true},
        {"none", 0x1F, 0, true},
        {"-msaadepth", EFFECT_MSAA_DEPTH | EFFECT_FXAA, EFFECT_FXAA | EFFECT_MSAA_DEPTH_OFF, true},
        {"-heightfog", EFFECT_HEIGHT_FOG_SUN_SHAFTS, EFFECT_HEIGHT_FOG_SUN_SHAFTS, true},
        {"", 0x42, 0x42, true},
    };
    for (const Case& c : cases) {
        EffectListValues values;
        // Filled with junk, so a row passes only if the mask was written, also when the answer is
        // false or the text is empty.
        uint32_t mask = 0xDEADBEEF;
        EXPECT_EQ(GlobalData::parseEffectList(c.text, mask, c.base, &values), c.known) << c.text;
        EXPECT_EQ(mask, c.mask) << c.text;
    }

    EffectListValues values;
    uint32_t mask = 0;
    EXPECT_TRUE(GlobalData::parseEffectList("BLOOM=1.5,shadowmap=99999,-haze=0.9,sunshafts,-msaa=4,heightfog=7", mask,
                                            0, &values));
    EXPECT_FLOAT_EQ(values.bloom, 1.5f);
    // 99999 is held to the largest map size, as the height fog value 7 is held to 2.
    EXPECT_EQ(values.shadowMapSize, 8192);
    EXPECT_FLOAT_EQ(values.haze, 0.4f); // switched off: the value is not taken
    EXPECT_FLOAT_EQ(values.sunShafts, 1.0f);
    EXPECT_FLOAT_EQ(values.heightFog, 2.0f);
    // Unlike haze, msaa takes its value even with a minus in front.
    EXPECT_EQ(values.msaaSamples, 4);
    // "msaa" needs both a value and somewhere to put it.
    EXPECT_FALSE(GlobalData::parseEffectList("msaa=4", mask, 0, nullptr));
    EXPECT_FALSE(GlobalData::parseEffectList("msaa", mask, 0, &values));
}

TEST_F(GlobalDataTest, TimeOfDayLightingCopiesTerrainLightsOnly)
{
    ASSERT_EQ(loadDefinitions("GameData\n"
                              "  TerrainLightingMorningAmbient = R:255 G:0 B:0\n"
                              "  TerrainLightingMorningLightPos2 = X:1 Y:0 Z:0\n"
                              "  TerrainObjectsLightingMorningDiffuse = R:0 G:255 B:0\n"
                              "End\n"),
              "");
    // A copy, so the check after the refused calls compares with the lights as they were.
    const TerrainLighting before = m_data->currentTerrainLighting[0];
    // A refused time of day changes neither the time nor the lights.
    for (int invalid : {0, 5, -1}) {
        EXPECT_FALSE(m_data->applyTimeOfDayLighting(invalid));
        EXPECT_EQ(m_data->timeOfDay, TIME_OF_DAY_AFTERNOON);
    }
    EXPECT_EQ(m_data->currentTerrainLighting[0].ambient, before.ambient);

    EXPECT_TRUE(m_data->applyTimeOfDayLighting(TIME_OF_DAY_MORNING));
    EXPECT_EQ(m_data->timeOfDay, TIME_OF_DAY_MORNING);
    EXPECT_EQ(m_data->currentTerrainLighting[0].ambient, m_data->terrainLighting[TIME_OF_DAY_MORNING][0].ambient);
    // The text named LightPos2, which is index 1.
    EXPECT_EQ(m_data->currentTerrainLighting[1].lightPos, (Coord3D{1, 0, 0}));
    // The block made the objects' morning diffuse colour green, so a copy from the wrong table
    // would show here.
    EXPECT_EQ(m_data->currentTerrainLighting[0].diffuse, RGBColor{}); // object lighting is not copied
}

TEST(GlobalDataFolders, UserDataAndLegacyFolders)
{
    Tests::TempFolder documents;
    GlobalDataEnvironment environment = Tests::testEnvironment(documents.path());
    // The backslash in the name separates two levels, and both folders are made.
    const std::string made = GlobalData::makeUserDataFolder(environment, "Orvane\\Tidecrest");
    EXPECT_EQ(made, documents.path() + "/Orvane/Tidecrest/"); // a native path: '/' throughout
    EXPECT_TRUE(std::filesystem::is_directory(documents.path() + "/Orvane/Tidecrest"));

    // Only looks: a missing folder gives an empty answer and is not created.
    EXPECT_EQ(GlobalData::findLegacyDataFolder(environment, "Old Data"), "");
    std::filesystem::create_directories(documents.path() + "/Old Data");
    EXPECT_EQ(GlobalData::findLegacyDataFolder(environment, "Old Data"), documents.path() + "/Old Data/");

    // The switch names the folder (any case, value made absolute) and hides the legacy folder.
    const std::string own = documents.path() + "/own";
    environment.commandLine = {"Orvane", "-BenutzerDaten", own};
    // The folder from the switch is used as it is, without the Orvane\Tidecrest part below it.
    EXPECT_EQ(GlobalData::makeUserDataFolder(environment, "Orvane\\Tidecrest"), own + "/");
    EXPECT_TRUE(std::filesystem::is_directory(own));
    // The old folder still exists on disk at this point; the switch alone hides it.
    EXPECT_EQ(GlobalData::findLegacyDataFolder(environment, "Old Data"), "");

    // Without a documents folder there is no user data folder.
    environment.commandLine = {"Orvane"};
    environment.documentsFolder.reset();
    EXPECT_EQ(GlobalData::makeUserDataFolder(environment, "Orvane\\Tidecrest"), "");
}

} // namespace

namespace {

// The program CRC folds the bytes of the skirmish scripts, then of the multiplayer scripts, each
// byte as value = rotl(value, 1) + byte; a missing file adds nothing.
TEST(GlobalDataProgramCRC, FoldsBothScriptFilesInOrder)
{
    Tests::TempFolder game;
    // Makes the temporary folder the place where computeProgramCRC finds the script files.
    LocalFileSystemSubsystem files(game.path());
    const uint32_t empty = GlobalData::computeProgramCRC(true);

    // Repeats the last steps of the computation on a folded value worked out by hand: add the seed
    // once or twice, mix, exclusive-or with the mask, mix again.
    const auto expected = [](uint32_t folded, bool expansion) {
        // The 32-bit finalizer of MurmurHash3, written out here so that a change of a shift or
        // constant in the program makes the test fail.
        const auto mix = [](uint32_t h) {
            h ^= h >> 16;
            h *= 0x85EBCA6Bu;
            h ^= h >> 13;
            h *= 0xC2B2AE35u;
            return h ^ (h >> 16);
        };
        return mix(mix(folded + GlobalData::ProgramCRCSeed * (expansion ? 2u : 1u)) ^ GlobalData::ProgramCRCMask);
    };
    EXPECT_EQ(empty, expected(0, true));

    game.writeFile("Data/Scripts/MultiplayerScripts.scb", "\x03");
    EXPECT_EQ(GlobalData::computeProgramCRC(true), expected(3, true)); // the other file is missing
    // Written second but folded first: the order of the files is fixed by the computation. The
    // byte 0x80 also shows that bytes count as unsigned, since as a signed char it would subtract
    // 128.
    game.writeFile("Data/Scripts/SkirmishScripts.scb", std::string("\x01\x80", 2));
    // ((0 << 1) + 1) -> 1; (1 << 1) + 0x80 -> 0x82; then the multiplayer byte: (0x82 << 1) + 3.
    EXPECT_EQ(GlobalData::computeProgramCRC(true), expected(0x107, true));
    // The same files give the same folded value, and only the number of seeds differs.
    EXPECT_EQ(GlobalData::computeProgramCRC(false), expected(0x107, false));
}

} // namespace
