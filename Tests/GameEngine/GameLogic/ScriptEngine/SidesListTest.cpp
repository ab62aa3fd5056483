/*
 * Checks how a map's list of sides is read, repaired, turned into skirmish sides and saved. Most
 * tests describe a map in a spec, have readSides() write and read it, and then look at the
 * resulting `sides` object; others build it side by side from player templates. Small helpers
 * flatten the teams and side names into one string, so a single comparison covers names, owners
 * and order. The last test sends the list through recording and replaying transfers and checks
 * that a save from a differently built map is refused.
 */
#include "GameEngine/Common/System/EngineLog.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ScriptTestFixture.h"
#include "Tests/Support/ThrownErrorCode.h"

namespace {

class SidesListTest : public Tests::ScriptTestFixture {
protected:
    // Each team becomes "name/owner", with "!" for a singleton, and a space. The neutral side has
    // an empty name, so its default team reads "team/! ".
    std::string teams()
    {
        std::string out;
        for (int32_t i = 0; i < sides.getNumTeams(); ++i) {
            const NameKeyDictionary& team = *sides.getTeamInfo(i);
            out += std::string(text(team, "teamName").str()) + "/" + text(team, "teamOwner").str() +
                   (team.getBool(key("teamIsSingleton")) ? "!" : "") + " ";
        }
        return out;
    }
    // Each name is followed by a space, also an empty one: a list holding just the neutral side
    // gives " ", while no sides at all give "".
    std::string sideNames(bool skirmish = false)
    {
        std::string out;
        const int32_t count = skirmish ? sides.getNumSkirmishSides() : sides.getNumSides();
        for (int32_t i = 0; i < count; ++i)
            out += std::string(
                       text((skirmish ? sides.getSkirmishSideInfo(i) : sides.getSideInfo(i))->getDict(), "playerName")
                           .str()) +
                   " ";
        return out;
    }
    static ScriptListSpec oneScript(const char* name)
    {
        ScriptSpec script;
        script.name = name;
        return {{script}, {}};
    }
};

TEST_F(SidesListTest, MapWithoutSidesGetsTheNeutralSide)
{
    // The result tells whether anything had to be changed: true here, where the neutral side is
    // added, and false for the second call below on the repaired list.
    EXPECT_TRUE(sides.validateSides());
    ASSERT_EQ(sides.getNumSides(), 1);
    EXPECT_STREQ(text(sides.getSideInfo(0)->getDict(), "playerName").str(), "");
    EXPECT_TRUE(sides.getSideInfo(0)->getDict().getUnicodeString(key("playerDisplayName")) ==
                UnicodeString(u"Neutral"));
    EXPECT_EQ(teams(), "team/! ");
    EXPECT_FALSE(sides.validateSides());
}

TEST_F(SidesListTest, ValidationRepairsTeamsAndAllies)
{
    SidesListSpec spec;
    spec.sides.push_back({sideProperties("", "", false), {}});
    spec.sides.push_back({sideProperties("PlyrA", "FactionA", true, "PlyrA PlyrB Nobody", "Ghost"), {}});
    spec.sides.push_back({sideProperties("PlyrB", "FactionB", true), {}});
    spec.teams = {teamProperties("teamPlyrA", "PlyrB"), teamProperties("PlyrB", "PlyrB"),
                  teamProperties("Raiders", "Unknown"), teamProperties("Self", "Self")};
    readSides(spec);
    // A side's default team is "team" plus its name. So "teamPlyrA" goes back to PlyrA as a
    // singleton, the team named like the player PlyrB is dropped, owners that are no side become
    // empty, and the missing default teams are added at the end.
    EXPECT_EQ(teams(), "teamPlyrA/PlyrA! Raiders/ Self/ team/! teamPlyrB/PlyrB! ");
    // PlyrA itself and the unknown "Nobody" are taken out of the allies, and the unknown "Ghost"
    // out of the enemies.
    EXPECT_STREQ(text(sides.getSideInfo(1)->getDict(), "playerAllies").str(), "PlyrB");
    EXPECT_STREQ(text(sides.getSideInfo(1)->getDict(), "playerEnemies").str(), "");
}

TEST_F(SidesListTest, SidesOfPlayerTemplates)
{
    sides.addPlayerByTemplate("FactionCivilian");
    sides.addPlayerByTemplate("FactionRed");
    sides.addPlayerByTemplate("Pirates");
    // A leading "Faction" is replaced by "Plyr"; a name without it is kept whole, so "Pirates"
    // becomes "PlyrPirates". No neutral side appears, because nothing here runs the validation.
    EXPECT_EQ(sideNames(), "PlyrCivilian PlyrRed PlyrPirates ");
    EXPECT_FALSE(sides.getSideInfo(0)->getDict().getBool(key("playerIsHuman")));
    EXPECT_TRUE(sides.getSideInfo(1)->getDict().getBool(key("playerIsHuman")));
    EXPECT_TRUE(sides.getSideInfo(2)->getDict().getUnicodeString(key("playerDisplayName")) ==
                UnicodeString(u"PlyrPirates"));
    EXPECT_EQ(teams(), "teamPlyrCivilian/PlyrCivilian! teamPlyrRed/PlyrRed! teamPlyrPirates/PlyrPirates! ");
}

TEST_F(SidesListTest, VersionOneReadsNoTeamsAndSideScriptsGoByIndex)
{
    SidesListSpec spec;
    spec.version = 1;
    BuildEntrySpec hq;
    hq.buildingName = "HQ";
    hq.templateName = "RedHQ";
    hq.location = {10, 20, 30};
    hq.initiallyBuilt = true;
    spec.sides.push_back({sideProperties("PlyrA", "FactionA", true), {hq}});
    spec.sides.push_back({sideProperties("", "", false), {}});
    // Three lists for two sides: the first two go to the sides with the same index, and the third
    // has no side to go to.
    spec.scriptLists = {oneScript("first"), oneScript("second"), oneScript("dropped")};
    readSides(spec);
    EXPECT_EQ(teams(), "teamPlyrA/PlyrA! team/! ");
    const BuildListInfo* entry = sides.getSideInfo(0)->getBuildList();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->templateName.str(), "RedHQ");
    // The height from the file is not kept: the entry was written with z = 30.
    EXPECT_EQ(entry->location.z, 0.0f);
    EXPECT_EQ(entry->health, 100);
    EXPECT_TRUE(entry->mapFlag1 && !entry->mapFlag2 && entry->mapFlag3);
    EXPECT_STREQ(sides.getSideInfo(0)->getScriptList()->scripts->name.str(), "first");
    EXPECT_STREQ(sides.getSideInfo(1)->getScriptList()->scripts->name.str(), "second");
}

