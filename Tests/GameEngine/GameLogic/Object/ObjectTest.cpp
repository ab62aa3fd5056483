// Objects: construction with their helper modules, ranges, teams, the transform reaction, map
// properties, upgrades, and a construction that fails part-way.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Thing/UpgradeMux.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace Tests;

class ObjectTest : public ::testing::Test {
protected:
    ObjectTest() { harness.load(logicObjectTypes()); }

    // The module names of an object's modules, in array order.
    static std::string moduleNames(const Object& object)
    {
        std::string names;
        // The order of the array is kept because the tests compare the whole string: a helper
        // built earlier or later fails them just as a missing one does.
        for (const BehaviorModule* module : object.getModules())
            names += std::string(names.empty() ? "" : " ") +
                     TheNameKeyGenerator->keyToName(module->getModuleNameKey()).str();
        return names;
    }

    LogicTestHarness harness;
};

TEST_F(ObjectTest, HelpersFollowTheTypeAndTheAIData)
{
    struct Case {
        const char* type;
        bool repulsors;
        const char* modules;
    };
    // Helpers come first and the modules named by the type follow. The repulsor setting changes
    // the soldier's list, where the new helper goes before the defection helper, but leaves the
    // tank's list as it was.
    const Case cases[] = {
        {"Tank", false,
         "ObjectSMCHelper StatusDamageHelper SubdualDamageHelper ObjectDefectionHelper ObjectWeaponStatusHelper "
         "FiringTracker TempWeaponBonusHelper ActiveBody ScriptedUpdate"},
        // "InactiveBody" drops both damage helpers; no weapon, no weapon helpers.
        {"Crate", false, "ObjectSMCHelper ObjectDefectionHelper InactiveBody"},
        {"Bush", false, "ObjectSMCHelper StatusDamageHelper SubdualDamageHelper"},
        {"Soldier", false, "ObjectSMCHelper StatusDamageHelper SubdualDamageHelper ObjectDefectionHelper TestAIUpdate"},
        {"Soldier", true,
         "ObjectSMCHelper StatusDamageHelper SubdualDamageHelper ObjectRepulsorHelper ObjectDefectionHelper TestAIUpdate"},
        {"Tank", true,
         "ObjectSMCHelper StatusDamageHelper SubdualDamageHelper ObjectDefectionHelper ObjectWeaponStatusHelper "
         "FiringTracker TempWeaponBonusHelper ActiveBody ScriptedUpdate"},
    };
    for (const Case& row : cases) {
        // The setting is read while the object is built, so it has to be written before create;
        // objects from earlier rows keep the helpers they have.
        harness.ai.data.enableRepulsors = row.repulsors;
        const Object* object = harness.create(row.type);
        EXPECT_EQ(moduleNames(*object), row.modules) << row.type << " repulsors " << row.repulsors;
    }
}

