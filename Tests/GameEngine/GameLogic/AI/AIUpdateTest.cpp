// The unit AI module and its state machine: the machine's goal data, temporary state and wake-ups;
// the idle, face, wait and busy states; orders and who may give them; the frame update and the
// dying unit; moods and locomotor sets; the module's save, checksum and post-load reservations.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/Object/Locomotor.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferCRC.h"
#include "Tests/Support/LocomotorFakes.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Records the goal-cell reservations asked of it.
class ReservingPathfinder : public RecordingPathfinder {
public:
    void reserveGoalCells(Object&, const Coord3D& position, int32_t) override { reserved.push_back(position); }
    std::vector<Coord3D> reserved;
};

class AIUpdateTest : public ::testing::Test {
protected:
    AIUpdateTest()
    {
        h.logic.modules.registerModuleKind(&AIUpdate::createInstance, &createModuleDataOf<AIUpdateModuleData>,
                                           MODULE_KIND_BEHAVIOR, "AIUpdateInterface", MODULE_IFACE_UPDATE);
        EXPECT_EQ(h.loadLocomotors("Locomotor Pivot\n  Surfaces = GROUND\n  Speed = 20\n  MinSpeed = 0\nEnd\n"
                                   "Locomotor Car\n  Surfaces = GROUND\n  Speed = 30\n  MinSpeed = 5\nEnd\n"
                                   "Locomotor Fast\n  Surfaces = GROUND\n  Speed = 60\nEnd\n"
                                   "Locomotor Runner\n  Surfaces = GROUND\n  Speed = 40\nEnd\n"),
                  ErrorCode{})
            << h.message;
        h.logic.load(unit("Grunt", "    AutoAcquireEnemiesWhenIdle = YES\n    MoodAttackCheckRate = 2000\n",
                          "  Locomotor = SET_NORMAL Pivot\n  Locomotor = SET_NORMAL_UPGRADED Fast\n"
                          "  Locomotor = SET_PANIC Runner\n") +
                     unit("Driver", "", "  Locomotor = SET_NORMAL Car\n") +
                     unit("Guarded", "    ForbidPlayerCommands = Yes\n", "  Locomotor = SET_NORMAL Pivot\n") +
                     unit("Legless", "", ""));
        h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {400.0f, 300.0f, 100.0f}};
    }

    static std::string unit(const char* name, const std::string& aiFields, const std::string& lines)
    {
        return std::string("Object ") + name + "\n  KindOf = VEHICLE\n  VisionRange = 100\n" +
               "  Body = ActiveBody ModuleTag_Body\n  End\n" + "  Behavior = AIUpdateInterface ModuleTag_AI\n" +
               aiFields + "  End\n" + lines + "End\n";
    }

    AIUpdate& make(const char* name = "Grunt", int32_t player = 0)
    {
        Object* object = h.logic.create(name, h.logic.players.player(player).getDefaultTeam());
        AIUpdate* ai = aiUpdateOf(object);
        EXPECT_NE(ai, nullptr);
        return *ai;
    }

    static AIStateMachine& machine(AIUpdate& ai) { return *ai.getStateMachine(); }
    static AIIdleState& idleState(AIUpdate& ai)
    {
        return *static_cast<AIIdleState*>(machine(ai).internalGetState(AI_IDLE));
    }

    void setFrame(uint32_t frame) { h.logic.logic.setFrame(frame); }

    std::vector<uint8_t> save(AIUpdate& ai)
    {
        const std::string path = folder.path("ai.sav");
        XferSave out;
        out.open(path.c_str());
        ai.xfer(out);
        out.close();
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void load(AIUpdate& ai, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder.path("ai.sav");
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        XferLoad in;
        in.open(path.c_str());
        ai.xfer(in);
        in.close();
    }

    static uint32_t crcOf(AIUpdate& ai)
    {
        SnapshotXfer<XferCRC> crc;
        crc.open("test");
        ai.crc(crc);
        return crc.crcValue();
    }

    LocomotorHarness h;
    TempFolder folder;
};

// --- The machine ---

TEST_F(AIUpdateTest, NewUnitIdlesAndUndefinedIdsEnterIdle)
{
    AIUpdate& ai = make();
    EXPECT_EQ(ai.currentStateId(), AI_IDLE);
    for (StateID id : {StateID{22}, StateID{36}, StateID{AI_ATTACK_OBJECT}}) {
        machine(ai).setState(AI_BUSY);
        machine(ai).setState(id);
        EXPECT_EQ(ai.currentStateId(), AI_IDLE) << id;
    }
}

