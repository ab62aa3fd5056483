// The commander's answers to its human ally's beacons, the following of an attack beacon and the
// upkeep of its own beacon.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "Tests/GameEngine/GameLogic/AI/CommanderFightFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Checks how the computer commander answers its human ally's beacons and looks after its own, by
// reading the lines the beacon step writes to the log. A test places objects and beacons, then
// calls step with a rising frame and gets back the beacon lines written since the last read.
// Reading uses up the lines, so an empty result means that nothing new was written. The followed
// beacon, the help under way and the commander's own beacon carry over from step to step, so the
// order inside a test matters. Many limits are tried just inside and just outside.
class CommanderBeaconTest : public ::testing::Test, public CommanderFightFixture {
protected:
    // The distance of an ally's beacon is measured from this structure: 499 away asks for help,
    // 501 away marks a target.
    CommanderBeaconTest() { place("Yard", human(), 2000.0f, 2000.0f); }
    // The human ally's beacon at (x, y).
    Object* allyBeacon(float x, float y)
    {
        Coord3D at{x, y, 0.0f};
        bool tooMany = false;
        Object* beacon = harness.logic.placeBeacon(&human(), at, tooMany);
        // EXPECT and not ASSERT, because the fatal macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_NE(beacon, nullptr);
        return beacon;
    }
    // Runs the beacon step once at the given frame and returns the beacon lines not yet read. The
    // destroy list is processed after the step, so a beacon the commander has removed is gone
    // before the test looks at the state.
    std::vector<std::string> step(uint32_t frame)
    {
        harness.logic.setFrame(frame);
        commander().updateBeacons();
        harness.logic.processDestroyList();
        return linesStarting("KIMARKIERUNG ");
    }
    // Destroys the object at once instead of leaving it on the destroy list, so the next step no
    // longer finds it. The pointer must not be used afterwards.
    void remove(Object* object)
    {
        harness.logic.destroyObject(object);
        harness.logic.processDestroyList();
    }
};

TEST_F(CommanderBeaconTest, ABeaconBesideTheAllysStructureAsksForHelpElsewhereItMarksATarget)
{
    place("Rifle", computer(), 2400.0f, 2000.0f);
    place("Behemoth", computer(), 9000.0f, 9000.0f);
    allyBeacon(2499.0f, 2000.0f);
    const std::vector<std::string> help = step(100);
    ASSERT_FALSE(help.empty());
    // The answer to a help request is looked for at the end, as the same step may first write a
    // line about the commander's own beacon.
    EXPECT_EQ(help.back(), "KIMARKIERUNG 100 spieler 2 von 1 art hilfe ort 2499 2000 angenommen");
    EXPECT_EQ(commander().getHelpAllyIndex(), 1);

    Object* target = allyBeacon(2501.0f, 2000.0f);
    const std::vector<std::string> attack = step(160);
    ASSERT_FALSE(attack.empty());
    EXPECT_EQ(attack.front(), "KIMARKIERUNG 160 spieler 2 von 1 art angriff ort 2501 2000 gegner -1")
        << "no enemy known near it: followed without an enemy";
    EXPECT_EQ(commander().getFollowBeaconId(), target->getID());
    EXPECT_EQ(commander().getFollowBeaconEnemy(), -1);
    EXPECT_TRUE(step(220).empty()) << "a beacon is taken up once";

    // An enemy object remembered within 350 names the enemy; the beacon's removal ends the following.
    AICommanderPlayer::Sighting seen;
    // The object stands at (3000, 3000), but the position remembered for it is 349 away from the
    // beacon set there, just inside the limit.
    seen.id = place("Armour", enemy(), 3000.0f, 3000.0f)->getID();
    seen.ownerIndex = enemy().getPlayerIndex();
    seen.position = {3349.0f, 3000.0f, 0.0f};
    commander().m_sightings.push_back(seen);
    remove(target);
    allyBeacon(3000.0f, 3000.0f);
    // The whole list is compared, so giving up the removed beacon must not write a line of its
    // own.
    EXPECT_EQ(step(280),
              (std::vector<std::string>{"KIMARKIERUNG 280 spieler 2 von 1 art angriff ort 3000 3000 gegner 3"}));
    EXPECT_EQ(commander().getFollowBeaconEnemy(), 3);
}

