// The unit AI module and its state machine: the machine's goal data, temporary state and wake-ups;
// the idle, face, wait and busy states; orders and who may give them; the frame update and the
// dying unit; moods and locomotor sets; the module's save, checksum and post-load reservations.
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AIGuardStates.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferCRC.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/Support/CommandStores.h"
#include "Tests/Support/LocomotorFakes.h"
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

// Records the goal-cell reservations asked of it; once a reservation was made the goal cell's
// position is `goalCell`, and a cell's centre is `cellCentre`.
class ReservingPathfinder : public RecordingPathfinder {
public:
    // Keeps only the position, in call order, so tests can tell the first reservation from the
    // second.
    void reserveGoalCells(Object&, const Coord3D& position, int32_t) override { reserved.push_back(position); }
    // Answers false with a zeroed position until `reserved` has an entry. A test may push an entry
    // by hand to pretend that an earlier reservation exists.
    bool goalCellPosition(const Object&, Coord3D& out) const override
    {
        out = reserved.empty() ? Coord3D{} : goalCell;
        return !reserved.empty();
    }
    // Ignores the position passed in and returns a fixed point far from `goalCell`, so the result
    // shows which of the two the caller chose.
    void snapToCellCentre(const Object&, Coord3D& position) const override { position = cellCentre; }
    // Ids are stored instead of pointers, so the list stays comparable after the object is gone.
    void removeUnitReservations(Object& object) override { removed.push_back(object.getID()); }
    std::vector<Coord3D> reserved;
    std::vector<ObjectID> removed;
    Coord3D goalCell{15.0f, 25.0f, 0.0f};
    Coord3D cellCentre{95.0f, 95.0f, 0.0f};
};

