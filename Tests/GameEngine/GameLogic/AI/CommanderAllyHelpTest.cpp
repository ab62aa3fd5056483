// The commander's help for an ally under attack: finding the case, the army it may send, tending
// and ending the help.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "Tests/GameEngine/GameLogic/AI/CommanderFightFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tests;

// Centre of every scene here: startAllyHelp gets it as both of its positions, and the distances
// that decide a case are measured from it. A unit at (2200, 2000) is 200 away, one at (5000, 2000)
// is 3,000 away.
constexpr Coord3D ALLY_YARD{2000.0f, 2000.0f, 0.0f};

class CommanderAllyHelpTest : public ::testing::Test, public CommanderFightFixture {
protected:
    // The ally's yard, last damaged by the enemy at `frame`.
    Object* attackedYard(uint32_t frame)
    {
        // The attack is recorded twice, on the yard's body and on the ally player, both with the
        // same attacker and frame. The cast is used unchecked, so the fixture's "Yard" must carry
        // a RecordingBody.
        Object* yard = place("Yard", human(), ALLY_YARD.x, ALLY_YARD.y);
        auto* body = dynamic_cast<RecordingBody*>(yard->getBodyModule());
        DamageInfo damage;
        // The damage source is a bit mask by player index, not the index itself: player 3 would be
        // 1 << 3 = 8.
        damage.in.sourcePlayerMask = static_cast<uint16_t>(1u << enemy().getPlayerIndex());
        body->lastDamage = damage;
        body->lastDamageFrame = frame;
        human().setAttackedBy(enemy().getPlayerIndex(), frame);
        return yard;
    }
    // True only if the ally found is the human player. The call stands left of the &&, so threat
    // is passed to the search even when the result is false, and the tests read it in that case
    // too.
    bool find(float& threat)
    {
        int32_t ally = -1;
        Coord3D centre{};
        Coord3D position{};
        return commander().findAllyToHelp(ally, centre, position, threat) && ally == human().getPlayerIndex();
    }
    // A running help for the ally at the yard with the given units.
    void helping(const std::vector<Object*>& units, float threat)
    {
        // The units are only checked for null, not handed over: startAllyHelp picks its own from
        // the world. They take part because the caller places them while building the argument. An
        // ASSERT here leaves only this helper, not the test that called it.
        for (Object* unit : units)
            ASSERT_NE(unit, nullptr);
        commander().startAllyHelp(human().getPlayerIndex(), ALLY_YARD, ALLY_YARD, threat);
        ASSERT_EQ(commander().getHelpAllyIndex(), human().getPlayerIndex());
    }
    std::vector<std::string> ends() { return linesContaining(" ende "); }
    std::vector<std::string> linesContaining(const char* word)
    {
        std::vector<std::string> found;
        for (const std::string& line : linesStarting("KIHILFE "))
            if (line.find(word) != std::string::npos)
                found.push_back(line);
        return found;
    }
};

TEST_F(CommanderAllyHelpTest, AnAllyAttackedWithinTheLast120FramesByAThreatOf600IsFound)
{
    Object* attacker = place("Armour", enemy(), 2100.0f, 2000.0f);
    attackedYard(1000);
    float threat = 0.0f;
    // The damage is 120 frames old (1120 - 1000), the last age that still counts.
    harness.logic.setFrame(1120);
    EXPECT_TRUE(find(threat));
    EXPECT_EQ(threat, 1000.0f);
    harness.logic.setFrame(1121);
    EXPECT_FALSE(find(threat)) << "121 frames ago";

    // A threat of exactly 600 is a case; 599 is not (the value is reported either way).
    harness.logic.setFrame(1100);
    // Both calls are needed: the object has to be gone before the next search, or the Armour's
    // 1,000 would be added to the 599. At frame 1100 the attack is 100 frames old, so only the
    // threat decides from here on.
    harness.logic.destroyObject(attacker);
    harness.logic.processDestroyList();
    Object* cheap = place("Cheap", enemy(), 2100.0f, 2000.0f);
    EXPECT_FALSE(find(threat));
    EXPECT_EQ(threat, 599.0f);
    harness.logic.destroyObject(cheap);
    harness.logic.processDestroyList();
    place("Guard", enemy(), 2100.0f, 2000.0f);
    EXPECT_TRUE(find(threat));
    EXPECT_EQ(threat, 600.0f);
}