TEST_F(ObjectTest, HelpersHaveTheirTagPhaseAndDisabledStatesAndSleepExceptTheWeaponStatus)
{
    // A creation frame other than zero makes the wake frames telling: the weapon status helper is
    // due at 7 + 1 = 8, while the other helpers hold one far-off frame that does not depend on the
    // 7.
    harness.logic.setFrame(7);
    const Object* tank = harness.create("Tank");
    struct Case {
        ObjectHelperSlot slot;
        const char* tag;
        int32_t phase;
        DisabledMaskType disabled;
        uint32_t wakeFrame;
    };
    const Case cases[] = {
        {HELPER_SPECIAL_MODEL_CONDITION, "ModuleTag_SMCHelper", 2, DISABLEDMASK_NONE, 0x3FFFFFFF},
        {HELPER_STATUS_DAMAGE, "ModuleTag_StatusDamageHelper", 2, DISABLEDMASK_ALL, 0x3FFFFFFF},
        {HELPER_SUBDUAL_DAMAGE, "ModuleTag_SubdualDamageHelper", 2, DISABLEDMASK_ALL, 0x3FFFFFFF},
        {HELPER_DEFECTION, "ModuleTag_DefectionHelper", 2, DISABLEDMASK_ALL, 0x3FFFFFFF},
        {HELPER_WEAPON_STATUS, "ModuleTag_WeaponStatusHelper", 3, DISABLEDMASK_NONE, 8},
        {HELPER_FIRING_TRACKER, "ModuleTag_FiringTrackerHelper", 3, DISABLEDMASK_NONE, 0x3FFFFFFF},
        {HELPER_TEMP_WEAPON_BONUS, "ModuleTag_TempWeaponBonusHelper", 2, DISABLEDMASK_ALL, 0x3FFFFFFF},
    };
    for (const Case& row : cases) {
        const UpdateModule* helper = tank->getHelper(row.slot);
        // A missing helper ends the test here, before the checks below would go through a null
        // pointer.
        ASSERT_NE(helper, nullptr) << row.tag;
        EXPECT_EQ(TheNameKeyGenerator->keyToName(helper->getModuleTagNameKey()), row.tag);
        EXPECT_EQ(helper->getUpdatePhase(), row.phase) << row.tag;
        EXPECT_EQ(helper->getDisabledTypesToProcess(), row.disabled) << row.tag;
        EXPECT_EQ(helper->getWakeFrame(), row.wakeFrame) << row.tag;
        // The pool names follow no single pattern: the two damage helpers and the temporary weapon
        // bonus use a name without the Pool ending, so the expected name is picked by slot. Its
        // std::string type makes the comparison one of text.
        EXPECT_EQ(helper->getObjectMemoryPool()->getPoolName(),
                  std::string(row.slot == HELPER_SPECIAL_MODEL_CONDITION ? "ObjectSMCHelperPool"
                              : row.slot == HELPER_DEFECTION             ? "ObjectDefectionHelperPool"
                              : row.slot == HELPER_WEAPON_STATUS         ? "ObjectWeaponStatusHelperPool"
                              : row.slot == HELPER_FIRING_TRACKER        ? "FiringTrackerPool"
                              : row.slot == HELPER_STATUS_DAMAGE         ? "StatusDamageHelper"
                              : row.slot == HELPER_SUBDUAL_DAMAGE        ? "SubdualDamageHelper"
                                                                         : "TempWeaponBonusHelper"));
    }
    EXPECT_EQ(tank->getHelper(HELPER_REPULSOR), nullptr);
}

TEST_F(ObjectTest, ShroudClearingRangeMinusOneTakesTheVisionRangeAndOtherNegativesStay)
{
    const Object* tank = harness.create("Tank");
    EXPECT_EQ(tank->getShroudClearingRange(), 150.0f);
    const Object* crate = harness.create("Crate");
    // The crate keeps its -2 although it has a vision range of 40 to fall back on. A check for
    // values below zero, instead of for -1 exactly, would give 40 here.
    EXPECT_EQ(crate->getShroudClearingRange(), -2.0f);
    EXPECT_EQ(crate->getVisionRange(), 40.0f);
}

TEST_F(ObjectTest, ADefeatedPlayersTeamGivesTheNeutralTeamAndMembersAreListed)
{
    FakePlayer& defeated = harness.players.player(3);
    // The flag is set before create because the team is checked during construction, which then
    // puts the tank into player 0's default team.
    defeated.defeated = true;
    Object* lost = harness.create("Tank", defeated.getDefaultTeam());
    EXPECT_EQ(lost->getTeam(), harness.players.player(0).getDefaultTeam());
    EXPECT_EQ(lost->getTeamName(), "team0");

    FakePlayer& owner = harness.players.player(2);
    Object* first = harness.create("Tank", owner.getDefaultTeam());
    Object* second = harness.create("Soldier", owner.getDefaultTeam());
    // The newest member is listed first, so second precedes first. The log runs in order of
    // joining and holds object IDs: the lost tank took 1, which makes these two 2 and 3.
    EXPECT_EQ(owner.team.members(), (std::vector<Object*>{second, first}));
    EXPECT_EQ(owner.memberLog, (std::vector<std::string>{"+2", "+3"}));
    // The defeated check applies to a later change of team as well as to construction. The soldier
    // leaves its old team's list and the log gains "-3".
    second->setTeam(defeated.getDefaultTeam()); // out of play: the neutral team instead
    EXPECT_EQ(second->getTeam(), harness.players.player(0).getDefaultTeam());
    EXPECT_EQ(owner.team.members(), std::vector<Object*>{first});
    EXPECT_EQ(owner.memberLog.back(), "-3");
    // Player changes reach the client through the queue, so the list can be compared only after a
    // flush.
    harness.queue.flush();
    // Each entry reads as object ID, old player and new player, with -1 for an object that had
    // none. The soldier has two: "3:-1>2" from its creation and "3:2>0" from the move to the
    // neutral team.
    EXPECT_EQ(harness.client.playerChanges, (std::vector<std::string>{"1:-1>0", "2:-1>2", "3:-1>2", "3:2>0"}));
    harness.logic.destroyObject(first);
    // destroyObject alone leaves the tank allocated. Processing the list deletes it, which also
    // takes it off its team, and first must not be used afterwards.
    harness.logic.processDestroyList();
    EXPECT_TRUE(owner.team.members().empty());
}

