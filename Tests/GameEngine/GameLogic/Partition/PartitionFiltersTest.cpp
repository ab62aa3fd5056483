// The partition filters as one table of cases over a small arena in a real partition: players 1
// (the searcher's), 2 (its enemy), 3 (its ally) and 4 (a computer player, enemy of 2). Modules the
// engine builds elsewhere are found by name: flammability, tensile formation, horde and railroad
// stand-ins with public state, and a parking place. The filters that ask the action manager get a
// full transport and a hijacker; the flying filter a unit AI holding an air or a ground locomotor.
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/PartitionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace Tests;

// Answers whether it would ignite from a flag the test can flip. Trees start with it true and pass
// the flammable filter; the burning tree has it set to false and is refused, with no real fire
// simulated.
class FlammableUpdate : public BehaviorModule, public FlammableUpdateInterface {
    // The two strings appear again in the fixture's registerKind call, as the module name and the
    // pool name. The object types below also spell the module name, so a change here has to be
    // made in all three places.
    MODULE_GLUE_WITH_NAMES(FlammableUpdate, ModuleData, "FlammableUpdate", "TestFlammableUpdate")
public:
    FlammableUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    bool wouldIgnite() const override { return normal; }
    bool normal = true;
};

// Holds no state because its presence is the whole signal. Marcher and Rider differ in this module
// alone, so the two tensile rows show the filter telling them apart by it.
class TensileFormationUpdate : public BehaviorModule {
    MODULE_GLUE_WITH_NAMES(TensileFormationUpdate, ModuleData, "TensileFormationUpdate", "TestTensileFormationUpdate")
public:
    TensileFormationUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
};

// Also without state. The horde rows vary owner and type around it, and the plain unit without it
// is refused even when neither alliance nor exact type is asked for.
class HordeUpdate : public BehaviorModule {
    MODULE_GLUE_WITH_NAMES(HordeUpdate, ModuleData, "HordeUpdate", "TestHordeUpdate")
public:
    HordeUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
};

