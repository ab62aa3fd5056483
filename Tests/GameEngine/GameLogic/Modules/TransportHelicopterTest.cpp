// The transport helicopter's AI: the combat drop's ropes and rappellers (from the bone source, with
// and without drawables), its flight orders (take-off before flying, landing before unloading, the
// stored order, repairs at an airfield, attacks relayed to passengers, boxes) and its saves.
//
// The scenario runner keeps bodies where they are put: a test "flies" the helicopter by placing it,
// and rappellers hang on their ropes until a test sets them down.

#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TransportHelicopterFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// The client's end of the rope requests, recorded.
class RopeLog : public RecordingClient {
public:
    // The ObjectID is dropped and just the rope number is kept, so a log makes sense for one
    // dropping helicopter at a time. Entries stand in the order the requests arrive, which lets a
    // test compare whole lists such as {0, 1}.
    void ropeCreate(ObjectID, int32_t rope, const RopeLook& look) override { made.push_back({rope, look}); }
    void ropeSetLength(ObjectID, int32_t rope, float length) override { lengths.push_back({rope, length}); }
    void ropeRelease(ObjectID, int32_t rope, const RopeRelease&) override { released.push_back(rope); }
    std::vector<std::pair<int32_t, RopeLook>> made;
    std::vector<std::pair<int32_t, float>> lengths;
    std::vector<int32_t> released;
};

// Holds what the module's own xfer writes and nothing of the object around it, which is why the
// reload test below has to put the object's hold back by hand.
std::vector<uint8_t> saved(ChinookAIUpdate& ai)
{
    return savedBytes([&](Xfer& xfer) { ai.xfer(xfer); });
}

// A helicopter at the drop height (40, its rotor's preferred height) over (300, 300) with
// `troopers`, ordered to drop there; frames run until the drop begins. False when it never did.
bool startDrop(TransportHelicopterWorld& world, ChinookAIUpdate*& out, int troopers, bool drawn = true)
{
    // The troopers come aboard before the order is given. The pointer is handed out before any
    // frame runs, so it is set even when the drop does not begin within the 30 frames.
    ChinookAIUpdate& ai = world.helicopter(300.0f, 300.0f, 40.0f, troopers, drawn);
    out = &ai;
    TransportHelicopterWorld::dropAt(ai, 300.0f, 300.0f);
    return world.runUntil(ai, CHINOOK_COMBAT_DROP, 30);
}

// Passengers left after each of `frames` frames.
std::vector<uint32_t> insideByFrame(TransportHelicopterWorld& world, const ChinookAIUpdate& ai, int frames)
{
    // Index 0 is the count after the first frame run by this call, not the count at the call. With
    // six aboard and four leaving at once, the first entry is therefore already 2.
    std::vector<uint32_t> counts;
    for (int n = 0; n < frames; ++n) {
        world.runner.run(1);
        counts.push_back(TransportHelicopterWorld::inside(ai));
    }
    return counts;
}

// --- The combat drop ---------------------------------------------------------------------------

TEST(CombatDropTest, WithTheDefaultDelaysEachRopeLetsOneRappellerGoAndNobodyAfter)
{
    // Four ropes, six troopers: the next drop frame lies 2,147,483,647 frames on.
    for (const bool wait : {false, true}) {
        // Both cases must end with the same two troopers left behind. Waiting for the ropes moves
        // the moment the first four leave, but it does not change how many leave.
        TransportHelicopterWorld world(std::string("    RopeName = Rope\n    WaitForRopesToDrop = ") +
                                       (wait ? "Yes" : "No") + "\n");
        ChinookAIUpdate* ai = nullptr;
        ASSERT_TRUE(startDrop(world, ai, 6)) << wait;
        EXPECT_EQ(ai->getFlightStatus(), CHINOOK_DOING_COMBAT_DROP);
        EXPECT_TRUE(ai->getObject()->isDisabledByType(DISABLED_HELD));
        EXPECT_EQ(chinookRopeCount(ai->getStateMachine()->getCurrentState()), 4);
        // Sixty frames are far short of the next drop frame, so a second rappeller on a rope
        // within this window would mean the default delay had been lost or had wrapped round.
        const std::vector<uint32_t> inside = insideByFrame(world, *ai, 60);
        if (!wait) {
            EXPECT_EQ(inside.front(), 2u) << "every rope's first rappeller goes at once";
        } else {
            // Full length 40 (start 40 above flat ground): lengths 2, 4, 7, ... 46 after 9 frames.
            for (int frame = 0; frame < 9; ++frame)
                EXPECT_EQ(inside[static_cast<std::size_t>(frame)], 6u)
                    << "frame " << frame << ": the rope is still falling";
            // Entries 0 to 8 are the nine frames in which the rope falls. Entry 9 is the tenth
            // frame, the first one that starts with the length already past 40, and there 6 - 4 =
            // 2 remain.
            EXPECT_EQ(inside[9], 2u) << "each rope's first leaves once it hangs full length";
        }
        EXPECT_EQ(inside.back(), 2u) << "nobody follows on a rope";
        EXPECT_EQ(ai->stateId(), CHINOOK_COMBAT_DROP) << "the rappellers still hang on the ropes";
    }
}

