// The logic's message dispatcher: the checks every peer message passes, the sender's selection
// group, and the handlers whose rules peers rely on.
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/System/SimulationThread.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/Support/CommandStores.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/ProductionTestModules.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <utility>

namespace {

using namespace Tests;

// The types the messages act on. Walker has the test AI that keeps its orders, Depot a cost of 600
// to refund, a body to damage and an exit for rally points, and Factory the production and upgrade
// modules. The buttons of FactorySet are filled in by the tests themselves.
const char* const dispatcherTypes = "Object Walker\n"
                                    "  KindOf = VEHICLE SELECTABLE\n"
                                    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                                    "End\n"
                                    "Object Beacon\n"
                                    "  KindOf = IMMOBILE ALWAYS_SELECTABLE\n"
                                    "End\n"
                                    "Object Depot\n"
                                    "  KindOf = STRUCTURE SELECTABLE\n"
                                    "  BuildCost = 600\n"
                                    "  Body = ActiveBody ModuleTag_Body\n  End\n"
                                    "  Behavior = TestContain ModuleTag_Contain\n  End\n"
                                    "End\n"
                                    "Object Factory\n"
                                    "  KindOf = STRUCTURE SELECTABLE\n"
                                    "  CommandSet = FactorySet\n"
                                    "  Behavior = TestProduction ModuleTag_Production\n  End\n"
                                    "  Behavior = TestUpgrade ModuleTag_Upgrade\n  End\n"
                                    "End\n";

// Keeps a copy of each rally point it is given, so a test can count how many were accepted and not
// only see the last one.
class RecordingExit : public ExitInterface {
public:
    void setRallyPoint(const Coord3D* position) override { rallyPoints.push_back(*position); }
    std::vector<Coord3D> rallyPoints;
};

// Hands single messages straight to logicMessageDispatcher, mostly without running a frame. Player
// 0 is this machine's player, and the selections lie in the fake players, where a test sets them
// directly. Orders can be read from the units' test AI at once, whereas messages for the player
// come out of the queue only through uiMessages().
class MessageDispatcherTest : public ::testing::Test {
protected:
    // environment() is called while the members are still being built and reads documents, so
    // documents has to stay declared before global.
    MessageDispatcherTest() : global(environment())
    {
        // Registered before the types are loaded, because dispatcherTypes names these modules in
        // its Behavior lines.
        registerProductionTestModules(harness.modules);
        harness.load(logicObjectTypes());
        harness.load(dispatcherTypes);
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        logic.setGameMode(GAME_SKIRMISH);
        // Makes player 0 the one whose messages appear on this machine; the beacon tests depend on
        // it.
        harness.players.localIndex = 0;
        harness.client.hasInGameUI = true;
    }
    ~MessageDispatcherTest() override { TheWritableGlobalData = m_previousGlobal; }

    // Describes a start with nothing but a program name on the command line and with the test's
    // own folder for documents, so the global data does not depend on the user's real folder.
    GlobalDataEnvironment environment()
    {
        GlobalDataEnvironment values;
        values.commandLine = {"Orvane"};
        values.documentsFolder = documents.path();
        return values;
    }
    Team* teamOf(int32_t player) { return harness.players.player(player).getDefaultTeam(); }
    // The orders a unit's test AI received.
    static std::vector<AICommandRecord>& commandsOf(const Object* unit)
    {
        // The cast to a reference throws for a unit whose AI is of another type, so this works
        // only for types with TestAIUpdate, such as Walker and Gunner.
        return dynamic_cast<TestAIUpdate&>(*unit->getAI()).commands;
    }
    // Runs one message of `player`; `fill` pushes its arguments.
    template <typename Fill>
    void send(int32_t type, int32_t player, Fill fill)
    {
        // The message lives on the stack for this one call. It is dispatched directly and does not
        // pass through the command list.
        GameMessage message(type, player);
        fill(message);
        logic.logicMessageDispatcher(&message, nullptr);
    }
    void send(int32_t type, int32_t player)
    {
        send(type, player, [](GameMessage&) {});
    }
    // Runs the waiting requests, then returns the texts shown since the last call and forgets
    // them. Some tests call it only to throw away earlier messages.
    std::vector<std::string> uiMessages()
    {
        harness.queue.flush();
        std::vector<std::string> texts;
        for (const UnicodeString& text : harness.client.uiMessages) {
            std::string ascii;
            // Cuts each 16-bit character down to a char, which is enough for the plain ASCII
            // labels compared here.
            for (int i = 0; i < text.getLength(); ++i)
                ascii.push_back(static_cast<char>(text.getCharAt(i)));
            texts.push_back(ascii);
        }
        harness.client.uiMessages.clear();
        return texts;
    }