class RailroadBehavior : public BehaviorModule, public RailroadBehaviorInterface {
    MODULE_GLUE_WITH_NAMES(RailroadBehavior, ModuleData, "RailroadBehavior", "TestRailroadBehavior")
public:
    RailroadBehavior(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    bool isAttachedToTrain() const override { return attached; }
    // False by default, so a newly placed carriage counts as free. The test sets it on one
    // carriage to get the coupled case.
    bool attached = false;
};

// Two independent answers drive the parking rows: a count of free spaces and the one aircraft a
// space is held for. With the defaults it is full and holds nothing.
class TestParkingPlace : public BehaviorModule, public ParkingPlaceBehaviorInterface {
    MODULE_GLUE(TestParkingPlace, ModuleData)
public:
    TestParkingPlace(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    ParkingPlaceBehaviorInterface* getParkingPlace() override { return this; }
    void defectAllParkedUnits(Team*, uint32_t) override {}
    float getLandingDeckHeightOffset() const override { return 0.0f; }
    // The check for INVALID_ID matters because reservedFor also starts as INVALID_ID. Without it,
    // an airfield with no reservation would claim to hold a space for an object that has no valid
    // id.
    bool hasReservedSpace(ObjectID aircraft) const override
    {
        return aircraft != INVALID_ID && aircraft == reservedFor;
    }
    // The aircraft's type is ignored; a count above zero has room for anything.
    bool hasAvailableSpaceFor(const ThingTemplate*) const override { return freeSpaces > 0; }
    ObjectID reservedFor = INVALID_ID;
    int freeSpaces = 0;
};

// Keeps one number, the index of the player it poses as. The status bits are separate and have to
// be set on the object as well, which the test does for its disguised spies.
class TestStealth : public BehaviorModule, public StealthUpdateInterface {
    MODULE_GLUE(TestStealth, ModuleData)
public:
    TestStealth(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    StealthUpdateInterface* getStealth() override { return this; }
    // Index 0 is a real player, so zero counts as a disguise and a negative index means none.
    bool isDisguised() const override { return disguisedPlayer >= 0; }
    const ThingTemplate* getDisguisedTemplate() const override { return nullptr; }
    int32_t getDisguisedPlayerIndex() const override { return disguisedPlayer; }
    int32_t disguisedPlayer = -1;
};

// A full transport: it admits passengers only when nobody checks its capacity.
class TestTransport : public TestContain, public ContainAdmissionInterface {
    MODULE_GLUE(TestTransport, ModuleData)
public:
    TestTransport(Thing* thing, const ModuleData* data) : TestContain(thing, data) {}
    // Gives true for checkCapacity false and false for checkCapacity true. The enter row expects
    // this transport to be allowed, so it depends on the question being put without the capacity
    // check.
    bool isValidContainerFor(const Object*, bool checkCapacity) const override { return !checkCapacity; }
    // Does nothing, since the tests ask about admission without carrying it out. Where a container
    // needs passengers they are put in by putInside.
    void addToContain(Object*) override {}
};

// A hijacker's crate collision: it would take any vehicle it touches.
class TestHijackCollide : public BehaviorModule, public CollideModuleInterface {
    MODULE_GLUE(TestHijackCollide, ModuleData)
public:
    TestHijackCollide(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    CollideModuleInterface* getCollide() override { return this; }
    void onCollide(Object*, const Coord3D*, const Coord3D*) override {}
    bool isCrate() const override { return true; }
    // Accepts any object, so when the hijack rows expect an own vehicle or a dead one to be
    // refused, that refusal cannot come from this module.
    bool acceptsCollisionWith(const Object*) const override { return true; }
    bool isHijackerCollide() const override { return true; }
};

// Makes a behaviour module known to the factory, together with the memory pool row it is allocated
// from. It has to run before object types naming the module are loaded.
template <class Module>
void registerKind(ModuleFactory& modules, const char* name, const char* pool)
{
    // Google Test constructs a new fixture for each test, so the same pool names pass through here
    // more than once in a process. The row is added only if it is not there yet.
    if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
        theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
    // The final 0 declares no module interfaces. A module that must be registered with one, such
    // as the transport with its contain interface, cannot use this helper and is registered by
    // hand in the fixture.
    modules.registerModuleKind(&Module::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR, name, 0);
}

// Types come in near pairs so that a row can vary one thing: Hut is Shed plus a contain module,
// and Marcher is Rider plus the tensile module. The literals join into one text, so each line
// needs its own \n, and a Behavior block needs its own End before the End of the object.
const char* filterObjectTypes()
{
    return "Object Unit\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 5\nEnd\n"
           "Object Beacon\n  KindOf = ALWAYS_VISIBLE\nEnd\n"
           "Object Hut\n  KindOf = STRUCTURE\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
           "Object Shed\n  KindOf = STRUCTURE\nEnd\n"
           "Object Bunker\n  KindOf = STRUCTURE FS_BASE_DEFENSE\nEnd\n"
           "Object Factory\n  KindOf = STRUCTURE FS_FACTORY\nEnd\n"
           "Object Commando\n  KindOf = INFANTRY STEALTH_GARRISON\nEnd\n"
           "Object Spy\n  KindOf = INFANTRY DISGUISER\n  Behavior = TestStealth ModuleTag_Stealth\n  End\nEnd\n"
           "Object Tree\n  Behavior = FlammableUpdate ModuleTag_Fire\n  End\nEnd\n"
           "Object Marcher\n  KindOf = INFANTRY\n  Behavior = HordeUpdate ModuleTag_Horde\n  End\n"
           "  Behavior = TensileFormationUpdate ModuleTag_Tensile\n  End\nEnd\n"
           "Object Rider\n  KindOf = INFANTRY\n  Behavior = HordeUpdate ModuleTag_Horde\n  End\nEnd\n"
           "Object Carriage\n  Behavior = RailroadBehavior ModuleTag_Rail\n  End\nEnd\n"
           "Object Airfield\n  KindOf = STRUCTURE FS_AIRFIELD\n  Behavior = TestParkingPlace ModuleTag_Parking\n  End\nEnd\n"
           "Object Transport\n  KindOf = VEHICLE\n  Behavior = TestTransport ModuleTag_Contain\n  End\nEnd\n"
           "Object Hijacker\n  KindOf = INFANTRY\n  Behavior = TestHijackCollide ModuleTag_Collide\n  End\nEnd\n"
           "Object Flyer\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n";
}

// Looks the module up by the class's own name key, which is what justifies the unchecked cast.
// Callers use the result at once, so the object's type must list that module.
template <class Module>
Module* moduleOf(Object* object)
{
    return static_cast<Module*>(object->findModuleByNameKey(Module::getModuleNameKeyStatic()));
}

// The dynamic_cast yields null for an object whose contain module is missing or of another class.
// Callers here dereference the result directly, so pass only objects such as Hut or Transport.
TestContain* containOf(Object* object)
{
    return dynamic_cast<TestContain*>(object->getContain());
}

// Writes both ends of the link, the container's list and the passenger's pointer back, because a
// filter may start from either. No admission check is made, and passengers keep the order of the
// calls, which decides who is first in a garrison.
void putInside(Object* container, Object* passenger)
{
    containOf(container)->contained.push_back(passenger);
    passenger->friend_setContainedBy(container);
}

// A one-unit square whose right and top edges (x 0, y 2) are inside: of the points around
// (-0.5, 2.9) only (0, 2) lies in it.
class UnitSquareTrigger : public PolygonTrigger {
public:
    UnitSquareTrigger()
    {
        // The corners run round the square in order, since neighbouring points form its edges.
        // Swapping two of them would give a shape that crosses itself.
        for (const ICoord3D& corner : {ICoord3D{-1, 1, 0}, ICoord3D{0, 1, 0}, ICoord3D{0, 2, 0}, ICoord3D{-1, 2, 0}})
            addPoint(corner);
    }
};

// Holds the world shared by the tests. Google Test makes a new object for each one, so nothing
// placed or changed in one test is seen by the other.
class PartitionFiltersTest : public ::testing::Test {
protected:
    // The order matters: modules are registered first, then the object types that name them are
    // loaded. Player relations follow, so they are in place before a test puts down its first
    // object.
    PartitionFiltersTest()
    {
        ModuleFactory& modules = fixture.harness.modules;
        registerKind<FlammableUpdate>(modules, "FlammableUpdate", "TestFlammableUpdate");
        registerKind<TensileFormationUpdate>(modules, "TensileFormationUpdate", "TestTensileFormationUpdate");
        registerKind<HordeUpdate>(modules, "HordeUpdate", "TestHordeUpdate");
        registerKind<RailroadBehavior>(modules, "RailroadBehavior", "TestRailroadBehavior");
        registerKind<TestParkingPlace>(modules, "TestParkingPlace", "TestParkingPlace");
        registerKind<TestStealth>(modules, "TestStealth", "TestStealth");
        if (!theMemoryPoolRegistry().hasPoolSizeRow("TestTransport"))
            theMemoryPoolRegistry().addPoolSizeRow("TestTransport", 64, 64);
        // Registered directly instead of through registerKind because it has to be listed with the
        // contain interface, where that helper passes 0.
        modules.registerModuleKind(&TestTransport::createInstance, &createModuleDataOf<ModuleData>,
                                   MODULE_KIND_BEHAVIOR, "TestTransport", MODULE_IFACE_CONTAIN);
        registerKind<TestHijackCollide>(modules, "TestHijackCollide", "TestHijackCollide");
        fixture.harness.load(filterObjectTypes());
        // Each relation is written in both directions because setRelation takes an ordered pair:
        // after (1, 2) alone, player 2's view of player 1 would not have been set here. Player 0
        // gets no entry and serves as the neutral one.
        for (auto [a, b, relation] : {std::tuple{1, 2, ENEMIES}, {1, 3, ALLIES}, {4, 2, ENEMIES}}) {
            players.setRelation(a, b, relation);
            players.setRelation(b, a, relation);
        }
        // Makes player 4 differ in kind from player 1, which the building filter depends on: an
        // enemy factory is refused for a human searcher and allowed for a computer one.
        players.player(4).type = PLAYER_COMPUTER;
    }
    // Objects belong to the default team of the given player. Without coordinates they pile up at
    // (100, 100), inside the area revealed later, so a row that depends on position must pass its
    // own.
    Object* place(const char* name, int32_t player, float x = 100.0f, float y = 100.0f)
    {
        return fixture.place(name, x, y, 0.0f, players.player(player).getDefaultTeam());
    }