TEST_F(SidesListTest, SixteenNamedSidesFailTheLoad)
{
    SidesListSpec spec;
    for (int i = 0; i < 17; ++i)
        spec.sides.push_back({sideProperties("Plyr" + std::to_string(i), "FactionA", true), {BuildEntrySpec()}});
    // The lambda cuts the 17 sides to 15 before reading. An ErrorCode of 0 stands for a read that
    // threw nothing.
    const ErrorCode fifteen = Tests::thrownErrorCode([&] {
        spec.sides.resize(15);
        readSides(spec);
    });
    EXPECT_EQ(fifteen, ErrorCode(0));
    EXPECT_EQ(sides.getNumSides(), 16); // and the neutral side
    // 15 named sides and the added neutral one make 16. A sixteenth named side would bring the
    // total to 17, and the load fails.
    spec.sides.resize(16, {sideProperties("Plyr15", "FactionA", true), {}});
    EXPECT_EQ(Tests::thrownErrorCode([&] { readSides(spec); }), ERROR_CORRUPT_FILE);
}

TEST_F(SidesListTest, MultiplayerKeepsCivilianSidesAndReadsSkirmishScripts)
{
    SidesListSpec spec;
    spec.sides.push_back({sideProperties("", "FactionCivilian", false), {}});
    spec.sides.push_back({sideProperties("PlyrRed", "FactionRed", true), {}});
    spec.sides.push_back({sideProperties("PlyrBlue", "FactionBlue", true), {}});
    readSides(spec);
    sides.prepareForMultiplayer();
    // One side is left, the civilian one with the empty name. The skirmish list gets all three in
    // their old order, which the indices 0 to 2 below rely on.
    EXPECT_EQ(sideNames(), " ");
    EXPECT_EQ(sideNames(true), " PlyrRed PlyrBlue ");
    EXPECT_EQ(sides.getNumTeams(), 0);

    // Lists by "ScriptsPlayers" name; a list without a matching side is deleted.
    SkirmishScriptsSpec file;
    // Lists and player names are paired by position, in a different order from the sides. Matching
    // by index instead of by name would hand "blue" to the wrong side.
    file.scriptLists = {oneScript("blue"), oneScript("nobody"), oneScript("red")};
    file.playerNames = {"PlyrBlue", "PlyrGhost", "PlyrRed"};
    file.teams = {teamProperties("teamRedAttack", "PlyrRed"), teamProperties("teamGhost", "PlyrGhost")};
    const std::string bytes = writeSkirmishScripts(file);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    sides.readSkirmishScripts(stream);
    EXPECT_STREQ(sides.getSkirmishSideInfo(1)->getScriptList()->scripts->name.str(), "red");
    EXPECT_STREQ(sides.getSkirmishSideInfo(2)->getScriptList()->scripts->name.str(), "blue");
    EXPECT_EQ(sides.getSkirmishSideInfo(0)->getScriptList(), nullptr);
    ASSERT_EQ(sides.getNumSkirmishTeams(), 1);
    EXPECT_STREQ(text(*sides.getSkirmishTeamInfo(0), "teamName").str(), "teamRedAttack");
}