TEST(CombatDropTest, RopesAndRappellersAreTheSameWithoutDrawables)
{
    // Returns one list for comparison: 40 passenger counts, then the rope count, then the logic
    // checksum. A difference in who leaves when, in the ropes or in the rest of the game state
    // shows up as unequal lists.
    const auto run = [](bool drawn) {
        TransportHelicopterWorld world("    RopeName = Rope\n    WaitForRopesToDrop = No\n"
                                       "    PerRopeDelayMin = 100\n    PerRopeDelayMax = 400\n");
        ChinookAIUpdate* ai = nullptr;
        // EXPECT and not ASSERT, because the fatal assertions return without a value and cannot
        // stand in a lambda that returns the log.
        EXPECT_TRUE(startDrop(world, ai, 7, drawn));
        // Proves that the flag really decides whether there is a drawable. Otherwise both runs
        // could be the same world and their equality would mean nothing.
        EXPECT_EQ(ai->getObject()->getDrawable() != nullptr, drawn);
        std::vector<uint32_t> log = insideByFrame(world, *ai, 40);
        log.push_back(static_cast<uint32_t>(chinookRopeCount(ai->getStateMachine()->getCurrentState())));
        log.push_back(world.runner.h.logic.logic.getCRC());
        return log;
    };
    const std::vector<uint32_t> drawn = run(true);
    // The list has 42 entries: index 40 (size - 2) is the rope count and index 39 (size - 3) is
    // the last passenger count. Below 3 there means at least a fifth trooper has left, so random
    // delays were really drawn before the two runs are compared.
    EXPECT_EQ(drawn[drawn.size() - 2], 4u);
    EXPECT_LT(drawn[drawn.size() - 3], 7u - 4u) << "the random delays let more go after the first four";
    EXPECT_EQ(run(false), drawn) << "a peer without drawables drops the same troops on the same frames";
}

TEST(CombatDropTest, WithoutRopesTheDropFailsAtOnceAndTheMachineGoesIdle)
{
    struct Case {
        const char* lines;
        bool ropeBones;
        const char* what;
    } cases[] = {
        {"    RopeName = Rope\n    NumRopes = 0\n", true, "NumRopes 0"},
        {"    RopeName = Rope\n", false, "no rope bones in the bone source"},
    };
    for (const Case& c : cases) {
        // The two cases reach the same result from opposite sides: the first has bones but asks
        // for no ropes, the second leaves NumRopes alone but finds no bones to hang them from.
        TransportHelicopterWorld world(c.lines, c.ropeBones);
        ChinookAIUpdate& ai = world.helicopter(300.0f, 300.0f, 40.0f, 3);
        TransportHelicopterWorld::dropAt(ai, 300.0f, 300.0f);
        // The order must be seen to start. A helicopter that ignored it would be idle from the
        // beginning, and the wait for AI_IDLE below would prove nothing.
        ASSERT_EQ(ai.stateId(), CHINOOK_MOVE_TO_BUILDING) << c.what;
        ASSERT_TRUE(world.runUntil(ai, AI_IDLE, 30)) << c.what;
        // A failed drop has to leave no trace: all three troopers aboard, the status back to
        // flying and no hold on the object. A hold left behind would pin the helicopter in the
        // air.
        EXPECT_EQ(TransportHelicopterWorld::inside(ai), 3u) << c.what;
        EXPECT_EQ(ai.getFlightStatus(), CHINOOK_FLYING) << c.what;
        EXPECT_FALSE(ai.getObject()->isDisabledByType(DISABLED_HELD)) << c.what;
    }
}