TEST_F(CommanderAllyHelpTest, AStartSendsWhatFitsTheDeployableValueOrNothingBelowTheMinimum)
{
    // Hard and aggressive keep a fifth at home: an army of 1,000 may send 800.
    struct Case {
        std::vector<const char*> near; // candidates beside the ally
        std::vector<const char*> far;  // counted in the army, beyond 2,400
        int32_t sent;
        const char* line;
    };
    // Both armies are worth 1,000: Gunner 700 and Scout 300, or two Rifles of 500. In the first
    // case the Gunner fits into 800 and goes. In the second one Rifle fits, a second would make
    // 1,000, and the 500 left is too little against a threat of 1,000, so nobody goes.
    const Case cases[] = {
        {{"Gunner"},
         {"Scout"},
         1,
         "KIHILFE 500 spieler 2 start verbuendeter 1 bedrohung 1000 einheiten 1 wert 700 ort 2000 2000 armee 1000 einsetzbar "
         "800 kandidaten 1 wert 700"},
        {{"Rifle", "Rifle"},
         {},
         0,
         "KIHILFE 500 spieler 2 verworfen verbuendeter 1 bedrohung 1000 armee 1000 einsetzbar 800 kandidaten 2 wert 1000"},
    };
    for (const Case& c : cases) {
        // Units left from the last case would count in the army and change the expected 1,000 and
        // 800.
        clearObjects();
        harness.logic.setFrame(500);
        place("Yard", human(), ALLY_YARD.x, ALLY_YARD.y);
        FightingCommander& helper = remake(2, 1);
        for (const char* type : c.near)
            place(type, computer(), 2200.0f, 2000.0f);
        for (const char* type : c.far)
            place(type, computer(), 5000.0f, 2000.0f);
        helper.startAllyHelp(human().getPlayerIndex(), ALLY_YARD, ALLY_YARD, 1000.0f);
        EXPECT_EQ(static_cast<int32_t>(helper.getHelpUnits().size()), c.sent) << c.line;
        const std::vector<std::string> lines = linesStarting("KIHILFE ");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.line);
        if (c.sent == 0) {
            // A refused start also sets the pause, so the next try comes no earlier than frame
            // 608.
            EXPECT_EQ(helper.getNextHelpFrame(), 500u + 108u) << "0.6 x 180 frames at hard and aggressive";
        }
    }
}

TEST_F(CommanderAllyHelpTest, IdleUnitsGoFirstThenNearerThenTheLowerId)
{
    place("Yard", human(), ALLY_YARD.x, ALLY_YARD.y);
    Object* busyNear = place("Rifle", computer(), 2050.0f, 2000.0f);
    Object* second = place("Rifle", computer(), 2000.0f, 2300.0f);
    Object* first = place("Rifle", computer(), 2300.0f, 2000.0f);
    // It stands about 5,657 from the yard, beyond the 2,400 for candidates, so it raises the
    // deployable value without being sent itself.
    place("Behemoth", computer(), 6000.0f, 6000.0f); // a large army at home
    // At 50 it is by far the nearest, yet it must come after the two idle Rifles at 300: being
    // idle outweighs distance.
    ai(busyNear).idle = false;
    // Guards the premise of the tie: ids rise in the order of placing, so the one named second has
    // the lower id and is expected first.
    ASSERT_LT(second->getID(), first->getID());
    float sent = 0.0f;
    // A wanted value of 500 is exactly one Rifle, so each call sends one unit and the order of
    // choice can be read from the growing list of help units.
    ASSERT_EQ(commander().sendHelpUnits(ALLY_YARD, 500.0f, 0.0f, &sent, nullptr, nullptr, false), 1);
    EXPECT_EQ(commander().getHelpUnits(), (std::vector<ObjectID>{second->getID()}))
        << "equal distance, both idle: the lower id";
    ASSERT_EQ(commander().sendHelpUnits(ALLY_YARD, 500.0f, 0.0f, &sent, nullptr, nullptr, false), 1);
    ASSERT_EQ(commander().sendHelpUnits(ALLY_YARD, 500.0f, 0.0f, &sent, nullptr, nullptr, false), 1);
    EXPECT_EQ(commander().getHelpUnits(), (std::vector<ObjectID>{second->getID(), first->getID(), busyNear->getID()}));
    // A unit sent out is closed to other recruiting and moves by attack-move, so it fights on its
    // way.
    EXPECT_FALSE(ai(first).recruitable);
    ASSERT_FALSE(ai(first).commands.empty());
    EXPECT_EQ(ai(first).commands.back().command, AICMD_ATTACK_MOVE_TO_POSITION);
}