// A horde module ("TestHorde") whose answers are public fields.
class TestHorde : public BehaviorModule, public HordeUpdateInterface {
    MODULE_GLUE(TestHorde, ModuleData)
public:
    TestHorde(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // Returning itself is what makes this module count as the unit's horde module.
    HordeUpdateInterface* getHordeUpdate() override { return this; }
    bool isHordeMember() const override { return inHorde; }
    bool allowsNationalism() const override { return nationalismAllowed; }
    bool inHorde = false;
    bool nationalismAllowed = true;
};

// Exact float comparison, which suits the tests here because the positions are copied around and
// not recomputed.
bool samePosition(const Coord3D& a, const Coord3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Sets up a small world with one definition per kind of unit the tests need. Tests create units
// with make(), set the frame by hand and call updates themselves, so that each step can be
// observed alone.
class AIUpdateTest : public ::testing::Test {
protected:
    AIUpdateTest()
    {
        // The registry is reached through a global function and outlives one fixture, while the
        // constructor runs for every test, so the row is added only when it is absent.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("TestHorde"))
            theMemoryPoolRegistry().addPoolSizeRow("TestHorde", 16, 16);
        // Has to precede the load of the definitions, because "Mob" names this module kind in its
        // block.
        h.logic.modules.registerModuleKind(&TestHorde::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "TestHorde", 0);
        // Loaded ahead of the objects that name them. Pivot's MinSpeed of 0 and Car's of 5 decide
        // how a unit turns in the face tests.
        EXPECT_EQ(h.loadLocomotors("Locomotor Pivot\n  Surfaces = GROUND\n  Speed = 20\n  MinSpeed = 0\nEnd\n"
                                   "Locomotor Car\n  Surfaces = GROUND\n  Speed = 30\n  MinSpeed = 5\nEnd\n"
                                   "Locomotor Fast\n  Surfaces = GROUND\n  Speed = 60\nEnd\n"
                                   "Locomotor Runner\n  Surfaces = GROUND\n  Speed = 40\nEnd\n"
                                   "Locomotor Wing\n  Surfaces = AIR\n  Speed = 90\n  PreferredHeight = 60\nEnd\n"),
                  ErrorCode{})
            << h.message;
        // Grunt has a normal, an upgraded and a panic set and looks for enemies when idle; Legless
        // has no locomotor at all; Walker adds a physics body. Several expected values below
        // depend on these fields, so changing a block affects more than one test.
        h.logic.load(unit("Grunt", "    AutoAcquireEnemiesWhenIdle = YES\n    MoodAttackCheckRate = 2000\n",
                          "  Locomotor = SET_NORMAL Pivot\n  Locomotor = SET_NORMAL_UPGRADED Fast\n"
                          "  Locomotor = SET_PANIC Runner\n") +
                     unit("Driver", "", "  Locomotor = SET_NORMAL Car\n") +
                     unit("Guarded", "    ForbidPlayerCommands = Yes\n", "  Locomotor = SET_NORMAL Pivot\n") +
                     unit("Legless", "", "") +
                     unit("Walker", "",
                          "  Locomotor = SET_NORMAL Pivot\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n") +
                     "Object Carrier\n  KindOf = VEHICLE\n  Behavior = TestContain ModuleTag_Contain\n  End\n"
                     "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Car\nEnd\n"
                     "Object Pillbox\n  KindOf = STRUCTURE IMMOBILE\n"
                     "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Car\nEnd\n"
                     "Object Jet\n  KindOf = AIRCRAFT\n"
                     "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Wing\nEnd\n"
                     "Object Mob\n  KindOf = INFANTRY\n  Behavior = TestHorde ModuleTag_Horde\n  End\n"
                     "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n");
        // The clamping test derives its limits from this 400 by 300 map.
        h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {400.0f, 300.0f, 100.0f}};
    }

    // `aiFields` goes inside the AI module's block and `lines` behind it in the Object block; each
    // non-empty piece must bring its own trailing newline.
    static std::string unit(const char* name, const std::string& aiFields, const std::string& lines)
    {
        return std::string("Object ") + name + "\n  KindOf = VEHICLE\n  VisionRange = 100\n" +
               "  Body = ActiveBody ModuleTag_Body\n  End\n" + "  Behavior = AIUpdateInterface ModuleTag_AI\n" +
               aiFields + "  End\n" + lines + "End\n";
    }

    // Creates the unit on the default team of `player`, which decides whose rules apply to it. The
    // object owns the returned module, so the reference is valid only until the object is
    // destroyed.
    AIUpdate& make(const char* name = "Grunt", int32_t player = 0)
    {
        Object* object = h.logic.create(name, h.logic.players.player(player).getDefaultTeam());
        AIUpdate* ai = aiUpdateOf(object);
        EXPECT_NE(ai, nullptr);
        return *ai;
    }

    static AIStateMachine& machine(AIUpdate& ai) { return *ai.getStateMachine(); }
    // Looks the state up by id without entering it. The cast relies on AI_IDLE being an
    // AIIdleState.
    static AIIdleState& idleState(AIUpdate& ai)
    {
        return *static_cast<AIIdleState*>(machine(ai).internalGetState(AI_IDLE));
    }

    // Sets the frame number directly, which lets a test jump to a deadline without running the
    // frames in between.
    void setFrame(uint32_t frame) { h.logic.logic.setFrame(frame); }

    // Writes the module through a real file and returns its bytes, so that tests can compare or
    // patch a save.
    std::vector<uint8_t> save(AIUpdate& ai)
    {
        const std::string path = folder.path("ai.sav");
        XferSave out;
        out.open(path.c_str());
        ai.xfer(out);
        // Closed before the file is read back, so the bytes are complete.
        out.close();
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The counterpart of save(). A refused value leaves it as an exception, which the tests catch
    // with thrownSaveCode().
    void load(AIUpdate& ai, const std::vector<uint8_t>& bytes)
    {
        const std::string path = folder.path("ai.sav");
        {
            // The inner scope closes the stream and flushes it before XferLoad opens the same
            // path.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        XferLoad in;
        in.open(path.c_str());
        ai.xfer(in);
        in.close();
    }

    // Goes through crc() and not xfer(), since the checksum covers fewer fields than the save.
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
    // 22 and 36 have no state of their own. AI_ATTACK_OBJECT has one, but it is entered here
    // without a goal object and both its targets are AI_IDLE.
    for (StateID id : {StateID{22}, StateID{36}, StateID{AI_ATTACK_OBJECT}}) {
        // Leaving idle first makes the arrival in AI_IDLE a real transition; otherwise the check
        // would pass even if setState did nothing.
        machine(ai).setState(AI_BUSY);
        machine(ai).setState(id);
        EXPECT_EQ(ai.currentStateId(), AI_IDLE) << id;
    }
}

TEST_F(AIUpdateTest, GoalPathSkipsAnExactRepeatOnly)
{
    AIStateMachine& m = machine(make());
    // A point equal to the one before it is skipped; a difference in z alone is enough to count as
    // a new point.
    m.addToGoalPath({1.0f, 2.0f, 3.0f});
    m.addToGoalPath({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(m.getGoalPathSize(), 1);
    m.addToGoalPath({1.0f, 2.0f, 4.0f});
    EXPECT_EQ(m.getGoalPathSize(), 2);
    // Indexes outside the path give null: -1 lies below it and 2 equals its size.
    EXPECT_EQ(m.getGoalPathPosition(-1), nullptr);
    EXPECT_EQ(m.getGoalPathPosition(2), nullptr);
    EXPECT_EQ(m.getGoalPathPosition(1)->z, 4.0f);
}

// A temporary state runs in place of the current one, which stays entered underneath and takes
// over again when the time is up.
TEST_F(AIUpdateTest, TemporaryStateRunsInFrontUntilItsEndFrame)
{
    AIUpdate& ai = make();
    AIStateMachine& m = machine(ai);
    m.setState(AI_BUSY);
    setFrame(1000);
    ASSERT_EQ(m.setTemporaryState(AI_WAIT, 600), STATE_CONTINUE);
    // Frame 1000 plus the limit of 600.
    EXPECT_EQ(m.getTemporaryStateEndFrame(), 1600u);
    // The end frame still belongs to the temporary state; the first update past it, at 1601, drops
    // the state.
    setFrame(1600);
    m.update();
    EXPECT_EQ(m.getTemporaryStateID(), StateID{AI_WAIT});
    setFrame(1601);
    m.update();
    EXPECT_EQ(m.getTemporaryState(), nullptr);
    EXPECT_EQ(ai.currentStateId(), AI_BUSY); // never exited underneath

    // The limit is capped at 1800 frames.
    m.setTemporaryState(AI_WAIT, 5000);
    // The requested 5000 frames are cut to 1800, counted from the present frame 1601, which gives
    // 3401.
    EXPECT_EQ(m.getTemporaryStateEndFrame(), 1601u + 1800u);

    // A sleep count from the temporary state ends it at once, and the current state runs.
    m.setTemporaryState(AI_IDLE, 600);
    EXPECT_EQ(m.update(), STATE_CONTINUE); // the busy state's answer
    EXPECT_EQ(m.getTemporaryState(), nullptr);
}

// A locked machine refuses to leave its state, so clear() keeps AI_BUSY. The goal object stays
// too, while the path, waypoint and squad are dropped.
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
    // Puts the module to sleep for good, so any shorter delay seen afterwards comes from the state
    // change under test.
    const auto asleep = [&] { ai.setWakeFrame(ai.getObject(), UPDATE_SLEEP_FOREVER); };
    const auto woken = [&] { return ai.getWakeFrameDelay() == UPDATE_SLEEP_NONE; };
    asleep();
    machine(ai).setState(AI_IDLE); // the current id: no wake-up
    EXPECT_FALSE(woken());
    // Unlike setState with the current id, a reset wakes the module even though the unit is idle
    // already.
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
    // The unit starts out idle, so it has to leave first for the entry to happen again.
    machine(ai).setState(AI_BUSY);
    // Compares two runs of the generator from the same state: one through the idle entry, one with
    // a single draw made by hand. If entering took no value or two, the following numbers would no
    // longer line up.
    const RandomState before = getLogicRandomState();
    machine(ai).setState(AI_IDLE);
    const int32_t next = getLogicRandomInt(0, 1000000);
    // Rewinds the generator to just before the idle state was entered.
    setLogicRandomState(before);
    getLogicRandomInt(0, 60);
    EXPECT_EQ(getLogicRandomInt(0, 1000000), next);
}

// The idle sleep is 60 frames plus a random part, cut short when the next mood check is due
// earlier.
TEST_F(AIUpdateTest, IdleSleepKeepsItsRandomPartWhenAMoodCheckComesFirst)
{
    AIUpdate& ai = make("Driver"); // no auto-acquire: no target search
    setFrame(10);
    // Replaces the drawn value, so the expected sleep is exact: 60 + 17 = 77. The mood check at
    // 1000 is 990 frames away and does not shorten it.
    idleState(ai).setInitialSleep(17);
    ai.setNextMoodCheckFrame(1000);
    EXPECT_EQ(machine(ai).update(), stateSleep(77));

    machine(ai).setState(AI_BUSY);
    machine(ai).setState(AI_IDLE);
    // Entering idle drew a new random part, so it has to be fixed again.
    idleState(ai).setInitialSleep(17);
    ai.setNextMoodCheckFrame(15);
    // The check at frame 15 is 5 frames after frame 10, and 5 is less than 77. The random part is
    // not used up by this shorter sleep.
    EXPECT_EQ(machine(ai).update(), stateSleep(5));
    EXPECT_EQ(idleState(ai).getInitialSleep(), 17);
}

// Both values are planted before the first idle update, so their absence afterwards is the work of
// that update.
TEST_F(AIUpdateTest, IdleFirstUpdateDropsTheLocomotorGoalAndVictim)
{
    AIUpdate& ai = make();
    ai.setLocomotorGoalPosition({1.0f, 1.0f, 0.0f});
    ai.setCurrentVictim(h.logic.create("Legless"));
    machine(ai).update();
    EXPECT_EQ(ai.getLocomotorGoalType(), LOCOMOTOR_GOAL_NONE);
    EXPECT_EQ(ai.getCurrentVictimID(), INVALID_ID);
}

TEST_F(AIUpdateTest, IdleFirstUpdateReservesAndSettlesOnlyInTheFirstFrames)
{
    // `settled` means that the unit was moved exactly onto the goal cell; reserving that cell
    // alone does not move it.
    struct Case {
        uint32_t frame;
        Coord3D at;
        std::size_t reservations; // the second one is at the goal cell
        bool settled;
    };
    // The same position is tried at frames 0, 1 and 2: the two reservations are made each time,
    // but the unit is put on its cell only at 0 and 1.
    const Case cases[] = {
        {0, {0.0f, 0.0f, 0.0f}, 0, false}, // at the origin: no reservation at all
        {0, {12.0f, 22.0f, 0.0f}, 2, true},
        {1, {12.0f, 22.0f, 0.0f}, 2, true},
        {2, {12.0f, 22.0f, 0.0f}, 2, false},
    };
    for (const Case& c : cases) {
        ReservingPathfinder pathfinder;
        h.logic.ai.installedPathfinder = &pathfinder;
        setFrame(c.frame);
        AIUpdate& ai = make();
        ai.getObject()->setPosition(c.at);
        machine(ai).update();
        // Fatal, because the entries are indexed below.
        ASSERT_EQ(pathfinder.reserved.size(), c.reservations) << c.frame;
        if (c.reservations == 2) {
            EXPECT_TRUE(samePosition(pathfinder.reserved[0], c.at)) << c.frame;
            EXPECT_TRUE(samePosition(pathfinder.reserved[1], pathfinder.goalCell)) << c.frame;
        }
        EXPECT_EQ(samePosition(*ai.getObject()->getPosition(), pathfinder.goalCell), c.settled) << c.frame;
        // The unit has to go while this pathfinder is still installed, since destroying it calls
        // removeUnitReservations. The pointer is cleared afterwards because the pathfinder is
        // local to the loop body.
        h.logic.logic.destroyObject(ai.getObject());
        h.logic.logic.processDestroyList();
        h.logic.ai.installedPathfinder = nullptr;
    }
}

TEST_F(AIUpdateTest, StoppedUnitReservesItsGoalCellOrTheCellUnderIt)
{
    ReservingPathfinder pathfinder;
    h.logic.ai.installedPathfinder = &pathfinder;
    AIUpdate& ai = make();
    // Keeps the idle state's own first-update reservations out of the count.
    machine(ai).setState(AI_BUSY);
    ai.requestStop();
    ai.update();
    EXPECT_TRUE(pathfinder.reserved.empty()); // no goal cell reserved: nothing to keep

    // Makes goalCellPosition() answer true, as though the unit had reserved this cell before.
    pathfinder.reserved.push_back(pathfinder.goalCell);
    for (const float x : {20.0f, 90.0f}) { // 10 and more away: the cell under the unit
        // Drops the previous pass's result and keeps the entry planted by hand, so index 1 is the
        // new reservation.
        pathfinder.reserved.resize(1);
        ai.getObject()->setPosition({x, 25.0f, 0.0f});
        ai.requestStop();
        ai.update();
        ASSERT_EQ(pathfinder.reserved.size(), 2u);
        // The goal cell lies at x = 15. From 20 the unit is 5 away and keeps it; from 90 it is 75
        // away and takes the centre of the cell beneath it.
        EXPECT_TRUE(samePosition(pathfinder.reserved[1], x < 25.0f ? pathfinder.goalCell : pathfinder.cellCentre)) << x;
    }
    h.logic.logic.destroyObject(ai.getObject());
    // The removal is recorded by destroyObject itself. The object's id can still be read here
    // because processDestroyList has not run yet.
    EXPECT_EQ(pathfinder.removed, std::vector<ObjectID>{ai.getObject()->getID()});
    h.logic.logic.processDestroyList();
    h.logic.ai.installedPathfinder = nullptr;
}

// A unit that can turn on the spot gets an angle as its locomotor goal; one with a minimum speed
// has to drive and gets a position.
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
        {"Grunt", {100.0f, 3.0f, 0.0f}, STATE_SUCCESS, LOCOMOTOR_GOAL_NONE},       // 0.03 rad
        {"Grunt", {0.0f, 100.0f, 0.0f}, STATE_CONTINUE, LOCOMOTOR_GOAL_ANGLE},     // MinSpeed 0
        {"Driver", {0.0f, 100.0f, 0.0f}, STATE_CONTINUE, LOCOMOTOR_GOAL_POSITION}, // drives round
    };
    for (const Case& c : cases) {
        AIUpdate& ai = make(c.type);
        // Ensures that the goal seen below was set by the face state and not left from idling.
        ai.clearLocomotorGoal();
        ai.dispatchCommand([&] {
            AICommandRecord face(AICMD_FACE_POSITION, CMD_FROM_SCRIPT);
            face.position = c.target;
            return face;
        }());
        ASSERT_EQ(ai.currentStateId(), AI_FACE_POSITION) << c.type;
        // Updates the state directly. Through the machine a STATE_SUCCESS would lead on to the
        // next state, and the raw result could not be seen.
        const StateReturnType result = machine(ai).getCurrentState()->update();
        EXPECT_EQ(result, c.result) << c.type;
        EXPECT_EQ(ai.getLocomotorGoalType(), c.goal) << c.type;
        if (c.goal == LOCOMOTOR_GOAL_ANGLE) {
            // The target lies along +y, a quarter turn from +x, so the angle is PI / 2. It is
            // carried in the x field of the goal data.
            EXPECT_NEAR(ai.getLocomotorGoalData().x, 1.5708f, 1e-3f);
        }
    }
}

TEST_F(AIUpdateTest, FaceObjectFailsWithoutTheObject)
{
    AIUpdate& ai = make();
    // The record's object is left unset, which is what makes the state fail.
    AICommandRecord face(AICMD_FACE_OBJECT, CMD_FROM_SCRIPT);
    ai.dispatchCommand(face);
    EXPECT_EQ(ai.currentStateId(), AI_IDLE); // entered, failed, back to idle
}

TEST_F(AIUpdateTest, BusyAndWaitHoldTheUnit)
{
    AIUpdate& ai = make();
    // Returns the unit to idle by an order, so AI_BUSY is reached from a known state.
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
        // A new unit's source is CMD_FROM_AI, so its being unchanged shows that the player's
        // record was dropped before even its source was noted.
        EXPECT_EQ(ai.getLastCommandSource(), CMD_FROM_AI) << kind;
    }
}

// Two rules are crossed here: ForbidPlayerCommands refuses the player but not scripts, and the
// sleep attitude refuses ordinary moves only for a computer player's unit.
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
    // Rows three and four differ only in the command kind, rows three and five only in the player
    // type, so each pair isolates one condition.
    const Case cases[] = {
        {"Guarded", PLAYER_HUMAN, ATTITUDE_NORMAL, AICMD_BUSY, CMD_FROM_PLAYER, false},
        {"Guarded", PLAYER_HUMAN, ATTITUDE_NORMAL, AICMD_BUSY, CMD_FROM_SCRIPT, true},
        {"Grunt", PLAYER_COMPUTER, ATTITUDE_SLEEP, AICMD_MOVE_TO_POSITION, CMD_FROM_SCRIPT, false},
        {"Grunt", PLAYER_COMPUTER, ATTITUDE_SLEEP, AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING, CMD_FROM_SCRIPT, true},
        {"Grunt", PLAYER_HUMAN, ATTITUDE_SLEEP, AICMD_MOVE_TO_POSITION, CMD_FROM_SCRIPT, true},
        {"Grunt", PLAYER_HUMAN, ATTITUDE_SLEEP, AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING, CMD_FROM_SCRIPT, true},
    };
    for (const Case& c : cases) {
        // Set before the unit is made, so the unit belongs to a player of the right type from the
        // start.
        h.logic.players.player(1).type = c.playerType;
        AIUpdate& ai = make(c.type, 1);
        ai.setAttitude(c.attitude);
        AICommandRecord record(c.kind, c.source);
        record.position = {50.0f, 50.0f, 0.0f};
        EXPECT_EQ(ai.mayTakeCommand(record), c.taken) << c.type << " " << c.kind;
        ai.dispatchCommand(record);
        // Works as a sign of acceptance because a new unit starts with CMD_FROM_AI, a source that
        // no case uses.
        EXPECT_EQ(ai.getLastCommandSource() == c.source, c.taken) << c.type << " " << c.kind;
        if (c.taken && c.kind != AICMD_BUSY) {
            EXPECT_EQ(machine(ai).getGoalPosition()->x, 50.0f); // kinds 0 and 50 share the handler
        }
    }
}

