// The message, flash, emoticon, cinematic-text, popup, radar and display actions: what reaches the
// client, for which units, with which counts and colours.
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Tests;
using Lines = std::vector<std::string>;

// Actions put their requests into harness.queue, and a flush hands them to the recording client.
// Tests about units then read the looks noted on each drawable, while the others compare the list
// from takeRequests.
class ScriptMessageDisplayActionsTest : public ScriptActionsFixture {
protected:
    ScriptMessageDisplayActionsTest()
    {
        twoActiveSides([this] { addTeam("teamStrike", "PlyrComputer", false); });
        // The callback only declares the team; this makes the active instance that the tests fill
        // with members.
        m_strike = teams.createActiveTeam(AsciiString("teamStrike"));
        harness.load("Object Trooper\n"
                     "  KindOf = INFANTRY\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                     "End\n"
                     "Object Depot\n"
                     "  KindOf = STRUCTURE\n"
                     "End\n");
    }
    // Puts the object on the x axis, so a single number tells where a radar event came from. A
    // null name leaves it unnamed, as for units reached only through their team.
    Object* named(const char* type, const char* name, Team* team, float x = 0.0f)
    {
        Object* object = harness.create(type, team);
        if (name != nullptr)
            object->setName(AsciiString(name));
        object->setPosition({x, 0.0f, 0.0f});
        return object;
    }
    // The tests create their named units first and call this afterwards, so the names are there
    // when the engine starts the map.
    void startMap()
    {
        engine.newMap();
        updateAt(1);
    }
    Team* strike() { return m_strike; }
    GameTeam* m_strike = nullptr;
    // Goes through the object's drawable, so it cannot be used while that is detached. The
    // reference is to the client's own record, which keeps growing with later flushes.
    static const Lines& looksOf(const Object* object)
    {
        return RecordingClient::fromHandle(object->getDrawable())->scriptLooks;
    }
    // The team's members in team order.
    std::vector<Object*> membersOf(Team* team)
    {
        std::vector<Object*> members;
        for (Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            members.push_back(member);
        return members;
    }
};

TEST_F(ScriptMessageDisplayActionsTest, NamedFlashesNeedSecondsAndUseTheUnitsColourOrWhite)
{
    Object* tank = named("Tank", "Tank1", defaultTeam(human()));
    startMap();
    run("NAMED_FLASH", {"Tank1", 0});
    harness.queue.flush();
    EXPECT_TRUE(looksOf(tank).empty()) << "0 seconds flash nothing";
    // The count is two per second: 3 seconds give 6 and 2 seconds give 4.
    run("NAMED_FLASH_WHITE", {"Tank1", 3});
    run("NAMED_FLASH", {"Tank1", 2});
    harness.queue.flush();
    char own[32];
    // The mask drops the top byte of the colour, so the text has exactly six hex digits:
    // 0xFF102030 becomes 102030.
    std::snprintf(own, sizeof own, "flash %06X 4", static_cast<unsigned>(tank->getIndicatorColor()) & 0xFFFFFFu);
    EXPECT_EQ(looksOf(tank), (Lines{"flash FFFFFF 6", own}));
}

TEST_F(ScriptMessageDisplayActionsTest, TeamFlashesStopAtTheFirstMemberWithoutADrawable)
{
    named("Tank", nullptr, strike());
    named("Tank", nullptr, strike());
    named("Tank", nullptr, strike());
    startMap();
    std::vector<Object*> members = membersOf(strike());
    ASSERT_EQ(members.size(), 3u);
    // Unlike the named form, the team form does not stop at 0 seconds: the request still reaches
    // each member, with a count of 0.
    run("TEAM_FLASH", {"teamStrike", 0});
    harness.queue.flush();
    char own[32];
    std::snprintf(own, sizeof own, "flash %06X 0", static_cast<unsigned>(members[0]->getIndicatorColor()) & 0xFFFFFFu);
    for (Object* member : members)
        EXPECT_EQ(looksOf(member), (Lines{own})) << "0 seconds still flash, count 0, in the member's colour";

    // Kept so that its looks can still be read and the object can get it back at the end.
    Drawable* second = members[1]->getDrawable();
    // The flash goes through the members in team order and ends here, so members[0] flashes and
    // members[2], which still has a drawable, does not.
    members[1]->setDrawable(nullptr);
    run("TEAM_FLASH_WHITE", {"teamStrike", 2});
    harness.queue.flush();
    EXPECT_EQ(looksOf(members[0]), (Lines{own, "flash FFFFFF 4"}));
    // Read through the saved handle, because looksOf would follow the object's drawable, which is
    // null at this point.
    EXPECT_EQ(RecordingClient::fromHandle(second)->scriptLooks, (Lines{own}));
    EXPECT_EQ(looksOf(members[2]), (Lines{own})) << "behind the member without a drawable";
    members[1]->setDrawable(second);
}

TEST_F(ScriptMessageDisplayActionsTest, EmoticonsLastSecondsTimesThirtyFrames)
{
    Object* tank = named("Tank", "Tank1", defaultTeam(human()));
    named("Trooper", nullptr, strike());
    named("Trooper", nullptr, strike());
    startMap();
    run("NAMED_SET_EMOTICON", {"Tank1", "Happy", 2.5f});
    // A negative time is not rejected or clamped: -1 second becomes -30 frames, just as 2.5
    // seconds become 75.
    run("NAMED_SET_EMOTICON", {"Tank1", "Sad", -1.0f});
    run("TEAM_SET_EMOTICON", {"teamStrike", "Angry", 1.0f});
    harness.queue.flush();
    EXPECT_EQ(looksOf(tank), (Lines{"emoticon Happy 75", "emoticon Sad -30"}));
    for (Object* member : membersOf(strike()))
        EXPECT_EQ(looksOf(member), (Lines{"emoticon Angry 30"}));
}

TEST_F(ScriptMessageDisplayActionsTest, CinematicFontDescriptions)
{
    // The name ends at the first hyphen, space or colon, and the size follows the colon, 0 if
    // there is none. Bold comes only from the bracketed mark, so "Arial Bold:16" is not bold. An
    // oversized number ends up as 999999.
    const struct {
        const char* description;
        const char* name;
        int32_t size;
        bool bold;
    } cases[] = {
        {"Courier-Bold:12[Bold]", "Courier", 12, true},
        {"Arial Bold:16", "Arial", 16, false},
        {"Times New Roman", "Times", 0, false},
        {"Arial:16", "Arial", 16, false},
        {"Arial:14 [Bold]", "Arial", 14, true},
        {"Arial:99999999999", "Arial", 999999, false},
        {"", "", 0, false},
    };
    for (const auto& c : cases) {
        const CinematicFont font = parseCinematicFont(AsciiString(c.description));
        EXPECT_STREQ(font.name.str(), c.name) << c.description;
        EXPECT_EQ(font.pointSize, c.size) << c.description;
        EXPECT_EQ(font.bold, c.bold) << c.description;
    }
    // Only the first 255 characters count: a "[Bold]" beyond them is not seen.
    const std::string longer = "Arial:10" + std::string(250, ' ') + "[Bold]";
    EXPECT_FALSE(parseCinematicFont(AsciiString(longer.c_str())).bold);
}

TEST_F(ScriptMessageDisplayActionsTest, CinematicTextCameoFlashAndPopupReachTheClient)
{
    // The prefix shows which texts were looked up: the cinematic text arrives translated, while
    // the popup passes its label on unchanged.
    harness.queue.setTextLookup([](const AsciiString& label) {
        UnicodeString text;
        text.setFromAscii(AsciiString((std::string("text of ") + label.str()).c_str()));
        return text;
    });
    // Discards what the setup has sent, because the comparison below expects the exact list.
    takeRequests();
    run("DISPLAY_CINEMATIC_TEXT", {"CINE:Intro", "Courier-Bold:12[Bold]", 5});
    // Taken after the cinematic text, so the check below covers only the next two actions, which
    // together must dirty the control bar exactly once.
    const int dirtyBefore = harness.client.controlBarDirty;
    run("CAMEO_FLASH", {"Command_Build", 3});
    run("INGAME_POPUP_MESSAGE", {"POPUP:One", 120, -4, 300, 1});
    EXPECT_EQ(takeRequests(), (Lines{"cinematic text of CINE:Intro font Courier 12 bold 150",
                                     "flash button Command_Build 6", "popup POPUP:One 120 -4 300 1"}));
    EXPECT_EQ(harness.client.controlBarDirty, dirtyBefore + 1);
}

TEST_F(ScriptMessageDisplayActionsTest, TheScriptTraceHidesPopupsEvenWhenEmpty)
{
    // An optional tells a variable that is set from one that is missing; being set is enough to
    // hide the popup, whatever its text.
    engine.debugLink().setEnvironment([](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "VALDORS_SCRIPT_TRACE")
            return std::string();
        return std::nullopt;
    });
    run("INGAME_POPUP_MESSAGE", {"POPUP:One", 10, 10, 300, 0});
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(ScriptMessageDisplayActionsTest, TeamRadarEventsNeedAUnitOtherThanAStructure)
{
    named("Depot", nullptr, strike(), 50.0f);
    startMap();
    run("TEAM_CREATE_RADAR_EVENT", {"teamStrike", 3});
    harness.queue.flush();
    EXPECT_TRUE(harness.client.radarAddedEvents.empty()) << "structures only";

    // A tank joins, then another structure, which is now the first member.
    named("Tank", nullptr, strike(), 90.0f);
    // New members go to the front of the team, so this structure now stands before the tank.
    Object* first = named("Depot", nullptr, strike(), 70.0f);
    ASSERT_EQ(strike()->getFirstMember(), first);
    // The tank makes the team eligible, but the place is taken from the first member: x is 70, the
    // depot's, and not the tank's 90.
    run("TEAM_CREATE_RADAR_EVENT", {"teamStrike", 3});
    harness.queue.flush();
    ASSERT_EQ(harness.client.radarAddedEvents.size(), 1u);
    EXPECT_EQ(harness.client.radarAddedEvents[0].position.x, 70.0f) << "at the first member, a structure";
    EXPECT_EQ(harness.client.radarAddedEvents[0].kind, 3);
    EXPECT_EQ(harness.client.radarAddedEvents[0].seconds, 4.0f);
}

TEST_F(ScriptMessageDisplayActionsTest, RadarSwitchesAndDisplayOptions)
{
    // Each of the four actions sends its own request, and the client must get them in script
    // order.
    run("RADAR_FORCE_ENABLE");
    run("RADAR_DISABLE");
    run("RADAR_ENABLE");
    run("RADAR_REVERT_TO_NORMAL");
    EXPECT_EQ(takeRequests(), (Lines{"radar forced", "radar hidden", "radar shown", "radar normal"}));
    // These options change switches in the game logic directly, so they are read back from there
    // without a flush.
    run("OPTIONS_SET_OCCLUSION_MODE", {0});
    run("OPTIONS_SET_DRAWICON_UI_MODE", {0});
    run("OPTIONS_SET_PARTICLE_CAP_MODE", {0});
    EXPECT_FALSE(harness.logic.isOcclusionEnabled());
    EXPECT_FALSE(harness.logic.isDrawIconUIEnabled());
    EXPECT_FALSE(harness.logic.isParticleCapEnabled());
    run("OPTIONS_SET_PARTICLE_CAP_MODE", {1});
    EXPECT_TRUE(harness.logic.isParticleCapEnabled());
}

} // namespace