    PartitionFixture fixture;
    // Refers into fixture, so it has to stay declared after it: members are initialised in the
    // order of declaration.
    FakePlayerList& players = fixture.harness.players;
    ActionManager actions;
};

// Calls allow on single candidates, with no query, range or sorting involved. The whole cast is
// placed first and the rows then pick from it, so changing one object can affect several rows.
TEST_F(PartitionFiltersTest, EachFilterAllowsWhatItStandsFor)
{
    Object* me = place("Unit", 1);
    Object* own = place("Unit", 1);
    Object* enemy = place("Unit", 2, 120.0f, 100.0f);
    Object* ally = place("Unit", 3);
    Object* neutral = place("Unit", 0);
    Object* dead = place("Unit", 2);
    // Marked dead but not destroyed, so the pointer stays usable in the rows that expect a dead
    // unit to be refused.
    dead->setEffectivelyDead(true);
    Object* offMap = place("Unit", 2);
    // The unit still stands at (100, 100), so the off-map rows rest on this flag and not on its
    // coordinates.
    offMap->setOffMap(true);
    Object* unmanned = place("Unit", 2);
    unmanned->setDisabled(DISABLED_UNMANNED);
    Object* repulsor = place("Unit", 3);
    // Belongs to the searcher's ally on purpose. A plain ally is refused by the repulsor filter,
    // so it is the status that gets this one through.
    repulsor->setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR));

