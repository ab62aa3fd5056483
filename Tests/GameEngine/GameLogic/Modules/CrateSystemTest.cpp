// The crate store and the crates of dying objects: reading and overriding crate definitions, which
// deaths leave which crates where, and who may pick a crate up.

#include "GameEngine/GameLogic/System/CrateSystem.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Collide/CrateCollide.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Tests::DamageTestHarness;

// One science, "SCIENCE_Crates", while it exists.
class CrateSciences : public DefinitionLookup {
public:
    // The table test puts this same number into the killer's sciences, so the parsed KillerScience
    // and the owned science agree because both come from this constant.
    static constexpr ScienceType SCIENCE = 3;
    // Registers the object itself as the lookup for sciences, so it has to exist before any
    // definition naming SCIENCE_Crates is read and must outlive that reading.
    CrateSciences() { installDefinitionLookup(DefinitionKind::SCIENCE, this); }
    ~CrateSciences() override { removeDefinitionLookup(DefinitionKind::SCIENCE, this); }
    const void* findByName(const AsciiString& name) const override
    {
        // The caller gets an address, not a value, so the number needs static storage; a plain
        // local would be gone once the call returns.
        static const ScienceType science = SCIENCE;
        return std::string(name.str()) == "SCIENCE_Crates" ? &science : nullptr;
    }
};

// The two crate types carry no modules and serve as countable markers. Killer and Hunter differ in
// their AI module: Hunter has the AIUpdateInterface one, which the collecting test reads back as
// an AIUpdate.
const char* const CrateWorldTypes =
    "Object CrateA\n  KindOf = CRATE\nEnd\nObject CrateB\n  KindOf = CRATE\nEnd\n"
    "Object Killer\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Hunter\n  KindOf = VEHICLE\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n";

// The crate lines land inside the CreateCrateDie block. Each must end with a newline, or the
// closing End would be read as part of the last value.
std::string victim(const std::string& crateLines)
{
    return "Object Victim\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
           "    InitialHealth = 100\n  End\n  Behavior = CreateCrateDie ModuleTag_Die\n" +
           crateLines + "  End\nEnd\n";
}

// A world for one death: player 1 owns the victim, player 2 any killer. Call victimWith first,
// then kill, then read the result with crates.
struct CrateWorld {
    CrateWorld()
    {
        // The module kinds come before the load, because the object text already names AI modules.
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(CrateWorldTypes);
        // Each search for a clear spot succeeds one unit along x from its centre. A crate placed
        // by a search is therefore offset from the victim, while one placed without a search is
        // not.
        harness.partition.clearSpot = [](const Coord3D& centre, const SpotSearchOptions&, Coord3D& result) {
            result = {centre.x + 1.0f, centre.y, centre.z};
            return true;
        };
        // Relations are stored per direction, so both are set; a test can then change how player 2
        // sees player 1 and leave the reverse as it is.
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
    }
    // Reads the crate definitions, then a victim naming the crate lines.
    Object* victimWith(const std::string& crates, const std::string& crateLines)
    {
        harness.loadDefinitions(crates);
        harness.load(victim(crateLines));
        return harness.place("Victim", 1, {});
    }
    // Calls the die module directly instead of dealing damage, so the body's health plays no part.
    // A null killer becomes INVALID_ID as the source, which is how the module meets a death
    // without a killer.
    void kill(Object* dying, const Object* killer)
    {
        DamageInfo damage;
        damage.in.damageType = DAMAGE_EXPLOSION;
        damage.in.deathType = DEATH_NORMAL;
        damage.in.amount = 100.0f;
        damage.in.sourceID = killer != nullptr ? killer->getID() : INVALID_ID;
        DamageTestHarness::module<CreateCrateDie>(dying)->onDie(damage);
    }
    // Walks the whole object list and keeps duplicates, so the size of the result is the number of
    // crates and not of crate types. The victim and killer are skipped by template name.
    std::vector<std::string> crates() const
    {
        std::vector<std::string> names;
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject()) {
            const std::string name = object->getTemplate()->getName().str();
            if (name == "CrateA" || name == "CrateB")
                names.push_back(name);
        }
        return names;
    }
    // Declared first so that it is constructed before the harness and destroyed after it; the
    // science lookup stays installed for as long as the harness exists.
    CrateSciences sciences;
    DamageTestHarness harness;
    // Constructing it is enough: it makes itself TheCrateSystem, which a later test asserts, so
    // the tests using this world never need to name it.
    CrateSystem crateSystem;
};

