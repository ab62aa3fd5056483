// Supply trucks with the real players: the dock choice of the resource gathering, the truck's
// supply states and boxes, its save, and a whole run in which two sample trucks empty a warehouse
// into the sample workshop.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIStates.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/WorkerAIUpdate.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/RTS/ResourceGatheringManager.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingLogicAudio.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/TwoSideScenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;
using LogicHelpers::distance2D;

// Plays supply trucks and workers on sample definition texts whose values are adjusted by text
// replacement. SupplyMatch loads the types, starts a two-player match with real teams and swaps
// several global pointers for its own members until its destructor puts them back. The tests give
// orders, step the match with frame() and read the state machines, which often react one frame
// after an order. The later tests collect the checksum of each frame and compare it between a
// plain run, a repeated run, a run without drawables and runs resumed from a save.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Small structures of the regroup cases.
const char* const REGROUP_TYPES =
    "Object CashPump\n  KindOf = STRUCTURE IMMOBILE CASH_GENERATOR\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 5\nEnd\n"
    "Object Headquarters\n  KindOf = STRUCTURE IMMOBILE COMMANDCENTER\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 5\nEnd\n"
    "Object Hut\n  KindOf = STRUCTURE IMMOBILE\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 5\nEnd\n";

// AntiMine = Yes is what matters here: an order given to an attacking worker empties its boxes if
// its weapon has this property.
const char* const WORKER_WEAPON =
    "Weapon WorkerSweep\n  PrimaryDamage = 1\n  AttackRange = 50\n  DamageType = EXPLOSION\n  AntiMine = Yes\n"
    "  AntiGround = Yes\nEnd\n";

// The sample workshop (supply centre), a 10-box sample warehouse, the sample supply truck (also as
// "VoiceTruck" with a depleted voice and a 100-unit search radius) and the regroup structures.
class SupplyMatch : public TwoSideScenario {
public:
    // The steps depend on each other: module kinds, upgrades and the special power come before the
    // object types, and the teams are in the sides list before startMatch reads it. The global
    // pointers for client and audio are changed last, after the match has started.
    SupplyMatch(const char* source, bool drawables)
    {
        useLogicModuleKinds(s.h.logic.modules);
        for (const char* upgrade : {"Upgrade_SampleArmor", "Upgrade_SampleRadar", "Upgrade_SampleControlRods"})
            s.h.logic.upgrades.addUpgrade(upgrade);
        s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
        s.loadTypes("SpecialPower SuperweaponSampleAirDrop\nEnd\n");
        const std::string structures = sampleFile(source, "Object/SampleStructures.ini");
        // Cuts the text of one object out of the sample file, so the variants below can be made
        // from it without touching the other units.
        const std::string truck = objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleSupplyTruck");
        std::string voiceTruck = replaced(truck, "Object SampleSupplyTruck", "Object VoiceTruck");
        // The short radius lets the dock tests work with small distances, and the voice gives the
        // depletion test a sound to look for. Each replacement also reports a failure if the
        // sample text no longer contains the phrase.
        voiceTruck = replaced(voiceTruck, "SupplyWarehouseScanDistance = 600",
                              "SupplyWarehouseScanDistance = 100\n    SuppliesDepletedVoice = TruckDepleted");
        // 34 ms is slightly more than one logic frame of a 30th of a second, chosen so that the
        // rounding of delays becomes visible.
        voiceTruck = replaced(voiceTruck, "SupplyCenterActionDelay = 1000", "SupplyCenterActionDelay = 34");
        // The sample worker, and one that sweeps mines.
        const std::string worker = objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleWorker");
        // The inner call renames the worker and the outer one puts a weapon set in front of its
        // body, so the result differs from the sample worker in name and weapon alone.
        const std::string sweeper = replaced(
            replaced(worker, "Object SampleWorker", "Object SweepingWorker"), "  Body = ActiveBody",
            "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY WorkerSweep\n  End\n  Body = ActiveBody");
        // The warehouse starts with 10 boxes instead of 5, which two trucks carrying at most 5
        // each can only just take in one trip apiece.
        const std::string types =
            WORKER_WEAPON + worker + sweeper + sampleWorkshopWithoutIncome(structures) +
            replaced(objectBlock(structures, "SampleWarehouse"), "StartingBoxes = 5", "StartingBoxes = 10") + truck +
            voiceTruck + REGROUP_TYPES;
        // Real team prototypes, so the players know their members (the regroup target search).
        m_teams = TheTeamFactory;
        // The real factory takes the place of the scenario's, which is kept in m_teams and put
        // back by the destructor.
        TheTeamFactory = &teams;
        // One team for the neutral side and one for each player. The team name is "team" followed
        // by the owner's name, so the neutral side's team is called just "team".
        for (const char* owner : {"", "PlyrA", "PlyrB"}) {
            NameKeyDictionary team;
            team.setAsciiString(world.keys.nameToKey("teamName"), AsciiString((std::string("team") + owner).c_str()));
            team.setAsciiString(world.keys.nameToKey("teamOwner"), AsciiString(owner));
            team.setBool(world.keys.nameToKey("teamIsSingleton"), true);
            sides.addTeam(team);
        }
        startMatch("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 5000\nEnd\n", types.c_str(), 96, 96);
        // A regrouping truck finds a free spot 60 units east of its target; other searches find none.
        s.h.logic.partition.clearSpot = [](const Coord3D& centre, const SpotSearchOptions& options, Coord3D& spot) {
            // The placed object may be missing, may have no AI or may not be a truck. In each case
            // the pointer ends up null and the search finds no spot.
            const auto* truck = options.placedObject != nullptr
                                    ? dynamic_cast<const SupplyTruckAIUpdate*>(options.placedObject->getAI())
                                    : nullptr;
            // The machine's state tells a regrouping search from others made for the same truck,
            // such as those on the way to a dock.
            if (truck == nullptr || truck->getSupplyMachine()->getCurrentStateID() != SUPPLY_TRUCK_REGROUPING)
                return false;
            // A fixed offset gives the tests an exact place to expect: a target at x 900 sends the
            // truck to x 960.
            spot = {centre.x + 60.0f, centre.y, centre.z};
            return true;
        };
        // The client is remembered even when it stays in place, so the destructor can restore it
        // in both cases. Clearing it makes the match run without drawables, which must not change
        // the simulation.
        m_client = TheThingClient;
        if (!drawables)
            TheThingClient = nullptr;
        TheLogicAudioQueue = &audioQueue;
    }
    // The logic is reset first, while the teams its objects belong to still exist and
    // TheTeamFactory still points to them. The teams are cleared next, and the former factory
    // returns last.
    ~SupplyMatch()
    {
        TheLogicAudioQueue = m_audio;
        TheThingClient = m_client;
        s.h.logic.logic.reset();
        teams.clear();
        TheTeamFactory = m_teams;
    }
    // The globals point into this object and the destructor restores them once. A copy would share
    // the saved pointers and restore them a second time.
    SupplyMatch(const SupplyMatch&) = delete;
    SupplyMatch& operator=(const SupplyMatch&) = delete;

