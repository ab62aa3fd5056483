#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/XferCRC.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace {

class WeaponTest : public ::testing::Test {
protected:
    WeaponTest()
    {
        store = std::make_unique<WeaponStore>();
        loadWeapons(Tests::logicWeapons());
    }
    ~WeaponTest() override
    {
        harness.logic.reset(); // objects and their weapons go before the templates
        store.reset();
    }

    void loadWeapons(const char* text, INILoadMode mode = INI_LOAD_NORMAL)
    {
        std::string message;
        const ErrorCode code = Tests::loadDefinitionText(definitionBlockTable(), text, &message, mode, "Weapon.ini");
        ASSERT_EQ(code, ErrorCode{}) << message;
    }

    const WeaponTemplate& weapon(const char* name)
    {
        const WeaponTemplate* found = store->findWeaponTemplate(AsciiString(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // A weapon of `name` in slot 0, loaded at once.
    std::unique_ptr<Weapon> loaded(const char* name)
    {
        std::unique_ptr<Weapon> made(store->createWeapon(&weapon(name), 0));
        made->loadAmmoNow(nullptr);
        return made;
    }

    void setFrame(uint32_t frame) { harness.logic.setFrame(frame); }

    Tests::LogicTestHarness harness;
    std::unique_ptr<WeaponStore> store;
    const Coord3D target{100.0f, 100.0f, 0.0f};
};

// --- Definitions ---

TEST_F(WeaponTest, DelayBetweenShotsReadsOneValueOrAMinimumAndMaximum)
{
    EXPECT_EQ(weapon("Cannon").getMinDelayBetweenShots(), 3u);
    EXPECT_EQ(weapon("Cannon").getMaxDelayBetweenShots(), 6u);
    EXPECT_EQ(weapon("Slow").getMinDelayBetweenShots(), 8u);
    EXPECT_EQ(weapon("Slow").getMaxDelayBetweenShots(), 8u);

    // Nothing set: ready every frame with unlimited ammunition, never reloading.
    std::unique_ptr<Weapon> pistol = loaded("Pistol");
    EXPECT_EQ(pistol->getRemainingAmmo(), 2147483647u);
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        setFrame(frame);
        EXPECT_EQ(pistol->getStatus(), READY_TO_FIRE);
        EXPECT_FALSE(pistol->fireWeaponAtPosition(nullptr, target, nullptr));
        EXPECT_EQ(pistol->getPossibleNextShotFrame(), frame);
    }
    EXPECT_EQ(pistol->getRemainingAmmo(), 2147483647u - 3u);
}

TEST_F(WeaponTest, LookupsAnswerTheFirstDefinitionAndNoneInAnyCaseIsNull)
{
    EXPECT_EQ(store->findWeaponTemplate(AsciiString("nOnE")), nullptr);
    EXPECT_EQ(store->findWeaponTemplate(AsciiString("Missing")), nullptr);
    EXPECT_EQ(findDefinition<WeaponTemplate>(DefinitionKind::WEAPON, AsciiString("Rifle")), &weapon("Rifle"));
    EXPECT_STREQ(weapon("Cannon").getProjectileName().str(), "Shell");
    EXPECT_EQ(weapon("Rifle").getScatterTargets().size(), 3u);
    EXPECT_EQ(weapon("Sniper").getReloadType(), NO_RELOAD);
    EXPECT_EQ(weapon("Sniper").getPrefireType(), PREFIRE_PER_CLIP);
    EXPECT_EQ(weapon("Pistol").getAntiMask(), static_cast<uint32_t>(WEAPON_ANTI_GROUND));

    // A second block of a known name outside an override load is refused at its own line, not at
    // a field line that no block keyword matches.
    std::string message;
    const ErrorCode code = Tests::loadDefinitionText(
        definitionBlockTable(), "Weapon Rifle\n  PrimaryDamage = 99\nEnd\n", &message, INI_LOAD_NORMAL, "Weapon.ini");
    EXPECT_EQ(code, ERROR_BAD_INI);
    EXPECT_NE(message.find("(Line: 'Weapon Rifle')"), std::string::npos) << message;
    EXPECT_EQ(weapon("Rifle").getPrimaryDamageValue(), 10.0f);
}

TEST_F(WeaponTest, AnOverrideIsUndoneByResetWithTheExtraBonusSetAndItsNewTemplatesGo)
{
    const WeaponTemplate* slow = &weapon("Slow");
    loadWeapons("Weapon Slow\n  PrimaryDamage = 7\n  WeaponBonus = GARRISONED RATE_OF_FIRE 300%\nEnd\n"
                "Weapon MapOnly\n  PrimaryDamage = 1\nEnd\n",
                INI_LOAD_OVERRIDE);
    EXPECT_EQ(&weapon("Slow"), slow); // overridden in place
    EXPECT_EQ(slow->getPrimaryDamageValue(), 7.0f);
    EXPECT_EQ(slow->getExtraBonus()->getEntry(WEAPONBONUSCONDITION_GARRISONED, WEAPONBONUSFIELD_RATE_OF_FIRE), 3.0f);
    ASSERT_NE(slow->getOverrideBackup(), nullptr);
    const WeaponTemplate* backup = slow->getOverrideBackup();

    // A second override parses on top and keeps the first backup.
    loadWeapons("Weapon Slow\n  AttackRange = 40\nEnd\n", INI_LOAD_OVERRIDE);
    EXPECT_EQ(slow->getOverrideBackup(), backup);
    EXPECT_EQ(slow->getPrimaryDamageValue(), 7.0f);

    store->reset();
    EXPECT_EQ(slow->getOverrideBackup(), nullptr);
    EXPECT_EQ(slow->getPrimaryDamageValue(), 5.0f);
    EXPECT_EQ(slow->getAttackRangeValue(), 12.5f);
    EXPECT_EQ(slow->getMinDelayBetweenShots(), 8u);
    EXPECT_EQ(slow->getExtraBonus()->getEntry(WEAPONBONUSCONDITION_GARRISONED, WEAPONBONUSFIELD_RATE_OF_FIRE), 1.5f);
    EXPECT_EQ(store->findWeaponTemplate(AsciiString("MapOnly")), nullptr);
    EXPECT_EQ(store->getTemplateCount(), 7u);
}

// --- Values with a bonus ---

TEST_F(WeaponTest, RangesKeepTheirMarginAndContactWeaponsAreShort)
{
    EXPECT_TRUE(weapon("Blade").isContactWeapon());
    EXPECT_FALSE(weapon("Slow").isContactWeapon());
    EXPECT_EQ(weapon("Blade").getMinimumAttackRange(), 0.0f);
    EXPECT_EQ(weapon("Mortar").getMinimumAttackRange(), 7.5f);
    WeaponBonus bonus;
    bonus.setField(WEAPONBONUSFIELD_RANGE, 1.5f);
    EXPECT_EQ(weapon("Mortar").getAttackRange(bonus), 147.5f);
}

TEST_F(WeaponTest, BonusAddsTheGlobalAndTemplateSetsAndAContainersPassedConditions)
{
    GlobalData global;
    TheWritableGlobalData->weaponBonusSet.setEntry(WEAPONBONUSCONDITION_GARRISONED, WEAPONBONUSFIELD_RATE_OF_FIRE,
                                                   1.25f);
    TheWritableGlobalData->weaponBonusSet.setEntry(WEAPONBONUSCONDITION_HORDE, WEAPONBONUSFIELD_DAMAGE, 1.5f);
    std::unique_ptr<Weapon> slow = loaded("Slow");
    EXPECT_FLOAT_EQ(
        slow->computeBonus(nullptr, 1u << WEAPONBONUSCONDITION_GARRISONED).getField(WEAPONBONUSFIELD_RATE_OF_FIRE),
        1.75f); // 1 + 0.25 + 0.5

    harness.load(Tests::weaponObjectTypes());
    Object* rover = harness.create("Rover");
    Object* bunker = harness.create("Bunker");
    bunker->setWeaponBonusCondition(WEAPONBONUSCONDITION_HORDE);
    auto* contain = dynamic_cast<Tests::TestContain*>(bunker->getContain());
    ASSERT_NE(contain, nullptr);
    rover->friend_setContainedBy(bunker);
    EXPECT_EQ(slow->computeBonus(rover, 0).getField(WEAPONBONUSFIELD_DAMAGE), 1.0f);
    contain->passesWeaponBonus = true;
    EXPECT_FLOAT_EQ(slow->computeBonus(rover, 0).getField(WEAPONBONUSFIELD_DAMAGE), 1.5f);
    rover->friend_setContainedBy(nullptr);
}

TEST_F(WeaponTest, ARateOfFireOfZeroOrLessDoesNotFire)
{
    GlobalData global;
    TheWritableGlobalData->weaponBonusSet.setEntry(WEAPONBONUSCONDITION_HORDE, WEAPONBONUSFIELD_RATE_OF_FIRE, 0.0f);
    std::unique_ptr<Weapon> slow = loaded("Slow");
    EXPECT_FALSE(slow->fireWeaponInternal(nullptr, nullptr, &target, false, false, 1u << WEAPONBONUSCONDITION_HORDE,
                                          nullptr, true));
    EXPECT_EQ(slow->getRemainingAmmo(), 2147483647u);
    WeaponBonus stopped;
    stopped.setField(WEAPONBONUSFIELD_RATE_OF_FIRE, -0.5f);
    EXPECT_EQ(weapon("Slow").getDelayBetweenShots(stopped), Weapon::NEVER);
}

TEST_F(WeaponTest, VictimsAreInRangeBetweenTheMinimumAndTheRangeAndContactNeedsTouchingAStructure)
{
    harness.load(Tests::weaponObjectTypes());
    Object* rover = harness.create("Rover"); // radius 5 at the origin
    Object* gunner = harness.create("Gunner");
    Object* bunker = harness.create("Bunker"); // radius 10
    rover->setPosition({0.0f, 0.0f, 0.0f});
    bunker->setPosition({500.0f, 500.0f, 0.0f});
    std::unique_ptr<Weapon> mortar = loaded("Mortar"); // 7.5 to 97.5 between bounding circles
    const float radii =
        rover->getGeometryInfo().getBoundingCircleRadius() + gunner->getGeometryInfo().getBoundingCircleRadius();
    const struct {
        float gap;
        bool inRange;
        bool tooClose;
    } cases[] = {{97.0f, true, false}, {98.0f, false, false}, {8.0f, true, false}, {7.0f, false, true}};
    for (const auto& c : cases) {
        gunner->setPosition({radii + c.gap, 0.0f, 0.0f});
        EXPECT_EQ(mortar->isVictimInRange(rover, gunner), c.inRange) << c.gap;
        EXPECT_EQ(mortar->isTooClose(rover, gunner), c.tooClose) << c.gap;
    }
    EXPECT_TRUE(mortar->isPositionInRange(rover, {102.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(mortar->isPositionInRange(rover, {103.0f, 0.0f, 0.0f}));

    std::unique_ptr<Weapon> blade = loaded("Blade"); // a contact weapon of range 9.5
    bunker->setPosition({20.0f, 0.0f, 0.0f});        // 5 apart: near enough, not touching
    EXPECT_FALSE(blade->isVictimInRange(rover, bunker));
    bunker->setPosition({14.0f, 0.0f, 0.0f});
    EXPECT_TRUE(blade->isVictimInRange(rover, bunker));

    EXPECT_EQ(gunner->getAntiMaskCategory(), static_cast<uint32_t>(WEAPON_ANTI_GROUND));
    gunner->setStatus(uint64_t{1} << OBJECT_STATUS_AIRBORNE_TARGET);
    EXPECT_EQ(gunner->getAntiMaskCategory(), static_cast<uint32_t>(WEAPON_ANTI_AIRBORNE_INFANTRY));
}

// --- Clips, delays, scatter targets ---

TEST_F(WeaponTest, TheLastShotOfAClipReloadsOrRunsOutOfAmmunition)
{
    setFrame(10);
    std::unique_ptr<Weapon> rifle = loaded("Rifle");
    EXPECT_FALSE(rifle->fireWeaponAtPosition(nullptr, target, nullptr));
    EXPECT_FALSE(rifle->fireWeaponAtPosition(nullptr, target, nullptr));
    EXPECT_TRUE(rifle->fireWeaponAtPosition(nullptr, target, nullptr));
    EXPECT_EQ(rifle->getStatus(), RELOADING_CLIP);
    EXPECT_EQ(rifle->getPossibleNextShotFrame(), 10u + 30u);
    setFrame(39);
    EXPECT_EQ(rifle->getStatus(), RELOADING_CLIP);
    setFrame(40);
    EXPECT_EQ(rifle->getStatus(), READY_TO_FIRE);
    EXPECT_EQ(rifle->getRemainingAmmo(), 3u);

    std::unique_ptr<Weapon> sniper = loaded("Sniper");
    for (int shot = 0; shot < 3; ++shot)
        EXPECT_FALSE(sniper->fireWeaponAtPosition(nullptr, target, nullptr));
    setFrame(100000);
    EXPECT_EQ(sniper->getStatus(), OUT_OF_AMMO);
    EXPECT_EQ(sniper->getPossibleNextShotFrame(), 2147483647u);
    EXPECT_FALSE(sniper->fireWeaponAtPosition(nullptr, target, nullptr));
    sniper->loadAmmoNow(nullptr);
    EXPECT_EQ(sniper->getStatus(), READY_TO_FIRE);
}

TEST_F(WeaponTest, ADelayIsDrawnBetweenItsMinimumAndMaximum)
{
    setFrame(5);
    std::unique_ptr<Weapon> cannon = loaded("Cannon");
    std::set<uint32_t> delays;
    for (int shot = 0; shot < 40; ++shot) {
        cannon->loadAmmoNow(nullptr);
        EXPECT_FALSE(cannon->fireWeaponAtPosition(nullptr, target, nullptr));
        EXPECT_EQ(cannon->getStatus(), BETWEEN_FIRING_SHOTS);
        delays.insert(cannon->getPossibleNextShotFrame() - 5u);
    }
    EXPECT_EQ(*delays.begin(), 3u);
    EXPECT_EQ(*delays.rbegin(), 6u);
}

TEST_F(WeaponTest, EachScatterTargetIsUsedOncePerClipAndAReloadRefillsThem)
{
    std::unique_ptr<Weapon> rifle = loaded("Rifle");
    EXPECT_EQ(rifle->getRemainingScatterTargets().size(), 3u);
    std::set<int32_t> used;
    for (int shot = 0; shot < 2; ++shot) {
        const std::vector<int32_t> before = rifle->getRemainingScatterTargets();
        rifle->fireWeaponAtPosition(nullptr, target, nullptr);
        const std::vector<int32_t>& after = rifle->getRemainingScatterTargets();
        ASSERT_EQ(after.size(), before.size() - 1);
        for (int32_t index : before)
            if (std::find(after.begin(), after.end(), index) == after.end())
                used.insert(index);
    }
    EXPECT_EQ(used.size(), 2u);
    rifle->fireWeaponAtPosition(nullptr, target, nullptr); // the last one; the clip reloads
    std::vector<int32_t> refilled = rifle->getRemainingScatterTargets();
    std::sort(refilled.begin(), refilled.end());
    EXPECT_EQ(refilled, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(WeaponTest, PreAttackPerClipOnlyBeforeTheClipIsStartedAndFireEffectsWaitAfterCreation)
{
    setFrame(20);
    std::unique_ptr<Weapon> sniper = loaded("Sniper");
    EXPECT_EQ(sniper->getSuspendFXFrame(), 50u);
    sniper->preFireWeapon(nullptr, nullptr);
    EXPECT_EQ(sniper->getStatus(), PRE_ATTACK);
    EXPECT_EQ(sniper->getPreAttackFinishedFrame(), 35u);
    EXPECT_FALSE(sniper->fireWeaponAtPosition(nullptr, target, nullptr)); // still aiming
    EXPECT_EQ(sniper->getRemainingAmmo(), 3u);
    setFrame(35);
    sniper->fireWeaponAtPosition(nullptr, target, nullptr);
    EXPECT_EQ(sniper->getRemainingAmmo(), 2u);
    sniper->preFireWeapon(nullptr, nullptr); // the clip is started: no delay
    EXPECT_EQ(sniper->getPreAttackFinishedFrame(), 35u);
    EXPECT_NE(sniper->getStatus(), PRE_ATTACK);
}

// --- Saves ---

std::unique_ptr<Weapon> roundTrip(Weapon& weapon, const Tests::TempFolder& folder, const char* file)
{
    const std::string path = folder.path(file);
    XferSave save;
    save.open(path.c_str());
    weapon.xfer(save);
    save.close();
    auto restored = std::make_unique<Weapon>(nullptr, 0);
    XferLoad load;
    load.open(path.c_str());
    restored->xfer(load);
    load.close();
    return restored;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t crcOf(Weapon& weapon)
{
    XferCRC crc;
    crc.open("weapon");
    weapon.crc(crc);
    crc.close();
    return crc.crcValue();
}

TEST_F(WeaponTest, ASavedWeaponLoadsEqualAndItsChecksumLeavesOutStatusAndSuspendFrame)
{
    setFrame(7);
    std::unique_ptr<Weapon> rifle = loaded("Rifle");
    rifle->fireWeaponAtPosition(nullptr, target, nullptr);
    const Tests::TempFolder folder;
    std::unique_ptr<Weapon> restored = roundTrip(*rifle, folder, "a.sav");
    EXPECT_EQ(restored->getTemplate(), &weapon("Rifle"));
    std::unique_ptr<Weapon> again = roundTrip(*restored, folder, "b.sav");
    EXPECT_EQ(fileBytes(folder.path("a.sav")), fileBytes(folder.path("b.sav")));
    EXPECT_EQ(again->getRemainingScatterTargets(), rifle->getRemainingScatterTargets());

    const uint32_t before = crcOf(*rifle);
    setFrame(8);
    rifle->getStatus(); // BETWEEN_FIRING_SHOTS becomes READY_TO_FIRE
    EXPECT_EQ(crcOf(*rifle), before);
    rifle->fireWeaponAtPosition(nullptr, target, nullptr);
    EXPECT_NE(crcOf(*rifle), before);
}

TEST_F(WeaponTest, LoadingRefusesAnUnknownTemplateAndScatterIndicesPastTheList)
{
    std::unique_ptr<Weapon> rifle = loaded("Rifle");
    const Tests::TempFolder folder;
    const std::string path = folder.path("rifle.sav");
    XferSave save;
    save.open(path.c_str());
    rifle->xfer(save);
    save.close();

    // The same save once the definitions changed: the rifle gone, or its scatter list shorter.
    store.reset();
    store = std::make_unique<WeaponStore>();
    loadWeapons("Weapon Rifle\n  ScatterTarget = X:1 Y:0\nEnd\n");
    Weapon shorter(nullptr, 0);
    XferLoad load;
    load.open(path.c_str());
    EXPECT_EQ(Tests::thrownErrorCode([&] {
                  try {
                      shorter.xfer(load);
                  } catch (XferStatus status) {
                      throw static_cast<ErrorCode>(status);
                  }
              }),
              static_cast<ErrorCode>(XFER_STATUS_BAD_VALUE));
    load.close();

    store.reset();
    store = std::make_unique<WeaponStore>();
    Weapon missing(nullptr, 0);
    XferLoad again;
    again.open(path.c_str());
    EXPECT_EQ(Tests::thrownErrorCode([&] { missing.xfer(again); }), ERROR_BAD_INI);
    again.close();
}

// --- Weapon sets ---

TEST_F(WeaponTest, ASingleSetIsChosenWhateverTheFlagsAndVeteranRebuildsWithFullClips)
{
    harness.load(Tests::weaponObjectTypes());
    Object* gunner = harness.create("Gunner");
    ASSERT_NE(gunner->getWeaponSet()->weaponInSlot(PRIMARY_WEAPON), nullptr);
    EXPECT_EQ(gunner->getWeaponSet()->weaponInSlot(PRIMARY_WEAPON)->getTemplate(), &weapon("Rifle"));

    Object* rover = harness.create("Rover");
    WeaponSet& set = *rover->getWeaponSet();
    EXPECT_EQ(set.weaponInSlot(PRIMARY_WEAPON)->getTemplate(), &weapon("Pistol"));
    EXPECT_EQ(set.weaponInSlot(SECONDARY_WEAPON), nullptr);
    harness.queue.flush();
    Tests::RecordingDrawable* drawable = Tests::RecordingClient::fromHandle(rover->getDrawable());
    drawable->requests.clear();
    rover->setWeaponSetFlag(0); // VETERAN
    harness.queue.flush();
    ASSERT_EQ(drawable->requests.size(), 1u);
    EXPECT_EQ(drawable->requests[0].setConditions[0], uint64_t{1} << MODELCONDITION_WEAPONSET_VETERAN);
    ASSERT_NE(set.weaponInSlot(SECONDARY_WEAPON), nullptr);
    EXPECT_EQ(set.weaponInSlot(PRIMARY_WEAPON)->getTemplate(), &weapon("Rifle"));
    EXPECT_EQ(set.weaponInSlot(PRIMARY_WEAPON)->getRemainingAmmo(), 3u);
    EXPECT_EQ(set.weaponInSlot(PRIMARY_WEAPON)->getStatus(), READY_TO_FIRE);
    EXPECT_EQ(set.getFilledSlots(), 3u);
    EXPECT_TRUE(set.isSharedReloadTime());
}

TEST_F(WeaponTest, AShotOfOneSharingWeaponTimesTheOtherToo)
{
    harness.load(Tests::weaponObjectTypes());
    Object* rover = harness.create("Rover");
    rover->setWeaponSetFlag(0);
    WeaponSet& set = *rover->getWeaponSet();
    setFrame(50);
    set.weaponInSlot(SECONDARY_WEAPON)->fireWeapon(rover, nullptr, nullptr);
    const uint32_t next = set.weaponInSlot(SECONDARY_WEAPON)->getPossibleNextShotFrame();
    EXPECT_GE(next, 53u);
    for (int slot : {0, 1}) {
        EXPECT_EQ(set.weaponInSlot(slot)->getStatus(), BETWEEN_FIRING_SHOTS) << slot;
        EXPECT_EQ(set.weaponInSlot(slot)->getPossibleNextShotFrame(), next) << slot;
    }
}

TEST_F(WeaponTest, LocksKeepAPermanentLockAndRefuseSlotsOutsideTheSet)
{
    harness.load(Tests::weaponObjectTypes());
    Object* rover = harness.create("Rover");
    rover->setWeaponSetFlag(0);
    WeaponSet& set = *rover->getWeaponSet();
    for (int slot : {-1, 2, 3})
        EXPECT_FALSE(set.lockWeaponSlot(slot, LOCKED_PERMANENTLY)) << slot;
    EXPECT_FALSE(set.lockWeaponSlot(0, NOT_LOCKED));
    EXPECT_TRUE(set.lockWeaponSlot(1, LOCKED_PERMANENTLY));
    EXPECT_TRUE(set.lockWeaponSlot(0, LOCKED_TEMPORARILY)); // reports success, changes nothing
    EXPECT_EQ(set.getCurrentSlot(), 1);
    EXPECT_EQ(set.getWeaponLock(), LOCKED_PERMANENTLY);
    EXPECT_EQ(set.releaseWeaponLock(LOCKED_TEMPORARILY), LOCKED_PERMANENTLY);
    EXPECT_EQ(set.getWeaponLock(), LOCKED_PERMANENTLY);
    EXPECT_EQ(set.releaseWeaponLock(LOCKED_PERMANENTLY), LOCKED_PERMANENTLY);
    EXPECT_EQ(set.getWeaponLock(), NOT_LOCKED);
}

TEST_F(WeaponTest, ASavedSetRoundTripsAndAMissingTypeIsRefused)
{
    harness.load(Tests::weaponObjectTypes());
    Object* rover = harness.create("Rover");
    rover->setWeaponSetFlag(0);
    rover->getWeaponSet()->lockWeaponSlot(1, LOCKED_TEMPORARILY);
    const Tests::TempFolder folder;
    auto save = [&](WeaponSet& set, const char* file) {
        XferSave out;
        out.open(folder.path(file).c_str());
        set.xfer(out);
        out.close();
    };
    save(*rover->getWeaponSet(), "a.sav");
    WeaponSet restored;
    XferLoad in;
    in.open(folder.path("a.sav").c_str());
    restored.xfer(in);
    in.close();
    EXPECT_EQ(restored.getCurrentTemplateSet(), rover->getWeaponSet()->getCurrentTemplateSet());
    EXPECT_EQ(restored.getCurrentSlot(), 1);
    EXPECT_EQ(restored.getWeaponLock(), LOCKED_TEMPORARILY);
    ASSERT_NE(restored.weaponInSlot(SECONDARY_WEAPON), nullptr);
    EXPECT_EQ(restored.weaponInSlot(SECONDARY_WEAPON)->getTemplate(), &weapon("Cannon"));
    save(restored, "b.sav");
    EXPECT_EQ(fileBytes(folder.path("a.sav")), fileBytes(folder.path("b.sav")));

    harness.logic.reset();
    harness.things = std::make_unique<ThingFactory>();
    TheThingFactory = harness.things.get();
    WeaponSet orphan;
    XferLoad again;
    again.open(folder.path("a.sav").c_str());
    EXPECT_EQ(Tests::thrownErrorCode([&] { orphan.xfer(again); }), ERROR_BAD_INI);
    again.close();
}

} // namespace
