// The commander's attack: the units it takes, the gathering's minimums and completion, the launch
// beside allied commanders, the forecasts that hold or end it, reinforcements, targets and the end.

#include "Tests/GameEngine/GameLogic/AI/CommanderWorld.h"

#include "GameEngine/GameLogic/Object/Update/AICommand.h"

namespace {

using namespace Tests;

// Hard commander 2 with its base at (1000, 1000), radius 300, and its ally, commander 3, against
// player 1, whose structure at (3000, 1000) both remember. No grace period.
class CommanderAttackTest : public CommanderWorld {
protected:
    // The call to start() builds the whole world while the member self is being initialised. The
    // body runs after all members, so enemyHut and ally are set by then. The ally only remembers
    // the structure; it gets no base and no focus.
    CommanderAttackTest() : self(start())
    {
        prepare(self);
        ally.remember(enemyHut->getID(), 1, *enemyHut->getPosition(), true);
    }
    // The base, the focus on player 1 and its structure remembered.
    void prepare(TestCommander& commander)
    {
        // Gathering points are reckoned from this base: centre 1000 + radius 300 + 250 towards the
        // target gives x = 1550. It is also where an ended attack is sent.
        commander.placeBase({1000.0f, 1000.0f, 0.0f}, 300.0f);
        commander.setFocus(&player(1));
        commander.remember(enemyHut->getID(), 1, *enemyHut->getPosition(), true);
    }
    // A new commander of player 2 in place of the last, prepared.
    TestCommander& fresh()
    {
        // Work with the returned commander from here on, not with self. The units of player 2 stay
        // in the world, so tests that loop kill their army at the end of each case.
        TestCommander& made = commanderOf(2);
        prepare(made);
        return made;
    }
    // Runs inside the initialiser of self. It must set allyCommander before it returns, because
    // the member ally is bound from that pointer right afterwards.
    TestCommander& start()
    {
        makePlayers({{"PlyrOne", true}, {"PlyrTwo", false}, {"PlyrThree", false}});
        relate(1, 2, ENEMIES);
        relate(1, 3, ENEMIES);
        relate(2, 3, ALLIES);
        enemyHut = unit(1, "Hut", 3000.0f, 1000.0f);
        unit(3, "Hut", 1000.0f, 3000.0f);
        allyCommander = &commanderOf(3);
        return commanderOf(2);
    }
    // Units of the base that stay at home (busy), holding the reserve's share of the army.
    void reserve(int count)
    {
        // Busy units are not chosen but their value counts. Six idle Rovers alone (5,400) would
        // allow 0.7 x 5,400 = 3,780, only four of them; with six busy ones it is 7,560 and all six
        // may go.
        for (Object* kept : units(2, "Rover", count, 1000.0f, 1000.0f))
            aiOf(kept).idle = false;
    }
    // A gathering of `count` Rovers at the base, begun at `frame`.
    std::vector<Object*> gathering(int count, uint32_t frame)
    {
        // The army stays idle so that it can be chosen. The clock is set before the start because
        // the frame of the start is what later waits are counted from.
        std::vector<Object*> army = units(2, "Rover", count, 1000.0f, 1000.0f);
        reserve(count);
        at(frame);
        EXPECT_TRUE(self.startGathering());
        return army;
    }
    void moveAll(const std::vector<Object*>& army, float x, float y)
    {
        for (Object* unit : army)
            unit->setPosition({x, y, 0.0f});
    }
    // An attack of `count` Rovers at (2000, 1000) on player 1's structure, launched at `frame`; its
    // units busy unless `idle`.
    std::vector<Object*> attacking(TestCommander& commander, int count, uint32_t frame, bool idle = false)
    {
        // Writes the state of a launched attack straight into the commander, skipping gathering
        // and launch. The start value is 900 a Rover, so units killed afterwards show as losses
        // against it, and the wait for reinforcements also counts from this frame.
        std::vector<Object*> army = units(2, "Rover", count, 2000.0f, 1000.0f);
        for (Object* unit : army)
            aiOf(unit).idle = idle;
        commander.m_attackUnits = idsOf(army);
        commander.m_attackPhase = 2;
        commander.m_attackTargetPlayer = 1;
        commander.m_attackPhaseStartFrame = frame;
        commander.m_attackReinforceFrame = frame;
        commander.m_attackStartValue = 900.0f * static_cast<float>(count);
        commander.m_attackTargetId = enemyHut->getID();
        commander.m_attackTargetPosition = *enemyHut->getPosition();
        return army;
    }
    // A planner result of that input frame.
    static PlannerResult result(uint32_t inputFrame)
    {
        PlannerResult made;
        made.inputFrame = inputFrame;
        return made;
    }
    // A result of that input frame forecasting the enemy's win at its suggested target, at 0.79.
    static PlannerResult losingForecast(uint32_t inputFrame)
    {
        // The id 77 is not taken from an object made here; the gathering still treats the forecast
        // as a warning.
        PlannerResult made = result(inputFrame);
        made.attackChoiceId = 77;
        made.attackChoiceWinner = 1;
        made.attackChoiceRatio = 0.79f;
        return made;
    }
    std::string lastLine(const char* prefix)
    {
        // Reading takes the lines out of the log, so a second call finds only what was written
        // since. Tests that need two lines of one step keep the result of a single read. With
        // nothing written this gives an empty string.
        const std::vector<std::string> found = lines(prefix);
        return found.empty() ? std::string() : found.back();
    }