TEST_F(CommanderBeaconTest, ARequestWhileHelpingMovesTheHelpOtherwiseItMayBeRefused)
{
    place("Rifle", computer(), 2400.0f, 2000.0f);
    place("Behemoth", computer(), 9000.0f, 9000.0f);
    Object* first = allyBeacon(2100.0f, 2000.0f);
    step(100);
    ASSERT_EQ(commander().getHelpAllyIndex(), 1);
    // Kind 3 is the beacon the commander sets where it comes to help; its log line says komme.
    ASSERT_EQ(commander().getOwnBeaconKind(), 3);
    Object* second = allyBeacon(1700.0f, 2000.0f);
    const std::vector<std::string> moved = step(160);
    EXPECT_NE(std::find(moved.begin(), moved.end(), "KIMARKIERUNG 160 spieler 2 setzt komme ort 1700 2000"),
              moved.end());
    EXPECT_EQ(moved.back(), "KIMARKIERUNG 160 spieler 2 von 1 art hilfe ort 1700 2000 verlegt");

    // Helping another ally, or an own base under a threat of 600: refused.
    remove(first);
    remove(second);
    // An index other than the human's 1 stands for help already given elsewhere. It is cleared
    // again below, so that the second refusal comes from the threat to the base and not from this.
    commander().m_helpAllyIndex = 3;
    allyBeacon(2000.0f, 2100.0f);
    EXPECT_EQ(step(220).back(), "KIMARKIERUNG 220 spieler 2 von 1 art hilfe ort 2000 2100 abgelehnt");
    commander().m_helpAllyIndex = -1;
    commander().placeBase({6000.0f, 6000.0f, 0.0f}, 200.0f);
    place("Guard", enemy(), 6100.0f, 6000.0f);
    allyBeacon(2000.0f, 1900.0f);
    const std::vector<std::string> refused = step(280);
    EXPECT_NE(
        std::find(refused.begin(), refused.end(), "KIMARKIERUNG 280 spieler 2 von 1 art hilfe ort 2000 1900 abgelehnt"),
        refused.end());
}

TEST_F(CommanderBeaconTest, AFollowedBeaconIsReachedOnlyByTheAttackingArmyWithNoEnemyLeftNearIt)
{
    Object* unit = place("Rifle", computer(), 3000.0f, 3201.0f);
    allyBeacon(3000.0f, 3000.0f);
    step(100);
    ASSERT_NE(commander().getFollowBeaconId(), INVALID_ID);
    commander().m_attackTargetPlayer = enemy().getPlayerIndex();

    // Stage 1 is the gathering. The unit is then put right on the beacon, so the stage alone keeps
    // it from counting as reached.
    commander().attackWith({unit->getID()}, 1);
    unit->setPosition({3000.0f, 3000.0f, 0.0f});
    EXPECT_TRUE(step(160).empty()) << "gathering";
    // Stage 2 is the attack itself, and now the distance decides: 201 is too far, 200 further down
    // is near enough.
    commander().attackWith({unit->getID()}, 2);
    unit->setPosition({3000.0f, 3201.0f, 0.0f});
    EXPECT_TRUE(step(220).empty()) << "201 from it";
    unit->setPosition({3000.0f, 3200.0f, 0.0f});
    AICommanderPlayer::Sighting seen;
    seen.id = place("Yard", enemy(), 3000.0f, 3349.0f)->getID();
    seen.ownerIndex = enemy().getPlayerIndex();
    seen.position = {3000.0f, 3349.0f, 0.0f};
    seen.isStructure = true;
    commander().m_sightings.push_back(seen);
    EXPECT_TRUE(step(280).empty()) << "an enemy object remembered within 350";
    // The remembered position moves out to 350 while the Yard itself still stands 349 away, so the
    // step goes by the sighting and not by the object.
    commander().m_sightings.back().position.y = 3350.0f;
    EXPECT_EQ(step(340), (std::vector<std::string>{"KIMARKIERUNG 340 spieler 2 ziel_ende erreicht"}));
    EXPECT_EQ(commander().getFollowBeaconId(), INVALID_ID);
}