    // Steps the match by one logic frame and returns the checksum of the state after it, the value
    // by which two runs are compared.
    uint32_t frame()
    {
        s.advance();
        return s.h.logic.logic.getCRC();
    }
    // Tests that run over many frames keep ids instead of pointers. An id of a destroyed object
    // gives null here, while a pointer would dangle.
    Object* find(ObjectID id) const { return s.h.logic.logic.findObjectByID(id); }
    // An object as the match start and construction make one: a structure's footprint blocks the
    // pathfinder's cells, as it does again for every structure a load makes.
    Object* make(const char* type, int32_t owner, float x, float y)
    {
        // This method hides the one of the base class, so the base version has to be called by its
        // full name.
        Object* object = TwoSideScenario::make(type, owner, x, y);
        s.pathfinder.updateObstacleForObject(*object, true);
        return object;
    }
    // A supply centre as its create module registers it at completion: with every player.
    Object* makeCentre(int32_t owner, float x, float y)
    {
        // The registration goes to the neutral player and to both others, not just the owner. The
        // dock choice of player 2 therefore sees the centres of player 1 and has to refuse them
        // itself.
        Object* centre = make("SampleWorkshop", owner, x, y);
        for (int32_t index = world.players.getPlayerCount() - 1; index >= 0; --index)
            world.players.playerAt(index)->addSupplyCenter(centre->getID());
        return centre;
    }
    ResourceGatheringManager& docks(int32_t owner) { return *player(owner).getResourceGatheringManager(); }

    WeaponStore weapons;
    SpecialPowerStore powers;
    ActionManager actions;
    GameTeamFactory teams;
    RecordingAudio audio;
    // Built from audio, so it has to be declared after it: members are initialised in the order of
    // declaration.
    LogicAudioQueue audioQueue{audio};

private:
    // The former values of the globals. The audio queue is saved by its initialiser, which runs
    // before the constructor's body replaces it; the other two are filled in the body.
    ThingClientInterface* m_client = nullptr;
    TeamFactory* m_teams = nullptr;
    LogicAudioQueue* m_audio = TheLogicAudioQueue;
};

// Dereferences the cast directly, so the object must be a supply truck.
SupplyTruckAIUpdate& truckAI(Object* truck)
{
    return *dynamic_cast<SupplyTruckAIUpdate*>(aiUpdateOf(truck));
}

WorkerAIUpdate& workerAI(Object* worker)
{
    return *dynamic_cast<WorkerAIUpdate*>(aiUpdateOf(worker));
}

// The state of the outer machine, which says whether the worker is acting as builder or as supply
// truck. supplyState reads the truck's own supply machine instead.
StateID role(Object* worker)
{
    return workerAI(worker).getWorkerMachine()->getCurrentStateID();
}

StateID supplyState(Object* truck)
{
    return truckAI(truck).getSupplyMachine()->getCurrentStateID();
}

// A missing warehouse counts as holding no boxes. The long run can therefore ask by id without
// caring whether the empty warehouse still stands.
int32_t boxesIn(const Object* warehouse)
{
    return warehouse != nullptr ? DamageTestHarness::module<SupplyWarehouseDockUpdate>(warehouse)->getBoxesStored() : 0;
}

// The sample files are found through the environment. EXPECT is used because ASSERT cannot stand
// in a function that returns a value, so the callers check for null themselves.
const char* sourceDir()
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    return source;
}

// A match on the sample data after its first frame; null (and a failure) without the source folder.
std::unique_ptr<SupplyMatch> sampleMatch()
{
    const char* source = sourceDir();
    if (source == nullptr)
        return nullptr;
    auto game = std::make_unique<SupplyMatch>(source, true);
    // The first frame is run here, so a test starts with a match already under way.
    game->frame();
    return game;
}

// ---------------------------------------------------------------------------------------------
// Dock choice

TEST(DockChoice, StaleStrictRadiusPreferredAndTies)
{
    // The three warehouses lie 100, 90 and 50 units from the truck, whose radius is 100. Removing
    // the nearest twice leaves the one exactly on the limit.
    const std::unique_ptr<SupplyMatch> game = sampleMatch();
    ASSERT_NE(game, nullptr);
    Object* truck = game->make("VoiceTruck", 1, 1000.0f, 1000.0f); // search radius 100
    Object* atRadius = game->make("SampleWarehouse", 1, 1100.0f, 1000.0f);
    Object* inside = game->make("SampleWarehouse", 1, 1000.0f, 1090.0f);
    Object* nearest = game->make("SampleWarehouse", 1, 1000.0f, 950.0f);
    ASSERT_EQ(game->docks(1).getWarehouses().size(), 3u);

    EXPECT_EQ(game->docks(1).chooseWarehouse(truck), nearest);
    // The id is read while the object exists. destroyObject only takes effect as the next frame
    // runs, and the pointer must not be used after that.
    const ObjectID gone = nearest->getID();
    game->s.h.logic.logic.destroyObject(nearest);
    game->frame();
    ASSERT_EQ(game->find(gone), nullptr);
    EXPECT_EQ(game->docks(1).chooseWarehouse(truck), inside) << "the destroyed warehouse is never returned";
    // The ids keep the order in which the warehouses were made; the destroyed one is taken out
    // without moving the others.
    EXPECT_EQ(game->docks(1).getWarehouses(), (ObjectIDList{atRadius->getID(), inside->getID()}))
        << "and it left the list";
    // Leaves only the warehouse at distance 100. The limit is strict, 100 < 100 is false, and so
    // nothing is chosen.
    game->s.h.logic.logic.destroyObject(inside);
    game->frame();
    EXPECT_EQ(game->docks(1).chooseWarehouse(truck), nullptr) << "one exactly at the radius is not chosen";

    // Centres: equal distance goes to the first registered; a player's order is kept.
    Object* first = game->makeCentre(1, 1000.0f, 1300.0f);
    // Both centres are 300 units from the truck, one on either side, so distance alone cannot
    // decide between them.
    Object* second = game->makeCentre(1, 1000.0f, 700.0f);
    EXPECT_EQ(game->docks(1).chooseSupplyCenter(truck), first);
    Object* near = game->makeCentre(1, 1000.0f, 1200.0f);
    EXPECT_EQ(game->docks(1).chooseSupplyCenter(truck), near) << "centres have no distance limit, the nearest wins";
    // An order from the player stores the dock as preferred at once, without a frame in between,
    // and from then on it goes before the nearest one.
    ScenarioRunner::ai(*truck).commandDock(second, CMD_FROM_PLAYER);
    EXPECT_EQ(truckAI(truck).getPreferredDockID(), second->getID());
    EXPECT_EQ(game->docks(1).chooseSupplyCenter(truck), second) << "the player's centre though another is nearer";
    ScenarioRunner::ai(*truck).commandDock(first, CMD_FROM_AI);
    EXPECT_EQ(truckAI(truck).getPreferredDockID(), second->getID()) << "only a player's dock order is remembered";
    // Asks through the manager of player 2 for a truck of player 1. The preferred dock and the
    // ownership are taken from the truck, so the manager used makes no difference.
    EXPECT_EQ(game->docks(2).chooseSupplyCenter(truck), second)
        << "the choice goes by the truck; usability refuses another player's centre";
    Object* enemyTruck = game->make("VoiceTruck", 2, 1000.0f, 1000.0f);
    EXPECT_EQ(game->docks(2).chooseSupplyCenter(enemyTruck), nullptr) << "a centre of another player is not usable";
}

