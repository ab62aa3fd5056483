/*
 * Carries out what a unit does to the object it touches: turning a vehicle into a car bomb,
 * hijacking it, or sabotaging a building. Each kind pairs a mayPickUp that tests the target
 * without changing it with an applyCrate that checks isActionTarget, directly or through
 * beginSabotage, before its first effect. The result of applyCrate tells whether the acting unit
 * is used up, so false covers both a refused action and a hijacker who rides along. Sabotage kinds
 * differ in their kind mask, feedback number and final effect; the rest lies in maySabotage and
 * beginSabotage. Durations are kept in frames and turned into an absolute end frame when the
 * action happens.
 */
#include "GameEngine/GameLogic/Object/Collide/CrateCollide/UnitActionCrateCollides.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Power/PowerKindModules.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HijackerUpdate.h"
#include "GameEngine/GameLogic/Object/Update/OCLUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SpyVisionUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <algorithm>
#include <initializer_list>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::framesAfter;
using LogicHelpers::isLocalPlayer;

// Announcer events.
constexpr int32_t ANNOUNCER_VEHICLE_STOLEN = 41;
constexpr int32_t ANNOUNCER_CASH_STOLEN = 43;
constexpr int32_t ANNOUNCER_BUILDING_SABOTAGED = 46;

// Sabotage feedback kinds (CrateCollide::playSabotageFeedback).
enum SabotageFeedback : int32_t {
    FEEDBACK_COMMAND_CENTER = 1,
    FEEDBACK_FAKE_BUILDING = 2,
    FEEDBACK_INTERNET_CENTER = 3,
    FEEDBACK_MILITARY_FACTORY = 4,
    FEEDBACK_POWER_PLANT = 5,
    FEEDBACK_SUPERWEAPON = 6,
    FEEDBACK_SUPPLY_CENTER = 7,
    FEEDBACK_SUPPLY_DROPZONE = 8,
};

// Sets one bit per name. Callers keep the result in a function-local static, so the names are
// looked up once, on the first call, and not for each object touched.
KindOfMaskType kindsOf(std::initializer_list<const char*> names)
{
    KindOfMaskType kinds;
    for (const char* name : names)
        kinds.set(KindOfMaskType::bitOf(name));
    return kinds;
}

// One shared bit is enough: an object with a single kind out of a mask of three matches. The kinds
// come from the object's resolved template, not from the object itself.
bool hasAnyKindOf(const Object& object, const KindOfMaskType& kinds)
{
    return object.resolvedTemplate()->getKindOf().anyIntersectionWith(kinds);
}

// Asks who controls the target at the time of the call, so an action that changes the target's
// side must announce before it does so.
void announceIfLocal(const Object& target, int32_t announcerEvent)
{
    if (isLocalPlayer(target.getControllingPlayer()) && TheLogicToClient != nullptr)
        TheLogicToClient->evaSetShouldPlay(announcerEvent);
}

// Unlike announceIfLocal, this makes no test of the owner; the report goes out whoever controls
// the target.
void reportInfiltration(const Object& target)
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->radarReportInfiltration(target.getID());
}

// The radar forgets the object and tracks it again (its new colour).
void refreshRadarEntry(const Object& object)
{
    if (TheLogicToClient == nullptr)
        return;
    // Untracking has to come first: in the opposite order the object would end up with no radar
    // entry.
    TheLogicToClient->radarUntrackObject(object.getID());
    TheLogicToClient->radarTrackObject(object.getID());
}

// Overwrites both ranges instead of keeping the larger: a vehicle with vision 300 taken by a unit
// with 150 is set to 150.
void takeVisionOf(Object& vehicle, const Object& unit)
{
    vehicle.setVisionRange(unit.getVisionRange());
    vehicle.setShroudClearingRange(unit.getShroudClearingRange());
}

// Walks every module, so a building with several special powers has each of them restarted.
// Modules that return null from getSpecialPower are passed over.
void restartSpecialPowers(Object& target)
{
    for (BehaviorModule* module : target.getModules())
        if (SpecialPowerModuleInterface* power = module->getSpecialPower())
            power->startPowerRecharge();
}