TEST_F(CommanderAllyHelpTest, FortyHelpUnitsGetNoReinforcement)
{
    place("Yard", human(), ALLY_YARD.x, ALLY_YARD.y);
    place("Behemoth", enemy(), 2100.0f, 2000.0f); // a threat of 20,000
    place("Behemoth", computer(), 9000.0f, 9000.0f);
    // 40 is the cap itself, 39 leaves room for one more. Both rounds must end with 40 units out,
    // but only the second by a reinforcement.
    for (const int32_t out : {40, 39}) {
        // The last round left the clock at 1300, so it is set back before the new commander
        // starts.
        harness.logic.setFrame(1000);
        FightingCommander& helper = remake(2, 0);
        std::vector<Object*> units;
        for (int32_t i = 0; i < out; ++i)
            units.push_back(place("Rifle", computer(), 2200.0f, 2000.0f));
        Object* spare = place("Heavy", computer(), 2200.0f, 2100.0f);
        helper.helpUnits().clear();
        helper.startAllyHelp(human().getPlayerIndex(), ALLY_YARD, ALLY_YARD, 20000.0f);
        // The start took every free unit up to 40; give the spare back and keep `out` units out.
        helper.helpUnits().clear();
        // Only the list is rewritten: the Rifles of this round are in it, the Heavy is not and is
        // the unit a reinforcement could add.
        for (Object* unit : units)
            helper.helpUnits().push_back(unit->getID());
        linesStarting("KIHILFE ");
        harness.logic.setFrame(1300);
        helper.updateAllyHelp();
        const std::vector<std::string> reinforced = linesContaining(" verstaerkung ");
        EXPECT_EQ(reinforced.size(), out == 40 ? 0u : 1u) << out;
        EXPECT_EQ(helper.getHelpUnits().size(), 40u) << out;
        // The yard and both Behemoths stay for the next round, while this round's units must go,
        // or they would be further candidates.
        harness.logic.destroyObject(spare);
        for (Object* unit : units)
            harness.logic.destroyObject(unit);
        harness.logic.processDestroyList();
    }
}

TEST_F(CommanderAllyHelpTest, AShortLullKeepsTheHelpALongOneEndsIt)
{
    place("Yard", human(), ALLY_YARD.x, ALLY_YARD.y);
    Object* attacker = place("Armour", enemy(), 2100.0f, 2000.0f);
    place("Behemoth", computer(), 9000.0f, 9000.0f);
    harness.logic.setFrame(1000);
    helping({place("Gunner", computer(), 2200.0f, 2000.0f)}, 1000.0f);
    // Moved about 4,243 away instead of destroyed, so that the same threat can come back later.
    attacker->setPosition({5000.0f, 5000.0f, 0.0f});
    harness.logic.setFrame(1300);
    commander().updateAllyHelp();
    attacker->setPosition({2100.0f, 2000.0f, 0.0f});
    harness.logic.setFrame(1360);
    // Without a new start of the count here, the lull seen at 1300 would be 420 frames long at
    // 1720 and the help would end too early.
    commander().updateAllyHelp(); // the threat is back: the lull starts anew
    attacker->setPosition({5000.0f, 5000.0f, 0.0f});
    harness.logic.setFrame(1720);
    commander().updateAllyHelp();
    EXPECT_TRUE(ends().empty()) << "360 frames without threat";
    // 361 frames after the threat was last seen at 1360. The logged duration is in whole seconds
    // of 30 frames: (1721 - 1000) / 30 gives 24.
    harness.logic.setFrame(1721);
    commander().updateAllyHelp();
    EXPECT_EQ(ends(), (std::vector<std::string>{"KIHILFE 1721 spieler 2 ende abgewehrt dauer 24 verbleibend 1"}));
    EXPECT_EQ(commander().getHelpAllyIndex(), -1);
    EXPECT_TRUE(commander().getHelpUnits().empty());
}