TEST(CombatDropTest, AMissingRopeTemplateStillDropsTroopsWithoutRopeRequests)
{
    TransportHelicopterWorld world("    RopeName = NoSuchRope\n");
    RopeLog log;
    // The recorder goes in before the drop starts, so the empty lists below cover the whole drop
    // and not just its later frames.
    world.runner.h.logic.queue.setTarget(&log);
    ChinookAIUpdate* ai = nullptr;
    ASSERT_TRUE(startDrop(world, ai, 4));
    EXPECT_EQ(insideByFrame(world, *ai, 1).back(), 0u) << "nothing to wait for: all four go";
    EXPECT_TRUE(log.made.empty());
    EXPECT_TRUE(log.lengths.empty());
    // The log is declared after the world and so is destroyed before it. The queue is pointed back
    // at the world's own client first, so that it does not keep a target that is gone.
    world.runner.h.logic.queue.setTarget(&world.runner.h.logic.client);
}

TEST(CombatDropTest, RopeRequestsCarryTheRopeLookAndTheyAreLetGoAtTheEnd)
{
    TransportHelicopterWorld world("    RopeName = Rope\n    RopeWidth = 2\n    RopeColor = R:255 G:0 B:51\n"
                                   "    RopeFinalHeight = 4\n    NumRopes = 2\n    WaitForRopesToDrop = No\n");
    RopeLog log;
    world.runner.h.logic.queue.setTarget(&log);
    ChinookAIUpdate* ai = nullptr;
    ASSERT_TRUE(startDrop(world, ai, 2));
    // The ropes are made when the drop begins, but their requests are read here after one more
    // frame, together with the first change of length.
    world.runner.run(1);
    ASSERT_EQ(log.made.size(), 2u);
    const RopeLook& look = log.made[0].second;
    EXPECT_EQ(look.ropeTemplate, AsciiString("Rope"));
    EXPECT_FLOAT_EQ(look.width, 2.0f);
    // Colour parts are scaled from 0..255 to 0..1: 255 becomes 1.0 and 51 becomes 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(look.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(look.colour[2], 0.2f);
    // A rope is asked for at length 1 and grows from there through the length requests. Its full
    // length travels in the same look.
    EXPECT_FLOAT_EQ(look.length, 1.0f);
    EXPECT_FLOAT_EQ(look.fullLength, 36.0f) << "40 above the ground less the final height 4";
    EXPECT_FALSE(log.lengths.empty());
    // Both on the ground: the drop is over and the ropes are let go.
    for (Object* unit = world.runner.h.logic.logic.getFirstObject(); unit != nullptr; unit = unit->getNextObject())
        if (unit->getTemplate()->getName() == "Trooper" && unit->getContainedBy() == nullptr)
            unit->setPosition({unit->getPosition()->x, unit->getPosition()->y, 0.0f});
    // The drop state needs a frame to notice that its rappellers are down. With both troopers out
    // and at height 0 nothing is left to wait for, so this single frame must release both ropes
    // and return the status to flying.
    world.runner.run(1);
    EXPECT_EQ(log.released, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ai->getFlightStatus(), CHINOOK_FLYING);
    world.runner.h.logic.queue.setTarget(&world.runner.h.logic.client);
}

TEST(CombatDropTest, AReversedDelayRangeDrawsInsideTheOrderedRange)
{
    // 300 ms and 100 ms are 9 and 3 frames: one rope, so the gaps between rappellers are the draws.
    TransportHelicopterWorld world("    RopeName = Rope\n    WaitForRopesToDrop = No\n    NumRopes = 1\n"
                                   "    PerRopeDelayMin = 300\n    PerRopeDelayMax = 100\n");
    ChinookAIUpdate* ai = nullptr;
    ASSERT_TRUE(startDrop(world, ai, 8));
    // Eighty frames are enough for the slowest draws: the first leaves by entry 6 and seven gaps
    // of at most 9 follow, so the last is out by entry 6 + 63 = 69.
    const std::vector<uint32_t> inside = insideByFrame(world, *ai, 80);
    // Collects the frames in which the count fell, the first one being compared with the starting
    // 8. Two leaving in one frame would be recorded once, so the size check of 8 also shows that
    // they left one at a time.
    std::vector<int> exits;
    for (std::size_t frame = 0; frame < inside.size(); ++frame)
        if (inside[frame] < (frame == 0 ? 8u : inside[frame - 1]))
            exits.push_back(static_cast<int>(frame));
    ASSERT_EQ(exits.size(), 8u);
    EXPECT_LE(exits.front(), 9 - 3) << "the first waits a draw less the least delay";
    // Each gap is one draw and must lie in 3..9 frames although the settings give the larger
    // number as the minimum.
    for (std::size_t n = 1; n < exits.size(); ++n) {
        EXPECT_GE(exits[n] - exits[n - 1], 3) << n;
        EXPECT_LE(exits[n] - exits[n - 1], 9) << n;
    }
}