// The lines need their own trailing newlines, since End is appended directly after them.
std::string crateData(const char* name, const char* lines)
{
    return std::string("CrateData ") + name + "\n" + lines + "End\n";
}

// Each row kills one victim in a fresh world and counts the crates. Chances are either 1.0 or 0.0,
// so no row depends on the random sequence.
TEST(CrateSystemTest, WhichDeathsDropACrateAsATable)
{
    struct Case {
        const char* name;
        const char* crateLines;
        Relationship killerToVictim; // -1: no killer
        bool killerHasScience;
        size_t crates;
    };
    // All five definitions are loaded for each row; what varies is which of them the victim names.
    const std::string definitions =
        crateData("Sure", "  CreationChance = 1.0\n  CrateObject = CrateA 1.0\n") +
        crateData("Never", "  CreationChance = 0.0\n  CrateObject = CrateA 1.0\n") +
        crateData("Science", "  CreationChance = 1.0\n  KillerScience = SCIENCE_Crates\n  CrateObject = CrateA 1.0\n") +
        crateData("Elite", "  CreationChance = 1.0\n  VeterancyLevel = ELITE\n  CrateObject = CrateA 1.0\n") +
        crateData("ByVehicles", "  CreationChance = 1.0\n  KilledByType = VEHICLE\n  CrateObject = CrateA 1.0\n");
    // A repeated CrateData line adds an entry instead of replacing the earlier one, hence the
    // count of 2 in the first row. Several names may also share one line, as in the second row,
    // where Sure drops and Never does not.
    const Case cases[] = {
        {"two entries drop independently", "    CrateData = Sure\n    CrateData = Sure\n", ENEMIES, false, 2},
        {"one of two entries", "    CrateData = Sure Never\n", ENEMIES, false, 1},
        {"an allied killer gets none", "    CrateData = Sure\n", ALLIES, false, 0},
        {"a neutral killer gets one", "    CrateData = Sure\n", NEUTRAL, false, 1},
        {"chance 0 never drops", "    CrateData = Never\n", ENEMIES, false, 0},
        {"killer science without a killer", "    CrateData = Science\n", static_cast<Relationship>(-1), false, 0},
        {"killer science not owned", "    CrateData = Science\n", ENEMIES, false, 0},
        {"killer science owned", "    CrateData = Science\n", ENEMIES, true, 1},
        {"elite only, regular victim", "    CrateData = Elite\n", ENEMIES, false, 0},
        {"killed by vehicles, vehicle killer", "    CrateData = ByVehicles\n", ENEMIES, false, 1},
        {"killed by vehicles, no killer", "    CrateData = ByVehicles\n", static_cast<Relationship>(-1), false, 0},
        {"an unknown template", "    CrateData = Missing\n", ENEMIES, false, 0},
        {"names differing in case", "    CrateData = sure\n", ENEMIES, false, 0},
    };
    for (const Case& test : cases) {
        CrateWorld world;
        Object* dying = world.victimWith(definitions, test.crateLines);
        Object* killer = nullptr;
        // A negative relationship marks a row without a killer; it must not reach setRelation.
        if (test.killerToVictim >= 0) {
            killer = world.harness.place("Killer", 2, {40.0f, 0.0f, 0.0f});
            // Changes just the killer's view of the victim. In the allied row player 1 still sees
            // player 2 as an enemy, so a count of 0 shows that the killer's side of the relation
            // decides.
            world.harness.players.setRelation(2, 1, test.killerToVictim);
            if (test.killerHasScience)
                world.harness.players.player(2).sciences.insert(CrateSciences::SCIENCE);
        }
        world.kill(dying, killer);
        EXPECT_EQ(world.crates().size(), test.crates) << test.name;
    }
}

// A computer player's killer is told to collect the crate its kill left; a human player's is not.
TEST(CrateSystemTest, AComputerKillerIsSentForTheCrate)
{
    for (const PlayerType type : {PLAYER_COMPUTER, PLAYER_HUMAN}) {
        CrateWorld world;
        Object* dying = world.victimWith(crateData("Sure", "  CreationChance = 1.0\n  CrateObject = CrateA 1.0\n"),
                                         "    CrateData = Sure\n");
        // Hunter is used because the order is read back through a cast of its AI to AIUpdate.
        Object* hunter = world.harness.place("Hunter", 2, {40.0f, 0.0f, 0.0f});
        world.harness.players.player(2).type = type;
        // No logic update runs between the kill and the checks, so the order to collect must be
        // given during onDie itself.
        world.kill(dying, hunter);
        // Exactly one crate makes the id found below unambiguous. With none, the id would stay
        // INVALID_ID and a computer killer that got no order would pass unnoticed.
        ASSERT_EQ(world.crates().size(), 1u);
        ObjectID crate = INVALID_ID;
        for (Object* object = world.harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (std::string(object->getTemplate()->getName().str()) == "CrateA")
                crate = object->getID();
        const auto* ai = dynamic_cast<const AIUpdate*>(hunter->getAI());
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->getCrateToCollect(), type == PLAYER_COMPUTER ? crate : INVALID_ID) << type;
    }
}