    // The order of these four members matters. The two pointers come first, so their nullptr is
    // set before start() fills them in; ally comes last, since it dereferences allyCommander. With
    // self in front, the initialisers would wipe what start() had stored.
    Object* enemyHut = nullptr;
    TestCommander* allyCommander = nullptr;
    TestCommander& self;
    TestCommander& ally = *allyCommander;
};

TEST_F(CommanderAttackTest, UnitsAreTakenWithinTheDeployableValueInListOrderAndNeverPast80)
{
    Object* grunt = unit(2, "Grunt", 1000.0f, 1000.0f);
    Object* buggy = unit(2, "Buggy", 1000.0f, 1000.0f);
    Object* rover = unit(2, "Rover", 1000.0f, 1000.0f);
    ASSERT_EQ(firstListed({rover, buggy, grunt}), rover) << "the list holds the newest first";
    Object* kept = unit(2, "Buggy", 1000.0f, 1000.0f);
    // Busy, so not chosen, but its 500 still counts in the army's value, just as the 600 of the
    // disabled Striker below does.
    aiOf(kept).idle = false;
    unit(2, "Striker", 1000.0f, 1000.0f)->setDisabled(DISABLED_EMP);
    // 30 % of every combat unit's value stays home.
    EXPECT_FLOAT_EQ(self.selectAttackUnits(1e9f).deployable, 0.7f * (100.0f + 500.0f + 900.0f + 500.0f + 600.0f));
    // Within 1,000 the Rover fits, the Buggy does not and is skipped, the Grunt fills it exactly.
    AICommanderPlayer::AttackSelection taken = self.selectAttackUnits(1000.0f);
    EXPECT_EQ(taken.units, (std::vector<Object*>{rover, grunt}));
    EXPECT_EQ(taken.value, 1000.0f);

    // Assigned units weigh against the share: a negative deployable value takes nothing.
    self.m_attackUnits = idsOf(units(2, "Heavy", 4, 1000.0f, 1000.0f));
    taken = self.selectAttackUnits(1e9f);
    EXPECT_FLOAT_EQ(taken.deployable, 0.7f * 10600.0f - 8000.0f);
    EXPECT_TRUE(taken.units.empty());

    // 78 in the attack: two more at most.
    self.m_attackUnits.assign(78, static_cast<ObjectID>(99999));
    reserve(40);
    units(2, "Grunt", 5, 1000.0f, 1000.0f);
    EXPECT_EQ(self.selectAttackUnits(1e9f).units.size(), 2u);
}

TEST_F(CommanderAttackTest, TheEarlyGatheringNeedsFourUnitsAndTheFullMinimumFromFrame14400)
{
    struct Case {
        uint32_t featuresOff;
        uint32_t frame;
        bool starts;
    };
    // Four Rovers (3,600): below six units and 5,000, above min(6, 4) and min(5,000, 2,500).
    const Case cases[] = {{0x1800, 14399, true}, {0x1800, 14400, false}, {0x3800, 14399, false}};
    // The case with the exact log line has to come first. Only the army is killed after each case
    // while the four busy Rovers stay: the first case has 8 x 900 x 0.7 = 5,040 deployable, the
    // second would already have 7,560.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        TestCommander& next = fresh();
        log.global.aiFeaturesOff = c.featuresOff;
        std::vector<Object*> army = units(2, "Rover", 4, 1000.0f, 1000.0f);
        reserve(4);
        at(c.frame);
        EXPECT_EQ(next.startGathering(), c.starts);
        if (c.starts) {
            EXPECT_EQ(lastLine("KIANGRIFF "),
                      "KIANGRIFF 14399 spieler 2 sammeln gegner 1 einheiten 4 wert 3600 einsetzbar 5040 ort 1550 1000");
        }
        for (Object* unit : army)
            kill(unit);
    }
}