// --- Flight ------------------------------------------------------------------------------------

class TransportHelicopterFlightTest : public ::testing::Test {
protected:
    // Sets the helicopter down where it is (as a finished landing leaves it) with nothing to do.
    void landHere(ChinookAIUpdate& ai)
    {
        const Coord3D at = *ai.getObject()->getPosition();
        ai.getObject()->setPosition({at.x, at.y, 0.0f});
        // The status is written after the machine is cleared, so whatever leaving the old state
        // does to it is overwritten and the helicopter ends up landed.
        ai.getStateMachine()->clear();
        ai.setFlightStatus(CHINOOK_LANDED);
    }

    // Built afresh for each test. The loops inside a test share it, so helicopters from earlier
    // rounds still stand in the world.
    TransportHelicopterWorld world;
};

TEST_F(TransportHelicopterFlightTest, ALandedRepairedHelicopterOnARepairListTakesOffAndAHurtOneStays)
{
    Object* airfield = world.runner.place("Airfield", 1, 300.0f, 300.0f);
    ChinookAIUpdate& ai = world.helicopter(100.0f, 100.0f, 40.0f);
    // The hit of 50 is matched by the healing of 50 further down, which brings the helicopter back
    // to exactly the health it started with.
    DamageInfo hurt;
    hurt.in.damageType = DAMAGE_UNRESISTABLE;
    hurt.in.amount = 50.0f;
    ai.getObject()->attemptDamage(hurt);
    AICommandRecord repair(AICMD_GET_REPAIRED, CMD_FROM_PLAYER);
    repair.object = airfield;
    ai.dispatchCommand(repair);
    // The airfield's id is what keeps the helicopter on the repair list. It is checked here
    // because landHere then clears the machine, and the take-off must come from the id and the
    // health, not from a state left running.
    ASSERT_EQ(ai.getServicingAirfield(), airfield->getID());
    EXPECT_EQ(ai.stateId(), CHINOOK_MOVE_TO_AIRFIELD);

    landHere(ai);
    world.runner.run(5);
    EXPECT_EQ(ai.getFlightStatus(), CHINOOK_LANDED) << "below full health it stays on the repair list";
    EXPECT_NE(ai.stateId(), CHINOOK_TAKING_OFF_STATE);

    ai.getObject()->attemptHealing(50.0f, airfield);
    // One frame is enough: the check for full health is made on the helicopter's own update, with
    // no new order from the player.
    world.runner.run(1);
    EXPECT_EQ(ai.stateId(), CHINOOK_TAKING_OFF_STATE) << "repaired, it takes off by itself";
    EXPECT_EQ(ai.getFlightStatus(), CHINOOK_TAKING_OFF);
}

TEST_F(TransportHelicopterFlightTest, MoveAndUnloadNearALandedHelicopterUnloadsWithoutTakingOff)
{
    // The two distances lie either side of the limit for unloading on the spot. At 2.9 the order
    // runs at once and nothing is stored; at 3.1 the helicopter must fly, so the order is kept
    // pending while it takes off.
    struct Case {
        float distance;
        StateID state;
        bool pending;
    } cases[] = {{2.9f, CHINOOK_MOVE_TO_AND_EVACUATE, false}, {3.1f, CHINOOK_TAKING_OFF_STATE, true}};
    for (const Case& c : cases) {
        ChinookAIUpdate& ai = world.helicopter(200.0f, 200.0f, 0.0f, 2);
        landHere(ai);
        AICommandRecord unload(AICMD_MOVE_TO_POSITION_AND_EVACUATE, CMD_FROM_PLAYER);
        // The offset is along x alone, so the distance between the helicopter and the point is the
        // case's number itself.
        unload.position = {200.0f + c.distance, 200.0f, 0.0f};
        ai.dispatchCommand(unload);
        EXPECT_EQ(ai.stateId(), c.state) << c.distance;
        EXPECT_EQ(ai.hasPendingCommand(), c.pending) << c.distance;
    }
}