// Clamping depends on who gave the order: the same record is sent once from the player and once
// from a script.
TEST_F(AIUpdateTest, PlayerMovesOffTheMapAreClampedScriptMovesAreNot)
{
    GlobalData global;
    // Half of this cell size, 20, is the margin kept from the map's edge.
    global.partitionCellSize = 40.0f;
    GlobalData* previous = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    AIUpdate& ai = make();
    AICommandRecord move(AICMD_MOVE_TO_POSITION, CMD_FROM_PLAYER);
    move.position = {-50.0f, 900.0f, 0.0f};
    ai.dispatchCommand(move);
    // The target (-50, 900) lies outside the 400 by 300 map: x rises to 0 + 20 and y falls to 300
    // - 20 = 280.
    EXPECT_EQ(machine(ai).getGoalPosition()->x, 20.0f);
    EXPECT_EQ(machine(ai).getGoalPosition()->y, 280.0f);
    move.source = CMD_FROM_SCRIPT;
    ai.dispatchCommand(move);
    EXPECT_EQ(machine(ai).getGoalPosition()->x, -50.0f);
    EXPECT_EQ(machine(ai).getGoalPosition()->y, 900.0f);

    // An aircraft in the air keeps its preferred height (60) from the edge; on the ground half a cell.
    AIUpdate& jet = make("Jet");
    move.source = CMD_FROM_PLAYER;
    for (const float z : {100.0f, 0.0f}) {
        jet.getObject()->setPosition({50.0f, 50.0f, z});
        jet.dispatchCommand(move);
        EXPECT_EQ(machine(jet).getGoalPosition()->x, z > 0.0f ? 60.0f : 20.0f) << z;
        // In the air the margin is 60, so y stops at 300 - 60 = 240.
        EXPECT_EQ(machine(jet).getGoalPosition()->y, z > 0.0f ? 240.0f : 280.0f) << z;
    }
    // `global` is local to this test, so the pointer must not keep its address.
    TheWritableGlobalData = previous;
}