TEST_F(CommanderAllyHelpTest, AHopelessHelpEndsAndTheNextMayStartAfterTheDifficultysPause)
{
    place("Yard", human(), ALLY_YARD.x, ALLY_YARD.y);
    FightingCommander& helper = remake(0, 1); // easy, aggressive: 2.5 x 0.6 x 180 = 270 frames
    place("Behemoth", computer(), 9000.0f, 9000.0f);
    Object* unit = place("Rifle", computer(), 2200.0f, 2000.0f);
    harness.logic.setFrame(1000);
    helper.startAllyHelp(human().getPlayerIndex(), ALLY_YARD, ALLY_YARD, 600.0f);
    ASSERT_EQ(helper.getHelpUnits(), (std::vector<ObjectID>{unit->getID()}));
    // Placed only after the start, so the help begins against 600 and then meets 20,000 at its
    // first update.
    place("Behemoth", enemy(), 2100.0f, 2000.0f);
    harness.logic.setFrame(1100);
    helper.updateAllyHelp();
    EXPECT_EQ(ends(), (std::vector<std::string>{"KIHILFE 1100 spieler 2 ende aussichtslos dauer 3 verbleibend 1"}));
    // The pause runs from the end of the help, not from its start: 1100 + 270.
    EXPECT_EQ(helper.getNextHelpFrame(), 1370u);
}

TEST_F(CommanderAllyHelpTest, AnAttackKeepsTheHelpAtHomeAtEasy)
{
    place("Armour", enemy(), 2100.0f, 2000.0f);
    // The same scene at easy and at hard: with an attack running, easy starts no help and hard
    // does.
    for (const int32_t difficulty : {0, 2}) {
        harness.logic.setFrame(1000);
        attackedYard(1000);
        FightingCommander& helper = remake(difficulty, 0);
        place("Heavy", computer(), 2200.0f, 2000.0f);
        place("Behemoth", computer(), 9000.0f, 9000.0f);
        // The attack has no units, so the Heavy stays free and it is the running attack itself
        // that holds the help back at easy.
        helper.attackWith({}, 1);
        helper.runAllyHelpStep();
        EXPECT_EQ(helper.getHelpAllyIndex(), difficulty == 0 ? -1 : human().getPlayerIndex()) << difficulty;
    }
}

TEST_F(CommanderAllyHelpTest, AnAllyThatTurnsEnemyEndsTheHelp)
{
    place("Yard", human(), ALLY_YARD.x, ALLY_YARD.y);
    place("Armour", enemy(), 2100.0f, 2000.0f);
    place("Behemoth", computer(), 9000.0f, 9000.0f);
    harness.logic.setFrame(1000);
    helping({place("Gunner", computer(), 2200.0f, 2000.0f)}, 1000.0f);
    // Only the ally's view of the commander is changed. The Armour still stands at the yard and
    // the Gunner still lives, so neither a lull nor a loss can be what ends the help.
    human().setPlayerRelationship(&computer(), ENEMIES);
    harness.logic.setFrame(1060);
    commander().updateAllyHelp();
    EXPECT_EQ(ends(), (std::vector<std::string>{"KIHILFE 1060 spieler 2 ende verbuendeter_weg dauer 2 verbleibend 1"}));
}

} // namespace