TEST_F(TransportHelicopterFlightTest, OrdersGivenWhileLandingWaitAsTheStoredCommand)
{
    ChinookAIUpdate& ai = world.helicopter(200.0f, 200.0f, 40.0f, 2);
    // Unloading needs the ground, so this order turns into a landing first and both troopers are
    // still inside after it.
    ai.dispatchCommand(AICommandRecord(AICMD_EVACUATE, CMD_FROM_PLAYER));
    ASSERT_EQ(ai.stateId(), CHINOOK_LANDING_STATE) << "it lands first";
    EXPECT_EQ(ai.getFlightStatus(), CHINOOK_LANDING);
    EXPECT_EQ(TransportHelicopterWorld::inside(ai), 2u);

    AICommandRecord move(AICMD_MOVE_TO_POSITION, CMD_FROM_PLAYER);
    move.position = {400.0f, 400.0f, 0.0f};
    // There is one stored command. The newer move is now the one found in it, so an unload given
    // earlier is not what follows the landing.
    ai.dispatchCommand(move);
    EXPECT_EQ(ai.stateId(), CHINOOK_LANDING_STATE) << "the landing goes on";
    ASSERT_TRUE(ai.hasPendingCommand());
    EXPECT_EQ(ai.getStoredCommand().command, AICMD_MOVE_TO_POSITION) << "the last order waits";
    // An outside caller must not take a landing helicopter with an order waiting for one that is
    // free.
    EXPECT_FALSE(ai.isIdle());

    // Landed and idle: the stored order runs, and a landed helicopter takes off before it flies.
    landHere(ai);
    // Within two frames the idle machine takes up the stored move. Since that needs flight and the
    // helicopter is landed, the take-off starts and the move stays readable in the store until it
    // can be carried out.
    world.runner.run(2);
    EXPECT_FALSE(ai.hasPendingCommand() && ai.stateId() == AI_IDLE);
    EXPECT_EQ(ai.stateId(), CHINOOK_TAKING_OFF_STATE);
    EXPECT_EQ(ai.getStoredCommand().command, AICMD_MOVE_TO_POSITION);
}

TEST_F(TransportHelicopterFlightTest, AttackOrdersOfPlayersAndScriptsReachPassengersThatMayFire)
{
    Object* target = world.runner.place("Target", 0, 250.0f, 250.0f);
    // The AI's own orders are the counter-example: the helicopter accepts them, but they are not
    // passed on to those inside.
    for (const CommandSourceType source : {CMD_FROM_PLAYER, CMD_FROM_SCRIPT, CMD_FROM_AI}) {
        ChinookAIUpdate& ai = world.helicopter(200.0f, 200.0f, 40.0f, 1);
        // Boards second, after the trooper that came with the helicopter, so passengers[0] is the
        // trooper and passengers[1] the Walker.
        world.board(*ai.getObject(), "Walker");
        // A relayed order leaves its source on the passenger; the dozer's source marks "none yet".
        std::vector<AIUpdate*> passengers;
        for (Object* passenger : *ai.getObject()->getContain()->getContainedItemsList()) {
            passengers.push_back(aiUpdateOf(passenger));
            passengers.back()->setLastCommandSource(CMD_FROM_DOZER);
        }
        AICommandRecord attack(AICMD_ATTACK_OBJECT, source);
        attack.object = target;
        attack.integer = 5;
        ai.dispatchCommand(attack);
        // For an AI order the mark set above must survive untouched, which tells "not relayed"
        // apart from "relayed with another source".
        const CommandSourceType expected = source != CMD_FROM_AI ? source : CMD_FROM_DOZER;
        ASSERT_EQ(passengers.size(), 2u);
        EXPECT_EQ(passengers[0]->getLastCommandSource(), expected) << "the trooper, source " << source;
        EXPECT_EQ(passengers[1]->getLastCommandSource(), expected) << "infantry that cannot rappel, source " << source;
        EXPECT_EQ(ai.getLastCommandSource(), source) << "the helicopter takes the order too";
    }
}