// ---------------------------------------------------------------------------------------------
// The truck

TEST(SupplyTruckAI, BoxesRadiusAndDelays)
{
    // Uses the truck through its supply interface without letting it drive, so counts, radius and
    // delays are read directly.
    const std::unique_ptr<SupplyMatch> game = sampleMatch();
    ASSERT_NE(game, nullptr);
    Object* truck = game->make("SampleSupplyTruck", 1, 500.0f, 500.0f);
    Object* computerTruck = game->make("SampleSupplyTruck", 2, 500.0f, 600.0f);
    SupplyTruckAIInterface& supply = truckAI(truck);
    EXPECT_FALSE(supply.loseOneBox()) << "nothing to hand over at 0";
    // The number passed is what remains in the source. It is kept above 0, so taking a box is not
    // mistaken for emptying a warehouse.
    for (int box = 0; box < 5; ++box)
        EXPECT_TRUE(supply.gainOneBox(10)) << box;
    EXPECT_FALSE(supply.gainOneBox(10)) << "MaxBoxes 5";
    EXPECT_EQ(supply.getNumberBoxes(), 5);
    EXPECT_TRUE(supply.loseOneBox());
    EXPECT_EQ(supply.getNumberBoxes(), 4);

    EXPECT_FLOAT_EQ(supply.getWarehouseScanDistance(), 600.0f);
    // The 600 units of the definition are doubled for a truck owned by the computer player.
    EXPECT_FLOAT_EQ(truckAI(computerTruck).getWarehouseScanDistance(), 1200.0f) << "a computer player's truck";
    Object* warehouse = game->make("SampleWarehouse", 1, 700.0f, 500.0f);
    Object* centre = game->makeCentre(1, 300.0f, 500.0f);
    // The logic runs 30 frames a second, so 1000 ms are 30 frames.
    EXPECT_EQ(supply.getActionDelayForDock(warehouse), 30u) << "1000 ms";
    EXPECT_EQ(supply.getActionDelayForDock(centre), 30u);
    EXPECT_EQ(supply.getActionDelayForDock(truck), 0u) << "not a supply dock";
    Object* voiceTruck = game->make("VoiceTruck", 1, 500.0f, 700.0f);
    // 34 * 30 / 1000 = 1.02, and a started frame counts in full, which gives 2.
    EXPECT_EQ(truckAI(voiceTruck).getActionDelayForDock(centre), 2u) << "34 ms is 1.02 frames, rounded up";
}

// A new truck's modules first run in the frame after it is made; two frames settle it idle.
Object* idleTruck(SupplyMatch& game, const char* type, float x, float y)
{
    // Always makes a truck of player 1. Both frames are needed before the state is checked, as the
    // helper's callers rely on a truck at rest.
    Object* truck = game.make(type, 1, x, y);
    game.frame();
    game.frame();
    EXPECT_EQ(supplyState(truck), SUPPLY_TRUCK_IDLE) << "an idle AI";
    return truck;
}

// Asked to want, the truck enters the wants state in the first frame and acts on it in the next.
void askToWant(SupplyMatch& game, Object* truck)
{
    // The request is a flag that the supply machine reads on its next update. After the helper
    // returns the truck has had one more frame, so the caller sees what came of the request.
    truckAI(truck).setWantsSupplyRun(true);
    game.frame();
    EXPECT_EQ(supplyState(truck), SUPPLY_TRUCK_WANTS_TO_PICK_UP_OR_DELIVER_BOXES);
    EXPECT_FALSE(truckAI(truck).wantsSupplyRun()) << "the wants state took the request";
    game.frame();
}

// Where a truck that finds no warehouse regroups, by what the player owns.
TEST(SupplyTruckAI, RegroupsNearCashGeneratorElseCommandCentreElseStructure)
{
    const char* source = sourceDir();
    ASSERT_NE(source, nullptr);
    struct Case {
        std::vector<const char*> owned;
        const char* target;
    };
    // Each case leaves out the best target of the one before, so the next kind in the order of
    // preference has to be taken.
    const Case cases[] = {
        {{"Hut", "Headquarters", "CashPump"}, "CashPump"},
        {{"Hut", "Headquarters"}, "Headquarters"},
        {{"Hut"}, "Hut"},
    };
    for (const Case& c : cases) {
        // A new match for each case, so no structure of an earlier case is left to be chosen.
        SupplyMatch game(source, true);
        game.frame();
        Object* target = nullptr;
        float y = 300.0f;
        // Placed at y 300, 600 and 900. In the first case the Headquarters at 600 is level with
        // the truck and nearest, yet the CashPump is chosen, so the kind goes before the distance.
        for (const char* type : c.owned) {
            Object* placed = game.make(type, 1, 900.0f, y);
            y += 300.0f;
            if (std::string(type) == c.target)
                target = placed;
        }
        Object* truck = idleTruck(game, "SampleSupplyTruck", 200.0f, 600.0f);
        askToWant(game, truck);
        EXPECT_EQ(supplyState(truck), SUPPLY_TRUCK_REGROUPING) << c.target;
        // The bound of 900 frames keeps a truck that never arrives from hanging the test; the
        // distance check below then reports it.
        for (int n = 0; n < 900 && supplyState(truck) == SUPPLY_TRUCK_REGROUPING; ++n)
            game.frame();
        EXPECT_LT(distance2D(*truck->getPosition(), {target->getPosition()->x + 60.0f, target->getPosition()->y, 0.0f}),
                  15.0f)
            << c.target << ": at the free spot beside it";
    }
}