TEST_F(AIUpdateTest, GoalPathSkipsAnExactRepeatOnly)
{
    AIStateMachine& m = machine(make());
    m.addToGoalPath({1.0f, 2.0f, 3.0f});
    m.addToGoalPath({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(m.getGoalPathSize(), 1);
    m.addToGoalPath({1.0f, 2.0f, 4.0f});
    EXPECT_EQ(m.getGoalPathSize(), 2);
    EXPECT_EQ(m.getGoalPathPosition(-1), nullptr);
    EXPECT_EQ(m.getGoalPathPosition(2), nullptr);
    EXPECT_EQ(m.getGoalPathPosition(1)->z, 4.0f);
}

TEST_F(AIUpdateTest, TemporaryStateRunsInFrontUntilItsEndFrame)
{
    AIUpdate& ai = make();
    AIStateMachine& m = machine(ai);
    m.setState(AI_BUSY);
    setFrame(1000);
    ASSERT_EQ(m.setTemporaryState(AI_WAIT, 600), STATE_CONTINUE);
    EXPECT_EQ(m.getTemporaryStateEndFrame(), 1600u);
    setFrame(1600);
    m.update();
    EXPECT_EQ(m.getTemporaryStateID(), StateID{AI_WAIT});
    setFrame(1601);
    m.update();
    EXPECT_EQ(m.getTemporaryState(), nullptr);
    EXPECT_EQ(ai.currentStateId(), AI_BUSY); // never exited underneath

    // The limit is capped at 1800 frames.
    m.setTemporaryState(AI_WAIT, 5000);
    EXPECT_EQ(m.getTemporaryStateEndFrame(), 1601u + 1800u);

    // A sleep count from the temporary state ends it at once, and the current state runs.
    m.setTemporaryState(AI_IDLE, 600);
    EXPECT_EQ(m.update(), STATE_CONTINUE); // the busy state's answer
    EXPECT_EQ(m.getTemporaryState(), nullptr);
}

TEST_F(AIUpdateTest, ClearOnALockedMachineDropsOnlyTheGoalData)
{
    AIUpdate& ai = make();
    Object* other = h.logic.create("Legless");
    AIStateMachine& m = machine(ai);
    m.setState(AI_BUSY);
    m.setGoalObject(other);
    m.addToGoalPath({5.0f, 5.0f, 0.0f});
    m.setGoalTeam(h.logic.players.player(1).getDefaultTeam());
    m.lock();
    m.clear();
    EXPECT_EQ(ai.currentStateId(), AI_BUSY);
    EXPECT_EQ(m.getGoalObjectID(), other->getID());
    EXPECT_EQ(m.getGoalPathSize(), 0);
    EXPECT_EQ(m.getGoalWaypoint(), nullptr);
    EXPECT_EQ(m.getGoalSquad(), nullptr);
}

TEST_F(AIUpdateTest, StateChangesWakeTheModule)
{
    AIUpdate& ai = make();
    const auto asleep = [&] { ai.setWakeFrame(ai.getObject(), UPDATE_SLEEP_FOREVER); };
    const auto woken = [&] { return ai.getWakeFrameDelay() == UPDATE_SLEEP_NONE; };
    asleep();
    machine(ai).setState(AI_IDLE); // the current id: no wake-up
    EXPECT_FALSE(woken());
    machine(ai).resetToDefaultState();
    EXPECT_TRUE(woken());
    asleep();
    machine(ai).setState(AI_BUSY);
    EXPECT_TRUE(woken());
}

// --- Idle, face, wait and busy ---

TEST_F(AIUpdateTest, EnteringIdleDrawsOneRandomValue)
{
    AIUpdate& ai = make();
    machine(ai).setState(AI_BUSY);
    const RandomState before = getLogicRandomState();
    machine(ai).setState(AI_IDLE);
    const int32_t next = getLogicRandomInt(0, 1000000);
    setLogicRandomState(before);
    getLogicRandomInt(0, 60);
    EXPECT_EQ(getLogicRandomInt(0, 1000000), next);
}

TEST_F(AIUpdateTest, IdleSleepKeepsItsRandomPartWhenAMoodCheckComesFirst)
{
    AIUpdate& ai = make("Driver"); // no auto-acquire: no target search
    setFrame(10);
    idleState(ai).setInitialSleep(17);
    ai.setNextMoodCheckFrame(1000);
    EXPECT_EQ(machine(ai).update(), stateSleep(77));

    machine(ai).setState(AI_BUSY);
    machine(ai).setState(AI_IDLE);
    idleState(ai).setInitialSleep(17);
    ai.setNextMoodCheckFrame(15);
    EXPECT_EQ(machine(ai).update(), stateSleep(5));
    EXPECT_EQ(idleState(ai).getInitialSleep(), 17);
}

TEST_F(AIUpdateTest, IdleFirstUpdateDropsTheLocomotorGoalAndVictim)
{
    AIUpdate& ai = make();
    ai.setLocomotorGoalPosition({1.0f, 1.0f, 0.0f});
    ai.setCurrentVictim(h.logic.create("Legless"));
    machine(ai).update();
    EXPECT_EQ(ai.getLocomotorGoalType(), LOCOMOTOR_GOAL_NONE);
    EXPECT_EQ(ai.getCurrentVictimID(), INVALID_ID);
}

TEST_F(AIUpdateTest, FacePositionSucceedsWhenFacedAndTurnsByMinSpeed)
{
    struct Case {
        const char* type;
        Coord3D target;
        StateReturnType result;
        LocomotorGoalType goal;
    };
    // The unit stands at the origin facing +x.
    const Case cases[] = {
        {"Grunt", {100.0f, 3.0f, 0.0f}, STATE_SUCCESS, LOCOMOTOR_GOAL_NONE},      // 0.03 rad
        {"Grunt", {0.0f, 100.0f, 0.0f}, STATE_CONTINUE, LOCOMOTOR_GOAL_ANGLE},    // MinSpeed 0
        {"Driver", {0.0f, 100.0f, 0.0f}, STATE_CONTINUE, LOCOMOTOR_GOAL_POSITION}, // drives round
    };
    for (const Case& c : cases) {
        AIUpdate& ai = make(c.type);
        ai.clearLocomotorGoal();
        ai.dispatchCommand([&] {
            AICommandRecord face(AICMD_FACE_POSITION, CMD_FROM_SCRIPT);
            face.position = c.target;
            return face;
        }());
        ASSERT_EQ(ai.currentStateId(), AI_FACE_POSITION) << c.type;
        const StateReturnType result = machine(ai).getCurrentState()->update();
        EXPECT_EQ(result, c.result) << c.type;
        EXPECT_EQ(ai.getLocomotorGoalType(), c.goal) << c.type;
        if (c.goal == LOCOMOTOR_GOAL_ANGLE)
            EXPECT_NEAR(ai.getLocomotorGoalData().x, 1.5708f, 1e-3f);
    }
}

TEST_F(AIUpdateTest, FaceObjectFailsWithoutTheObject)
{
    AIUpdate& ai = make();
    AICommandRecord face(AICMD_FACE_OBJECT, CMD_FROM_SCRIPT);
    ai.dispatchCommand(face);
    EXPECT_EQ(ai.currentStateId(), AI_IDLE); // entered, failed, back to idle
}

TEST_F(AIUpdateTest, BusyAndWaitHoldTheUnit)
{
    AIUpdate& ai = make();
    ai.issueCommandType5(CMD_FROM_AI);
    AICommandRecord busy(AICMD_BUSY, CMD_FROM_SCRIPT);
    ai.dispatchCommand(busy);
    EXPECT_TRUE(ai.isBusy());
    EXPECT_FALSE(ai.isIdle());
    machine(ai).setState(AI_WAIT);
    EXPECT_EQ(machine(ai).update(), STATE_CONTINUE);
    EXPECT_EQ(ai.currentStateId(), AI_WAIT);
}

// --- Orders ---

TEST_F(AIUpdateTest, ReservedAndUnknownKindsChangeNothing)
{
    AIUpdate& ai = make();
    machine(ai).setState(AI_BUSY);
    for (int32_t kind : {8, 32, 55, -1}) {
        AICommandRecord record(static_cast<AICommandType>(kind), CMD_FROM_PLAYER);
        ai.dispatchCommand(record);
        EXPECT_EQ(ai.currentStateId(), AI_BUSY) << kind;
        EXPECT_EQ(ai.getLastCommandSource(), CMD_FROM_AI) << kind;
    }
}

TEST_F(AIUpdateTest, WhoMayGiveOrders)
{
    struct Case {
        const char* type;
        PlayerType playerType;
        int32_t attitude;
        AICommandType kind;
        CommandSourceType source;
        bool taken;
    };
    const Case cases[] = {
        {"Guarded", PLAYER_HUMAN, ATTITUDE_NORMAL, AICMD_BUSY, CMD_FROM_PLAYER, false},
        {"Guarded", PLAYER_HUMAN, ATTITUDE_NORMAL, AICMD_BUSY, CMD_FROM_SCRIPT, true},
        {"Grunt", PLAYER_COMPUTER, ATTITUDE_SLEEP, AICMD_MOVE_TO_POSITION, CMD_FROM_SCRIPT, false},
        {"Grunt", PLAYER_COMPUTER, ATTITUDE_SLEEP, AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING, CMD_FROM_SCRIPT, true},
        {"Grunt", PLAYER_HUMAN, ATTITUDE_SLEEP, AICMD_MOVE_TO_POSITION, CMD_FROM_SCRIPT, true},
        {"Grunt", PLAYER_HUMAN, ATTITUDE_SLEEP, AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING, CMD_FROM_SCRIPT, true},
    };
    for (const Case& c : cases) {
        h.logic.players.player(1).type = c.playerType;
        AIUpdate& ai = make(c.type, 1);
        ai.setAttitude(c.attitude);
        AICommandRecord record(c.kind, c.source);
        record.position = {50.0f, 50.0f, 0.0f};
        EXPECT_EQ(ai.mayTakeCommand(record), c.taken) << c.type << " " << c.kind;
        ai.dispatchCommand(record);
        EXPECT_EQ(ai.getLastCommandSource() == c.source, c.taken) << c.type << " " << c.kind;
        if (c.taken && c.kind != AICMD_BUSY)
            EXPECT_EQ(machine(ai).getGoalPosition()->x, 50.0f); // kinds 0 and 50 share the handler
    }
}

TEST_F(AIUpdateTest, PlayerMovesOffTheMapAreClampedScriptMovesAreNot)
{
    GlobalData global;
    global.partitionCellSize = 40.0f;
    GlobalData* previous = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    AIUpdate& ai = make();
    AICommandRecord move(AICMD_MOVE_TO_POSITION, CMD_FROM_PLAYER);
    move.position = {-50.0f, 900.0f, 0.0f};
    ai.dispatchCommand(move);
    EXPECT_EQ(machine(ai).getGoalPosition()->x, 20.0f);
    EXPECT_EQ(machine(ai).getGoalPosition()->y, 280.0f);
    move.source = CMD_FROM_SCRIPT;
    ai.dispatchCommand(move);
    EXPECT_EQ(machine(ai).getGoalPosition()->x, -50.0f);
    EXPECT_EQ(machine(ai).getGoalPosition()->y, 900.0f);
    TheWritableGlobalData = previous;
}

TEST_F(AIUpdateTest, AttackWithoutObjectLeavesTheMachineAlone)
{
    AIUpdate& ai = make();
    machine(ai).setState(AI_BUSY);
    machine(ai).addToGoalPath({1.0f, 1.0f, 0.0f});
    AICommandRecord attack(AICMD_ATTACK_OBJECT, CMD_FROM_SCRIPT);
    ai.dispatchCommand(attack);
    EXPECT_EQ(ai.currentStateId(), AI_BUSY);
    EXPECT_EQ(machine(ai).getGoalPathSize(), 1);
}

TEST_F(AIUpdateTest, GuardOrderWhileGuardingChangesOnlyTheNextKind)
{
    AIUpdate& ai = make();
    AICommandRecord guard(AICMD_GUARD_POSITION, CMD_FROM_SCRIPT);
    ai.dispatchCommand(guard);
    EXPECT_EQ(ai.getGuardTargetKind(), GUARD_TARGET_POSITION);
    AICommandRecord guardObject(AICMD_GUARD_OBJECT, CMD_FROM_SCRIPT);
    guardObject.object = h.logic.create("Legless");
    ai.dispatchCommand(guardObject);
    EXPECT_EQ(ai.getGuardTargetKind(), GUARD_TARGET_POSITION);
    EXPECT_EQ(ai.getNextGuardTargetKind(), GUARD_TARGET_OBJECT);
    ai.advanceGuardTargetKind();
    EXPECT_EQ(ai.getGuardTargetKind(), GUARD_TARGET_OBJECT);
    EXPECT_EQ(ai.getNextGuardTargetKind(), GUARD_TARGET_NONE);
}

// --- Frame update ---

TEST_F(AIUpdateTest, FrameUpdateClampsTheMachineResult)
{
    AIUpdate& ai = make();
    machine(ai).setState(AI_WAIT); // STATE_CONTINUE every frame
    EXPECT_EQ(ai.update(), UPDATE_SLEEP_NONE);
    machine(ai).setState(AI_IDLE);
    idleState(ai).setInitialSleep(0);
    ai.setNextMoodCheckFrame(0);
    ai.setAttitude(ATTITUDE_NORMAL);
    EXPECT_LE(ai.update(), 60); // the idle sleep, never above the movement step's "for ever"
}

TEST_F(AIUpdateTest, DyingUnitEntersDeadAndIgnoresOrders)
{
    AIUpdate& ai = make();
    setFrame(100);
    ai.setWakeFrame(ai.getObject(), UPDATE_SLEEP_FOREVER);
    ai.markAsDead();
    EXPECT_TRUE(ai.getObject()->isEffectivelyDead());
    EXPECT_EQ(ai.getWakeFrame(), 101u);
    setFrame(101);
    EXPECT_EQ(ai.update(), UPDATE_SLEEP_NONE);
    EXPECT_TRUE(machine(ai).isLocked());
    AICommandRecord busy(AICMD_BUSY, CMD_FROM_SCRIPT);
    EXPECT_FALSE(ai.mayTakeCommand(busy));
    ai.dispatchCommand(busy);
    EXPECT_FALSE(ai.isBusy());
    machine(ai).setState(AI_BUSY); // the locked machine keeps its state
    EXPECT_FALSE(ai.isBusy());
}

// --- Moods and locomotors ---

TEST_F(AIUpdateTest, MoodCheckRateAndItsRandomFirstCheck)
{
    AIUpdate& ai = make();
    EXPECT_EQ(ai.getAIUpdateModuleData().getMoodAttackCheckRate(), 60u);
    for (uint32_t trial = 0; trial < 20; ++trial) {
        setFrame(500);
        ai.resetMoodTimer();
        ai.setNextMoodCheckFrame(500);
        ai.getNextMoodTarget(true, false);
        EXPECT_EQ(ai.getNextMoodCheckFrame(), 560u);
        ai.resetMoodTimer();
        setFrame(ai.getNextMoodCheckFrame());
        const uint32_t now = ai.getNextMoodCheckFrame();
        ai.getNextMoodTarget(true, false);
        EXPECT_GE(ai.getNextMoodCheckFrame(), now + 30u);
        EXPECT_LE(ai.getNextMoodCheckFrame(), now + 90u);
        EXPECT_FALSE(ai.isMoodCheckRandomised());
    }
}

TEST_F(AIUpdateTest, SleepingComputerUnitsDoNotLookForTargets)
{
    h.logic.players.player(1).type = PLAYER_COMPUTER;
    AIUpdate& ai = make("Grunt", 1);
    ai.setAttitude(ATTITUDE_SLEEP);
    EXPECT_EQ(ai.getMoodActionFlags(0) & MOOD_ACTION_NO_ATTACK, MOOD_ACTION_NO_ATTACK);
    ai.setNextMoodCheckFrame(0);
    machine(ai).update();
    EXPECT_EQ(ai.getNextMoodCheckFrame(), 0u); // the timer was never consulted
}

TEST_F(AIUpdateTest, LocomotorSetsFollowTheUpgradeOnlyInTheNormalSet)
{
    AIUpdate& legless = make("Legless");
    EXPECT_EQ(legless.getLocomotorSet().size(), 0u);
    EXPECT_EQ(legless.getCurrentLocomotor(), nullptr);

    AIUpdate& ai = make();
    ASSERT_NE(ai.getCurrentLocomotor(), nullptr);
    EXPECT_STREQ(ai.getCurrentLocomotor()->getTemplateName().str(), "Pivot");
    ASSERT_TRUE(ai.chooseLocomotorSet(LOCOMOTORSET_PANIC));
    ai.setUpgradedLocomotor(true);
    EXPECT_STREQ(ai.getCurrentLocomotor()->getTemplateName().str(), "Runner");
    EXPECT_TRUE(ai.chooseLocomotorSet(LOCOMOTORSET_NORMAL));
    EXPECT_EQ(ai.getCurrentLocomotorSetType(), LOCOMOTORSET_NORMAL_UPGRADED);
    EXPECT_STREQ(ai.getCurrentLocomotor()->getTemplateName().str(), "Fast");
    EXPECT_FALSE(ai.chooseLocomotorSet(LOCOMOTORSET_TAXIING));
    EXPECT_EQ(ai.getCurrentLocomotorSetType(), LOCOMOTORSET_NORMAL_UPGRADED);
}

// --- Save ---

TEST_F(AIUpdateTest, WaypointQueueHoldsSixteenAndTheSaveRefusesMore)
{
    AIUpdate& ai = make();
    for (int32_t i = 0; i < AIUpdate::MAX_WAYPOINTS; ++i)
        EXPECT_TRUE(ai.queueWaypoint({static_cast<float>(i), 1.0f, 0.0f}));
    EXPECT_FALSE(ai.queueWaypoint({99.0f, 1.0f, 0.0f}));
    ai.executeWaypointQueue();
    const std::vector<uint8_t> bytes = save(ai);

    AIUpdate& loaded = make();
    load(loaded, bytes);
    ASSERT_EQ(loaded.getWaypointQueueCount(), 16);
    EXPECT_EQ(loaded.getQueuedWaypoint(15).x, 15.0f);
    EXPECT_TRUE(loaded.isWaypointQueueRunning());
    EXPECT_EQ(save(loaded), bytes);

    std::vector<uint8_t> bad = bytes;
    const uint8_t sixteen[] = {16, 0, 0, 0, 0, 0, 0, 0}; // the count, then the first waypoint's x (0.0)
    auto at = std::search(bad.begin(), bad.end(), std::begin(sixteen), std::end(sixteen));
    ASSERT_NE(at, bad.end());
    *at = 17;
    EXPECT_EQ(thrownSaveCode([&] { load(make(), bad); }), SAVE_CODE_INVALID_DATA);
}

TEST_F(AIUpdateTest, ChecksumLeavesOutTheLaterFields)
{
    AIUpdate& ai = make();
    const uint32_t before = crcOf(ai);
    const std::vector<uint8_t> saved = save(ai);
    ai.markMovementStarted(); // the moving flag: a version 6 field
    EXPECT_EQ(crcOf(ai), before);
    EXPECT_NE(save(ai), saved);
    ai.setAttitude(ATTITUDE_ALERT); // a version 4 field
    EXPECT_NE(crcOf(ai), before);
}

TEST_F(AIUpdateTest, LoadedValuesOutOfRangeAreRefused)
{
    AIUpdate& ai = make();
    ai.setAttitude(ATTITUDE_AGGRESSIVE);
    ai.setNextMoodCheckFrame(0x0BADF00D);
    std::vector<uint8_t> bytes = save(ai);
    // The attitude (2) sits just before the next mood check frame.
    const uint8_t pattern[] = {2, 0, 0, 0, 0x0D, 0xF0, 0xAD, 0x0B};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(at, bytes.end());
    *at = 3;
    EXPECT_EQ(thrownSaveCode([&] { load(make(), bytes); }), SAVE_CODE_INVALID_DATA);
}

TEST_F(AIUpdateTest, LoadPostProcessReservesTheSavedGoalCellAgain)
{
    ReservingPathfinder pathfinder;
    h.logic.ai.installedPathfinder = &pathfinder;
    AIUpdate& ai = make();
    ai.setReservedGoalCell({12, 7});
    const std::vector<uint8_t> bytes = save(ai);
    AIUpdate& loaded = make();
    load(loaded, bytes);
    loaded.loadPostProcess();
    ASSERT_EQ(pathfinder.reserved.size(), 1u);
    EXPECT_EQ(pathfinder.reserved[0].x, 122.5f);
    EXPECT_EQ(pathfinder.reserved[0].y, 72.5f);
    EXPECT_EQ(loaded.getReservedGoalCell().x, -1);
    h.logic.ai.installedPathfinder = nullptr;
}

TEST_F(AIUpdateTest, IdleWorldSavesTheSameBytesAfterALoad)
{
    std::vector<AIUpdate*> units;
    for (int32_t i = 0; i < 4; ++i)
        units.push_back(&make(i % 2 == 0 ? "Grunt" : "Driver"));
    for (int32_t frame = 0; frame < 5; ++frame)
        h.logic.runFrame();
    for (AIUpdate* ai : units) {
        const std::vector<uint8_t> bytes = save(*ai);
        AIUpdate& copy = make(ai->getObject()->getTemplate()->getName().str());
        load(copy, bytes);
        EXPECT_EQ(save(copy), bytes);
    }
}

} // namespace