TEST_F(ObjectTest, TheTeamsAttitudeReachesTheAI)
{
    FakePlayer& owner = harness.players.player(4);
    // The attitude is set before the soldier exists, so the value has to be handed to its AI when
    // the soldier is created in the team.
    owner.team.attitude = 2;
    Object* soldier = harness.create("Soldier", owner.getDefaultTeam());
    EXPECT_EQ(dynamic_cast<TestAIUpdate*>(soldier->getAI())->attitude, 2);
}

TEST_F(ObjectTest, ANanPositionDestroysTheObjectAndTheDrawableIsStillTold)
{
    Object* tank = harness.create("Tank");
    // The first flush delivers the requests made by the creation. They are cleared below so that
    // the front request is the one caused by the move.
    harness.queue.flush();
    RecordingDrawable* drawable = RecordingClient::fromHandle(tank->getDrawable());
    drawable->requests.clear();
    // One bad coordinate is enough: only x is not a number. The tank is marked as destroyed but
    // not yet deleted, so its status can still be read.
    tank->setPosition({std::numeric_limits<float>::quiet_NaN(), 4.0f, 0.0f});
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_DESTROYED));
    harness.queue.flush();
    ASSERT_FALSE(drawable->requests.empty());
    EXPECT_EQ(drawable->requests.front().kind, DrawableRequest::SET_TRANSFORM);
    // Element 3 is the x translation, the last entry of the matrix's first row, so the bad value
    // is passed on unchanged.
    EXPECT_TRUE(std::isnan(drawable->requests.front().transform[3]));
}

TEST_F(ObjectTest, AMoveMarksThePartitionRecordDirtyAndSetsTheOutsideFlagATinyOneDoesNeither)
{
    Object* tank = harness.create("Tank");
    const RecordingPartitionData& record = *harness.partition.records.at(tank);
    // The tank starts at the origin, so this is a move of 0.005, too small to count; the move to 5
    // that follows raises the dirty count to exactly 1.
    tank->setPosition({0.005f, 0.0f, 0.0f});
    EXPECT_EQ(record.dirtyCount, 0);
    tank->setPosition({5.0f, 0.0f, 0.0f});
    EXPECT_EQ(record.dirtyCount, 1);
    // On the boundary counts as outside; strictly inside clears the flag again.
    EXPECT_TRUE(tank->isOffMap());
    // The outside flag is worked out again on each real move. With y = 0 the tank stood on the
    // edge; y = 5 brings it inside, and x = 1200 takes it out again.
    tank->setPosition({5.0f, 5.0f, 0.0f});
    EXPECT_FALSE(tank->isOffMap());
    tank->setPosition({1200.0f, 5.0f, 0.0f});
    EXPECT_TRUE(tank->isOffMap());
}