TEST_F(CommanderAttackTest, AGatheringIsCompleteAt70PercentNearItsPointOrAfter1200Frames)
{
    std::vector<Object*> army = gathering(6, 1000);
    EXPECT_EQ(self.m_attackPhase, 1);
    EXPECT_EQ(self.m_gatherPosition.x, 1550.0f) << "the base radius + 250 towards the target";
    for (Object* unit : army) {
        EXPECT_EQ(aiOf(unit).commands.back().command, AICMD_ATTACK_MOVE_TO_POSITION);
        EXPECT_FALSE(aiOf(unit).recruitable);
    }
    // 1,199 frames after the start. The army still stands at the base, 550 from its point, so only
    // the time can complete this gathering.
    at(2199);
    self.updateGathering(nullptr);
    EXPECT_FALSE(self.m_attackGathered);
    EXPECT_EQ(self.m_attackPhase, 1);
    at(2200);
    self.updateGathering(nullptr);
    EXPECT_EQ(self.m_attackPhase, 2) << "1,200 frames";
    EXPECT_EQ(lastLine("KIANGRIFF "),
              "KIANGRIFF 2200 spieler 2 los allein gegner 1 einheiten 6 wert 5400 ziel 3000 1000");

    // Another gathering, five of six units (83 %) at the point: complete at once.
    self.endAttack("zeit");
    // An ended attack makes its units recruitable again. Left alive, they would join the next
    // gathering and spoil the share of five in six.
    for (Object* unit : army)
        kill(unit);
    army = gathering(6, 5000);
    // Five Rovers are put 440 beside the point, which still counts as near; the sixth stays at the
    // base. It is complete after 60 frames, long before the 1,200.
    moveAll({army.begin(), army.begin() + 5}, 1550.0f, 1440.0f);
    at(5060);
    self.updateGathering(nullptr);
    EXPECT_EQ(self.m_attackPhase, 2);
}