TEST(SupplyTruckAI, WithoutStructuresIdleAgain_CloseEnoughDoesNotMove)
{
    const char* source = sourceDir();
    ASSERT_NE(source, nullptr);
    {
        // The inner scope ends this match before the next is built. Both swap the same global
        // pointers, and the first must have put them back by then.
        SupplyMatch game(source, true);
        game.frame();
        Object* truck = idleTruck(game, "SampleSupplyTruck", 200.0f, 600.0f);
        askToWant(game, truck);
        EXPECT_EQ(supplyState(truck), SUPPLY_TRUCK_IDLE) << "the regrouping failed: busy, and idle at once with the AI";
        // With nothing owned to regroup at, no free spot is even searched for.
        EXPECT_TRUE(game.s.h.logic.partition.spotSearches.empty());
        EXPECT_EQ(aiUpdateOf(truck)->currentStateId(), static_cast<uint32_t>(AI_IDLE));
    }
    SupplyMatch game(source, true);
    game.frame();
    game.make("Hut", 1, 200.0f, 600.0f);
    // The centres are 32 units apart. Taking away the radii 10 and 8 leaves 14, just under the 15
    // at which the truck counts as close enough.
    Object* truck = idleTruck(game, "SampleSupplyTruck", 200.0f, 632.0f); // circles 10 + 8 apart by 14
    const Coord3D before = *truck->getPosition();
    askToWant(game, truck);
    EXPECT_EQ(supplyState(truck), SUPPLY_TRUCK_REGROUPING);
    EXPECT_TRUE(game.s.h.logic.partition.spotSearches.empty()) << "no spot searched within 15 units";
    game.frame();
    EXPECT_EQ(supplyState(truck), SUPPLY_TRUCK_WANTS_TO_PICK_UP_OR_DELIVER_BOXES) << "the AI is idle: wants again";
    // Compared for exact equality, since the truck must not have moved at all, not even by a small
    // correction.
    EXPECT_EQ(truck->getPosition()->x, before.x);
    EXPECT_EQ(truck->getPosition()->y, before.y);
}

// Only a player's stop holds the truck busy; the busy state takes the hold, and the truck waits
// idle until it is asked to want again.
TEST(SupplyTruckAI, PlayersStopHoldsBusyUntilAskedToWant)
{
    const char* source = sourceDir();
    ASSERT_NE(source, nullptr);
    // The same order from three sources. Each gets its own match, as a held truck would affect the
    // next pass.
    for (const CommandSourceType stopper : {CMD_FROM_PLAYER, CMD_FROM_SCRIPT, CMD_FROM_AI}) {
        SupplyMatch game(source, true);
        game.frame();
        // The warehouse is 200 units away and within the radius of 600, so a truck that wanted
        // supplies would have somewhere to go. Staying idle is then a decision and not a lack of
        // targets.
        game.make("SampleWarehouse", 1, 400.0f, 600.0f);
        Object* truck = idleTruck(game, "SampleSupplyTruck", 200.0f, 600.0f);
        ScenarioRunner::ai(*truck).dispatchCommand(AICommandRecord(AICMD_IDLE, stopper));
        EXPECT_EQ(truckAI(truck).isHeldBusy(), stopper == CMD_FROM_PLAYER) << stopper;
        // Thirty frames are enough for the busy state to take the hold. They also show that the
        // truck does not start working again by itself, whoever gave the order.
        for (int n = 0; n < 30; ++n)
            game.frame();
        EXPECT_FALSE(truckAI(truck).isHeldBusy()) << "the busy state took the hold";
        EXPECT_EQ(supplyState(truck), SUPPLY_TRUCK_IDLE);
        EXPECT_EQ(aiUpdateOf(truck)->currentStateId(), static_cast<uint32_t>(AI_IDLE)) << "waits for a request";
        askToWant(game, truck); // a dock or the producer
        EXPECT_EQ(aiUpdateOf(truck)->currentStateId(), static_cast<uint32_t>(AI_DOCK)) << "on its way to the warehouse";
    }
}

TEST(SupplyTruckAI, DepletedVoiceOnlyWithoutAnotherWarehouseNear)
{
    // The voice tells the player that no supplies are left nearby. It needs both an emptied source
    // and no other warehouse within a quarter of the search radius, 100 / 4 = 25.
    const std::unique_ptr<SupplyMatch> game = sampleMatch();
    ASSERT_NE(game, nullptr);
    Object* truck = game->make("VoiceTruck", 1, 500.0f, 500.0f); // quarter radius 25
    Object* other = game->make("SampleWarehouse", 1, 520.0f, 500.0f);
    // The 0 says that the source is now empty. The warehouse at distance 20 lies within 25 and
    // keeps the truck silent.
    EXPECT_TRUE(truckAI(truck).gainOneBox(0));
    game->audioQueue.flush();
    EXPECT_TRUE(game->audio.played.empty()) << "another warehouse 20 units away";
    // Moved to distance 30, beyond the quarter radius, so that from here on only the number of
    // remaining boxes decides.
    other->setPosition({530.0f, 500.0f, 0.0f});
    EXPECT_TRUE(truckAI(truck).gainOneBox(3));
    game->audioQueue.flush();
    EXPECT_TRUE(game->audio.played.empty()) << "boxes left at the source";
    // Now both conditions hold. The recording still contains just one sound, which shows that the
    // two earlier calls queued nothing.
    EXPECT_TRUE(truckAI(truck).gainOneBox(0));
    game->audioQueue.flush();
    EXPECT_EQ(game->audio.played, std::vector<std::string>{"TruckDepleted"}) << "the other is 30 units away";
}

TEST(SupplyTruckAI, IdleAllUnitsSendsAnIdleTruckBackToWork)
{
    const std::unique_ptr<SupplyMatch> game = sampleMatch();
    ASSERT_NE(game, nullptr);
    game->make("SampleWarehouse", 1, 400.0f, 600.0f);
    Object* truck = idleTruck(*game, "SampleSupplyTruck", 200.0f, 600.0f);
    // No request is set by hand here: the order to all units must do it. In the first of the two
    // frames the truck wants supplies and in the second it sets out.
    game->player(1).idleAllUnits(false);
    game->frame();
    game->frame();
    EXPECT_EQ(aiUpdateOf(truck)->currentStateId(), static_cast<uint32_t>(AI_DOCK));
}

// ---------------------------------------------------------------------------------------------
// Save