TEST_F(ObjectTest, MapPropertiesApplyOnlyTheValuesTheyAllow)
{
    const UpgradeMaskType armour = harness.upgrades.addUpgrade("Upgrade_Armour");
    const UpgradeMaskType engine = harness.upgrades.addUpgrade("Upgrade_Engine");
    Object* tank = harness.create("Tank");
    auto* body = dynamic_cast<RecordingBody*>(tank->getBodyModule());
    ASSERT_NE(body, nullptr);
    tank->applyMapProperties(mapProperties([](NameKeyDictionary& properties, NameKeyGenerator& keys) {
        properties.setAsciiString(keys.nameToKey("objectName"), "Bravo");
        // A maximum health of -1 is skipped and the body keeps its 100, whereas the visual range
        // of -5 is not skipped but raised to 0.
        properties.setInt(keys.nameToKey("objectMaxHPs"), -1);
        properties.setInt(keys.nameToKey("objectVisualRange"), -5);
        properties.setInt(keys.nameToKey("objectShroudClearingDistance"), 70);
        properties.setBool(keys.nameToKey("objectEnabled"), false);
        properties.setBool(keys.nameToKey("objectTargetable"), true);
        properties.setAsciiString(keys.nameToKey("objectGrantUpgrade1"), "Upgrade_Engine");
    }));
    EXPECT_EQ(tank->getName(), "Bravo");
    EXPECT_EQ(body->maxHealth, 100.0f);
    EXPECT_EQ(tank->getVisionRange(), 0.0f);
    EXPECT_EQ(tank->getShroudClearingRange(), 70.0f);
    // The two bits come from the two flags given above: objectEnabled as false and
    // objectTargetable as true.
    EXPECT_EQ(tank->getScriptStatus(), 1 | 16);
    EXPECT_FALSE(tank->hasUpgrade(engine)); // no objectGrantUpgrade0: the loop ends at once

    // The second set has no gap in its numbering, so the grants start at 0 and both upgrades
    // arrive. It also shows that a positive maximum health is taken over.
    tank->applyMapProperties(mapProperties([](NameKeyDictionary& properties, NameKeyGenerator& keys) {
        properties.setInt(keys.nameToKey("objectMaxHPs"), 250);
        properties.setAsciiString(keys.nameToKey("objectGrantUpgrade0"), "Upgrade_Armour");
        properties.setAsciiString(keys.nameToKey("objectGrantUpgrade1"), "Upgrade_Engine");
        properties.setAsciiString(keys.nameToKey("objectGrantUpgrade2"), "");
    }));
    EXPECT_EQ(body->maxHealth, 250.0f);
    EXPECT_TRUE(tank->hasUpgrade(armour));
    EXPECT_TRUE(tank->hasUpgrade(engine));
}

// An upgrade module that records what it is asked.
class RecordingUpgrade : public BehaviorModule, public UpgradeModuleInterface {
    MODULE_GLUE(RecordingUpgrade, ModuleData)
public:
    RecordingUpgrade(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    UpgradeModuleInterface* getUpgrade() override { return this; }
    bool hasApplied() const override { return applied; }
    // The mask is recorded before the decision, so refused attempts are listed too. Only bit 0 of
    // the first word counts: a mask of 2 is refused and a mask of 3 is applied.
    bool tryApply(const UpgradeMaskType& mask) override
    {
        attempts.push_back(mask.words[0]);
        applied = (mask.words[0] & 1) != 0;
        return applied;
    }
    bool wouldApply(const UpgradeMaskType& mask) const override { return (mask.words[0] & 1) != 0; }
    // Dropping the applied flag lets the module be asked again by a later upgrade; the recorded
    // mask shows which upgrades were taken away.
    bool rearmOnRemoval(const UpgradeMaskType& mask) override
    {
        resets.push_back(mask.words[0]);
        applied = false;
        return true;
    }
    bool isSubObjectsKind() override { return true; }
    void reapplyIfApplied() override { ++refreshes; }

    bool applied = false;
    std::vector<uint64_t> attempts;
    std::vector<uint64_t> resets;
    int refreshes = 0;
};

// Upgrade data whose RemovesUpgrades names one upgrade.
class RemovingUpgradeData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain)
    {
        // The mux's own field table is added at the offset of the mux member, so that a line such
        // as RemovesUpgrades is parsed into it and not into the start of this class.
        chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(RemovingUpgradeData, mux));
    }
    UpgradeMuxData* getUpgradeMuxData() override { return &mux; }
    UpgradeMuxData mux;
};