// The order is refused before the goal data is cleared: the state and the planted path point both
// survive.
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

// A second guard order does not simply replace the first: it leaves a note which the outgoing
// guard state reads on its way out. The test follows that note until it is used up.
TEST_F(AIUpdateTest, GuardOrderWhileGuardingChangesTheNextKindWhichTheEndingGuardTakesUp)
{
    AIUpdate& ai = make();
    AICommandRecord guard(AICMD_GUARD_POSITION, CMD_FROM_SCRIPT);
    ai.dispatchCommand(guard);
    EXPECT_EQ(ai.getGuardTargetKind(), GUARD_TARGET_POSITION);
    ASSERT_EQ(ai.currentStateId(), StateID{AI_GUARD});

    // The order notes the object as the next kind; the guard it ends advances to it as it is left,
    // so the new guard guards the object.
    AICommandRecord guardObject(AICMD_GUARD_OBJECT, CMD_FROM_SCRIPT);
    guardObject.object = h.logic.create("Legless");
    ai.dispatchCommand(guardObject);
    EXPECT_EQ(ai.getGuardTargetKind(), GUARD_TARGET_OBJECT);
    // The noted kind was consumed; if it stayed, a later change would pick it up once more.
    EXPECT_EQ(ai.getNextGuardTargetKind(), GUARD_TARGET_NONE);
    const auto* running = dynamic_cast<const AIGuardState*>(ai.getStateMachine()->getCurrentState());
    ASSERT_NE(running, nullptr);
    // Looks into the guard state's inner machine, since the outer kind alone does not tell which
    // object is guarded.
    EXPECT_EQ(running->getGuardMachine()->getGuardedObjectID(), guardObject.object->getID());
}