TEST(SupplySave, TruckRoundTripAndRefusals)
{
    // Each value of the block's tail is given a setting other than its default, so a field that
    // was not saved or loaded would show in the comparison.
    const std::unique_ptr<SupplyMatch> game = sampleMatch();
    ASSERT_NE(game, nullptr);
    Object* truck = game->make("SampleSupplyTruck", 1, 200.0f, 600.0f);
    Object* warehouse = game->make("SampleWarehouse", 1, 400.0f, 600.0f);
    ScenarioRunner::ai(*truck).commandDock(warehouse, CMD_FROM_PLAYER);
    truckAI(truck).gainOneBox(5);
    truckAI(truck).gainOneBox(4);
    truckAI(truck).setWantsSupplyRun(true);
    truckAI(truck).setHoldBusy(true);
    game->frame();
    const std::vector<uint8_t> saved = savedBytes(truckAI(truck));
    Object* copy = game->make("SampleSupplyTruck", 1, 300.0f, 600.0f);
    loadBytes(truckAI(copy), saved);
    // The load reads the values and this second step checks what needs the other objects, such as
    // the preferred dock. The two always go together, as when a match is loaded.
    truckAI(copy).loadPostProcess();
    EXPECT_EQ(savedBytes(truckAI(copy)), saved);
    EXPECT_EQ(truckAI(copy).getNumberBoxes(), 2);
    EXPECT_EQ(truckAI(copy).getPreferredDockID(), warehouse->getID());

    // The tail of the block: preferred dock (4), boxes (4), wanting (1), held busy (1).
    const std::size_t boxes = saved.size() - 6;
    // An altered place in the block: the offset of the first byte and the 32-bit value that
    // replaces the four bytes there.
    struct Refusal {
        const char* what;
        std::size_t at;
        uint32_t value;
    };
    const Refusal refusals[] = {
        {"6 boxes over MaxBoxes 5", boxes, 6},
        {"-1 boxes", boxes, 0xFFFFFFFFu},
        {"a preferred dock naming nothing", boxes - 4, 999999},
    };
    for (const Refusal& r : refusals) {
        std::vector<uint8_t> bad = saved;
        // Writes the value with its lowest byte first, the order the block uses. For 6 that gives
        // the bytes 6, 0, 0, 0.
        for (int byte = 0; byte < 4; ++byte)
            bad[r.at + byte] = static_cast<uint8_t>(r.value >> (8 * byte));
        // A new truck for each altered block, so nothing read in an earlier refused load can
        // influence this one.
        Object* target = game->make("SampleSupplyTruck", 1, 300.0f, 700.0f);
        try {
            loadBytes(truckAI(target), bad);
            truckAI(target).loadPostProcess();
            // Reached only if neither step threw. A refusal may come from either of them, which is
            // why both stand inside the try.
            ADD_FAILURE() << r.what << " loaded";
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_BAD_VALUE) << r.what;
        }
    }

    // A preferred dock that has gone is written as none, so the save loads again.
    game->s.h.logic.logic.destroyObject(warehouse);
    // The warehouse is gone only after this frame. The save below then finds that the remembered
    // id leads nowhere.
    game->frame();
    const std::vector<uint8_t> afterLoss = savedBytes(truckAI(truck));
    Object* later = game->make("SampleSupplyTruck", 1, 300.0f, 800.0f);
    loadBytes(truckAI(later), afterLoss);
    EXPECT_NO_THROW(truckAI(later).loadPostProcess());
    EXPECT_EQ(truckAI(later).getPreferredDockID(), INVALID_ID);
}

// The worker's block continues after the truck's fields with the machine for its two roles. Its
// last field before that machine, the held-busy flag, is absent from version 2.
TEST(SupplySave, WorkerRoundTripFlagsAndOlderBlock)
{
    const std::unique_ptr<SupplyMatch> game = sampleMatch();
    ASSERT_NE(game, nullptr);
    Object* worker = game->make("SampleWorker", 1, 200.0f, 600.0f);
    Object* warehouse = game->make("SampleWarehouse", 1, 400.0f, 600.0f);
    WorkerAIUpdate& ai = workerAI(worker);
    ScenarioRunner::ai(*worker).commandDock(warehouse, CMD_FROM_PLAYER);
    // One frame lets the worker change to the supply role, which the ASSERT below makes sure of,
    // so the saved machine is not in its default state.
    game->frame();
    game->frame();
    ai.gainOneBox(5);
    ai.setWantsSupplyRun(true);
    ai.setHoldBusy(true);
    ASSERT_EQ(role(worker), WORKER_AS_SUPPLY_TRUCK);
    const std::vector<uint8_t> saved = savedBytes(ai);
    Object* copy = game->make("SampleWorker", 1, 300.0f, 600.0f);
    loadBytes(workerAI(copy), saved);
    workerAI(copy).loadPostProcess();
    EXPECT_EQ(savedBytes(workerAI(copy)), saved);
    EXPECT_TRUE(workerAI(copy).wantsSupplyRun());
    EXPECT_TRUE(workerAI(copy).isHeldBusy()) << "a stopped worker stays stopped";
    EXPECT_EQ(role(copy), WORKER_AS_SUPPLY_TRUCK);
    EXPECT_EQ(workerAI(copy).getNumberBoxes(), 1);
    EXPECT_EQ(workerAI(copy).getPreferredDockID(), warehouse->getID());

    // The tail: preferred dock (4), boxes (4), wanting (1), held busy (1), the worker machine.
    const std::size_t machine = savedBytes(*ai.getWorkerMachine()).size();
    // Counted from the end: the machine's bytes are last and the flag is the single byte before
    // them.
    const std::size_t busyAt = saved.size() - machine - 1;
    {
        std::vector<uint8_t> older = saved;
        // The first byte of the block is its version. Setting it to 2 is not enough: the flag has
        // to be cut out as well, or the machine would be read one byte too early.
        older[0] = 2;
        older.erase(older.begin() + static_cast<std::ptrdiff_t>(busyAt));
        Object* target = game->make("SampleWorker", 1, 300.0f, 700.0f);
        loadBytes(workerAI(target), older);
        EXPECT_FALSE(workerAI(target).isHeldBusy()) << "a version-2 block";
        EXPECT_TRUE(workerAI(target).wantsSupplyRun());
    }
    std::vector<uint8_t> bad = saved;
    // Before the flag come one byte for wanting and four for the boxes, so the lowest byte of the
    // count is 5 back. The saved count is 1, and changing this byte makes it 3.
    bad[busyAt - 5] = 3; // boxes, over MaxBoxes 2
    Object* target = game->make("SampleWorker", 1, 300.0f, 800.0f);
    try {
        loadBytes(workerAI(target), bad);
        ADD_FAILURE() << "3 boxes loaded";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }
}

// ---------------------------------------------------------------------------------------------
// The worker