TEST_F(ObjectTest, UpgradesReachTheUpgradeModulesAndRemovalsGoThroughTheLogic)
{
    // The pool registry does not belong to the harness, so the row may already exist when the test
    // runs again in the same process.
    if (!theMemoryPoolRegistry().hasPoolSizeRow("RecordingUpgrade"))
        theMemoryPoolRegistry().addPoolSizeRow("RecordingUpgrade", 8, 8);
    // The kind has to be registered before the INI text below is loaded, since the Factory type
    // names it.
    harness.modules.registerModuleKind(&RecordingUpgrade::createInstance, &createModuleDataOf<RemovingUpgradeData>,
                                       MODULE_KIND_BEHAVIOR, "RecordingUpgrade", MODULE_IFACE_UPGRADE);
    // Upgrades take bits in the order they are added: Upgrade_First is 1 and Upgrade_Second is 2.
    // The masks expected below depend on that order.
    const UpgradeMaskType first = harness.upgrades.addUpgrade("Upgrade_First");
    harness.upgrades.addUpgrade("Upgrade_Second");
    harness.load("Object Factory\n"
                 "  Behavior = RecordingUpgrade ModuleTag_Upgrade\n    RemovesUpgrades = Upgrade_First None\n  End\n"
                 "End\n");
    FakePlayer& owner = harness.players.player(5);
    owner.completedUpgrades = harness.upgrades.upgrades.at("Upgrade_Second");
    Object* factory = harness.create("Factory", owner.getDefaultTeam());
    // Modules named by the type come after the helpers, so the single one given for Factory is the
    // last in the array.
    auto* module = dynamic_cast<RecordingUpgrade*>(factory->getModules().back());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->attempts, std::vector<uint64_t>{2}); // initObject: the player's upgrades
    EXPECT_FALSE(factory->isAffectedByUpgrade(UpgradeMaskType{}));
    EXPECT_TRUE(factory->isAffectedByUpgrade(first));

    // The mask offered joins the object's upgrades with those of its player: 1 | 2 = 3. Bit 0 is
    // now present, so the module applies.
    factory->giveUpgrade(first);
    EXPECT_TRUE(factory->hasUpgrade(first));
    EXPECT_EQ(module->attempts.back(), 3u);
    factory->giveUpgrade(first); // already applied: not asked again
    EXPECT_EQ(module->attempts.size(), 2u);
    factory->forceRefreshSubObjectUpgrades();
    EXPECT_EQ(module->refreshes, 1);

    // The cast holds because the kind was registered with RemovingUpgradeData as its data class.
    const auto& data = *static_cast<const RemovingUpgradeData*>(module->getModuleData());
    // The removal takes Upgrade_First from the factory and rearms the module with the removed mask
    // alone, 1, not with the 3 it was last offered.
    data.mux.processUpgradeRemoval(*factory);
    EXPECT_FALSE(factory->hasUpgrade(first));
    EXPECT_EQ(module->resets, std::vector<uint64_t>{1});
}

// A module whose constructor fails.
class FailingModule : public BehaviorModule {
    MODULE_GLUE(FailingModule, ModuleData)
public:
    // The base class is complete when this throws, so the base destructor runs but that of
    // FailingModule does not. What the object had already built must be undone by its own
    // construction code.
    FailingModule(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) { throw ERROR_BAD_INI; }
};