TEST_F(CommanderAttackTest, AlliedCommandersOnTheSameTargetLaunchTogether)
{
    struct Case {
        int32_t allyPhase;
        uint32_t allyStart;
        bool allyGathered;
        uint32_t frame;     // of the step; the gathering began at 1,000 and has gathered
        const char* launch; // nullptr: it waits
    };
    const Case cases[] = {
        {2, 1000, false, 2200, "mit_verbuendetem"}, // launched 1,200 frames ago
        {2, 999, false, 2200, "allein"},            // 1,201 frames ago
        {1, 900, true, 2200, "zange"},
        {1, 900, false, 3249, nullptr}, // still gathering: wait up to 2,250 frames
        {1, 900, false, 3250, "allein"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        TestCommander& next = fresh();
        // Placed right at the gathering point, so the gathering is complete and only the ally's
        // state decides between launching and waiting.
        std::vector<Object*> army = units(2, "Rover", 6, 1550.0f, 1000.0f);
        reserve(6);
        at(1000);
        ASSERT_TRUE(next.startGathering());
        // The ally's commander is kept through all cases, so each case writes its whole state
        // anew, after the start of the gathering and before the step that looks at it.
        ally.m_attackPhase = c.allyPhase;
        ally.m_attackTargetPlayer = 1;
        ally.m_attackPhaseStartFrame = c.allyStart;
        ally.m_attackGathered = c.allyGathered;
        // Read only to take the line of the gathering's start out of the log. Otherwise the
        // waiting case would find that line instead of nothing.
        lines("KIANGRIFF ");
        at(c.frame);
        next.updateGathering(nullptr);
        const std::string launched = lastLine("KIANGRIFF ");
        if (c.launch == nullptr)
            EXPECT_EQ(launched, "");
        else
            EXPECT_NE(launched.find(std::string(" los ") + c.launch + " "), std::string::npos) << launched;
        for (Object* unit : army)
            kill(unit);
    }
}

TEST_F(CommanderAttackTest, AForecastWarningHoldsTheArmyThenEndsItTooWeakWithAMinimumForTheNext)
{
    // The input frame equals the start of the gathering, which is still recent enough for the
    // warning to count.
    PlannerResult warning = losingForecast(1000);
    std::vector<Object*> army = gathering(6, 1000);
    moveAll(army, 1550.0f, 1000.0f);
    at(3399);
    self.updateGathering(&warning);
    EXPECT_EQ(self.m_attackPhase, 1) << "it waits";
    // 2,400 frames after the start the waiting is over; the log gives them as 80 seconds of 30
    // frames.
    at(3400);
    self.updateGathering(&warning);
    EXPECT_EQ(self.m_attackPhase, 0);
    const std::vector<std::string> written = lines("KIANGRIFF ");
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[written.size() - 2],
              "KIANGRIFF 3400 spieler 2 ende zu_schwach phase 1 dauer 80 wert 5400 start 5400");
    EXPECT_EQ(written.back(), "KIANGRIFF 3400 spieler 2 erst_ab wert 7020 bis 8800");
    EXPECT_FLOAT_EQ(self.m_nextAttackMinValue, 1.3f * 5400.0f);
    // The two 5,400 are different things: above it is the value of six Rovers, here it is a span
    // of frames. The minimum therefore ends at 8,800.
    EXPECT_EQ(self.m_nextAttackMinValueUntil, 3400u + 5400u);

    // The next gathering needs 1.3 x 5,400 until then.
    at(3400 + 5399);
    EXPECT_FALSE(self.startGathering());
    at(3400 + 5400);
    EXPECT_TRUE(self.startGathering());

    // A result older than the gathering counts for nothing; "zuschwach" off launches anyway.
    self.endAttack("zeit");
    // After frame 14,400 the full minimum holds, six units and 5,000, which the six Rovers just
    // meet with 5,400.
    at(20000);
    ASSERT_TRUE(self.startGathering());
    moveAll(army, 1550.0f, 1000.0f);
    // 3,000 frames after the start, past the 2,400 at which a warning that counted would have
    // ended the gathering. The warning is still the one of frame 1,000.
    at(23000);
    self.updateGathering(&warning);
    EXPECT_EQ(self.m_attackPhase, 2) << "a result from before the gathering";
    self.endAttack("zeit");
    log.global.aiFeaturesOff = 0x3800 | 0x8;
    // Made as recent as the new gathering, so that its age can't be the reason for the launch;
    // only the switched-off bit 0x8 can.
    warning.inputFrame = 30000;
    at(30000);
    ASSERT_TRUE(self.startGathering());
    moveAll(army, 1550.0f, 1000.0f);
    at(33000);
    self.updateGathering(&warning);
    EXPECT_EQ(self.m_attackPhase, 2);
}

TEST_F(CommanderAttackTest, WithErstabOffAFailedAttackSetsNoMinimum)
{
    // Same course as the failed gathering before, but with the bit 0x4 off the line of the end
    // stays the last one and no "erst_ab" follows.
    log.global.aiFeaturesOff = 0x3800 | 0x4;
    PlannerResult warning = losingForecast(1000);
    std::vector<Object*> army = gathering(6, 1000);
    moveAll(army, 1550.0f, 1000.0f);
    at(3400);
    self.updateGathering(&warning);
    EXPECT_EQ(self.m_attackPhase, 0);
    const std::vector<std::string> written = lines("KIANGRIFF ");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), "KIANGRIFF 3400 spieler 2 ende zu_schwach phase 1 dauer 80 wert 5400 start 5400");
    EXPECT_EQ(self.m_nextAttackMinValue, 0.0f);
}