TEST(WorkerAI, RolesFollowDockingAndBuilding)
{
    // Follows one worker through its roles: builder by default, supply truck by a dock order,
    // builder again after its run, and builder at once when told to construct something.
    const std::unique_ptr<SupplyMatch> game = sampleMatch();
    ASSERT_NE(game, nullptr);
    Object* worker = game->make("SampleWorker", 1, 300.0f, 300.0f);
    Object* warehouse = game->make("SampleWarehouse", 1, 600.0f, 400.0f);
    WorkerAIUpdate& ai = workerAI(worker);
    game->frame();
    EXPECT_EQ(role(worker), WORKER_AS_DOZER) << "the default role";

    // A player's dock order: the supply role as soon as the AI docks.
    ScenarioRunner::ai(*worker).commandDock(warehouse, CMD_FROM_PLAYER);
    EXPECT_EQ(ai.getPreferredDockID(), warehouse->getID());
    // The order changes the AI's state immediately, but the role is settled by the worker
    // machine's update and follows with the next frame.
    ASSERT_EQ(ai.currentStateId(), static_cast<uint32_t>(AI_DOCK));
    EXPECT_EQ(role(worker), WORKER_AS_DOZER);
    game->frame();
    EXPECT_EQ(role(worker), WORKER_AS_SUPPLY_TRUCK);

    // Back to building only from a busy supply machine, neither wanting nor docking, or when the
    // supply machine falls idle (its hand-back).
    bool returned = false;
    for (int frame = 0; frame < 900 && !returned; ++frame) {
        const bool wasSupply = role(worker) == WORKER_AS_SUPPLY_TRUCK;
        // Taken before the frame, because the worker machine decides on the state it finds when it
        // updates. Read afterwards, the values could already belong to the new role.
        const bool mayReturn = !ai.wantsSupplyRun() && ai.currentStateId() != static_cast<uint32_t>(AI_DOCK) &&
                               ai.getSupplyMachine()->getCurrentStateID() == SUPPLY_TRUCK_BUSY;
        game->frame();
        if (wasSupply && role(worker) == WORKER_AS_DOZER) {
            // The role may change for one of two reasons: the conditions held before the frame, or
            // the supply machine has fallen idle during it.
            EXPECT_TRUE(mayReturn || ai.getSupplyMachine()->getCurrentStateID() == SUPPLY_TRUCK_IDLE)
                << "frame " << game->s.frame();
            returned = true;
        } else if (wasSupply) {
            // The reverse check: had the conditions held, the change would have had to come in
            // this very frame.
            EXPECT_FALSE(mayReturn) << "frame " << game->s.frame();
        }
    }
    EXPECT_TRUE(returned) << "the worker went back to building after its run";
    EXPECT_GT(ai.getNumberBoxes(), 0) << "it loaded at the warehouse";

    // Told to build while carrying boxes: the building role at once, with an idle order, boxes kept.
    ai.getWorkerMachine()->setState(WORKER_AS_SUPPLY_TRUCK);
    // Docks again so that a preferred dock is set, which the building order has to erase.
    ScenarioRunner::ai(*worker).commandDock(warehouse, CMD_FROM_PLAYER);
    const int32_t boxes = ai.getNumberBoxes();
    // No frame runs between this call and the checks, so the change of role, the idle order and
    // the forgotten dock must all happen inside it.
    Object* site = ai.constructStructure(game->s.h.logic.thing("SampleWorkshop"), {300.0f, 500.0f, 0.0f}, 0.0f,
                                         &game->player(1), true);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(role(worker), WORKER_AS_DOZER);
    EXPECT_TRUE(ScenarioRunner::ai(*worker).isIdle()) << "the idle order";
    EXPECT_EQ(ai.getNumberBoxes(), boxes);
    EXPECT_EQ(ai.getPreferredDockID(), INVALID_ID) << "a task forgets the preferred dock";
    EXPECT_EQ(ai.getTaskTarget(DOZER_TASK_BUILD), site->getID());
    const Coord3D* action = ai.getDockPoint(DOZER_TASK_BUILD, DOZER_DOCK_POINT_ACTION);
    const Coord3D* end = ai.getDockPoint(DOZER_TASK_BUILD, DOZER_DOCK_POINT_END);
    ASSERT_TRUE(action != nullptr && end != nullptr);
    // A worker's end point equals the point where it works, so once the building is done it has no
    // distance to back away.
    EXPECT_EQ(end->x, action->x) << "no backing away after the work";
    EXPECT_EQ(end->y, action->y);

    // An aborted task stops the worker by a move to where it stands (a dozer idles).
    const Coord3D here = *worker->getPosition();
    // Cancelling clears the task's target at once and gives a move to the worker's own position,
    // so the goal below must equal the place it stood before.
    ai.cancelTask(DOZER_TASK_BUILD);
    EXPECT_EQ(ai.getTaskTarget(DOZER_TASK_BUILD), INVALID_ID);
    EXPECT_EQ(ai.currentStateId(), static_cast<uint32_t>(AI_MOVE_TO));
    EXPECT_FLOAT_EQ(ai.getStateMachine()->getGoalPosition()->x, here.x);
    EXPECT_FLOAT_EQ(ai.getStateMachine()->getGoalPosition()->y, here.y);
}