    Object* far = place("Unit", 2, 350.0f, 350.0f);
    // Stands on the same shrouded spot as the far unit. The fog rows therefore differ by the
    // ALWAYS_VISIBLE kind and not by what player 1 can see there.
    Object* beacon = place("Beacon", 2, 350.0f, 350.0f);
    Object* onTrigger = place("Unit", 2, 0.4f, 2.2f);
    // The rows expect fractions to be dropped toward zero: (-0.5, 2.9) becomes (0, 2), which is
    // inside. Rounding down would give (-1, 2), on the left edge, and the row would fail.
    Object* nearTrigger = place("Unit", 2, -0.5f, 2.9f);
    Object* besideTrigger = place("Unit", 2, -1.5f, 2.9f);

    Object* emptyHut = place("Hut", 0);
    containOf(emptyHut)->garrisonable = true;
    Object* occupiedHut = place("Hut", 0);
    containOf(occupiedHut)->garrisonable = true;
    // The passenger is the one difference between the two huts. It makes this hut significant to
    // the buildings filter and closes it to player 1 in the garrison filter.
    putInside(occupiedHut, place("Unit", 0));
    Object* shed = place("Shed", 0);
    Object* ownShed = place("Shed", 1);
    Object* enemyFactory = place("Factory", 2);
    Object* enemyBunker = place("Bunker", 2);
    Object* computerUnit = place("Unit", 4);