TEST(CrateSystemTest, TheCrateObjectIsTheFirstWhoseRunningSumExceedsTheDraw)
{
    const std::string definitions =
        crateData("Even", "  CreationChance = 1.0\n  CrateObject = CrateA 0.5\n  CrateObject = CrateB 0.5\n") +
        crateData("Thin", "  CreationChance = 1.0\n  CrateObject = CrateA 0.25\n");
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        for (const char* name : {"Even", "Thin"}) {
            CrateWorld world;
            Object* dying = world.victimWith(definitions, std::string("    CrateData = ") + name + "\n");
            // Seeded after the world is built, so any draws made while loading and placing cannot
            // shift the sequence.
            seedLogicRandom(1);
            for (uint32_t burn = 0; burn < seed; ++burn) // nearby seeds start alike: walk the sequence instead
                (void)getLogicRandomInt(0, 1);
            // Looks ahead at the two draws the kill is going to make, then puts the state back so
            // that the kill sees the same numbers. A change in the number or order of the module's
            // draws would break this prediction.
            const RandomState before = getLogicRandomState();
            (void)getLogicRandomReal(0.0f, 1.0f); // the chance
            const float draw = getLogicRandomReal(0.0f, 1.0f);
            setLogicRandomState(before);
            world.kill(dying, nullptr);
            const std::vector<std::string> made = world.crates();
            std::string expected;
            // The comparison is strict: a draw of exactly 0.5 does not lie below the first sum and
            // belongs to CrateB.
            if (std::string(name) == "Even")
                expected = draw < 0.5f ? "CrateA" : "CrateB";
            else if (draw < 0.25f)
                expected = "CrateA";
            // Must stop the test on a mismatch, because the lines below read the first element.
            ASSERT_EQ(made.size(), expected.empty() ? 0u : 1u) << name << " seed " << seed;
            if (!made.empty()) {
                EXPECT_EQ(made[0], expected) << name << " seed " << seed;
            }
            seen.insert(std::string(name) + (made.empty() ? "-none" : "-" + made[0]));
        }
    }
    // Guards the loop itself. If the draws all fell on one side, the checks above would pass
    // without ever reaching the other outcome.
    EXPECT_TRUE(seen.count("Even-CrateA") && seen.count("Even-CrateB") && seen.count("Thin-none"))
        << "the seeds cover both objects and a draw that makes none: " << ::testing::PrintToString(seen);
}