TEST_F(ObjectTest, AConstructionThatFailsPartWayLeavesNothingBehind)
{
    if (!theMemoryPoolRegistry().hasPoolSizeRow("FailingModule"))
        theMemoryPoolRegistry().addPoolSizeRow("FailingModule", 8, 8);
    harness.modules.registerModuleKind(&FailingModule::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "FailingModule", MODULE_IFACE_NONE);
    // ScriptedUpdate is listed first so that a working update module already exists when the
    // second one throws; without it the check of the sleepy heap would prove less.
    harness.load("Object Broken\n"
                 "  Behavior = ScriptedUpdate ModuleTag_Tick\n  End\n"
                 "  Behavior = FailingModule ModuleTag_Fail\n  End\n"
                 "End\n");
    FakePlayer& owner = harness.players.player(6);
    // The count is taken beforehand and compared afterwards, because the class pool is shared and
    // need not be empty at this point.
    const std::size_t objectsInUse = Object::getClassMemoryPool()->getUsedBlockCount();
    EXPECT_EQ(thrownErrorCode([&] { harness.create("Broken", owner.getDefaultTeam()); }), ERROR_BAD_INI);
    // The harness is new, so the failed object was the first and had ID 1, as the member log below
    // confirms.
    EXPECT_EQ(harness.logic.findObjectByID(static_cast<ObjectID>(1)), nullptr);
    EXPECT_EQ(harness.logic.getFirstObject(), nullptr);
    EXPECT_TRUE(harness.logic.getSleepyHeap().empty());
    EXPECT_TRUE(owner.team.members().empty());
    // The object had already joined its team when the module threw, so it must leave again; the
    // pair of entries shows both steps, where an empty member list alone would not.
    EXPECT_EQ(owner.memberLog, (std::vector<std::string>{"+1", "-1"}));
    EXPECT_EQ(Object::getClassMemoryPool()->getUsedBlockCount(), objectsInUse);
}

// A module that notes its object's veterancy as it is deleted.
class VeterancyWitness : public BehaviorModule {
    MODULE_GLUE(VeterancyWitness, ModuleData)
public:
    VeterancyWitness(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // The level is read through the object while the module is being destroyed, so the object and
    // its experience tracker must both still be usable at that moment.
    ~VeterancyWitness() override { levelSeen = getObject()->getVeterancyLevel(); }
    // The value is static because the module is gone by the time the test reads it. The initial -1
    // remains if the destructor never ran.
    static inline int32_t levelSeen = -1;
};

TEST_F(ObjectTest, ModulesAreDeletedBeforeTheExperienceTracker)
{
    if (!theMemoryPoolRegistry().hasPoolSizeRow("VeterancyWitness"))
        theMemoryPoolRegistry().addPoolSizeRow("VeterancyWitness", 8, 8);
    harness.modules.registerModuleKind(&VeterancyWitness::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "VeterancyWitness", MODULE_IFACE_NONE);
    harness.load("Object Veteran\n  Behavior = VeterancyWitness ModuleTag_Witness\n  End\nEnd\n");
    Object* veteran = harness.create("Veteran");
    // The level is moved away from the starting one, so that a tracker deleted too early could not
    // pass unnoticed by giving a default level.
    veteran->getExperienceTracker()->setVeterancyLevel(LEVEL_ELITE, false);
    harness.logic.destroyObject(veteran);
    harness.logic.processDestroyList();
    EXPECT_EQ(VeterancyWitness::levelSeen, LEVEL_ELITE);
}

// A collide module that writes its tag to the log when told of a collision; "ModuleTag_Stop" also
// ends the object's collisions.
class CollisionWitness : public BehaviorModule, public CollideModuleInterface {
    MODULE_GLUE(CollisionWitness, ModuleData)
public:
    CollisionWitness(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    CollideModuleInterface* getCollide() override { return this; }
    void onCollide(Object*, const Coord3D*, const Coord3D*) override
    {
        const std::string tag = TheNameKeyGenerator->keyToName(getModuleTagNameKey()).str();
        // The tag is logged before the status is set, so the module that ends the collisions
        // appears in the log itself.
        log += tag + " ";
        if (tag == "ModuleTag_Stop")
            getObject()->setStatus(objectStatusBit(OBJECT_STATUS_NO_COLLISIONS));
    }
    bool isCrate() const override { return false; }
    // One log serves all the modules of this kind, which is what lets it show the order in which
    // they were told.
    static inline std::string log;
};

// Each collide module in module order is told, until one has ended the collisions; an object
// whose collisions were ended before tells none.
TEST_F(ObjectTest, ACollisionReachesTheCollideModulesInOrderUntilOneEndsIt)
{
    if (!theMemoryPoolRegistry().hasPoolSizeRow("CollisionWitness"))
        theMemoryPoolRegistry().addPoolSizeRow("CollisionWitness", 8, 8);
    harness.modules.registerModuleKind(&CollisionWitness::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "CollisionWitness", MODULE_IFACE_COLLIDE);
    // The third module is there to be skipped: it follows the one that sets NO_COLLISIONS, so its
    // tag must not appear.
    harness.load("Object Bumper\n  Behavior = CollisionWitness ModuleTag_First\n  End\n"
                 "  Behavior = CollisionWitness ModuleTag_Stop\n  End\n"
                 "  Behavior = CollisionWitness ModuleTag_Last\n  End\nEnd\n");
    Object* bumper = harness.create("Bumper");
    Object* other = harness.create("Tank");
    bumper->notifyCollision(other, bumper->getPosition(), nullptr);
    EXPECT_EQ(CollisionWitness::log, "ModuleTag_First ModuleTag_Stop ");
    CollisionWitness::log.clear();
    // The status set by the first collision remains on the object, so this time even the first
    // module is not told.
    bumper->notifyCollision(other, bumper->getPosition(), nullptr);
    EXPECT_EQ(CollisionWitness::log, "");
}

TEST_F(ObjectTest, StatusKeepsFortyFiveBits)
{
    // The defined bits are 0 to 44. Bit 50 is passed in at construction to show that the clearing
    // below removes it, although that mask names only STEALTHED and bit 60.
    Object* tank = harness.create("Tank", nullptr, objectStatusBit(OBJECT_STATUS_NO_ATTACK) | (uint64_t{1} << 50));
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_NO_ATTACK));
    tank->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED) | objectStatusBit(OBJECT_STATUS_DEPLOYED));
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_DEPLOYED));
    // A clearing keeps only the defined bits, whatever the mask holds.
    tank->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED) | (uint64_t{1} << 60), false);
    EXPECT_EQ(tank->getStatusBits(),
              objectStatusBit(OBJECT_STATUS_NO_ATTACK) | objectStatusBit(OBJECT_STATUS_DEPLOYED));
    // 45 is the first value past the defined range, and testing it throws instead of answering
    // false.
    EXPECT_THROW(tank->testStatus(static_cast<ObjectStatusType>(45)), std::out_of_range);
}