// TestContain logs each call as text, so one comparison checks which calls arrived, in what order
// and with which values.
TEST_F(AIUpdateTest, ContainerOrdersGoThroughTheContainer)
{
    AIUpdate& carrier = make("Carrier");
    Object& carrierObject = *carrier.getObject();
    auto& contain = *static_cast<TestContain*>(carrierObject.getContain());
    AICommandRecord evacuate(AICMD_EVACUATE, CMD_FROM_SCRIPT);
    // Passed on to the container and visible as the 1 in "exit 1"; the instant order leaves the
    // field at its default and logs 0.
    evacuate.integer = 1;
    carrier.dispatchCommand(evacuate);
    AICommandRecord instantly(AICMD_EVACUATE_INSTANTLY, CMD_FROM_PLAYER);
    carrier.dispatchCommand(instantly);
    AICommandRecord drop(AICMD_COMBAT_DROP, CMD_FROM_PLAYER);
    drop.object = h.logic.create("Legless");
    drop.position = {70.0f, 80.0f, 0.0f};
    carrier.dispatchCommand(drop);
    EXPECT_EQ(contain.orders, (std::vector<std::string>{"reveal", "exit 1", "exit instantly 0", "drop 70 80"}));
    carrierObject.setDisabled(DISABLED_SUBDUED);
    contain.orders.clear();
    carrier.dispatchCommand(evacuate);
    EXPECT_TRUE(contain.orders.empty()); // a subdued transport keeps its passengers

    // A passenger's exit without object leaves the container it is in, unless that is subdued.
    AIUpdate& passenger = make();
    // Sets only the passenger's side of the link, which is enough for the exit order to find the
    // container.
    passenger.getObject()->friend_setContainedBy(&carrierObject);
    passenger.dispatchCommand(AICommandRecord(AICMD_EXIT, CMD_FROM_SCRIPT));
    // The refused order does not record its source; the same order is accepted once the container
    // is no longer subdued.
    EXPECT_NE(passenger.getLastCommandSource(), CMD_FROM_SCRIPT);
    carrierObject.clearDisabled(DISABLED_SUBDUED);
    passenger.dispatchCommand(AICommandRecord(AICMD_EXIT, CMD_FROM_SCRIPT));
    EXPECT_EQ(passenger.getLastCommandSource(), CMD_FROM_SCRIPT);
    // With no object in the record, the container that holds the unit becomes the goal.
    EXPECT_EQ(machine(passenger).getGoalObjectID(), carrierObject.getID());
    // The link was made by hand, so it is undone by hand before the world is torn down.
    passenger.getObject()->friend_setContainedBy(nullptr);
}

TEST_F(AIUpdateTest, StopButtonOfTheCommandSetMakesTheUnitIdle)
{
    CommandStores commands;
    CommandButton stop(AsciiString("Stop"));
    stop.definition().command = GUI_COMMAND_STOP;
    // Carries the same command as `stop`, so the outcome can only depend on whether the button
    // belongs to the unit's command set.
    CommandButton other(AsciiString("Other"));
    other.definition().command = GUI_COMMAND_STOP;
    AIUpdate& ai = make();
    // Names the set in which the unit's buttons are looked up; the next line puts `stop` into slot
    // 4 of it.
    ai.getObject()->setCommandSetOverride(AsciiString("GruntSet"));
    commands.set("GruntSet").setButton(4, &stop);

    AICommandRecord press(AICMD_COMMAND_BUTTON, CMD_FROM_PLAYER);
    for (const CommandButton* button : {&other, &stop}) { // only a button of the set counts
        // Both passes start from a busy unit, so idling is the effect of the button and not left
        // from the pass before.
        machine(ai).setState(AI_BUSY);
        press.commandButton = button;
        ai.dispatchCommand(press);
        EXPECT_EQ(ai.isIdle(), button == &stop) << button->getName().str();
    }
}