// The two worlds sit in separate scopes because each sets global state such as TheCrateSystem; the
// first has to be gone before the second is built.
TEST(CrateSystemTest, PlacementAroundTheDeathOrExactlyOnABridge)
{
    const std::string definitions = crateData("Sure", "  CreationChance = 1.0\n  CrateObject = CrateA 1.0\n");
    {
        CrateWorld world;
        Object* dying = world.victimWith(definitions, "    CrateData = Sure\n");
        // Without the callback no search finds a spot, so the module runs through its whole
        // sequence of attempts and the harness records each.
        world.harness.partition.clearSpot = nullptr;
        world.kill(dying, nullptr);
        EXPECT_TRUE(world.crates().empty()) << "no clear spot within 125";
        // Two attempts are expected: a tight one of radius 5 that ignores units not hostile to the
        // dying object, then a wide one of radius 125 with no flags. The assert also protects the
        // indexing below.
        ASSERT_EQ(world.harness.partition.spotSearches.size(), 2u);
        const SpotSearchOptions& near = world.harness.partition.spotSearches[0];
        EXPECT_EQ(near.maxRadius, 5.0f);
        EXPECT_EQ(near.flags, SPOT_IGNORE_NON_ENEMY_UNITS);
        EXPECT_EQ(near.relationshipObject, dying);
        EXPECT_EQ(near.startAngle, SpotSearchOptions::RANDOM_START_ANGLE);
        EXPECT_EQ(world.harness.partition.spotSearches[1].maxRadius, 125.0f);
        EXPECT_EQ(world.harness.partition.spotSearches[1].flags, 0);
    }
    {
        CrateWorld world;
        Object* dying = world.victimWith(definitions, "    CrateData = Sure\n");
        // A victim on a layer of its own stands on a bridge; the crate must share that layer and
        // skip the search.
        dying->setLayer(2);
        world.kill(dying, nullptr);
        EXPECT_TRUE(world.harness.partition.spotSearches.empty());
        Object* crate = nullptr;
        for (Object* object = world.harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (std::string(object->getTemplate()->getName().str()) == "CrateA")
                crate = object;
        ASSERT_NE(crate, nullptr);
        // Equality matters here: had the search callback been used, the crate would be one unit
        // further along x.
        EXPECT_EQ(crate->getPosition()->x, dying->getPosition()->x);
        EXPECT_EQ(crate->getPosition()->y, dying->getPosition()->y);
        EXPECT_EQ(crate->getLayer(), 2);
    }
}

TEST(CrateSystemTest, DefaultCopiesMapOverridesAndTheirResetAndCaseSensitiveNames)
{
    Tests::LogicTestHarness harness;
    CrateSystem crates;
    // Reading goes through the global while the checks ask the local store, so both must be the
    // same object.
    ASSERT_EQ(TheCrateSystem, &crates);
    std::string message;
    // Returns 0 on success and an error code otherwise; the message is shared so that a failing
    // assert can print it.
    auto read = [&message](const std::string& text, INILoadMode mode) {
        return Tests::loadDefinitionText(definitionBlockTable(), text, &message, mode, "Crate.ini");
    };
    // DefaultCrate stands first, since later blocks copy it as they are read. Base gives no chance
    // and gets 0.5 from it; base, a separate entry, sets its own 0.25.
    ASSERT_EQ(read(crateData("DefaultCrate", "  CreationChance = 0.5\n  OwnedByMaker = Yes\n") +
                       crateData("Base", "  CrateObject = CrateA 1.0\n") +
                       crateData("base", "  CreationChance = 0.25\n"),
                   INI_LOAD_NORMAL),
              0)
        << message;
    const CrateTemplate* base = crates.findCrateTemplate(AsciiString("Base"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->values().creationChance, 0.5f) << "copied from DefaultCrate";
    EXPECT_TRUE(base->values().ownedByMaker);
    EXPECT_EQ(crates.findCrateTemplate(AsciiString("base"))->values().creationChance, 0.25f);
    // The three are DefaultCrate, Base and base; the default counts as a template too.
    EXPECT_EQ(crates.getTemplateCount(), 3u);

    ASSERT_EQ(read(crateData("Base", "  CreationChance = 0.9\n") + crateData("MapOnly", "  CreationChance = 0.1\n"),
                   INI_LOAD_OVERRIDE),
              0)
        << message;
    // Looked up again instead of reusing the earlier pointer, because the name now leads to the
    // override.
    const CrateTemplate* overridden = crates.findCrateTemplate(AsciiString("Base"));
    EXPECT_EQ(overridden->values().creationChance, 0.9f);
    // The override text has no CrateObject line, so the one entry must have come from Base as
    // first read.
    EXPECT_EQ(overridden->values().crateObjects.size(), 1u) << "the override starts from the base values";
    ASSERT_NE(crates.findCrateTemplate(AsciiString("MapOnly")), nullptr);

    // Resetting drops what the map load added: MapOnly disappears, Base returns from 0.9 to 0.5
    // and the count is 3 again.
    crates.reset();
    EXPECT_EQ(crates.findCrateTemplate(AsciiString("MapOnly")), nullptr);
    EXPECT_EQ(crates.findCrateTemplate(AsciiString("Base"))->values().creationChance, 0.5f);
    EXPECT_EQ(crates.getTemplateCount(), 3u);

    // A chance that is not a number and an unknown field must both fail the read.
    EXPECT_NE(read(crateData("Bad", "  CrateObject = CrateA lots\n"), INI_LOAD_NORMAL), 0);
    EXPECT_NE(read(crateData("Bad2", "  Colour = 3\n"), INI_LOAD_NORMAL), 0);
}

// A crate kind that counts its pick-ups and is used up by each.
class TestCrateCollide : public CrateCollide {
    MODULE_GLUE_WITH_NAMES(TestCrateCollide, CrateCollideModuleData, "TestCrateCollide", "TestCrateCollide")
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    TestCrateCollide(Thing* thing, const ModuleData* data) : CrateCollide(thing, data) {}
    // Returning true reports the crate as used up, after which the collision handling destroys it.
    bool applyCrate(Object*) override
    {
        ++applied;
        return true;
    }
    int applied = 0;
};

// A world for pick-ups. The crate type takes its settings from the given lines, and an empty
// string leaves the module at its defaults.
struct PickUpWorld {
    explicit PickUpWorld(const char* crateLines)
    {
        Tests::useLogicModuleKinds(harness.modules);
        // The pool registry outlasts this world, and the tests build many of them, so the row is
        // added just the first time.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("TestCrateCollide"))
            theMemoryPoolRegistry().addPoolSizeRow("TestCrateCollide", 32, 32);
        // Has to precede the load, because the Crate definition names this module kind.
        harness.modules.registerModuleKind(&TestCrateCollide::createInstance,
                                           &createModuleDataOf<CrateCollideModuleData>, MODULE_KIND_BEHAVIOR,
                                           "TestCrateCollide", MODULE_IFACE_COLLIDE);
        harness.load(
            std::string("Object Crate\n  KindOf = CRATE\n  Behavior = TestCrateCollide ModuleTag_Crate\n") +
            crateLines +
            "  End\nEnd\n"
            "Object Walker\n  KindOf = INFANTRY\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
            "Object Jumper\n  KindOf = INFANTRY PARACHUTE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
            "Object Depot\n  KindOf = STRUCTURE\nEnd\n");
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
    }
    TestCrateCollide* crateOf(Object* crate) { return DamageTestHarness::module<TestCrateCollide>(crate); }
    DamageTestHarness harness;
};

// Asks the two predicates without colliding anything, so no crate is consumed and a failure points
// at the rule itself.
TEST(CrateCollideTest, WhoMayPickUpACrate)
{
    struct Case {
        const char* name;
        const char* crateLines;
        const char* picker;
        float crateHeight;
        bool allowed;
    };
    // Most refusals differ from an allowed row in one respect. Jumper is Walker plus PARACHUTE,
    // and Depot changes from refused to allowed through BuildingPickup alone, which also lifts the
    // height rule: at 10 the walker is refused, the building is not.
    const Case cases[] = {
        {"a walker", "", "Walker", 0.0f, true},
        {"a structure without BuildingPickup", "", "Depot", 0.0f, false},
        {"a structure with BuildingPickup", "    BuildingPickup = Yes\n", "Depot", 0.0f, true},
        {"a walker, crate in the air", "", "Walker", 10.0f, false},
        {"a structure with BuildingPickup, crate in the air", "    BuildingPickup = Yes\n", "Depot", 10.0f, true},
        {"a parachute", "", "Jumper", 0.0f, false},
        {"infantry forbidden", "    ForbiddenKindOf = INFANTRY\n", "Walker", 0.0f, false},
        {"vehicles required", "    RequiredKindOf = VEHICLE\n", "Walker", 0.0f, false},
    };
    for (const Case& test : cases) {
        PickUpWorld world(test.crateLines);
        Object* crate = world.harness.place("Crate", -1, {0.0f, 0.0f, test.crateHeight});
        Object* picker = world.harness.place(test.picker, 2, {});
        EXPECT_EQ(world.crateOf(crate)->mayPickUp(picker), test.allowed) << test.name;
        // The collision filter must give the same answer as the pick-up rule, or a permitted
        // picker would be turned away before the rule is reached.
        EXPECT_EQ(world.crateOf(crate)->acceptsCollisionWith(picker), test.allowed) << test.name;
    }
}

TEST(CrateCollideTest, TheGracePeriodKeepsAPlayersCrateFromItsEnemiesButNotANeutralOne)
{
    PickUpWorld world("");
    // The end lies 1000 frames ahead and nothing here advances the frame, so both collisions fall
    // within the grace period.
    world.harness.logic.setGraceEndFrame(world.harness.frame() + 1000);
    Object* owned = world.harness.place("Crate", 1, {});
    Object* neutral = world.harness.place("Crate", 0, {});
    Object* walker = world.harness.place("Walker", 2, {});
    // The same walker, an enemy of player 1, touches both crates; the owner is the one difference
    // between them.
    world.crateOf(owned)->onCollide(walker, nullptr, nullptr);
    EXPECT_EQ(world.crateOf(owned)->applied, 0);
    EXPECT_FALSE(owned->testStatus(OBJECT_STATUS_DESTROYED));
    world.crateOf(neutral)->onCollide(walker, nullptr, nullptr);
    EXPECT_EQ(world.crateOf(neutral)->applied, 1);
    // Destruction shows as a status on an object that can still be read, which is why the counter
    // could be checked after the pick-up.
    EXPECT_TRUE(neutral->testStatus(OBJECT_STATUS_DESTROYED)) << "used up";
}

} // namespace