TEST_F(ObjectTest, ModuleQueriesAnswerNullUnlessImplemented)
{
    Object* tank = harness.create("Tank");
    // The first module is the special model condition helper. It is an update module, so getUpdate
    // answers, while queries for interfaces it lacks give null.
    BehaviorModule* helper = tank->getModules().front();
    EXPECT_EQ(helper->getBody(), nullptr);
    EXPECT_EQ(helper->getAIUpdate(), nullptr);
    EXPECT_EQ(helper->getCountermeasuresBehavior(), nullptr);
    EXPECT_NE(helper->getUpdate(), nullptr);
    // A search by module name must reach the very same object as the helper slot, not merely one
    // of the same kind.
    EXPECT_EQ(tank->findModuleByNameKey(TheNameKeyGenerator->nameToKey("FiringTracker")),
              tank->getHelper(HELPER_FIRING_TRACKER));
    EXPECT_EQ(tank->findExitInterface(), nullptr);
    EXPECT_NE(tank->getBodyModule(), nullptr);
    // With every argument zero the result is 1 and not 0.
    EXPECT_EQ(UpdateModule::frameToSleepTime(0, 0, 0, 0), 1);
}

TEST_F(ObjectTest, QueriesOfPlaceLayerAndBones)
{
    harness.load("Object Mine\n  KindOf = MINE IGNORED_IN_GUI CAPTURABLE\n  TransportSlotCount = 3\n"
                 "  Geometry = CYLINDER\n  GeometryMajorRadius = 30\n  GeometryHeight = 12\nEnd\n");
    Object* mine = harness.create("Mine");
    // The mine was created without a team and is counted for player 0.
    EXPECT_EQ(harness.players.player(0).mineLikeObjects, 1);
    EXPECT_EQ(mine->getRadarPriority(), RADAR_PRIORITY_STRUCTURE);
    // The car bomb status outranks what the type would give: the same object drops from structure
    // to unit priority.
    mine->setStatus(objectStatusBit(OBJECT_STATUS_IS_CARBOMB));
    EXPECT_EQ(mine->getRadarPriority(), RADAR_PRIORITY_UNIT);
    EXPECT_EQ(mine->totalTransportSlotCount(), 3);
    // Both values start at 1 so that the check below can tell whether a refused call resets them.
    float height = 1.0f;
    float width = 1.0f;
    EXPECT_FALSE(mine->getHealthBoxDimensions(height, width));
    EXPECT_EQ(height + width, 0.0f);

    Object* tank = harness.create("Tank");
    tank->setPosition({10.0f, 20.0f, 5.0f});
    EXPECT_TRUE(tank->getHealthBoxDimensions(height, width));
    EXPECT_EQ(height, 3.0f);
    // The clamped 20 is doubled to give the width of 40.
    EXPECT_EQ(width, 40.0f); // the footprint is clamped to at least 20
    Coord3D bone{};
    // A bone that is not found gives false, but the position is still filled in with the object's
    // own, here 10, 20, 5.
    EXPECT_FALSE(tank->getSingleBonePosition("MUZZLE01", &bone, nullptr));
    EXPECT_EQ(bone, *tank->getPosition());
    EXPECT_EQ(tank->getBonePositions("MUZZLE", 4, nullptr, nullptr, true), 0);

    // Calls logged while the objects were created and moved are dropped first, so that only the
    // layer changes are compared.
    harness.ai.pathfinder.calls.clear();
    tank->setLayer(1);
    // Setting layer 1 logged nothing. This change takes the tank's cells out before entering them
    // again, and the expected list fixes that order.
    tank->setLayer(2);
    EXPECT_EQ(harness.ai.pathfinder.calls, (std::vector<std::string>{"removeCells 2", "updateCells 2"}));
    EXPECT_EQ(tank->getLayer(), 2);

    // The slope gives a ground height of 10 / 10 = 1 under the tank. The layer adds 2.5, which
    // leaves 5 - 1 - 2.5 = 1.5 above it.
    harness.terrain.height = [](float x, float) { return x / 10.0f; };
    harness.terrain.layerRise = 2.5f;
    EXPECT_EQ(tank->getHeightAboveTerrain(), 5.0f - 1.0f - 2.5f); // on the layer at x = 10
}