    Object* stealthed = place("Unit", 2);
    stealthed->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED));
    Object* detected = place("Unit", 2);
    detected->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED) | objectStatusBit(OBJECT_STATUS_DETECTED));
    const uint64_t disguised = objectStatusBit(OBJECT_STATUS_STEALTHED) | objectStatusBit(OBJECT_STATUS_DISGUISED);
    Object* spyAsAlly = place("Spy", 2);
    spyAsAlly->setStatus(disguised);
    // Both spies belong to player 2 and carry the same status bits; only the player they pose as
    // differs. Posing as player 3, an ally of the searcher, counts as hidden, while posing as
    // player 2, an enemy, does not.
    moduleOf<TestStealth>(spyAsAlly)->disguisedPlayer = 3;
    Object* spyAsEnemy = place("Spy", 2);
    spyAsEnemy->setStatus(disguised);
    moduleOf<TestStealth>(spyAsEnemy)->disguisedPlayer = 2;
    // Stealthed like the plain unit, but of a DISGUISER type with no disguise on (index -1). The
    // row expects it not to count as hidden, although the plain stealthed unit does.
    Object* spyUndisguised = place("Spy", 2);
    spyUndisguised->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED));
    // Builds an enemy hut with a commando as first passenger. Left alone it counts as hidden; with
    // the commando detected, or with a plain unit added, it does not. The mixed hut still passes
    // the looser stealth-or-garrison filter.
    const auto stealthGarrison = [&](bool detectFirst, bool addPlainUnit) {
        Object* hut = place("Hut", 2);
        containOf(hut)->garrisonable = true;
        containOf(hut)->apparentPlayer = &players.player(2);
        Object* commando = place("Commando", 2);
        putInside(hut, commando);
        if (detectFirst)
            commando->setStatus(objectStatusBit(OBJECT_STATUS_DETECTED));
        if (addPlainUnit)
            putInside(hut, place("Unit", 2));
        return hut;
    };
    Object* hiddenGarrison = stealthGarrison(false, false);
    Object* detectedGarrison = stealthGarrison(true, false);
    Object* mixedGarrison = stealthGarrison(false, true);

    Object* tree = place("Tree", 0);
    Object* burning = place("Tree", 0);
    moduleOf<FlammableUpdate>(burning)->normal = false;
    Object* marcher = place("Marcher", 1);
    Object* fellow = place("Marcher", 1);
    Object* enemyMarcher = place("Marcher", 2);
    Object* rider = place("Rider", 1);
    Object* carriage = place("Carriage", 1);
    Object* coupled = place("Carriage", 1);
    moduleOf<RailroadBehavior>(coupled)->attached = true;
    // A second free carriage is needed because the first is the searcher, and the filter is
    // expected to refuse the searcher itself.
    Object* looseCarriage = place("Carriage", 1);
    Object* enemyCarriage = place("Carriage", 2);
    Object* airfield = place("Airfield", 1);
    moduleOf<TestParkingPlace>(airfield)->freeSpaces = 1;
    Object* fullAirfield = place("Airfield", 1);
    Object* reservedAirfield = place("Airfield", 1);
    // This airfield keeps zero free spaces, so the reservation for the searcher is its one reason
    // to be allowed. The full airfield beside it has neither.
    moduleOf<TestParkingPlace>(reservedAirfield)->reservedFor = me->getID();
    Object* soldAirfield = place("Airfield", 1);
    // Given a free space so that the sold status set next is what gets it refused, not a lack of
    // room.
    moduleOf<TestParkingPlace>(soldAirfield)->freeSpaces = 1;
    soldAirfield->setStatus(objectStatusBit(OBJECT_STATUS_SOLD));

    Object* fullTransport = place("Transport", 1);
    Object* hijacker = place("Hijacker", 1);
    Squad squad;
    squad.addObject(own);
    // The dead unit joins the squad too, so its row tests a dead member and not a stranger.
    squad.addObject(dead);
    // An air locomotor (which may also drive on the ground) and a ground one.
    LocomotorTemplate airborne;
    // Both bits are set so that the flying row needs the air bit to be looked for among others. A
    // comparison with the air surface alone would fail it.
    airborne.values().surfaces = LOCOMOTORSURFACE_AIR | LOCOMOTORSURFACE_GROUND;
    LocomotorTemplate grounded;
    grounded.values().surfaces = LOCOMOTORSURFACE_GROUND;
    // Built from the address of a template. The templates are declared earlier, so they are
    // destroyed after the locomotors that were made from them.
    const std::unique_ptr<Locomotor> wings(new Locomotor(&airborne));
    const std::unique_ptr<Locomotor> wheels(new Locomotor(&grounded));
    // Places a unit with an AI and hands it a plain pointer; ownership stays with the unique_ptr
    // above. Null is a case of its own, an AI without a locomotor, distinct from the enemy unit
    // that has no AI.
    const auto flyer = [&](const Locomotor* current) {
        Object* made = place("Flyer", 1);
        dynamic_cast<TestAIUpdate*>(made->getAI())->curLocomotor = current;
        return made;
    };
    Object* flying = flyer(wings.get());
    Object* driving = flyer(wheels.get());
    Object* parked = flyer(nullptr);
    CommandButton unusable(AsciiString("Unusable")); // no special power: usable on nothing

    // Player 1 sees the arena's centre; the far corner stays shrouded.
    fixture.grid.update();
    // The mask holds one bit per player index: 0x0002 is 1 << 1, player 1. With a radius of 50 the
    // enemy at (120, 100), 20 away, is seen, while (350, 350), about 354 away, stays shrouded.
    fixture.grid.revealAreaForPlayerMask(100.0f, 100.0f, 50.0f, 0x0002);

    const UnitSquareTrigger trigger;
    // The lambda is called on the spot, so the mask can be filled in steps and still be const.
    const KindOfMaskType vehicle = [] {
        KindOfMaskType mask;
        mask.set(KindOfMaskType::bitOf("VEHICLE"));
        return mask;
    }();
    KindOfMaskType infantry;
    infantry.set(KindOfMaskType::bitOf("INFANTRY"));

    struct Case {
        const char* what;
        // Holds a way to make the filter, not the filter itself, so each row is judged by a new
        // one and carries nothing over from the row before.
        std::function<std::unique_ptr<PartitionFilter>()> filter;
        Object* candidate;
        bool allowed;
    };
    using Filter = std::unique_ptr<PartitionFilter>;
    const auto rejectKind = [&] { return Filter(new PartitionFilterRejectByKindOf(vehicle, KindOfMaskType())); };
    // Skips what is stealthed while neither detected nor disguised.
    const auto rejectStatus = [&] {
        return Filter(new PartitionFilterRejectByObjectStatus(objectStatusBit(OBJECT_STATUS_STEALTHED),
                                                              objectStatusBit(OBJECT_STATUS_DETECTED) |
                                                                  objectStatusBit(OBJECT_STATUS_DISGUISED)));
    };
    const auto fog = [] { return Filter(new PartitionFilterFreeOfFog(1)); };
    // The inner lambda runs later, in the loop at the end, when this call's parameter no longer
    // exists. So flags is copied, while the locals of the test are still alive and can be captured
    // by reference. The helpers below that take arguments follow the same rule.
    const auto affiliation = [&](int32_t flags) {
        return [&, flags] { return Filter(new PartitionFilterPlayerAffiliation(&players.player(1), true, flags)); };
    };
    const auto relationship = [&] {
        return Filter(new PartitionFilterRelationship(*me, PartitionFilterRelationship::ALLOW_ALLIES |
                                                               PartitionFilterRelationship::ALLOW_NEUTRAL));
    };
    const auto liveEnemies = [&] { return Filter(new PartitionFilterLiveMapEnemies(*me)); };
    const auto polygon = [&] { return Filter(new PartitionFilterPolygonTrigger(&trigger)); };
    const auto garrisonable = [](bool match) {
        return [match] { return Filter(new PartitionFilterGarrisonable(match)); };
    };
    const auto insignificant = [] { return Filter(new PartitionFilterInsignificantBuildings(false, false)); };
    const auto rejectBuildings = [](Object* searcher) {
        return [searcher] { return Filter(new PartitionFilterRejectBuildings(*searcher)); };
    };
    const auto repulsors = [&] { return Filter(new PartitionFilterRepulsor(*me)); };
    const auto hidden = [&] { return Filter(new PartitionFilterStealthedAndUndetected(*me, true)); };
    // The marcher is the one compared against. The rider has the horde module but another type, so
    // exact decides its row; the enemy marcher has the right type, so alliesOnly decides that one.
    const auto horde = [&](bool alliesOnly, bool exact) {
        return [&, alliesOnly, exact] {
            return Filter(new PartitionFilterHordeMember(*marcher, HordeFilterData{infantry, alliesOnly, exact}));
        };
    };
    const auto parking = [&] { return Filter(new PartitionFilterHasParkingPlace(*me)); };
    const auto carriages = [&] { return Filter(new PartitionFilterIsValidCarriage(*carriage)); };
    const auto garrisonableBy = [&](bool match) {
        return [&, match] {
            return Filter(new PartitionFilterGarrisonableByPlayer(&players.player(1), match, CMD_FROM_SCRIPT));
        };
    };
    const auto enter = [&] { return Filter(new PartitionFilterPossibleToEnter(*me, CMD_FROM_SCRIPT)); };
    const auto hijack = [&] { return Filter(new PartitionFilterPossibleToHijack(*hijacker, CMD_FROM_SCRIPT)); };
    // match states which answer lets a candidate through. With false, a target the button cannot
    // be used on is allowed, and a null button counts as such a target.
    const auto buttonTarget = [&](const CommandButton* button, bool match) {
        return [&, button, match] {
            return Filter(new PartitionFilterValidCommandButtonTarget(*me, button, match, CMD_FROM_SCRIPT));
        };
    };
    const auto onSquad = [&](const Squad* which) {
        return [which] { return Filter(new PartitionFilterAcceptOnSquad(which)); };
    };
    const auto isFlying = [] { return Filter(new PartitionFilterIsFlying); };

    // The flag is what allow should return, not whether the filter's name fits: "reject kind: a
    // vehicle" is false because the vehicle is turned away. Rows for one filter mostly vary a
    // single property, so keep such a pair together when changing one.
    const Case cases[] = {
        {"reject kind: a vehicle", rejectKind, enemy, false},
        {"reject kind: a building", rejectKind, shed, true},
        {"status: stealthed, undetected", rejectStatus, stealthed, false},
        {"status: stealthed, detected", rejectStatus, detected, true},
        {"status: stealthed, disguised", rejectStatus, spyAsAlly, true},
        {"status: plain", rejectStatus, enemy, true},
        {"alive: dead", [] { return Filter(new PartitionFilterAlive); }, dead, false},
        {"on map: off map", [] { return Filter(new PartitionFilterOnMap); }, offMap, false},
        {"on map: on map", [] { return Filter(new PartitionFilterOnMap); }, enemy, true},
        {"fog: seen", fog, enemy, true},
        {"fog: shrouded", fog, far, false},
        {"fog: always visible in shroud", fog, beacon, true},
        {"player, match false: the player's own",
         [&] { return Filter(new PartitionFilterPlayer(&players.player(1), false)); }, own, false},
        {"player, match false: another's", [&] { return Filter(new PartitionFilterPlayer(&players.player(1), false)); },
         enemy, true},
        {"same player", [&] { return Filter(new PartitionFilterSamePlayer(&players.player(1))); }, own, true},
        {"affiliation, no flags: own", affiliation(0), own, true},
        {"affiliation, no flags: ally", affiliation(0), ally, false},
        {"affiliation, no flags: enemy", affiliation(0), enemy, false},
        {"affiliation, no flags: neutral", affiliation(0), neutral, false},
        {"affiliation, enemies: enemy", affiliation(PartitionFilterPlayerAffiliation::AFFILIATION_ENEMIES), enemy,
         true},
        {"affiliation, allies: own (an ally of itself)",
         affiliation(PartitionFilterPlayerAffiliation::AFFILIATION_ALLIES), own, true},
        {"relationship: ally", relationship, ally, true},
        {"relationship: neutral", relationship, neutral, true},
        {"relationship: enemy", relationship, enemy, false},
        {"live enemies: enemy", liveEnemies, enemy, true},
        {"live enemies: dead", liveEnemies, dead, false},
        {"live enemies: off map", liveEnemies, offMap, false},
        {"live enemies: ally", liveEnemies, ally, false},
        {"polygon: (0.4, 2.2)", polygon, onTrigger, true},
        {"polygon: (-0.5, 2.9) is (0, 2)", polygon, nearTrigger, true},
        {"polygon: (-1.5, 2.9) is (-1, 2)", polygon, besideTrigger, false},
        {"thing: same type", [&] { return Filter(new PartitionFilterThing(fixture.harness.thing("Unit"), true)); },
         enemy, true},
        {"thing: another type", [&] { return Filter(new PartitionFilterThing(fixture.harness.thing("Unit"), true)); },
         shed, false},
        {"unmanned", [] { return Filter(new PartitionFilterUnmannedObject(true)); }, unmanned, true},
        {"unmanned: manned", [] { return Filter(new PartitionFilterUnmannedObject(true)); }, enemy, false},
        {"garrisonable false: no contain module", garrisonable(false), shed, true},
        {"garrisonable false: a garrison", garrisonable(false), emptyHut, false},
        {"garrisonable true: no contain module", garrisonable(true), shed, false},
        {"insignificant: empty civilian garrison", insignificant, emptyHut, false},
        {"insignificant: occupied civilian garrison", insignificant, occupiedHut, true},
        {"insignificant: civilian without contain", insignificant, shed, true},
        {"insignificant: faction building", insignificant, enemyFactory, true},
        {"insignificant: a unit", insignificant, enemy, false},
        {"reject buildings, human: a unit", rejectBuildings(me), enemy, true},
        {"reject buildings, human: enemy factory", rejectBuildings(me), enemyFactory, false},
        {"reject buildings, human: enemy base defence", rejectBuildings(me), enemyBunker, true},
        {"reject buildings, human: own building", rejectBuildings(me), ownShed, false},
        {"reject buildings, computer: enemy factory", rejectBuildings(computerUnit), enemyFactory, true},
        {"reject buildings, computer: enemy base defence", rejectBuildings(computerUnit), enemyBunker, true},
        {"reject buildings, computer: a neutral building", rejectBuildings(computerUnit), shed, false},
        {"repulsor: itself", repulsors, me, false},
        {"repulsor: REPULSOR status", repulsors, repulsor, true},
        {"repulsor: dead enemy", repulsors, dead, false},
        {"repulsor: ally", repulsors, ally, false},
        {"hidden: stealthed", hidden, stealthed, true},
        {"hidden: detected", hidden, detected, false},
        {"hidden: disguised as an ally's", hidden, spyAsAlly, true},
        {"hidden: disguised as an enemy's", hidden, spyAsEnemy, false},
        {"hidden: a disguiser without disguise", hidden, spyUndisguised, false},
        {"hidden: garrison of stealth units", hidden, hiddenGarrison, true},
        {"hidden: garrison whose first is detected", hidden, detectedGarrison, false},
        {"hidden: garrison with a plain unit", hidden, mixedGarrison, false},
        {"hidden: empty garrison", hidden, emptyHut, false},
        {"stealth or garrison: stealthed", [] { return Filter(new PartitionFilterStealthedOrStealthGarrisoned); },
         stealthed, true},
        {"stealth or garrison: mixed garrison", [] { return Filter(new PartitionFilterStealthedOrStealthGarrisoned); },
         mixedGarrison, true},
        {"stealth or garrison: occupied hut", [] { return Filter(new PartitionFilterStealthedOrStealthGarrisoned); },
         occupiedHut, false},
        {"flammable: normal", [] { return Filter(new PartitionFilterFlammable); }, tree, true},
        {"flammable: burning", [] { return Filter(new PartitionFilterFlammable); }, burning, false},
        {"flammable: no module", [] { return Filter(new PartitionFilterFlammable); }, enemy, false},
        {"tensile: member", [] { return Filter(new PartitionFilterTensileFormationMember); }, fellow, true},
        {"tensile: no module", [] { return Filter(new PartitionFilterTensileFormationMember); }, rider, false},
        {"horde: fellow", horde(true, true), fellow, true},
        {"horde, allies only: enemy", horde(true, false), enemyMarcher, false},
        {"horde, anyone: enemy", horde(false, false), enemyMarcher, true},
        {"horde, exact: another type", horde(false, true), rider, false},
        {"horde, not exact: another type", horde(false, false), rider, true},
        {"horde: no module", horde(false, false), own, false},
        {"parking: a free space", parking, airfield, true},
        {"parking: full", parking, fullAirfield, false},
        {"parking: full, space held for it", parking, reservedAirfield, true},
        {"parking: sold", parking, soldAirfield, false},
        {"parking: not an airfield", parking, shed, false},
        {"carriage: free ally", carriages, looseCarriage, true},
        {"carriage: itself", carriages, carriage, false},
        {"carriage: coupled", carriages, coupled, false},
        {"carriage: enemy", carriages, enemyCarriage, false},
        {"carriage: no module", carriages, own, false},
        {"garrisonable by player: an empty neutral garrison", garrisonableBy(true), emptyHut, true},
        {"garrisonable by player: an occupied neutral garrison", garrisonableBy(true), occupiedHut, false},
        {"garrisonable by player, match false: a shed", garrisonableBy(false), ownShed, true},
        {"garrisonable by player, match false: an empty garrison", garrisonableBy(false), emptyHut, false},
        {"enter: a full own transport, capacity aside", enter, fullTransport, true},
        {"enter: no contain module", enter, ownShed, false},
        {"hijack: an enemy vehicle", hijack, enemy, true},
        {"hijack: an own vehicle", hijack, own, false},
        {"hijack: a dead enemy vehicle", hijack, dead, false},
        {"button target: unusable button", buttonTarget(&unusable, true), enemy, false},
        {"button target, match false: unusable button", buttonTarget(&unusable, false), enemy, true},
        {"button target, match false: no button", buttonTarget(nullptr, false), enemy, true},
        {"squad: a member", onSquad(&squad), own, true},
        {"squad: a dead member", onSquad(&squad), dead, false},
        {"squad: not a member", onSquad(&squad), ally, false},
        {"squad: no squad", onSquad(nullptr), own, false},
        {"flying: an air locomotor", isFlying, flying, true},
        {"flying: a ground locomotor", isFlying, driving, false},
        {"flying: no locomotor", isFlying, parked, false},
        {"flying: no AI", isFlying, enemy, false},
    };
    // EXPECT_EQ does not stop at a failure, so one run reports every wrong row by its name. The
    // filter is a temporary that lives until the end of the statement.
    for (const Case& row : cases)
        EXPECT_EQ(row.filter()->allow(*row.candidate), row.allowed) << row.what;
}