// Cash theft by `thief` from the owner of `building`: up to `wanted`, never more than it has, and
// counted as money earned. Nothing at all without both players; nothing to take announces a
// sabotage to the building's local owner.
void sabotageCash(const Object& thief, const Object& building, uint32_t wanted)
{
    const Player* victim = building.getControllingPlayer();
    Player* gainer = thief.getControllingPlayer();
    if (victim == nullptr || gainer == nullptr)
        return;
    // The minimum is 0 in two cases: the configured amount is 0, or the victim has no money.
    // Wanting 1000 from a victim with 0 ends here, wanting 1000 from one with 300 goes on.
    if (std::min(wanted, victim->getMoneyAmount()) == 0) {
        announceIfLocal(building, ANNOUNCER_BUILDING_SABOTAGED);
        return;
    }
    // Counts what stealCash returns, not `wanted`, so the earnings follow the sum really taken.
    gainer->addMoneyEarned(stealCash(thief, building, wanted));
    announceIfLocal(building, ANNOUNCER_CASH_STOLEN);
}

} // namespace

// --- The sabotage kinds' shared steps ---

bool CrateCollide::maySabotage(const Object* target, const KindOfMaskType& kinds) const
{
    // The base test leads because the terms after it dereference target. The relationship is asked
    // from the acting unit towards the target and must be ENEMIES, so neutral and allied buildings
    // are refused.
    return CrateCollide::mayPickUp(target) && !target->isEffectivelyDead() && hasAnyKindOf(*target, kinds) &&
           getObject()->getRelationshipTo(target) == ENEMIES;
}

// Gate and common opening of each sabotage. On false nothing has been reported or played, and the
// caller must stop without touching the target. The cash kinds pass announce as false because
// sabotageCash picks the announcement itself once it knows whether there is money to take; with
// true the owner could get two.
bool CrateCollide::beginSabotage(const Object& target, int32_t feedbackKind, bool announce) const
{
    if (!isActionTarget(target))
        return false;
    reportInfiltration(target);
    playSabotageFeedback(&target, feedbackKind);
    if (announce)
        announceIfLocal(target, ANNOUNCER_BUILDING_SABOTAGED);
    return true;
}

// --- ConvertToCarBombCrateCollide ---

void ConvertToCarBombCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The base class adds its own fields first, so the keys common to the crate kinds stay
    // readable for this one.
    CrateCollideModuleData::buildFieldParse(chain);
    // Static storage keeps the table valid after this call returns; the row of nulls marks its
    // end.
    static const FieldParse table[] = {
        {"FXList", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(ConvertToCarBombCrateCollideModuleData, fxList)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Adds no relationship test of its own, unlike the hijack and sabotage kinds.
bool ConvertToCarBombCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType excluded = kindsOf({"AIRCRAFT", "BOAT"});
    // Either mark rules out a vehicle that is already a car bomb: applyCrate sets both the weapon
    // set flag and the status.
    if (!CrateCollide::mayPickUp(target) || target->isEffectivelyDead() || hasAnyKindOf(*target, excluded) ||
        target->testStatus(OBJECT_STATUS_IS_CARBOMB) || target->testWeaponSetFlag(WEAPONSET_CARBOMB))
        return false;
    // The lookup takes a mask, so flag number 7 becomes 1 << 7 = 128, while testCondition below
    // takes the flag number itself.
    const WeaponTemplateSet* set =
        target->resolvedTemplate()->findWeaponTemplateSet(WeaponSetFlags{1} << WEAPONSET_CARBOMB);
    // A set being found is not enough; it must itself carry the car bomb flag, so a set returned
    // for other conditions does not qualify the vehicle.
    return set != nullptr && set->testCondition(WEAPONSET_CARBOMB);
}

bool ConvertToCarBombCrateCollide::applyCrate(Object* target)
{
    Object* terrorist = getObject();
    if (!isActionTarget(*target))
        return false;
    // A booby trap that kills the vehicle or the terrorist ends the action before any conversion.
    // If one goes off and both survive, the conversion continues.
    if (target->detonateAttachedBoobyTraps(terrorist) &&
        (target->isEffectivelyDead() || terrorist->isEffectivelyDead()))
        return false;
    target->setWeaponSetFlag(WEAPONSET_CARBOMB);
    if (getData().fxList != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(getData().fxList, target->getID(), INVALID_ID);
    // Without a controlling player the vehicle keeps its side, but the remaining steps still run.
    if (const Player* player = terrorist->getControllingPlayer())
        target->defect(player->getDefaultTeam(), 0);
    transferScriptName(*terrorist, *target);
    takeVisionOf(*target, *terrorist);
    target->setStatus(objectStatusBit(OBJECT_STATUS_IS_CARBOMB));
    // The terrorist's level replaces the vehicle's even when it is lower: a level 2 vehicle taken
    // by a level 0 terrorist is set to 0. Hijacking takes the higher of the two instead.
    if (ExperienceTracker* experience = target->getExperienceTracker())
        experience->setVeterancyLevel(terrorist->getVeterancyLevel(), true);
    // Must follow the change of side, or the radar would pick up the old owner's colour again.
    refreshRadarEntry(*target);
    return true;
}

// --- ConvertToHijackedVehicleCrateCollide ---

bool ConvertToHijackedVehicleCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType excluded = kindsOf({"IMMUNE_TO_CAPTURE", "AIRCRAFT", "BOAT", "DRONE"});
    static const KindOfType transport = KindOfMaskType::bitOf("TRANSPORT");
    if (!CrateCollide::mayPickUp(target) || target->isEffectivelyDead() || hasAnyKindOf(*target, excluded) ||
        target->testStatus(OBJECT_STATUS_HIJACKED) || getObject()->getRelationshipTo(target) != ENEMIES)
        return false;
    // The occupancy test concerns transports alone: one with a single passenger is refused, one
    // with no contain module passes, and a vehicle of another kind passes whatever it holds.
    return !target->hasKindOf(transport) || target->getContain() == nullptr ||
           target->getContain()->getContainCount() == 0;
}

// Takes over the vehicle, then ends in one of two ways. Without an eject-pilot module on the
// vehicle the hijacker is destroyed and the result is true; with one he is hidden, tied to the
// vehicle and kept, and the result is false.
bool ConvertToHijackedVehicleCrateCollide::applyCrate(Object* target)
{
    Object* hijacker = getObject();
    if (!isActionTarget(*target))
        return false;
    reportInfiltration(*target);
    // Has to precede setTeam: afterwards the controlling player is the hijacker's, and the former
    // owner would not be told.
    announceIfLocal(*target, ANNOUNCER_VEHICLE_STOLEN);

    if (const Player* player = hijacker->getControllingPlayer())
        target->setTeam(player->getDefaultTeam());
    target->setStatus(objectStatusBit(OBJECT_STATUS_HIJACKED));
    if (auto* orders = dynamic_cast<AICommandInterface*>(target->getAI())) {
        // The destination is the spot where the vehicle already stands, so the new order gives it
        // no distance to travel.
        orders->commandMoveToPosition(*target->getPosition(), CMD_FROM_AI);
        orders->issueCommandType5(CMD_FROM_AI);
    }
    // Covers turret slots 0 and 1, skipping empty ones. Each drops its target before recentering,
    // since a target picked under the former owner may now be on the vehicle's own side.
    if (auto* ai = dynamic_cast<AIUpdate*>(target->getAI()))
        for (int32_t turret = 0; turret < 2; ++turret)
            if (ai->getTurretAI(turret) != nullptr) {
                ai->setTurretTargetObject(turret, nullptr, false);
                ai->recenterTurret(turret);
            }

    if (TheLogicAudioQueue != nullptr) {
        AudioEventRTS driverOut(AsciiString("HijackDriver"), hijacker->getID());
        TheLogicAudioQueue->addAudioEvent(driverOut);
    }
    transferScriptName(*hijacker, *target);

    ExperienceTracker* vehicleExperience = target->getExperienceTracker();
    ExperienceTracker* hijackerExperience = hijacker->getExperienceTracker();
    if (vehicleExperience != nullptr && hijackerExperience != nullptr) {
        // Both get the higher level: vehicle 1 and hijacker 3 give 3 and 3, vehicle 2 and hijacker
        // 0 give 2 and 2. The hijacker's share matters when he stays alive inside.
        const int32_t level = std::max(vehicleExperience->getVeterancyLevel(), hijackerExperience->getVeterancyLevel());
        vehicleExperience->setVeterancyLevel(level, true);
        hijackerExperience->setVeterancyLevel(level, true);
    }

    const auto& modules = target->getModules();
    const bool ejectsPilot = std::any_of(modules.begin(), modules.end(),
                                         [](BehaviorModule* module) { return module->getEjectPilotDie() != nullptr; });
    // The script name and level have been handed over by now, so the hijacker can go.
    if (!ejectsPilot) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(hijacker);
        return true;
    }

    // He rides along hidden; his update puts him back when the vehicle is gone.
    if (auto* rider =
            dynamic_cast<HijackerUpdate*>(hijacker->findModuleByNameKey(HijackerUpdate::getModuleNameKeyStatic()))) {
        // The vehicle is set before riding is switched on, so the update has a target to follow
        // from the start.
        rider->setTargetObject(target);
        rider->setRiding(true);
    }
    hijacker->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE) | objectStatusBit(OBJECT_STATUS_NO_COLLISIONS) |
                        objectStatusBit(OBJECT_STATUS_MASKED));
    // Outside his group, he no longer receives orders given to it while he is hidden.
    hijacker->leaveGroup();
    if (auto* orders = dynamic_cast<AICommandInterface*>(hijacker->getAI()))
        orders->issueCommandType5(CMD_FROM_AI);
    takeVisionOf(*target, *hijacker);
    // Takes him out of the spatial bookkeeping, so searches by position stop finding him; hiding
    // the drawable below affects what is seen.
    if (ThePartitionManager != nullptr)
        ThePartitionManager->removeObject(*hijacker);
    hijacker->tellDrawable(DrawableRequest::SET_HIDDEN, true);
    // False keeps the hijacker from being removed as used up; he is still needed for when the
    // vehicle is gone.
    return false;
}