TEST_F(AIUpdateTest, MoraleBonusFollowsHordeAndUpgrades)
{
    // Each upgrade gets a bit of its own, 3 and 4, which the cases combine in the player's
    // completed mask.
    h.logic.upgrades.upgrades["Upgrade_Nationalism"] = UpgradeMaskType{{1u << 3, 0}};
    h.logic.upgrades.upgrades["Upgrade_Fanaticism"] = UpgradeMaskType{{1u << 4, 0}};
    struct Case {
        bool inHorde;
        bool nationalismAllowed;
        uint64_t upgrades;
        bool horde, nationalism, fanaticism;
    };
    // The horde bonus follows membership alone. The other two need their upgrade but not a horde,
    // as the fourth row shows, and a horde that forbids nationalism removes both.
    const Case cases[] = {
        {false, true, 0, false, false, false},
        {true, true, 0, true, false, false},
        {true, true, 1u << 3, true, true, false},
        {false, true, (1u << 3) | (1u << 4), false, true, true},
        {true, false, (1u << 3) | (1u << 4), true, false, false}, // the horde forbids nationalism
    };
    for (const Case& c : cases) {
        h.logic.players.player(0).completedUpgrades = UpgradeMaskType{{c.upgrades, 0}};
        // A new unit per case, so bonus flags from the previous one cannot carry over.
        AIUpdate& ai = make("Mob");
        Object& object = *ai.getObject();
        // The horde module is found among the unit's modules, because its fields are the only way
        // to set its answers.
        for (BehaviorModule* module : object.getModules())
            if (auto* horde = dynamic_cast<TestHorde*>(module)) {
                horde->inHorde = c.inHorde;
                horde->nationalismAllowed = c.nationalismAllowed;
            }
        ai.evaluateMoraleBonus();
        EXPECT_EQ(object.testWeaponBonusCondition(WEAPONBONUSCONDITION_HORDE), c.horde);
        EXPECT_EQ(object.testWeaponBonusCondition(WEAPONBONUSCONDITION_NATIONALISM), c.nationalism);
        EXPECT_EQ(object.testWeaponBonusCondition(WEAPONBONUSCONDITION_FANATICISM), c.fanaticism);
    }
}

// Leader and follower share player 0's default team, which is how the follower finds someone to
// copy.
TEST_F(AIUpdateTest, JoiningATeamMateTakesItsPositionOrItsOrder)
{
    AIUpdate& leader = make();
    leader.getObject()->setPosition({120.0f, 40.0f, 0.0f});
    AIUpdate& follower = make();
    // An idle leader has no order to copy, so the follower takes the leader's position as its
    // goal, with the AI as the source.
    follower.joinTeamMateOrders(); // the leader idles: move to it
    EXPECT_EQ(machine(follower).getGoalPosition()->x, 120.0f);
    EXPECT_EQ(follower.getLastCommandSource(), CMD_FROM_AI);

    // Belongs to another player, so it cannot be taken for a team mate whose orders might be
    // copied.
    Object* target = h.logic.create("Legless", h.logic.players.player(2).getDefaultTeam());
    leader.dispatchCommand([&] {
        AICommandRecord face(AICMD_FACE_OBJECT, CMD_FROM_PLAYER);
        face.object = target;
        return face;
    }());
    ASSERT_EQ(leader.currentStateId(), AI_FACE_OBJECT);
    follower.joinTeamMateOrders();
    EXPECT_EQ(follower.currentStateId(), AI_FACE_OBJECT);
    EXPECT_EQ(machine(follower).getGoalObjectID(), target->getID());
}

// --- Frame update ---

TEST_F(AIUpdateTest, ImmobileUnitNeverAsksToBeWoken)
{
    AIUpdate& pillbox = make("Pillbox");
    AIUpdate& mobile = make("Driver");
    for (AIUpdate* ai : {&pillbox, &mobile}) {
        // Both units get a goal, so the pillbox's endless sleep comes from being immobile and not
        // from having nowhere to go.
        ai->setLocomotorGoalPosition({5.0f, 5.0f, 0.0f});
        EXPECT_EQ(ai->doLocomotor(), ai == &pillbox ? UPDATE_SLEEP_FOREVER : UPDATE_SLEEP_NONE);
    }
}

TEST_F(AIUpdateTest, FrameUpdateClampsTheMachineResult)
{
    AIUpdate& ai = make();
    machine(ai).setState(AI_WAIT); // STATE_CONTINUE every frame
    // A state that continues needs another update at once, which the module reports as no sleep.
    EXPECT_EQ(ai.update(), UPDATE_SLEEP_NONE);
    machine(ai).setState(AI_IDLE);
    idleState(ai).setInitialSleep(0);
    ai.setNextMoodCheckFrame(0);
    ai.setAttitude(ATTITUDE_NORMAL);
    EXPECT_LE(ai.update(), 60); // the idle sleep, never above the movement step's "for ever"
}

// Dying happens in two steps: markAsDead() marks the object and wakes the module, and the next
// update enters the dead state and locks the machine.
TEST_F(AIUpdateTest, DyingUnitEntersDeadAndIgnoresOrders)
{
    AIUpdate& ai = make();
    setFrame(100);
    // Asleep for good, so the wake frame of 101 can only come from markAsDead() at frame 100.
    ai.setWakeFrame(ai.getObject(), UPDATE_SLEEP_FOREVER);
    ai.markAsDead();
    EXPECT_TRUE(ai.getObject()->isEffectivelyDead());
    EXPECT_EQ(ai.getWakeFrame(), 101u);
    setFrame(101);
    EXPECT_EQ(ai.update(), UPDATE_SLEEP_NONE);
    EXPECT_TRUE(machine(ai).isLocked());
    AICommandRecord busy(AICMD_BUSY, CMD_FROM_SCRIPT);
    EXPECT_FALSE(ai.mayTakeCommand(busy));
    // Sent although mayTakeCommand() has just said no, to show that dispatching checks for itself.
    ai.dispatchCommand(busy);
    EXPECT_FALSE(ai.isBusy());
    machine(ai).setState(AI_BUSY); // the locked machine keeps its state
    EXPECT_FALSE(ai.isBusy());
}