    // Declared first, so it is ready when environment() asks for its path and is destroyed after
    // everything that may use it.
    TempFolder documents;
    LogicTestHarness harness;
    LogicFrameServices services;
    GlobalData global;
    GameLogic& logic = harness.logic;
    FakeAI& ai = harness.ai;

private:
    GlobalData* m_previousGlobal;
};

// Sends one move order per row and checks two things: whether a group was created at all, and
// whether the tank got the order. A dropped message must not get as far as creating the sender's
// group.
TEST_F(MessageDispatcherTest, AnUnsoundLocationOrRealDropsTheMessageBeforeAnyGroup)
{
    Object* tank = harness.create("Walker", teamOf(0));
    harness.players.player(0).selection = {tank->getID()};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Coord3D location;
        float angle;
        bool runs;
    };
    // Four rows are unsound in one value only, so each check is tried alone. The last row puts a
    // bound on the range check: minus 1000000 still passes, while 2000000 does not.
    const Case cases[] = {
        {"NaN component", {10.0f, nan, 0.0f}, 0.0f, false},
        {"infinite component", {infinity, 1.0f, 0.0f}, 0.0f, false},
        {"beyond any map", {10.0f, 2000000.0f, 0.0f}, 0.0f, false},
        {"NaN real", {10.0f, 10.0f, 0.0f}, nan, false},
        {"sound", {10.0f, -1000000.0f, 0.0f}, 1.5f, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        commandsOf(tank).clear();
        // The counter goes on with every group made, even one already gone, so the difference
        // shows a group that lived only during the message.
        const uint32_t groupsBefore = ai.getNextGroupId();
        send(MSG_DO_MOVETO, 0, [&test](GameMessage& message) {
            message.pushLocation(test.location);
            message.pushReal(test.angle);
        });
        EXPECT_EQ(ai.getNextGroupId() - groupsBefore, test.runs ? 1u : 0u);
        // Asserted because the next block reads the first order.
        ASSERT_EQ(commandsOf(tank).size(), test.runs ? 1u : 0u);
        if (test.runs) {
            EXPECT_EQ(commandsOf(tank)[0].command, AICMD_MOVE_TO_POSITION);
        }
        EXPECT_TRUE(ai.getGroups().empty()) << "the message's group ends with it";
    }
}

// The selection may hold objects of other players, for instance after a change of owner, so
// ownership is checked again when the order is carried out.
TEST_F(MessageDispatcherTest, OrdersGoOnlyToTheSendersOwnSelectedObjects)
{
    Object* own = harness.create("Walker", teamOf(0));
    Object* other = harness.create("Walker", teamOf(1));
    // The other player's unit stands first, so it has to be taken out of the group without losing
    // the member behind it.
    harness.players.player(0).selection = {other->getID(), own->getID()};
    send(MSG_DO_STOP, 0);
    ASSERT_EQ(commandsOf(own).size(), 1u);
    EXPECT_EQ(commandsOf(own)[0].command, AICMD_IDLE);
    EXPECT_EQ(commandsOf(own)[0].source, CMD_FROM_PLAYER);
    EXPECT_TRUE(commandsOf(other).empty());
    EXPECT_EQ(own->getGroup(), nullptr);
    EXPECT_EQ(other->getGroup(), nullptr) << "the other player's unit left the group before the order";

    // Only another player's objects: no group, no order.
    harness.players.player(0).selection = {other->getID()};
    send(MSG_DO_STOP, 0);
    EXPECT_TRUE(commandsOf(other).empty());
    EXPECT_TRUE(ai.getGroups().empty());

    // A player index that names no player drops a peer message.
    const uint32_t created = ai.getNextGroupId();
    send(MSG_DO_STOP, 20);
    EXPECT_EQ(ai.getNextGroupId(), created);
}

// The fourth argument is the logic rate. Without it the engine's rate stays as it is; from 1 to
// 1000 it is taken; outside that range, as with 0 or 1001, the limit of 30 from the global data is
// used.
TEST_F(MessageDispatcherTest, NewGameSetsTheLogicRateOnlyWithAFourthArgument)
{
    GameEngine engine;
    GameEngine* previous = TheGameEngine;
    TheGameEngine = &engine;
    global.framesPerSecondLimit = 30;
    struct Case {
        std::vector<int32_t> arguments;
        int rate;
    };
    const Case cases[] = {
        {{GAME_SKIRMISH, 1, 0}, 77},         {{GAME_SKIRMISH, 1, 0, 0}, 30}, {{GAME_SKIRMISH, 1, 0, 1001}, 30},
        {{GAME_SKIRMISH, 1, 0, 1000}, 1000}, {{GAME_SKIRMISH, 1, 0, 1}, 1},
    };
    for (const Case& test : cases) {
        // A rate that none of the rules below can produce. Finding 77 afterwards means that the
        // message did not touch the rate.
        engine.setFramesPerSecondLimit(77);
        send(MSG_NEW_GAME, 0, [&test](GameMessage& message) {
            for (int32_t value : test.arguments)
                message.pushInteger(value);
        });
        EXPECT_EQ(engine.getFramesPerSecondLimit(), test.rate) << test.arguments.size();
    }
    // engine is local to this test, so the global pointer must not keep it.
    TheGameEngine = previous;

    // The mode, the rank points and the pending map are taken; the defaults fill missing arguments.
    global.pendingMapName = AsciiString("Maps\\Flat64\\Flat64.map");
    send(MSG_NEW_GAME, 0, [](GameMessage& message) {
        message.pushInteger(GAME_LAN);
        message.pushInteger(2);
        message.pushInteger(500);
    });
    EXPECT_EQ(logic.getGameMode(), GAME_LAN);
    EXPECT_EQ(logic.getRankPoints(), 500);
    EXPECT_EQ(global.mapName, AsciiString("Maps\\Flat64\\Flat64.map"));
    // The pending map is used up when it becomes the map, so a later new game does not take it
    // again.
    EXPECT_TRUE(global.pendingMapName.isEmpty());
    // Carries the mode alone. The rank points fall back to 0 and do not keep the 500 of the game
    // before.
    send(MSG_NEW_GAME, 0, [](GameMessage& message) { message.pushInteger(GAME_SKIRMISH); });
    EXPECT_EQ(logic.getRankPoints(), 0);
}

// The leading true asks for a new selection. The ID 9999 names no object and is passed over, the
// first real object then replaces the old selection, and the one after it is added.
TEST_F(MessageDispatcherTest, ANewSelectionIsReplacedByTheFirstObjectThatExists)
{
    Object* first = harness.create("Tank", teamOf(0));
    Object* second = harness.create("Soldier", teamOf(0));
    Object* old = harness.create("Tank", teamOf(0));
    FakePlayer& player = harness.players.player(0);
    player.selection = {old->getID()};
    send(MSG_CREATE_SELECTED_GROUP, 0, [&](GameMessage& message) {
        message.pushBoolean(true);
        message.pushObjectId(static_cast<ObjectID>(9999));
        message.pushObjectId(first->getID());
        message.pushObjectId(second->getID());
    });
    EXPECT_EQ(player.selection, (std::vector<ObjectID>{first->getID(), second->getID()}));

    send(MSG_REMOVE_FROM_SELECTED_GROUP, 0, [&](GameMessage& message) { message.pushObjectId(first->getID()); });
    EXPECT_EQ(player.selection, std::vector<ObjectID>{second->getID()});
    send(MSG_DESTROY_SELECTED_GROUP, 0);
    EXPECT_TRUE(player.selection.empty());
}

// The team's number is the distance of the message type from the first one, so MSG_CREATE_TEAM0 +
// 2 fills team 2.
TEST_F(MessageDispatcherTest, HotkeyTeamsHoldEachObjectOnceAndSelectingCountsAUse)
{
    Object* a = harness.create("Tank", teamOf(0));
    Object* b = harness.create("Tank", teamOf(0));
    FakePlayer& player = harness.players.player(0);
    send(MSG_CREATE_TEAM0 + 1, 0, [&](GameMessage& message) { message.pushObjectId(a->getID()); });
    // Object a is in team 1 already. Putting it into team 2 takes it out of there, which leaves
    // team 1 empty.
    send(MSG_CREATE_TEAM0 + 2, 0, [&](GameMessage& message) {
        message.pushObjectId(a->getID());
        message.pushObjectId(b->getID());
    });
    EXPECT_TRUE(player.hotkeyTeams[1].empty());
    EXPECT_EQ(player.hotkeyTeams[2], (std::vector<ObjectID>{a->getID(), b->getID()}));

    send(MSG_SELECT_TEAM0 + 2, 0);
    EXPECT_EQ(player.selection, (std::vector<ObjectID>{a->getID(), b->getID()}));
    EXPECT_EQ(player.controlGroupUses, 1);
    // Selecting a team without members does not count as a use, so the counter stays at 1.
    send(MSG_SELECT_TEAM0 + 5, 0); // no such team
    EXPECT_EQ(player.controlGroupUses, 1);
}

// Both passes end with the structure killed; only the money differs. A depot being rebuilt gives
// nothing back, a new one gives its full BuildCost of 600.
TEST_F(MessageDispatcherTest, CancellingConstructionRefundsUnlessTheStructureIsBeingRebuilt)
{
    for (const bool rebuilding : {false, true}) {
        SCOPED_TRACE(rebuilding);
        FakePlayer& player = harness.players.player(0);
        // Set back in each pass, or the second would still show the 600 refunded in the first.
        player.money = 0;
        uint64_t status = objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
        if (rebuilding)
            status |= objectStatusBit(OBJECT_STATUS_RECONSTRUCTING);
        Object* depot = harness.create("Depot", teamOf(0), status);
        player.selection = {depot->getID()};
        send(MSG_DOZER_CANCEL_CONSTRUCT, 0);
        EXPECT_EQ(player.money, rebuilding ? 0u : 600u);
        auto* body = dynamic_cast<RecordingBody*>(depot->getBodyModule());
        ASSERT_NE(body, nullptr);
        ASSERT_EQ(body->damageTaken.size(), 1u);
        // The structure is taken away by a killing blow of unresistable damage, so neither its
        // health nor its armor can keep it standing.
        EXPECT_TRUE(body->damageTaken[0].in.kill);
        EXPECT_EQ(body->damageTaken[0].in.damageType, DAMAGE_UNRESISTABLE);
    }
}

// The sender is defeated in all three cases. Player 1 takes over only if the message asks for it
// and both players regard each other as allies.
TEST_F(MessageDispatcherTest, SelfDestructHandsOverOnlyToAnAllyOfBothWays)
{
    FakePlayerList& players = harness.players;
    struct Case {
        const char* name;
        Relationship toAlly;
        Relationship fromAlly;
        bool handOver;
        std::vector<int32_t> heir;
    };
    const Case cases[] = {
        {"allied both ways", ALLIES, ALLIES, true, {1}},
        {"allied one way", ALLIES, NEUTRAL, true, {}},
        {"no hand-over asked", ALLIES, ALLIES, false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        players.player(0).defeated = false;
        // Emptied for each case, because a hand-over from the case before would look like one of
        // this case.
        players.player(1).tookOverFrom.clear();
        players.setRelation(0, 1, test.toAlly);
        players.setRelation(1, 0, test.fromAlly);
        send(MSG_SELF_DESTRUCT, 0, [&test](GameMessage& message) { message.pushBoolean(test.handOver); });
        EXPECT_TRUE(players.player(0).defeated);
        // The list names the player the goods came from, so the expected entry is 0, the sender,
        // and not the heir.
        EXPECT_EQ(players.player(1).tookOverFrom, test.heir.empty() ? std::vector<int32_t>{} : std::vector<int32_t>{0});
    }
}

// The limit holds for both players, but the message about it is a matter for the machine of the
// player who placed the beacon. This machine is player 0's.
TEST_F(MessageDispatcherTest, TheBeaconLimitIsToldOnlyToThePlacersMachine)
{
    MultiplayerSettings settings;
    settings.maxBeaconsPerPlayer = 1;
    for (int32_t index : {0, 1})
        harness.players.player(index).beaconName = "Beacon";
    const auto place = [this](int32_t player) {
        send(MSG_PLACE_BEACON, player, [](GameMessage& message) { message.pushLocation(Coord3D{20.0f, 20.0f, 0.0f}); });
    };
    place(0);
    EXPECT_EQ(harness.players.player(0).countObjectsOfType(harness.thing("Beacon")), 1);
    // Throws away whatever the successful placement has shown, so that the next call returns only
    // the refusal.
    uiMessages();
    place(0);
    EXPECT_EQ(harness.players.player(0).countObjectsOfType(harness.thing("Beacon")), 1);
    EXPECT_EQ(uiMessages(), std::vector<std::string>{"GUI:TooManyBeacons"});

    // Player 1 (not this machine's) at its limit: no message here.
    place(1);
    uiMessages();
    // The count stays at 1, so player 1 was refused as well; only the message stays away.
    place(1);
    EXPECT_EQ(harness.players.player(1).countObjectsOfType(harness.thing("Beacon")), 1);
    EXPECT_TRUE(uiMessages().empty());

    // A player without a beacon type cannot place one.
    harness.players.localIndex = 2;
    // Names were given to players 0 and 1 only. Player 2 has been made the local one so that the
    // refusal can be seen here.
    place(2);
    EXPECT_EQ(uiMessages(), std::vector<std::string>{"GUI:BeaconPlacementFailed"});
}

// A frame run on the simulation thread (-simThread) selects and deselects the local player's
// objects and handles beacons; the interface gets each request on the main thread, after the step,
// in the order the frame made them.
TEST_F(MessageDispatcherTest, UnderTheSimulationThreadSelectionAndBeaconRequestsReachTheInterfaceOnTheMainThread)
{
    MultiplayerSettings settings;
    settings.maxBeaconsPerPlayer = 2;
    FakePlayerList& players = harness.players;
    for (int32_t index : {0, 1})
        players.player(index).beaconName = "Beacon";
    // Enmity is set in both directions, so that player 1's beacon is an enemy's and gets hidden on
    // this machine.
    players.setRelation(1, 0, ENEMIES);
    players.setRelation(0, 1, ENEMIES);
    // Finds the first beacon in the logic's object list that belongs to the player, or null if
    // there is none. Type and owner both have to match, since each player has a beacon of the same
    // type.
    const auto beaconOf = [&](int32_t player) -> Object* {
        for (Object* object = logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getTemplate() == harness.thing("Beacon") &&
                object->getControllingPlayer() == &players.player(player))
                return object;
        return nullptr;
    };
    send(MSG_PLACE_BEACON, 0, [](GameMessage& message) { message.pushLocation(Coord3D{20.0f, 20.0f, 0.0f}); });
    Object* ownBeacon = beaconOf(0);
    ASSERT_NE(ownBeacon, nullptr);
    ASSERT_NE(ownBeacon->getDrawable(), nullptr);
    // The caption message names no beacon; it acts on the sender's selection.
    players.player(0).selection = {ownBeacon->getID()};

    Object* tank = harness.create("Tank", teamOf(0));
    bool selected = false;
    for (BehaviorModule* module : tank->getModules())
        if (auto* update = dynamic_cast<ScriptedUpdate*>(module))
            update->onRun = [&selected](ScriptedUpdate& runner) {
                // exchange returns the old value, so only the first run goes on to select and
                // deselect, however often the update is called.
                if (std::exchange(selected, true))
                    return;
                TheGameLogic->selectObject(runner.getObject(), true, 1u << 0, true);
                TheGameLogic->deselectObject(runner.getObject(), 1u << 0, true);
            };
    // Player 1 (an enemy) places a beacon this machine hides; player 0 captions its own.
    auto* place = new GameMessage(MSG_PLACE_BEACON, 1);
    place->pushLocation(Coord3D{40.0f, 40.0f, 0.0f});
    // Goes into the command list instead of the dispatcher, because the frame itself has to handle
    // it on the simulation thread.
    services.commands.pushBack(place);
    auto* caption = new GameMessage(MSG_SET_BEACON_TEXT, 0);
    for (char16_t character : std::u16string(u"Here"))
        caption->pushWideChar(character);
    services.commands.pushBack(caption);
    // Runs what the preparations have asked for, then clears the record, so that only requests of
    // the frame below are compared.
    harness.queue.flush();
    harness.client.interfaceRequests.clear();
    harness.client.interfaceRequestThreads.clear();

    logic.setFrame(5); // the tank's update is due
    SimulationThread simulation(true);
    std::thread::id stepThread;
    // Starts at 1, so the check for 0 fails if the step never ran and never wrote its count.
    size_t runDuringStep = 1;
    // The step fills locals that are read right after the call, so this relies on runStep
    // returning only when the step has ended. The count is taken inside the step, after the
    // update, where the queue has not yet been flushed.
    simulation.runStep([&] {
        stepThread = std::this_thread::get_id();
        logic.update();
        runDuringStep = harness.client.interfaceRequests.size();
    });
    EXPECT_NE(stepThread, std::this_thread::get_id());
    EXPECT_EQ(runDuringStep, 0u) << "nothing reaches the interface during the step";

    // The requests run here, on the thread of the test, which the loop at the end confirms for
    // each of them.
    harness.queue.flush();
    // Looked up only now, because player 1's beacon was created during the step.
    const Object* enemyBeacon = beaconOf(1);
    ASSERT_NE(enemyBeacon, nullptr);
    const std::string own = std::to_string(ownBeacon->getID());
    const std::string id = std::to_string(tank->getID());
    // The frame handles its command list before it updates the objects. The beacon and the caption
    // therefore come first, in the order they were put in, and the tank's own requests follow.
    EXPECT_EQ(harness.client.interfaceRequests,
              (std::vector<std::string>{"hide beacon " + std::to_string(enemyBeacon->getID()),
                                        "caption " + own + " Here", "select " + id, "deselect " + id}));
    for (const std::thread::id& thread : harness.client.interfaceRequestThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

// Takes three kinds of messages that name their object or player themselves and shows that naming
// something of another player has no effect.
TEST_F(MessageDispatcherTest, OnlyTheSendersOwnRetaliationRallyPointsAndPowersChange)
{
    FakePlayer& player = harness.players.player(0);
    // The first argument is the player to change. Here player 0 names player 1, and neither of the
    // two is changed.
    send(MSG_ENABLE_RETALIATION_MODE, 0, [](GameMessage& message) {
        message.pushInteger(1);
        message.pushBoolean(true);
    });
    EXPECT_FALSE(player.retaliation);
    EXPECT_FALSE(harness.players.player(1).retaliation);
    send(MSG_ENABLE_RETALIATION_MODE, 0, [](GameMessage& message) {
        message.pushInteger(0);
        message.pushBoolean(true);
    });
    EXPECT_TRUE(player.retaliation);

    // A rally point the walking locomotor cannot reach keeps the old one.
    Object* depot = harness.create("Depot", teamOf(0));
    RecordingExit exit;
    auto* contain = dynamic_cast<TestContain*>(depot->getContain());
    ASSERT_NE(contain, nullptr);
    // The building's exit is replaced by the recording one, since the rally point is handed to the
    // exit and could not be counted otherwise.
    contain->exitInterface = &exit;
    const auto rally = [&](float x) {
        send(MSG_SET_RALLY_POINT, 0, [&](GameMessage& message) {
            message.pushObjectId(depot->getID());
            message.pushLocation(Coord3D{x, 5.0f, 0.0f});
        });
    };
    // Sets a first point that can be reached, so that the refusals that follow have an old point
    // to keep.
    rally(40.0f);
    ASSERT_EQ(exit.rallyPoints.size(), 1u);
    EXPECT_EQ(uiMessages(), std::vector<std::string>{"GUI:RallyPointSet"});
    harness.ai.pathfinder.goalsReachable = false;
    rally(80.0f);
    // The count stays at 1: the refused point was not handed to the exit, and the player is told
    // that no path exists.
    EXPECT_EQ(exit.rallyPoints.size(), 1u);
    EXPECT_EQ(uiMessages(), std::vector<std::string>{"GUI:RallyPointNoPath"});
    // Another player's building is not the sender's to set.
    harness.ai.pathfinder.goalsReachable = true;
    // The message carries the ID of player 0's depot and a point that can be reached, so the owner
    // is the only ground for refusing it.
    send(MSG_SET_RALLY_POINT, 1, [&](GameMessage& message) {
        message.pushObjectId(depot->getID());
        message.pushLocation(Coord3D{60.0f, 5.0f, 0.0f});
    });
    EXPECT_EQ(exit.rallyPoints.size(), 1u);

    // A special power whose source the sender does not control does nothing, not even through the
    // sender's selection.
    Object* own = harness.create("Tank", teamOf(0));
    player.selection = {own->getID()};
    const uint32_t created = ai.getNextGroupId();
    send(MSG_DO_SPECIAL_POWER, 0, [&](GameMessage& message) {
        message.pushInteger(1);
        message.pushInteger(0);
        // Creates the tank of player 1 while the message is being filled, so the power's source
        // exists but is not the sender's.
        message.pushObjectId(harness.create("Tank", teamOf(1))->getID());
    });
    EXPECT_EQ(ai.getNextGroupId(), created + 1); // the selection group only
    EXPECT_TRUE(ai.getGroups().empty());
}

// What counts is the mode in which the game was played. A replay is judged by the mode it was
// recorded in, so a recorded LAN or internet game refuses the aids and a recorded single-player
// game allows them.
TEST_F(MessageDispatcherTest, TestAidsNeverRunInANetworkGameOrItsReplay)
{
    int runs = 0;
    // Only counts its calls. With a handler set, a count of 0 shows that the dispatcher held the
    // message back before the handler.
    logic.setTestAidHandler([&runs](const GameMessage&, Player*, AIGroup*) { ++runs; });
    struct Case {
        int32_t mode;
        int32_t recordedMode;
        bool runs;
    };
    const Case cases[] = {{GAME_SKIRMISH, 0, true},
                          {GAME_LAN, 0, false},
                          {GAME_INTERNET, 0, false},
                          {GAME_REPLAY, GAME_LAN, false},
                          {GAME_REPLAY, GAME_INTERNET, false},
                          {GAME_REPLAY, GAME_SINGLE_PLAYER, true}};
    for (const Case& test : cases) {
        runs = 0;
        logic.setGameMode(test.mode);
        // Playback is set only for the replay rows; in the others recordedMode has no say, which
        // is why it is left at 0.
        services.recorder.mode = test.mode == GAME_REPLAY ? RecorderClass::PLAYBACK : RecorderClass::RECORDING;
        services.recorder.playbackGameMode = test.recordedMode;
        send(MSG_TEST_AID, 0);
        EXPECT_EQ(runs, test.runs ? 1 : 0) << test.mode << " " << test.recordedMode;
    }
}

// A replay moves the camera of the player the client observes, and of no other player.
TEST_F(MessageDispatcherTest, AReplaysCameraFollowsOnlyThePlayerTheClientObserves)
{
    logic.setGameMode(GAME_REPLAY);
    services.recorder.mode = RecorderClass::PLAYBACK;
    // Fills the message in the order the dispatcher reads it: the location, three reals, an
    // integer and a pixel.
    const auto camera = [this](int32_t player) {
        send(MSG_SET_REPLAY_CAMERA, player, [](GameMessage& message) {
            message.pushLocation(Coord3D{10.0f, 20.0f, 0.0f});
            message.pushReal(0.5f);
            message.pushReal(0.25f);
            message.pushReal(1.0f);
            message.pushInteger(3);
            message.pushPixel(ICoord2D{4, 5});
        });
    };
    // The requests are counted in the queue itself, so no flush is needed, and only the increase
    // matters.
    const uint32_t before = harness.queue.cameraRequestCount();
    camera(1);
    EXPECT_EQ(harness.queue.cameraRequestCount(), before) << "nobody observed";
    harness.client.observedPlayer = 2;
    camera(1);
    EXPECT_EQ(harness.queue.cameraRequestCount(), before) << "another player observed";
    camera(2);
    EXPECT_EQ(harness.queue.cameraRequestCount(), before + 1);
    harness.client.observedPlayer = -1;
}

// A factory with its production and upgrade modules, and the command buttons of its set.
class FactoryOrdersTest : public MessageDispatcherTest {
protected:
    FactoryOrdersTest()
    {
        m_previousUpgrades = TheUpgradeCenter;
        TheUpgradeCenter = &upgrades;
        // The keys are those the messages carry. 7, 8 and 9 are known upgrades, although 9 gets no
        // button in the test; 99, used further down, is not known at all.
        upgrades.upgrades = {{7, &armor}, {8, &radar}, {9, &shields}};
    }
    // Runs before the members are destroyed, so the global pointer is put back while upgrades
    // still exists.
    ~FactoryOrdersTest() override { TheUpgradeCenter = m_previousUpgrades; }
    // Makes an upgrade button if an upgrade is given, else a unit button for thing. The command
    // sets get plain pointers, which stay valid while the list grows, because growing moves the
    // owning pointers and not the buttons.
    const CommandButton* button(const UpgradeTemplate* upgrade, const ThingTemplate* thing = nullptr)
    {
        buttons.push_back(std::make_unique<CommandButton>(AsciiString("FactoryButton")));
        buttons.back()->definition().command = upgrade != nullptr ? GUI_COMMAND_OBJECT_UPGRADE : GUI_COMMAND_UNIT_BUILD;
        buttons.back()->definition().upgradeTemplate = upgrade;
        buttons.back()->definition().thingTemplate = thing;
        return buttons.back().get();
    }
    // Notes the production module of each factory made, so a test can look up by object what was
    // queued there.
    Object* factory(int32_t player)
    {
        Object* made = harness.create("Factory", teamOf(player));
        for (BehaviorModule* module : made->getModules())
            if (auto* production = dynamic_cast<TestProduction*>(module))
                productions[made] = production;
        return made;
    }
    // Returns the first upgrade module, or null for an object without one.
    TestUpgrade* upgradeModuleOf(Object* object)
    {
        for (BehaviorModule* module : object->getModules())
            if (auto* upgrade = dynamic_cast<TestUpgrade*>(module))
                return upgrade;
        return nullptr;
    }
    // INVALID_ID in place of a producer means the sender's selection, which is how one message can
    // reach two factories.
    void queueUpgrade(int32_t key)
    {
        send(MSG_QUEUE_UPGRADE, 0, [key](GameMessage& message) {
            message.pushObjectId(INVALID_ID);
            message.pushInteger(key);
        });
    }

    // The three masks have one bit each, 4, 5 and 6, so that having one upgrade cannot be taken
    // for having another. Armor belongs to an object, the other two to the player.
    const UpgradeTemplate armor{AsciiString("Upgrade_Armor"), UpgradeMaskType{{1u << 4, 0}}, UPGRADE_TYPE_OBJECT};
    const UpgradeTemplate radar{AsciiString("Upgrade_Radar"), UpgradeMaskType{{1u << 5, 0}}, UPGRADE_TYPE_PLAYER};
    const UpgradeTemplate shields{AsciiString("Upgrade_Shields"), UpgradeMaskType{{1u << 6, 0}}, UPGRADE_TYPE_PLAYER};
    CommandStores commands;
    TestUpgradeCenter upgrades;
    std::vector<std::unique_ptr<CommandButton>> buttons;
    std::map<const Object*, TestProduction*> productions;

private:
    UpgradeCenter* m_previousUpgrades = nullptr;
};

// Both factories are selected for each message, so what each one queues shows its own conditions:
// the command set, its upgrade module, the state of its queue and the player's money.
TEST_F(FactoryOrdersTest, AnUpgradeIsQueuedOnlyWhereTheCommandSetMoneyModulesAndQueueAllow)
{
    CommandSet& set = commands.set("FactorySet");
    set.setButton(0, button(&armor));
    // The set offers armor and radar. Shields is left out on purpose and serves as the upgrade
    // that no button offers.
    set.setButton(1, button(&radar));
    Object* first = factory(0);
    Object* second = factory(0);
    // Guards the next line, which uses the module found, and the later lookups in productions,
    // which would otherwise yield null pointers.
    ASSERT_TRUE(productions.size() == 2 && upgradeModuleOf(first) != nullptr);
    // Only the first factory's module answers to armor, so the object upgrade has just one place
    // to go.
    upgradeModuleOf(first)->trigger = armor.getUpgradeMask();
    harness.players.player(0).selection = {first->getID(), second->getID()};
    const auto queued = [&](Object* object) { return productions[object]->upgrades; };
    using Queue = std::vector<const UpgradeTemplate*>;

    // The object upgrade goes only to the factory whose module takes it; the player upgrade to both.
    queueUpgrade(7);
    queueUpgrade(8);
    EXPECT_EQ(queued(first), (Queue{&armor, &radar}));
    EXPECT_EQ(queued(second), (Queue{&radar}));
    EXPECT_FALSE(upgrades.askedWithMessage);

    // A factory that already has the object upgrade, a full queue, an upgrade the set does not offer,
    // an unknown key and a player who cannot pay queue nothing.
    first->giveUpgrade(armor.getUpgradeMask());
    queueUpgrade(7);
    // Closes only the second factory. The radar order that follows still reaches the first, which
    // has room.
    productions[second]->queueFull = true;
    queueUpgrade(8);
    queueUpgrade(9);
    queueUpgrade(99);
    productions[second]->queueFull = false;
    upgrades.affordable = false;
    queueUpgrade(8);
    // The first two entries are from the opening orders. The third is the radar ordered while the
    // other factory's queue was full, so a player upgrade may be queued again here; the other
    // orders have added nothing.
    EXPECT_EQ(queued(first), (Queue{&armor, &radar, &radar}));
    EXPECT_EQ(queued(second), (Queue{&radar}));

    // The first member cancels a known upgrade; an unknown key cancels nothing.
    send(MSG_CANCEL_UPGRADE, 0, [](GameMessage& message) { message.pushInteger(99); });
    send(MSG_CANCEL_UPGRADE, 0, [](GameMessage& message) { message.pushInteger(8); });
    // One message cancels at one factory only, the first of the group, although both have radar in
    // their queues.
    EXPECT_EQ(productions[first]->cancelledUpgrades, (Queue{&radar}));
    EXPECT_TRUE(productions[second]->cancelledUpgrades.empty());
}

// The message names any type it likes by its template ID. The producer has to offer that type
// through a button, or the order is dropped.
TEST_F(FactoryOrdersTest, AUnitIsQueuedOnlyWhenTheProducerOffersItsType)
{
    const ThingTemplate* tank = harness.create("Tank", teamOf(0))->getTemplate();
    const ThingTemplate* soldier = harness.create("Soldier", teamOf(0))->getTemplate();
    CommandSet& set = commands.set("FactorySet");
    // Placed in slot 5 with empty slots before it, so the search must not stop at the first empty
    // one.
    set.setButton(5, button(nullptr, tank));
    Object* producer = factory(0);
    harness.players.player(0).selection = {producer->getID()};
    const auto queueUnit = [&](const ThingTemplate* thing, int32_t productionId) {
        send(MSG_QUEUE_UNIT_CREATE, 0, [&](GameMessage& message) {
            message.pushInteger(thing->getTemplateID());
            message.pushInteger(productionId);
        });
    };
    TestProduction& production = *productions[producer];
    queueUnit(tank, 3);
    queueUnit(soldier, 4);
    ASSERT_EQ(production.units.size(), 1u);
    // The production ID of the message is handed on unchanged; it is what a later cancel message
    // refers to.
    EXPECT_EQ(production.units[0], (std::pair<const ThingTemplate*, uint32_t>{tank, 3u}));

    // The construction button of a special power the production module holds offers its type too.
    production.constructionButton = button(nullptr, soldier);
    queueUnit(soldier, 5);
    ASSERT_EQ(production.units.size(), 2u);
    EXPECT_EQ(production.units[1], (std::pair<const ThingTemplate*, uint32_t>{soldier, 5u}));

    // Without the command sets no button offers anything.
    production.constructionButton = nullptr;
    // The construction button was taken away just before, so nothing is left that could offer the
    // tank, and the same order that worked at the start is dropped.
    commands.clearSets();
    queueUnit(tank, 6);
    EXPECT_EQ(production.units.size(), 2u);
}

// The dispatcher's queue, cancel and full-queue messages on the real production queue, with a build
// assistant that allows the type.
TEST_F(FactoryOrdersTest, TheRealQueueTakesQueueAndCancelMessagesUpToItsLimit)
{
    // Says yes to each type and does nothing in its update, so that only the queue's limit and the
    // owner of the factory can refuse an order.
    class AllowingBuildAssistant : public BuildAssistant {
    public:
        void update() override {}
        int32_t canMakeUnit(const Object*, const ThingTemplate*) const override { return CANMAKE_OK; }
    } assistant;
    BuildAssistant* previous = TheBuildAssistant;
    // The assistant is local to this test, so the former pointer has to be put back at the end.
    TheBuildAssistant = &assistant;
    // MaxQueueEntries = 2 is small enough for the third order to meet a full queue.
    harness.load("Object RealFactory\n  KindOf = STRUCTURE SELECTABLE\n  CommandSet = FactorySet\n"
                 "  Behavior = ProductionUpdate ModuleTag_Production\n    MaxQueueEntries = 2\n  End\n"
                 "  Behavior = DefaultProductionExitUpdate ModuleTag_Exit\n  End\nEnd\n");
    const ThingTemplate* tank = harness.create("Tank", teamOf(0))->getTemplate();
    CommandSet& set = commands.set("FactorySet");
    set.setButton(5, button(nullptr, tank));
    Object* producer = harness.create("RealFactory", teamOf(0));
    ProductionUpdateInterface* production = producer->findProductionUpdate();
    ASSERT_NE(production, nullptr);
    harness.players.player(0).selection = {producer->getID()};
    // Player 1 has the same factory selected. The refused cancel is thus due to the owner and not
    // to an empty selection.
    harness.players.player(1).selection = {producer->getID()};
    // Walks the queue from its first entry to the last, so the comparison covers the order as well
    // as the content.
    const auto queuedIds = [&] {
        std::vector<uint32_t> ids;
        for (const ProductionEntry* entry = production->firstProduction(); entry != nullptr;
             entry = production->nextProduction(entry))
            ids.push_back(entry->getProductionID());
        return ids;
    };
    struct Step {
        int32_t type;
        int32_t player;
        int32_t productionId;
        std::vector<uint32_t> queue;
    };
    // The queue grows from {3} to {3, 4} and refuses 5. Cancelling 3 then leaves {4}, which makes
    // room for 6 behind it. Each step builds on the queue the one before has left, so the order of
    // the rows matters.
    const Step steps[] = {
        {MSG_QUEUE_UNIT_CREATE, 0, 3, {3}},     {MSG_QUEUE_UNIT_CREATE, 0, 4, {3, 4}},
        {MSG_QUEUE_UNIT_CREATE, 0, 5, {3, 4}},  // the queue is full
        {MSG_CANCEL_UNIT_CREATE, 1, 3, {3, 4}}, // another player's factory
        {MSG_CANCEL_UNIT_CREATE, 0, 3, {4}},    {MSG_QUEUE_UNIT_CREATE, 0, 6, {4, 6}},
    };
    for (const Step& step : steps) {
        send(step.type, step.player, [&](GameMessage& message) {
            // Only the queue message carries the type; a cancel message has the production ID as
            // its first argument.
            if (step.type == MSG_QUEUE_UNIT_CREATE)
                message.pushInteger(tank->getTemplateID());
            message.pushInteger(step.productionId);
        });
        EXPECT_EQ(queuedIds(), step.queue) << step.type << " " << step.productionId;
    }
    EXPECT_TRUE(production->isQueueFull());
    TheBuildAssistant = previous;
}

// A unit armed with real weapons in its first two slots, its third empty.
class WeaponOrdersTest : public MessageDispatcherTest {
protected:
    WeaponOrdersTest()
    {
        // The order here matters: the store takes in the weapon, the type Gunner names the weapon,
        // and the object is made from the type.
        store = std::make_unique<WeaponStore>();
        std::string error;
        // An expectation, because the assertions of Google Test return from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(),
                                     "Weapon Gun\n  PrimaryDamage = 20\n  AttackRange = 100\nEnd\n", &error,
                                     INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << error;
        harness.load("Object Gunner\n  KindOf = VEHICLE SELECTABLE\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                     "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n    Weapon = SECONDARY Gun\n  End\n"
                     "End\n");
        gunner = harness.create("Gunner", teamOf(0));
        target = harness.create("Tank", teamOf(1));
        harness.players.player(0).selection = {gunner->getID()};
    }
    // Resets the logic first, so that the armed objects are gone before the store their weapons
    // come from. The base class would do it too late, after the store.
    ~WeaponOrdersTest() override
    {
        harness.logic.reset();
        store.reset();
    }
    // The slot comes first and a count of 3 last. Between them stands the location, the object or,
    // for MSG_DO_WEAPON, nothing.
    void order(int32_t type, int32_t slot)
    {
        send(type, 0, [&](GameMessage& message) {
            message.pushInteger(slot);
            if (type == MSG_DO_WEAPON_AT_LOCATION)
                message.pushLocation(Coord3D{30.0f, 40.0f, 0.0f});
            else if (type == MSG_DO_WEAPON_AT_OBJECT)
                message.pushObjectId(target->getID());
            message.pushInteger(3);
        });
    }

    std::unique_ptr<WeaponStore> store;
    Object* gunner = nullptr;
    Object* target = nullptr;
};

// Goes through the three weapon messages, each first with the armed slot 1 and then with slots
// that cannot fire. A good slot has to leave a temporary lock and one attack order, a bad one
// neither.
TEST_F(WeaponOrdersTest, TheSlotIsLockedBeforeTheAttackAndASlotOutsideTheSetOrdersNothing)
{
    ASSERT_NE(gunner->getWeaponSet()->weaponInSlot(1), nullptr);
    // Without a target of its own, MSG_DO_WEAPON becomes an attack on the gunner's own position.
    // The row with a victim leaves the position empty, and it is not compared there.
    const struct {
        int32_t type;
        AICommandType attack;
        Coord3D position;
        const Object* victim;
    } orders[] = {
        {MSG_DO_WEAPON, AICMD_ATTACK_POSITION, *gunner->getPosition(), nullptr},
        {MSG_DO_WEAPON_AT_LOCATION, AICMD_ATTACK_POSITION, {30.0f, 40.0f, 0.0f}, nullptr},
        {MSG_DO_WEAPON_AT_OBJECT, AICMD_ATTACK_OBJECT, {}, target},
    };
    std::vector<AICommandRecord>& commands = commandsOf(gunner);
    for (const auto& o : orders) {
        commands.clear();
        order(o.type, 1);
        ASSERT_EQ(commands.size(), 1u) << o.type;
        EXPECT_EQ(commands[0].command, o.attack) << o.type;
        EXPECT_EQ(commands[0].object, o.victim) << o.type;
        EXPECT_EQ(commands[0].integer, 3) << o.type;
        if (o.victim == nullptr) {
            EXPECT_EQ(commands[0].position, o.position) << o.type;
        }
        EXPECT_EQ(gunner->getWeaponSet()->getWeaponLock(), LOCKED_TEMPORARILY) << o.type;
        EXPECT_EQ(gunner->getWeaponSet()->getCurrentSlot(), 1) << o.type;
        // Lets go of the lock, so that NOT_LOCKED in the checks below shows that the bad slot has
        // set none.
        gunner->releaseWeaponLock(LOCKED_TEMPORARILY);

        // Slots a peer may send that no weapon set has, and the empty third slot: no lock, no attack.
        for (int32_t slot : {-1, 3, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), 2}) {
            // -1 and 3 lie just outside the slots 0 to 2, and 0x7FFFFFFF and 0x80000000 are the
            // largest and the smallest 32-bit values. Slot 2 passes a range check but holds no
            // weapon, so it needs a check of its own.
            commands.clear();
            order(o.type, slot);
            EXPECT_TRUE(commands.empty()) << o.type << " slot " << slot;
            EXPECT_EQ(gunner->getWeaponSet()->getWeaponLock(), NOT_LOCKED) << o.type << " slot " << slot;
        }
    }
}

} // namespace