TEST_F(CommanderBeaconTest, TheOwnHelpBeaconFollowsTheBaseThreat)
{
    commander().placeBase({5000.0f, 5000.0f, 0.0f}, 300.0f);
    std::vector<Object*> attackers{place("Cheap", enemy(), 5100.0f, 5000.0f),
                                   place("Guard", enemy(), 5000.0f, 5100.0f)};
    EXPECT_TRUE(step(100).empty()) << "1,199";
    attackers.push_back(place("Scout", enemy(), 5000.0f, 4900.0f)); // 1,499
    // Removed attackers stay in the list as stale pointers, which keeps the indexes below valid: 1
    // is the Guard worth 600, 2 and 3 are the Scouts worth 300 each. The Cheap one counted 599.
    remove(attackers[0]);                                           // 900
    attackers.push_back(place("Scout", enemy(), 4900.0f, 5000.0f)); // 1,200
    const std::vector<std::string> placed = step(160);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].rfind("KIMARKIERUNG 160 spieler 2 setzt hilfe ort ", 0), 0u) << placed[0];
    // Setting and removing the beacon have different limits: it is set at 1,200, stays while 300
    // is left and goes at zero. A threat that wavers around 1,200 therefore does not make it come
    // and go.
    remove(attackers[1]); // 600
    remove(attackers[2]); // 300
    EXPECT_TRUE(step(220).empty()) << "300 keeps it";
    remove(attackers[3]);
    EXPECT_EQ(step(280), (std::vector<std::string>{"KIMARKIERUNG 280 spieler 2 entfernt abgewehrt"}));
}

TEST_F(CommanderBeaconTest, OwnBeaconsExpireAndGoWithoutAHumanAlly)
{
    harness.logic.setFrame(100); // a retreat beacon of frame 100 lasts 600 frames
    commander().placeBeacon({4000.0f, 4000.0f, 0.0f}, 2, 700);
    // Reads and drops what placing the beacon has written, so the results below hold the removal
    // alone.
    linesStarting("KIMARKIERUNG ");
    EXPECT_TRUE(step(699).empty());
    EXPECT_EQ(step(700), (std::vector<std::string>{"KIMARKIERUNG 700 spieler 2 entfernt abgelaufen"}));

    // The ally turns enemy: every kind goes at the next step, each for its own reason.
    human().setPlayerRelationship(&computer(), ENEMIES);
    commander().placeBase({5000.0f, 5000.0f, 0.0f}, 300.0f);
    struct Case {
        int32_t kind;
        uint32_t expiry;
        const char* line;
    };
    // An expiry of 0 means that the beacon does not run out. The first case would also qualify for
    // abgewehrt, as the third one shows, yet it reports abgelaufen: the expiry is looked at before
    // the reasons of the kind.
    const Case cases[] = {{1, 800, "KIMARKIERUNG 800 spieler 2 entfernt abgelaufen"},
                          {3, 0, "KIMARKIERUNG 800 spieler 2 entfernt hilfe_ende"},
                          {1, 0, "KIMARKIERUNG 800 spieler 2 entfernt abgewehrt"},
                          {0, 0, "KIMARKIERUNG 800 spieler 2 entfernt kein_partner"}};
    for (const Case& c : cases) {
        // The frame goes back for each case, so that the beacon is placed before the expiry frame
        // of 800.
        harness.logic.setFrame(790);
        commander().placeBeacon({4000.0f, 4000.0f, 0.0f}, c.kind, c.expiry);
        linesStarting("KIMARKIERUNG ");
        EXPECT_EQ(step(800), (std::vector<std::string>{c.line}));
        EXPECT_EQ(commander().getOwnBeaconId(), INVALID_ID);
    }
    EXPECT_TRUE(step(900).empty()) << "nothing left to do";
}

} // namespace