TEST_F(CommanderAttackTest, TwoBadForecastsAfterLossesEndTheAttack)
{
    struct Case {
        const char* what;
        uint32_t featuresOff;
        int losses; // of ten Rovers
        float ratio;
        bool sameResultTwice;
        bool ends;
    };
    // Each case with ratio 0.5 turns on the losses: 20 % of ten Rovers suffices, 10 % does not.
    // Below 0.4 no loss is needed. Normally two different results must agree; with 0x2 off a
    // single one ends the attack, and with 0x1 off even heavy losses and 0.3 do not.
    const Case cases[] = {
        {"no loss", 0x3800, 0, 0.5f, false, false},
        {"lost 20 %", 0x3800, 2, 0.5f, false, true},
        {"lost 10 %", 0x3800, 1, 0.5f, false, false},
        {"ratio below 0.4", 0x3800, 0, 0.39f, false, true},
        {"one result seen twice", 0x3800, 0, 0.39f, true, false},
        {"bestaetigen off: one suffices", 0x3800 | 0x2, 0, 0.69f, true, true},
        {"prognose off", 0x3800 | 0x1, 2, 0.3f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCommander& next = fresh();
        log.global.aiFeaturesOff = c.featuresOff;
        std::vector<Object*> army = attacking(next, 10, 1000);
        // Killed after the start value of 9,000 is set, so two dead Rovers are a loss of 1,800, or
        // 20 %.
        for (int i = 0; i < c.losses; ++i)
            kill(army[static_cast<std::size_t>(i)]);
        // Newer than the launch at 1,000. A running attack is judged here by the attackPlace
        // fields, while the gathering tests use the attackChoice ones.
        PlannerResult bad = result(1030);
        bad.attackLocalEnemyHealth = 100;
        bad.attackPlaceWinner = 1;
        bad.attackPlaceRatio = c.ratio;
        at(1060);
        next.updateAttack(&bad);
        // The input frame is what tells results apart. Left unchanged, the second step sees the
        // same result again and it counts only once.
        if (!c.sameResultTwice)
            bad.inputFrame = 1060;
        at(1120);
        // With one result sufficing, the attack is already over after the first step and must not
        // be updated again.
        if (next.m_attackPhase == 2)
            next.updateAttack(&bad);
        EXPECT_EQ(next.m_attackPhase == 0, c.ends);
        const std::vector<std::string> written = lines("KIANGRIFF ");
        if (c.ends) {
            // The first line is checked, not the last, because a failed attack may write its
            // "erst_ab" line after the end.
            ASSERT_FALSE(written.empty());
            EXPECT_NE(written.front().find(" ende prognose phase 2 "), std::string::npos) << written.front();
        }
        // The first ones, as many as the case's losses, are dead already, so the clean-up begins
        // behind them.
        for (std::size_t i = static_cast<std::size_t>(c.losses); i < army.size(); ++i)
            kill(army[i]);
    }
}

TEST_F(CommanderAttackTest, AReinforcementOf2500GoesToTheArmysCentre)
{
    for (const bool enough : {false, true}) {
        SCOPED_TRACE(enough);
        TestCommander& next = fresh();
        std::vector<Object*> army = attacking(next, 10, 1000);
        // Keeps the share at home from being the limit: 0.7 x (9,000 + 9,000 + 2,500) = 14,350,
        // less the 9,000 out leaves 5,350, more than the 2,500 to be sent.
        reserve(10);
        // 2,500 or 2,499 of idle units at home.
        std::vector<Object*> home = units(2, "Buggy", 4, 1000.0f, 1000.0f);
        // Four Buggies make 2,000; the fifth unit brings 500 or, as a Cart, 499. One point of
        // value is the whole difference between the two rounds.
        home.push_back(unit(2, enough ? "Buggy" : "Cart", 1000.0f, 1000.0f));
        at(1599);
        next.updateAttack(nullptr);
        EXPECT_TRUE(aiOf(home[0]).commands.empty()) << "599 frames after the launch";
        // 600 frames after the launch, the first at which a reinforcement may go.
        at(1600);
        next.updateAttack(nullptr);
        if (enough) {
            EXPECT_EQ(next.m_attackUnits.size(), 15u);
            EXPECT_EQ(aiOf(home[4]).commands.back().position.x, 2000.0f) << "to the army, not the target";
            // The reinforcement is added to the start value, 9,000 + 2,500, so later losses are
            // measured against the larger army.
            EXPECT_EQ(next.m_attackStartValue, 11500.0f);
            EXPECT_EQ(lastLine("KIANGRIFF "), "KIANGRIFF 1600 spieler 2 nachschub einheiten 5 wert 2500");
        } else {
            EXPECT_EQ(next.m_attackUnits.size(), 10u);
            EXPECT_TRUE(aiOf(home[4]).commands.empty());
        }
        for (Object* gone : army)
            kill(gone);
        for (Object* gone : home)
            kill(gone);
    }
}

TEST_F(CommanderAttackTest, AFollowedBeaconWithoutSightingsIsItselfTheTargetAndKeepsThePlannersTargetOut)
{
    self.m_followBeaconFrame = 10;
    // The beacon names no enemy. The attack still goes against player 1, the commander's focus, as
    // the launch line below shows.
    self.m_followBeaconEnemy = -1;
    self.m_followBeaconPosition = {2500.0f, 2500.0f, 0.0f};
    std::vector<Object*> army = gathering(6, 1000);
    EXPECT_NE(lastLine("KIANGRIFF ").find(" eingeladen"), std::string::npos) << "a beacon invites";
    // The point is read from the commander instead of written as 1550, since the target is now the
    // beacon and no longer the structure to the east.
    moveAll(army, self.m_gatherPosition.x, self.m_gatherPosition.y);
    at(1060);
    self.updateGathering(nullptr);
    ASSERT_EQ(self.m_attackPhase, 2);
    // The target is a bare position without an object behind it.
    EXPECT_EQ(self.m_attackTargetId, INVALID_ID);
    EXPECT_EQ(lastLine("KIANGRIFF "),
              "KIANGRIFF 1060 spieler 2 los allein gegner 1 einheiten 6 wert 5400 ziel 2500 2500");

    // The suggestion is valid in itself, as the last step shows when it is accepted. Until then
    // only the followed beacon keeps it out.
    PlannerResult suggestion = result(1060);
    suggestion.attackChoiceId = enemyHut->getID();
    at(2000);
    self.updateAttack(&suggestion);
    EXPECT_TRUE(lines("KIZIEL ").empty());
    EXPECT_EQ(self.m_attackTargetPosition.x, 2500.0f);

    // Without the beacon the planner's target is taken.
    self.m_followBeaconFrame = 0;
    at(2060);
    self.updateAttack(&suggestion);
    // Only the id was set in the suggestion, so the winner -1 and the ratio 0.00 are simply the
    // defaults of a planner result.
    EXPECT_EQ(lines("KIZIEL "),
              std::vector<std::string>{"KIZIEL 2060 spieler 2 ziel Hut id " + std::to_string(enemyHut->getID()) +
                                       " sieger -1 verhaeltnis 0.00 weg_bedrohung 0"});
    EXPECT_EQ(self.m_attackTargetId, enemyHut->getID());
}

TEST_F(CommanderAttackTest, TheEndCountsWholeSecondsAndSendsTheArmyHome)
{
    std::vector<Object*> army = attacking(self, 6, 1000);
    // 899 frames are 29.97 seconds and are logged as 29: the rest is cut off, not rounded.
    at(1899);
    self.endAttack("gegner_besiegt");
    EXPECT_EQ(lastLine("KIANGRIFF "),
              "KIANGRIFF 1899 spieler 2 ende gegner_besiegt phase 2 dauer 29 wert 5400 start 5400");
    EXPECT_TRUE(self.m_attackUnits.empty());
    EXPECT_EQ(aiOf(army[0]).commands.back().position.x, 1000.0f) << "home";
    // The units are free for other tasks again, which is why a following gathering can take the
    // same ones.
    EXPECT_TRUE(aiOf(army[0]).recruitable);
    EXPECT_EQ(self.getAttackPhase(), 0);
    // Beating the enemy is no failure, so the next attack has no raised minimum, unlike after
    // "zu_schwach".
    EXPECT_EQ(self.m_nextAttackMinValue, 0.0f) << "no failed attack";
}

} // namespace