// --- Moods and locomotors ---

TEST_F(AIUpdateTest, MoodCheckRateAndItsRandomFirstCheck)
{
    AIUpdate& ai = make();
    // Grunt's block asks for 2000 ms, which is 60 frames.
    EXPECT_EQ(ai.getData().getMoodAttackCheckRate(), 60u);
    // The first check after a reset is random, so the window is tested on repeated draws.
    for (uint32_t trial = 0; trial < 20; ++trial) {
        setFrame(500);
        ai.resetMoodTimer();
        // Setting the frame by hand after the reset gives a plain step: the check due at 500 moves
        // on by exactly 60 to 560.
        ai.setNextMoodCheckFrame(500);
        ai.getNextMoodTarget(true, false);
        EXPECT_EQ(ai.getNextMoodCheckFrame(), 560u);
        ai.resetMoodTimer();
        // Jumps to the frame at which the check is due; before it the timer would not move.
        setFrame(ai.getNextMoodCheckFrame());
        const uint32_t now = ai.getNextMoodCheckFrame();
        ai.getNextMoodTarget(true, false);
        // The first check after a reset shifts the rate of 60 by up to 30 either way, so the next
        // one falls 30 to 90 frames later. After that the random mark is gone.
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
    // Makes a check due at once. Had the idle state looked for a target, this value would have
    // moved on.
    ai.setNextMoodCheckFrame(0);
    machine(ai).update();
    EXPECT_EQ(ai.getNextMoodCheckFrame(), 0u); // the timer was never consulted
}

TEST_F(AIUpdateTest, LocomotorSetsFollowTheUpgradeOnlyInTheNormalSet)
{
    // With no locomotor lines the unit has an empty set and no current locomotor, so code that
    // uses the current one has to allow for null.
    AIUpdate& legless = make("Legless");
    EXPECT_EQ(legless.getLocomotorSet().size(), 0u);
    EXPECT_EQ(legless.getCurrentLocomotor(), nullptr);

    AIUpdate& ai = make();
    ASSERT_NE(ai.getCurrentLocomotor(), nullptr);
    EXPECT_STREQ(ai.getCurrentLocomotor()->getTemplateName().str(), "Pivot");
    ASSERT_TRUE(ai.chooseLocomotorSet(LOCOMOTORSET_PANIC));
    // The panic set stays in use; the upgrade is only remembered.
    ai.setUpgradedLocomotor(true);
    EXPECT_STREQ(ai.getCurrentLocomotor()->getTemplateName().str(), "Runner");
    EXPECT_TRUE(ai.chooseLocomotorSet(LOCOMOTORSET_NORMAL));
    // A request for the normal set is answered with the upgraded one because the upgrade was noted
    // earlier.
    EXPECT_EQ(ai.getCurrentLocomotorSetType(), LOCOMOTORSET_NORMAL_UPGRADED);
    EXPECT_STREQ(ai.getCurrentLocomotor()->getTemplateName().str(), "Fast");
    // Grunt defines no taxiing set: the call reports failure and the set in use stays.
    EXPECT_FALSE(ai.chooseLocomotorSet(LOCOMOTORSET_TAXIING));
    EXPECT_EQ(ai.getCurrentLocomotorSetType(), LOCOMOTORSET_NORMAL_UPGRADED);
}

TEST_F(AIUpdateTest, AUnitAboveTheGroundLeavesGroundMovementOnlyWhileItsBodyIsInFreeFlight)
{
    // Flat ground at 7, so the z values of the cases read as above, on or below it.
    h.terrain.height = [](float, float) { return 7.0f; };
    struct Case {
        float z;
        bool freeFlight;
        bool ground;
    };
    // Of these only z = 12 in free flight leaves ground movement; height alone or free flight
    // alone is not enough.
    const Case cases[] = {
        {7.0f, false, true},  {7.0f, true, true},   // on the ground
        {12.0f, false, true}, {12.0f, true, false}, // above it
        {3.0f, true, true},                         // below it
    };
    AIUpdate& ai = make("Walker");
    Object& walker = *ai.getObject();
    for (const Case& c : cases) {
        walker.setPosition({50.0f, 50.0f, c.z});
        LocomotorHarness::physics(walker).freeFlight = c.freeFlight;
        EXPECT_EQ(ai.isDoingGroundMovement(), c.ground) << c.z << " " << c.freeFlight;
    }
    EXPECT_TRUE(make("Grunt").isDoingGroundMovement()) << "no body";
}

// The unit's last damage names its source. The same source is returned as a target after an
// explosion and ignored after healing.
TEST_F(AIUpdateTest, PassiveComputerUnitStrikesBackButNotAtItsHealer)
{
    h.logic.players.player(1).type = PLAYER_COMPUTER;
    h.logic.ai.data.guardOuterModifierAI = 1.0f;
    AIUpdate& ai = make("Grunt", 1);
    ai.setAttitude(ATTITUDE_PASSIVE);
    // Created for the same player as the unit, so the answer turns on the type of damage and not
    // on enmity.
    Object* ally = h.logic.create("Legless", h.logic.players.player(1).getDefaultTeam());
    auto& body = *static_cast<RecordingBody*>(ai.getObject()->getBodyModule());
    DamageInfo last;
    last.in.sourceID = ally->getID();
    for (const int32_t type : {int32_t{DAMAGE_HEALING}, int32_t{DAMAGE_EXPLOSION}}) {
        last.in.damageType = type;
        // Written straight into the body, which spares the test a real attack.
        body.lastDamage = last;
        EXPECT_EQ(ai.getNextMoodTarget(false, true), type == DAMAGE_HEALING ? nullptr : ally) << type;
    }
    body.lastDamage.reset();
}

// --- Save ---

TEST_F(AIUpdateTest, WaypointQueueHoldsSixteenAndTheSaveRefusesMore)
{
    AIUpdate& ai = make();
    // The x of each point equals its index, so point 15 can be recognised after the load by x =
    // 15.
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
    // Saving the loaded unit again compares the whole module, not just the fields checked above.
    EXPECT_EQ(save(loaded), bytes);

    // Patches the count in a good save from 16 to 17, one more than the queue holds. The zero
    // bytes that follow it in the pattern make the match specific.
    std::vector<uint8_t> bad = bytes;
    const uint8_t sixteen[] = {16, 0, 0, 0, 0, 0, 0, 0}; // the count, then the first waypoint's x (0.0)
    auto at = std::search(bad.begin(), bad.end(), std::begin(sixteen), std::end(sixteen));
    ASSERT_NE(at, bad.end());
    *at = 17;
    EXPECT_EQ(thrownSaveCode([&] { load(make(), bad); }), SAVE_CODE_INVALID_DATA);
}

// The checksum covers the module only up to an earlier version of its layout: a change to a
// version 4 field shows in it, a change to a version 6 field does not.
TEST_F(AIUpdateTest, ChecksumLeavesOutTheLaterFields)
{
    AIUpdate& ai = make();
    const uint32_t before = crcOf(ai);
    const std::vector<uint8_t> saved = save(ai);
    ai.markMovementStarted(); // the moving flag: a version 6 field
    EXPECT_EQ(crcOf(ai), before);
    // Proves that the flag really changed the module's data; otherwise the equal checksum above
    // would say nothing.
    EXPECT_NE(save(ai), saved);
    ai.setAttitude(ATTITUDE_ALERT); // a version 4 field
    EXPECT_NE(crcOf(ai), before);
}

TEST_F(AIUpdateTest, LoadedValuesOutOfRangeAreRefused)
{
    AIUpdate& ai = make();
    ai.setAttitude(ATTITUDE_AGGRESSIVE);
    // A recognisable value whose bytes, lowest first, are 0D F0 AD 0B; it marks the place of the
    // attitude in the save.
    ai.setNextMoodCheckFrame(0x0BADF00D);
    std::vector<uint8_t> bytes = save(ai);
    // The attitude (2) sits just before the next mood check frame.
    const uint8_t pattern[] = {2, 0, 0, 0, 0x0D, 0xF0, 0xAD, 0x0B};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    // Without a match the patch below would write past the end of the vector.
    ASSERT_NE(at, bytes.end());
    *at = 3;
    // The attitude was changed from 2 to 3, the first value above the accepted range.
    EXPECT_EQ(thrownSaveCode([&] { load(make(), bytes); }), SAVE_CODE_INVALID_DATA);
}

TEST_F(AIUpdateTest, ARefusedReservedCellIsNotKept)
{
    AIUpdate& ai = make();
    ai.setReservedGoalCell({12, 7});
    ai.setReservedPositionCell({13, 8});
    std::vector<uint8_t> bytes = save(ai);
    // Both cells as four 32-bit numbers, lowest byte first: 12, 7, 13, 8. The distinct values make
    // the sequence easy to find.
    const uint8_t cells[] = {12, 0, 0, 0, 7, 0, 0, 0, 13, 0, 0, 0, 8, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(cells), std::end(cells));
    ASSERT_NE(at, bytes.end());
    for (int32_t i = 0; i < 4; ++i)
        at[i] = i < 3 ? 0xFF : 0x7F; // the goal cell's x becomes the largest int
    // Created outside the lambda so that it can still be inspected after the load has thrown.
    AIUpdate& refused = make();
    EXPECT_EQ(thrownSaveCode([&] { load(refused, bytes); }), SAVE_CODE_INVALID_DATA);
    // Both cells read (-1, -1), meaning none. The second cell was valid in the save, but it is not
    // kept once the first is refused.
    EXPECT_EQ(refused.getReservedGoalCell(), (ICoord2D{-1, -1}));
    EXPECT_EQ(refused.getReservedPositionCell(), (ICoord2D{-1, -1}));
}

// A saved cell is only a note of what was reserved. The reservation itself is made anew in
// loadPostProcess(), after the module's data has been read.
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
    // One entry in all: neither saving nor loading made a reservation.
    ASSERT_EQ(pathfinder.reserved.size(), 1u);
    // Cell (12, 7) becomes a point inside that cell: 12 * 10 + 2.5 = 122.5 and 7 * 10 + 2.5 =
    // 72.5.
    EXPECT_EQ(pathfinder.reserved[0].x, 122.5f);
    EXPECT_EQ(pathfinder.reserved[0].y, 72.5f);
    // The restored cell index is cleared once it has been handed to the pathfinder.
    EXPECT_EQ(loaded.getReservedGoalCell().x, -1);
    // The pathfinder is a local variable, so the world must not keep its address after the test.
    h.logic.ai.installedPathfinder = nullptr;
}

TEST_F(AIUpdateTest, IdleWorldSavesTheSameBytesAfterALoad)
{
    std::vector<AIUpdate*> units;
    for (int32_t i = 0; i < 4; ++i)
        units.push_back(&make(i % 2 == 0 ? "Grunt" : "Driver"));
    // A few real frames give the units running timers and states, so the comparison covers more
    // than freshly built defaults.
    for (int32_t frame = 0; frame < 5; ++frame)
        h.logic.runFrame();
    for (AIUpdate* ai : units) {
        const std::vector<uint8_t> bytes = save(*ai);
        // The copy comes from the same definition, because the save restores the module's data
        // into an existing unit and does not choose its type.
        AIUpdate& copy = make(ai->getObject()->getTemplate()->getName().str());
        load(copy, bytes);
        EXPECT_EQ(save(copy), bytes);
    }
}

} // namespace