// The boxes are lost when three things meet: an order arrives, the worker is attacking and its
// weapon is anti-mine. The steps add them one at a time, and the plain worker lacks the last.
TEST(WorkerAI, MineSweepingBonusAndBoredRange)
{
    const std::unique_ptr<SupplyMatch> game = sampleMatch();
    ASSERT_NE(game, nullptr);
    Object* sweeper = game->make("SweepingWorker", 1, 300.0f, 300.0f);
    ASSERT_NE(sweeper->getCurrentWeapon(), nullptr);
    WorkerAIUpdate& ai = workerAI(sweeper);
    ai.gainOneBox(5);
    ai.gainOneBox(5);
    ScenarioRunner::ai(*sweeper).commandMoveToPosition({320.0f, 300.0f, 0.0f}, CMD_FROM_PLAYER);
    EXPECT_EQ(ai.getNumberBoxes(), 2) << "not attacking";
    // The status is set directly instead of starting a real attack, so it can be shown that the
    // status alone changes nothing.
    sweeper->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), true);
    EXPECT_EQ(ai.getNumberBoxes(), 2) << "only an order empties the boxes";
    ScenarioRunner::ai(*sweeper).commandMoveToPosition({340.0f, 300.0f, 0.0f}, CMD_FROM_PLAYER);
    EXPECT_EQ(ai.getNumberBoxes(), 0) << "attacking with an anti-mine weapon";
    Object* plain = game->make("SampleWorker", 1, 300.0f, 400.0f);
    workerAI(plain).gainOneBox(5);
    plain->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), true);
    ScenarioRunner::ai(*plain).commandMoveToPosition({320.0f, 400.0f, 0.0f}, CMD_FROM_PLAYER);
    EXPECT_EQ(workerAI(plain).getNumberBoxes(), 1) << "no anti-mine weapon";

    UpgradeCenter upgrades;
    const UpgradeTemplate* shoes = upgrades.newUpgrade(AsciiString("Upgrade_ZUVWorkerShoes"));
    // The boost is looked up through the global, so it has to point to this centre during the
    // checks. It is cleared again below, before the local object goes out of scope.
    TheUpgradeCenter = &upgrades;
    Object* worker = game->make("SampleWorker", 1, 500.0f, 300.0f);
    EXPECT_EQ(workerAI(worker).getUpgradedSupplyBoost(), 0) << "without the upgrade";
    // The 2 is the status for a completed upgrade. It is given to player 1 alone, and the worker
    // of player 2 below gets no boost.
    game->player(1).addUpgrade(shoes, 2);
    EXPECT_EQ(workerAI(worker).getUpgradedSupplyBoost(), 25) << "UpgradedSupplyBoost with the upgrade complete";
    EXPECT_EQ(workerAI(game->make("SampleWorker", 2, 500.0f, 500.0f)).getUpgradedSupplyBoost(), 0)
        << "another player's upgrade";
    TheUpgradeCenter = nullptr;

    EXPECT_FLOAT_EQ(workerAI(game->make("SampleWorker", 2, 700.0f, 300.0f)).getBoredRange(), 150.0f)
        << "a computer player's worker keeps its bored range";
}

// ---------------------------------------------------------------------------------------------
// A whole run

// The players' block and the match as a save holds them, taken at logic frame `frame`.
struct SavedSupplyMatch {
    // Kept to check that a load really puts the match back to this frame.
    uint32_t frame = 0;
    std::vector<uint8_t> players;
    std::vector<uint8_t> match;
};

// Reads the match without advancing it. The players are written as a block of their own, before
// the match, and the load takes them in the same order.
SavedSupplyMatch saveSupplyMatch(SupplyMatch& game)
{
    SavedSupplyMatch save;
    SaveMemoryXfer out;
    out.xferSnapshot(&game.world.players);
    save.players = out.bytes();
    save.match = saveMatch(game.s.h.logic.logic);
    save.frame = game.s.frame();
    return save;
}

// Loads `save` into a fresh match.
void loadSupplyMatch(SupplyMatch& game, const SavedSupplyMatch& save)
{
    LoadMemoryXfer playersIn(save.players);
    playersIn.xferSnapshot(&game.world.players);
    loadMatch(game.s.h.logic, save.match);
    // A failed ASSERT leaves just this function, so the callers ask HasFatalFailure before they go
    // on.
    ASSERT_EQ(game.s.frame(), save.frame);
}

// The match saved at an unloading (the unloading truck inside the centre's dock, the other one
// waiting on its approach or on its way).
struct EconomySave : SavedSupplyMatch {
    // How many unloadings had taken place at this save, its own included: 1 for the first save and
    // 2 for the second.
    std::size_t unloads = 0;
};

struct EconomyRun {
    // One checksum for each frame run, in order. The frames and money steps below belong together:
    // entry i of one goes with entry i of the other.
    std::vector<uint32_t> crcs;
    std::vector<uint32_t> unloadFrames;
    std::vector<uint32_t> moneySteps;
    // A 0 here and in the regroup frames means that it has not happened yet, so only the first
    // occurrence is recorded.
    uint32_t lastBoxFrame = 0;
    uint32_t regroupFrames[2] = {0, 0};
    // Whether the run saves the match at each unloading, and those saves.
    bool saving = false;
    std::vector<EconomySave> saves;
};

// Ids instead of pointers, because they hold in other matches too: a match set up by the same
// steps gives its objects the same ids, and a loaded one restores them.
struct EconomyIds {
    ObjectID warehouse = INVALID_ID;
    ObjectID trucks[2] = {INVALID_ID, INVALID_ID};
};

// The order of creation is part of the scenario, as it decides the ids. The centre and the
// warehouse stand 400 units apart with the trucks between them, one on each side of the line.
EconomyIds startEconomy(SupplyMatch& game)
{
    game.frame();
    game.makeCentre(1, 200.0f, 400.0f);
    EconomyIds ids;
    ids.warehouse = game.make("SampleWarehouse", 1, 600.0f, 400.0f)->getID();
    ids.trucks[0] = game.make("SampleSupplyTruck", 1, 350.0f, 330.0f)->getID();
    ids.trucks[1] = game.make("SampleSupplyTruck", 1, 350.0f, 470.0f)->getID();
    for (ObjectID id : ids.trucks)
        truckAI(game.find(id)).setWantsSupplyRun(true); // as the producing centre does
    return ids;
}

// Runs the match up to endFrame and notes events by comparing the state after each frame with what
// was known before. The record is taken and returned by value, so a caller can pass in one that is
// already partly filled.
EconomyRun runEconomy(SupplyMatch& game, const EconomyIds& ids, EconomyRun run, uint32_t endFrame)
{
    uint32_t money = game.player(1).getMoney().countMoney();
    while (game.s.frame() < endFrame) {
        // Read before the step, so events are noted under the number of the frame that caused
        // them.
        const uint32_t now = game.s.frame();
        run.crcs.push_back(game.frame());
        const uint32_t after = game.player(1).getMoney().countMoney();
        // Nothing else changes the money here, since the workshop was loaded without its income. A
        // change therefore means that a truck has unloaded.
        if (after != money) {
            run.unloadFrames.push_back(now);
            run.moneySteps.push_back(after - money);
            std::printf("frame %u: unloaded, money %u -> %u\n", now, money, after);
            money = after;
            if (run.saving) {
                EconomySave save;
                // Fills the inherited part of the record with the saved match; the count of
                // unloadings is set separately.
                static_cast<SavedSupplyMatch&>(save) = saveSupplyMatch(game);
                save.unloads = run.unloadFrames.size();
                run.saves.push_back(std::move(save));
            }
        }
        if (run.lastBoxFrame == 0 && boxesIn(game.find(ids.warehouse)) == 0) {
            run.lastBoxFrame = now;
            std::printf("frame %u: the warehouse's last box taken\n", now);
        }
        // Waits for the empty warehouse, so a truck that regroups for another reason earlier on is
        // not recorded.
        for (int t = 0; t < 2; ++t)
            if (run.regroupFrames[t] == 0 && run.lastBoxFrame != 0 &&
                supplyState(game.find(ids.trucks[t])) == SUPPLY_TRUCK_REGROUPING) {
                run.regroupFrames[t] = now;
                std::printf("frame %u: truck %d regroups\n", now, t);
            }
    }
    return run;
}