TEST_F(TransportHelicopterFlightTest, BoxesAreCarriedAsASupplyTrucksWhileNobodyIsAboard)
{
    ChinookAIUpdate& ai = world.helicopter(200.0f, 200.0f, 40.0f);
    SupplyTruckAIInterface& supply = *static_cast<AIUpdateInterface&>(ai).getSupplyTruckInterface();
    EXPECT_TRUE(supply.isCurrentlyFerryingSupplies());
    // Three boxes fill it. The fourth is refused and must not change the count, hence the check
    // for 3 after the refusal.
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(supply.gainOneBox(10));
    EXPECT_FALSE(supply.gainOneBox(10)) << "MaxBoxes 3";
    EXPECT_EQ(supply.getNumberBoxes(), 3);
    world.board(*ai.getObject(), "Trooper");
    EXPECT_FALSE(supply.isCurrentlyFerryingSupplies()) << "a passenger aboard";
    // No frame runs after the dispatch, so the boxes are gone as soon as the order turns into a
    // landing and not when the helicopter touches down.
    ai.dispatchCommand(AICommandRecord(AICMD_EVACUATE, CMD_FROM_PLAYER));
    EXPECT_EQ(supply.getNumberBoxes(), 0) << "a landing drops the boxes";
    EXPECT_EQ(supply.getUpgradedSupplyBoost(), 0) << "without the supply upgrade";
}

// --- Saves -------------------------------------------------------------------------------------

TEST(TransportHelicopterSaveTest, SaveLoadSaveIsEqualAndTheRefusals)
{
    // With both delays at 300 ms each draw is 9 frames. The first on each rope waits 9 - 9 = 0 and
    // the next is due 9 frames later, so after two frames exactly 4 - 2 = 2 are inside.
    TransportHelicopterWorld world("    RopeName = Rope\n    NumRopes = 2\n    WaitForRopesToDrop = No\n"
                                   "    PerRopeDelayMin = 300\n    PerRopeDelayMax = 300\n");
    ChinookAIUpdate* ai = nullptr;
    ASSERT_TRUE(startDrop(world, ai, 4));
    world.runner.run(2);
    ASSERT_EQ(TransportHelicopterWorld::inside(*ai), 2u) << "two ropes in use";
    const std::vector<uint8_t> good = saved(*ai);

    // The copy stands elsewhere and is not dropping, so the drop state, its two ropes and the
    // equal bytes can come only from the load.
    ChinookAIUpdate& copy = world.helicopter(50.0f, 50.0f, 40.0f);
    loadBytes(good, [&](Xfer& xfer) { copy.xfer(xfer); });
    copy.loadPostProcess();
    EXPECT_EQ(saved(copy), good);
    EXPECT_EQ(copy.stateId(), CHINOOK_COMBAT_DROP);
    EXPECT_EQ(chinookRopeCount(copy.getStateMachine()->getCurrentState()), 2);
    EXPECT_EQ(copy.getFlightStatus(), CHINOOK_DOING_COMBAT_DROP);

    // Offsets: the flight status follows the supply truck's block and the pending flag (no
    // command pending); the rope count follows the drop state's version byte.
    const std::size_t status = 1 + savedBytes([&](Xfer& xfer) { ai->SupplyTruckAIUpdate::xfer(xfer); }).size() + 1;
    // The drop state is written out alone and its bytes are then searched for in the whole save,
    // which gives its place without counting all the fields before it.
    const std::vector<uint8_t> drop =
        savedBytes([&](Xfer& xfer) { ai->getStateMachine()->getCurrentState()->xfer(xfer); });
    const auto at = std::search(good.begin(), good.end(), drop.begin(), drop.end());
    ASSERT_NE(at, good.end());
    const std::size_t ropes = static_cast<std::size_t>(at - good.begin()) + 1;
    // The machine's versions (its own and the base's), sleep frame and default id: then the current id.
    const std::vector<uint8_t> machine = savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(ai->getStateMachine()); });
    const auto machineAt = std::search(good.begin(), good.end(), machine.begin(), machine.end());
    ASSERT_NE(machineAt, good.end());
    // That is 1 + 1 + 4 + 4 = 10 bytes into the machine's block.
    const std::size_t current = static_cast<std::size_t>(machineAt - good.begin()) + 1 + 1 + 4 + 4;
    // Known values are read back at the three offsets before anything is altered. If the save
    // layout changes, the test stops here instead of overwriting some other field and blaming the
    // loader.
    int32_t stored = 0;
    std::memcpy(&stored, &good[status], sizeof(stored));
    ASSERT_EQ(stored, CHINOOK_DOING_COMBAT_DROP);
    std::memcpy(&stored, &good[ropes], sizeof(stored));
    ASSERT_EQ(stored, 2);
    std::memcpy(&stored, &good[current], sizeof(stored));
    ASSERT_EQ(stored, CHINOOK_COMBAT_DROP);

    struct Case {
        std::size_t offset;
        int32_t value;
        const char* what;
    } cases[] = {
        {status, 5, "flight status beyond landed (4)"},
        {status, -1, "negative flight status"},
        {ropes, 3, "more ropes than NumRopes (2)"},
        {ropes, -1, "negative rope count"},
        {current, 1015, "a state id the machine does not have"},
    };
    for (const Case& c : cases) {
        // Each case starts from the good bytes and changes one field, so a refusal can only be due
        // to that field. The target is a new helicopter that no earlier failed load has touched.
        std::vector<uint8_t> bad = good;
        std::memcpy(&bad[c.offset], &c.value, sizeof(c.value));
        ChinookAIUpdate& target = world.helicopter(60.0f, 60.0f, 40.0f);
        try {
            loadBytes(bad, [&](Xfer& xfer) { target.xfer(xfer); });
            ADD_FAILURE() << "loaded: " << c.what;
        } catch (XferStatus thrown) {
            EXPECT_EQ(thrown, XFER_STATUS_BAD_VALUE) << c.what;
        }
    }

    // A drop loaded into a drop that already hangs ropes is another game's.
    try {
        // These are the bytes the copy accepted above, so the refusal comes from the receiving
        // helicopter's live ropes. It is reported as a SaveCode, unlike the bad field values,
        // which throw an XferStatus.
        loadBytes(good, [&](Xfer& xfer) { ai->xfer(xfer); });
        ADD_FAILURE() << "loaded into a drop in progress";
    } catch (SaveCode code) {
        EXPECT_EQ(code, SAVE_CODE_INVALID_DATA);
    }
}