// Runs filters through a real query, which adds what direct calls leave out: the search range, the
// sorting and the combination of several filters.
TEST_F(PartitionFiltersTest, AQueryHandsOutWhatEveryFilterOfTheListAllows)
{
    Object* me = place("Unit", 1, 100.0f, 100.0f);
    Object* enemy = place("Unit", 2, 110.0f, 100.0f);
    // Placed after the enemy but nearer to the centre, 5 against 10, so the expected order can
    // come from sorting by distance and not from the order of placing.
    Object* deadEnemy = place("Unit", 2, 105.0f, 100.0f);
    deadEnemy->setEffectivelyDead(true);
    Object* ally = place("Unit", 3, 120.0f, 100.0f);
    place("Unit", 2, 300.0f, 300.0f); // out of range
    // Newly placed objects take their cells during an update, and the query searches the cells, so
    // it has to come before the first search.
    fixture.grid.update();
    // Takes a list of filter pointers that ends with null. The iterator comes back as a raw
    // pointer for the caller to free, so its objects are copied out before the unique_ptr deletes
    // it.
    const auto found = [&](PartitionFilter* const* filters) {
        std::unique_ptr<SimpleObjectIterator> list(fixture.grid.iterateObjectsNearPosition(
            {100.0f, 100.0f, 0.0f}, 50.0f, FROM_CENTER_2D, filters, ITER_SORTED_NEAR_TO_FAR));
        std::vector<Object*> objects;
        for (Object* object = list->first(); object != nullptr; object = list->next())
            objects.push_back(object);
        return objects;
    };
    // Just the terminator, meaning no filter at all. The dead unit is then found as well: the
    // query does not skip the dead by itself.
    PartitionFilter* none[] = {nullptr};
    // Distances from the centre are 0, 5, 10 and 20. The unit at (300, 300) is about 283 away and
    // falls outside the radius of 50.
    EXPECT_EQ(found(none), (std::vector<Object*>{me, deadEnemy, enemy, ally}));
    PartitionFilterAlive alive;
    PartitionFilterLiveMapEnemies enemies(*me);
    // An object must pass both. The searcher and the ally are alive but no enemies, and the dead
    // enemy fails on life, which leaves the one at distance 10.
    PartitionFilter* both[] = {&alive, &enemies, nullptr};
    EXPECT_EQ(found(both), (std::vector<Object*>{enemy}));
}

} // namespace