TEST(SupplyEconomyRun, TwoTrucksEmptyAWarehouse)
{
    const char* source = sourceDir();
    ASSERT_NE(source, nullptr);
    // 2400 frames are 80 seconds of play, long enough for both trucks to unload and then regroup.
    constexpr uint32_t END = 2400;
    EconomyRun first;
    first.saving = true;
    EconomyIds ids;
    {
        SupplyMatch game(source, true);
        ids = startEconomy(game);
        const uint32_t start = game.player(1).getMoney().countMoney();
        // The record goes in with saving switched on and comes back with the results and the
        // saves.
        first = runEconomy(game, ids, first, END);
        EXPECT_EQ(game.player(1).getMoney().countMoney(), start + 1000u) << "ten boxes at 100";
        EXPECT_EQ(boxesIn(game.find(ids.warehouse)), 0);
        for (ObjectID id : ids.trucks)
            EXPECT_EQ(truckAI(game.find(id)).getNumberBoxes(), 0);
    }
    ASSERT_FALSE(first.unloadFrames.empty());
    // The amount per step varies with the load of the truck, but it has to be a multiple of a
    // box's value.
    for (uint32_t step : first.moneySteps)
        EXPECT_EQ(step % 100u, 0u) << "whole boxes of 100";
    EXPECT_NE(first.lastBoxFrame, 0u);
    EXPECT_NE(first.regroupFrames[0], 0u) << "truck 0 regroups after the warehouse is empty";
    EXPECT_NE(first.regroupFrames[1], 0u) << "truck 1 regroups after the warehouse is empty";
    {
        SupplyMatch game(source, true);
        startEconomy(game);
        // This run does not save. Equal checksums therefore show two things: the match repeats
        // exactly, and saving in the first run did not disturb it.
        EXPECT_EQ(runEconomy(game, ids, {}, END).crcs, first.crcs) << "a second run";
    }
    {
        // Without drawables the client side is absent. The same checksums show that nothing in the
        // simulation depends on it.
        SupplyMatch game(source, false);
        startEconomy(game);
        EXPECT_EQ(runEconomy(game, ids, {}, END).crcs, first.crcs) << "without drawables";
    }
    // Loaded at each unloading, the run goes on with the unsaved run's checksums.
    ASSERT_EQ(first.saves.size(), 2u);
    for (const EconomySave& save : first.saves) {
        SupplyMatch game(source, true);
        // startEconomy is not called: the centre, the warehouse and the trucks come from the save,
        // and the ids of the first run find them.
        loadSupplyMatch(game, save);
        if (HasFatalFailure())
            return;
        EconomyRun resumed;
        // The unloadings made before the save are entered in advance, so the resumed record lists
        // the whole run and not just its remainder.
        resumed.unloadFrames.assign(first.unloadFrames.begin(), first.unloadFrames.begin() + save.unloads);
        resumed = runEconomy(game, ids, resumed, END);
        // The resumed run covers only the frames after the save. Both end at the same frame, so
        // the difference in length is where its checksums begin in the full list.
        const std::size_t skipped = first.crcs.size() - resumed.crcs.size();
        ASSERT_GT(skipped, 0u);
        // ASSERT stops at the first frame that differs. The later ones would differ as a
        // consequence and say nothing new.
        for (std::size_t i = 0; i < resumed.crcs.size(); ++i)
            ASSERT_EQ(resumed.crcs[i], first.crcs[skipped + i])
                << "saved at unloading " << save.unloads << ", frame " << save.frame + i;
    }
}

// A truck creeping towards a point 12 away (held to 0.04 a frame, less than the tenth within which
// its path answers the steering point from the answer kept for the last position), saved at every
// frame of the creep, runs on with the uninterrupted run's checksums.
TEST(SupplySave, ACreepingTruckSavedAtAnyFrameResumesFrameForFrame)
{
    const char* source = sourceDir();
    ASSERT_NE(source, nullptr);
    constexpr uint32_t CREEP_FRAME = 8;
    constexpr uint32_t RESUMED_FRAMES = 30;
    constexpr uint32_t END = 200;
    std::vector<SavedSupplyMatch> saves;
    std::vector<uint32_t> uninterrupted; // [f]: after frame f + 1
    {
        SupplyMatch game(source, true);
        Object* truck = game.make("SampleSupplyTruck", 1, 100.0f, 400.0f);
        const Coord3D start = *truck->getPosition();
        // The offset from the start is -5 and 10.9, a distance of about 11.99. The order is given
        // at full speed, and the truck gets a few frames to move off before it is slowed.
        ScenarioRunner::ai(*truck).commandMoveToPosition({95.0f, 410.9f, 0.0f}, CMD_FROM_PLAYER);
        while (game.s.frame() < END) {
            if (game.s.frame() == CREEP_FRAME)
                ScenarioRunner::ai(*truck).setDesiredSpeed(0.04f);
            // Saves start in the frame after the slowing and stop while 30 frames still remain,
            // from frame 9 to 170, so each resumed run has a checksum to compare with for each of
            // its frames.
            if (game.s.frame() > CREEP_FRAME && game.s.frame() + RESUMED_FRAMES <= END)
                saves.push_back(saveSupplyMatch(game));
            // Keeps the index equal to the frame number. If the match does not start at frame 0,
            // the places before it are filled with zeros that are never compared.
            uninterrupted.resize(game.s.frame());
            uninterrupted.push_back(game.frame());
        }
        // The two bounds guard the test itself: a truck that stood still or had already arrived
        // would make the comparisons below pass without a creep.
        const float moved = distance2D(*truck->getPosition(), start);
        EXPECT_GT(moved, 3.0f) << "the truck moves";
        EXPECT_LT(moved, 11.0f) << "and creeps";
    }
    ASSERT_FALSE(saves.empty());
    for (const SavedSupplyMatch& save : saves) {
        // A fresh match for each save, so nothing kept in memory from the first run, such as the
        // path's last answer, can help the resumed one.
        SupplyMatch game(source, true);
        loadSupplyMatch(game, save);
        if (HasFatalFailure())
            return;
        for (uint32_t i = 0; i < RESUMED_FRAMES; ++i) {
            // Read before the step, because it is the index under which the first run stored the
            // checksum of this same frame.
            const uint32_t frame = game.s.frame();
            ASSERT_EQ(game.frame(), uninterrupted[frame]) << "saved at frame " << save.frame << ", frame " << frame + 1;
        }
    }
}

} // namespace