// --- Sabotage kinds ---

bool SabotageCommandCenterCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType kinds = kindsOf({"COMMANDCENTER"});
    return maySabotage(target, kinds);
}

bool SabotageCommandCenterCrateCollide::applyCrate(Object* target)
{
    if (!beginSabotage(*target, FEEDBACK_COMMAND_CENTER, true))
        return false;
    restartSpecialPowers(*target);
    return true;
}

bool SabotageFakeBuildingCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType kinds = kindsOf({"FS_FAKE"});
    return maySabotage(target, kinds);
}

bool SabotageFakeBuildingCrateCollide::applyCrate(Object* target)
{
    if (!beginSabotage(*target, FEEDBACK_FAKE_BUILDING, true))
        return false;
    // A building without a player or a body takes no damage, yet the action still counts as done
    // and uses up the saboteur.
    if (target->getControllingPlayer() != nullptr && target->getBodyModule() != nullptr) {
        DamageInfo damage;
        damage.in.sourceID = getObject()->getID();
        damage.in.damageType = DAMAGE_UNRESISTABLE;
        damage.in.deathType = DEATH_DETONATED;
        // Maximum health, not current health, as unresistable damage: a fake with 1000 maximum
        // takes 1000 however damaged it already is.
        damage.in.amount = target->getBodyModule()->getMaxHealth();
        target->attemptDamage(damage);
    }
    return true;
}

void SabotageInternetCenterCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The INI value is written in milliseconds and stored in frames, so applyCrate can add it to
    // the current frame without converting.
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"SabotageDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SabotageInternetCenterCrateCollideModuleData, sabotageDuration)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool SabotageInternetCenterCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType kinds = kindsOf({"FS_INTERNET_CENTER"});
    return maySabotage(target, kinds);
}

bool SabotageInternetCenterCrateCollide::applyCrate(Object* target)
{
    static const KindOfType internetCenter = KindOfMaskType::bitOf("FS_INTERNET_CENTER");
    if (!beginSabotage(*target, FEEDBACK_INTERNET_CENTER, true))
        return false;
    // One end frame serves the spy vision, the building and its occupants, so they recover
    // together: frame 1000 with a duration of 300 gives 1300 for each.
    const uint32_t until = framesAfter(currentFrame(), getData().sabotageDuration);
    // Reaches through every team of the owner, so internet centres other than the sabotaged one
    // lose their spy vision too. Only the touched building and those inside it are hacked below.
    if (const Player* player = target->getControllingPlayer())
        player->forEachTeam([until](Team& team) {
            for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
                if (!member->hasKindOf(internetCenter))
                    continue;
                for (BehaviorModule* module : member->getModules())
                    if (auto* vision = dynamic_cast<SpyVisionUpdate*>(module))
                        vision->setDisabledUntil(until);
            }
        });
    target->setDisabledUntil(DISABLED_HACKED, until);
    // Either the contain module or its list may be null; then just the building is hacked.
    if (const ContainModuleInterface* contain = target->getContain())
        if (const std::list<Object*>* contained = contain->getContainedItemsList())
            for (Object* hacker : *contained)
                hacker->setDisabledUntil(DISABLED_HACKED, until);
    return true;
}

void SabotageMilitaryFactoryCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"SabotageDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SabotageMilitaryFactoryCrateCollideModuleData, sabotageDuration)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool SabotageMilitaryFactoryCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType kinds = kindsOf({"FS_BARRACKS", "FS_WARFACTORY", "FS_AIRFIELD"});
    static const KindOfType carrier = KindOfMaskType::bitOf("AIRCRAFT_CARRIER");
    // Shuts out a carrier even when it also counts as one of the three factory kinds.
    return maySabotage(target, kinds) && !target->hasKindOf(carrier);
}

bool SabotageMilitaryFactoryCrateCollide::applyCrate(Object* target)
{
    if (!beginSabotage(*target, FEEDBACK_MILITARY_FACTORY, true))
        return false;
    // Disables the building itself; in contrast to the internet centre, objects inside it are left
    // alone here.
    target->setDisabledUntil(DISABLED_HACKED, framesAfter(currentFrame(), getData().sabotageDuration));
    return true;
}

void SabotagePowerPlantCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"SabotagePowerDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SabotagePowerPlantCrateCollideModuleData, sabotagePowerDuration)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool SabotagePowerPlantCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType kinds = kindsOf({"FS_POWER"});
    return maySabotage(target, kinds);
}

bool SabotagePowerPlantCrateCollide::applyCrate(Object* target)
{
    if (!beginSabotage(*target, FEEDBACK_POWER_PLANT, true))
        return false;
    // The outage is recorded on the player, not on the touched plant, so it does not depend on
    // which plant was entered. With no player there is nothing to cut, and the saboteur is still
    // used up.
    if (Player* player = target->getControllingPlayer())
        player->sabotagePowerUntil(framesAfter(currentFrame(), getData().sabotagePowerDuration));
    return true;
}

bool SabotageSuperweaponCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType kinds = kindsOf({"FS_SUPERWEAPON", "FS_STRATEGY_CENTER"});
    return maySabotage(target, kinds);
}

bool SabotageSuperweaponCrateCollide::applyCrate(Object* target)
{
    if (!beginSabotage(*target, FEEDBACK_SUPERWEAPON, true))
        return false;
    // Same effect as on a command center; the two kinds differ in the buildings they accept and
    // the feedback they play.
    restartSpecialPowers(*target);
    return true;
}

void SabotageSupplyCenterCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    // Without a StealCashAmount line the amount stays 0, and sabotageCash then takes nothing and
    // announces a plain sabotage.
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"StealCashAmount", &INI::parseUnsignedInt, nullptr,
         MODULE_DATA_OFFSET(SabotageSupplyCenterCrateCollideModuleData, stealCashAmount)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool SabotageSupplyCenterCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType kinds = kindsOf({"FS_SUPPLY_CENTER"});
    return maySabotage(target, kinds);
}

bool SabotageSupplyCenterCrateCollide::applyCrate(Object* target)
{
    if (!beginSabotage(*target, FEEDBACK_SUPPLY_CENTER, false))
        return false;
    // Returns true afterwards whether or not money changed hands, so a victim with no cash still
    // costs the saboteur.
    sabotageCash(*getObject(), *target, getData().stealCashAmount);
    return true;
}

void SabotageSupplyDropzoneCrateCollideModuleData::buildFieldParse(FieldParseChain& chain)
{
    CrateCollideModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"StealCashAmount", &INI::parseUnsignedInt, nullptr,
         MODULE_DATA_OFFSET(SabotageSupplyDropzoneCrateCollideModuleData, stealCashAmount)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

bool SabotageSupplyDropzoneCrateCollide::mayPickUp(const Object* target) const
{
    static const KindOfMaskType kinds = kindsOf({"FS_SUPPLY_DROPZONE"});
    return maySabotage(target, kinds);
}

bool SabotageSupplyDropzoneCrateCollide::applyCrate(Object* target)
{
    if (!beginSabotage(*target, FEEDBACK_SUPPLY_DROPZONE, false))
        return false;
    // The restart does not depend on the theft: it happens even if the owner has no money. A drop
    // zone without this update module skips it and goes straight to the cash.
    if (auto* dropTimer = dynamic_cast<OCLUpdate*>(target->findModuleByNameKey(OCLUpdate::getModuleNameKeyStatic())))
        dropTimer->resetTimer();
    sabotageCash(*getObject(), *target, getData().stealCashAmount);
    return true;
}