TEST_F(ObjectTest, ANewDrawableGetsTheWeaponSetAndNightConditions)
{
    GlobalData global;
    global.timeOfDay = TIME_OF_DAY_NIGHT;
    GlobalData* previous = TheWritableGlobalData;
    // The night setting is needed only while the tank is built. The old pointer is put back before
    // the checks, so a failed one cannot leave it aimed at a local variable.
    TheWritableGlobalData = &global;
    Object* tank = harness.create("Tank");
    TheWritableGlobalData = previous;
    harness.queue.flush();
    const RecordingDrawable* drawable = RecordingClient::fromHandle(tank->getDrawable());
    // The first two requests are read by index below, so the test stops here if there are fewer.
    // The drawable gets its object first and its conditions second.
    ASSERT_GE(drawable->requests.size(), 2u);
    EXPECT_EQ(drawable->requests[0].kind, DrawableRequest::SET_OBJECT);
    const DrawableRequest& conditions = drawable->requests[1];
    EXPECT_EQ(conditions.kind, DrawableRequest::CHANGE_MODEL_CONDITIONS);
    // The whole first word is compared, so NIGHT must be the only condition set in it; the
    // conditions that do not apply are named in the clear mask instead.
    EXPECT_EQ(conditions.setConditions[0], uint64_t{1} << MODELCONDITION_NIGHT);
    EXPECT_NE(conditions.clearConditions[0] & (uint64_t{1} << MODELCONDITION_WEAPONSET_HERO), 0u);
    EXPECT_NE(conditions.clearConditions[0] & (uint64_t{1} << MODELCONDITION_SNOW), 0u);
    // RIDER1 lies in the second 64-bit word, so 64 is taken off its number to find the bit there.
    EXPECT_NE(conditions.clearConditions[1] & (uint64_t{1} << (MODELCONDITION_RIDER1 - 64)), 0u);
}

} // namespace