TEST(TransportHelicopterSaveTest, ADropSavedWithTwoRopesInUseRunsOnWithTheSameChecksums)
{
    // The loaded run: the helicopter's module is saved, its machine ended (a loaded game builds its
    // states afresh), and the bytes loaded back; the object's own hold is its own save's.
    const auto run = [](bool reload) {
        TransportHelicopterWorld world("    RopeName = Rope\n    NumRopes = 2\n    WaitForRopesToDrop = No\n"
                                       "    PerRopeDelayMin = 100\n    PerRopeDelayMax = 300\n");
        ChinookAIUpdate* ai = nullptr;
        EXPECT_TRUE(startDrop(world, ai, 6));
        // The first rappeller on a rope waits at most 9 - 3 = 6 frames, so 20 leaves ample room.
        // Stopping at four inside puts the save in the middle of the drop.
        for (int n = 0; n < 20 && TransportHelicopterWorld::inside(*ai) > 4u; ++n)
            world.runner.run(1);
        EXPECT_EQ(TransportHelicopterWorld::inside(*ai), 4u) << "both ropes in use";
        if (reload) {
            const std::vector<uint8_t> bytes = saved(*ai);
            // The logic generator is the game's save, not the module's: ending the machine may draw.
            const RandomState random = getLogicRandomState();
            // The running drop has to end first, because loading into one that already hangs ropes
            // is refused. Ending it lifts the hold from the object, so the next line sets it again
            // before the load.
            ai->getStateMachine()->clear();
            ai->getObject()->setDisabled(DISABLED_HELD);
            loadBytes(bytes, [&](Xfer& xfer) { ai->xfer(xfer); });
            // Restored after both the clear and the load, so that no draw made by either shifts
            // the delays that follow. One extra draw would send the two runs apart.
            setLogicRandomState(random);
            world.runner.h.logic.logic.rebuildSleepyHeap({});
            ai->loadPostProcess();
        }
        std::vector<uint32_t> log = world.runner.run(40);
        log.push_back(TransportHelicopterWorld::inside(*ai));
        return log;
    };
    const std::vector<uint32_t> straight = run(false);
    // Guards the comparison: somebody must leave during the 40 frames, or equal logs would say
    // nothing about the delays and ropes that were loaded.
    EXPECT_LT(straight.back(), 4u) << "more rappellers follow on the two ropes";
    EXPECT_EQ(run(true), straight);
}

} // namespace