TEST_F(SidesListTest, SaveLoadSaveGivesEqualBytes)
{
    SidesListSpec spec;
    spec.sides.push_back({sideProperties("PlyrA", "FactionA", true), {}});
    spec.sides.push_back({sideProperties("", "", false), {}});
    spec.scriptLists = {oneScript("a")};
    readSides(spec);
    // The flag is saved as false and set back to true before the load, so the false found
    // afterwards can only come from the saved bytes.
    sides.getSideInfo(0)->getScriptList()->scripts->active = false;
    Tests::RecordingXfer save;
    sides.xfer(save);
    sides.getSideInfo(0)->getScriptList()->scripts->active = true;
    Tests::ReplayXfer load(save.bytes());
    sides.xfer(load);
    EXPECT_FALSE(sides.getSideInfo(0)->getScriptList()->scripts->active);
    Tests::RecordingXfer again;
    sides.xfer(again);
    EXPECT_EQ(again.bytes(), save.bytes());

    // Another map: a different side count, or a side with scripts where the save had none.
    sides.addPlayerByTemplate("FactionB");
    Tests::ReplayXfer moreSides(save.bytes());
    EXPECT_EQ(Tests::thrownSaveCode([&] { sides.xfer(moreSides); }), SAVE_CODE_INVALID_DATA);
    // Reading the spec again brings back two sides, so the count matches the save and the refusal
    // below is due to the script list alone. The spec has one list, which leaves side 1 without
    // scripts in the save.
    readSides(spec);
    sides.getSideInfo(1)->setScriptList(new ScriptList);
    Tests::ReplayXfer presence(save.bytes());
    EXPECT_EQ(Tests::thrownSaveCode([&] { sides.xfer(presence); }), SAVE_CODE_INVALID_DATA);
}

} // namespace
