/*
 * Drives a building that shows one of three battle plans at a time and lends its bonuses to the
 * owning player. The cycle idle, unpacking, active, packing runs through setStatus, which ends the
 * old status's looks and sounds before starting the new one's. Three fields keep the stages apart:
 * m_desiredPlan is what was ordered, m_currentPlan what the doors show, m_activePlan what the
 * player has been granted. An order changes only the first; update moves the others along once
 * m_nextTransitionFrame is reached. grantPlan takes back the old plan's effects before it gives
 * new ones.
 */
#include "GameEngine/GameLogic/Object/Update/BattlePlanUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/PlayerRecords.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <vector>

namespace {

using LogicHelpers::currentFrame;

// The weapon-set flag a strategy building fights with, and the radar event of a plan opening.
constexpr int32_t STRATEGY_CENTER_WEAPON_SET_FLAG = 0; // VETERAN
constexpr int32_t PLAN_RADAR_EVENT_KIND = 7;
constexpr float PLAN_RADAR_EVENT_SECONDS = 4.0f;

void changePlanCondition(Object& object, const char* name, bool on)
{
    ModelConditionFlags flags;
    flags.set(ModelConditionFlags::bitOf(name));
    if (on)
        object.setModelConditionFlags(flags);
    else
        object.clearModelConditionFlags(flags);
}

} // namespace

void BattlePlanUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = BattlePlanUpdateModuleData;
    // The times are stored as frames, so they can be added to the frame counter without further
    // conversion.
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr, MODULE_DATA_OFFSET(D, specialPower)},
        {"BombardmentPlanAnimationTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, bombardmentAnimationTime)},
        {"HoldTheLinePlanAnimationTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, holdTheLineAnimationTime)},
        {"SearchAndDestroyPlanAnimationTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, searchAndDestroyAnimationTime)},
        {"TransitionIdleTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, transitionIdleTime)},
        {"BombardmentPlanUnpackSoundName", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(D, bombardmentUnpackSound)},
        {"BombardmentPlanPackSoundName", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, bombardmentPackSound)},
        {"BombardmentMessageLabel", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, bombardmentMessageLabel)},
        {"BombardmentAnnouncementName", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, bombardmentAnnouncement)},
        {"SearchAndDestroyPlanUnpackSoundName", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(D, searchAndDestroyUnpackSound)},
        {"SearchAndDestroyPlanIdleLoopSoundName", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(D, searchAndDestroyIdleLoopSound)},
        {"SearchAndDestroyPlanPackSoundName", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(D, searchAndDestroyPackSound)},
        {"SearchAndDestroyMessageLabel", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, searchAndDestroyMessageLabel)},
        {"SearchAndDestroyAnnouncementName", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(D, searchAndDestroyAnnouncement)},
        {"HoldTheLinePlanUnpackSoundName", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(D, holdTheLineUnpackSound)},
        {"HoldTheLinePlanPackSoundName", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, holdTheLinePackSound)},
        {"HoldTheLineMessageLabel", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, holdTheLineMessageLabel)},
        {"HoldTheLineAnnouncementName", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, holdTheLineAnnouncement)},
        {"BattlePlanChangeParalyzeTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, paralyzeTime)},
        {"ValidMemberKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, validMemberKindOf)},
        {"InvalidMemberKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, invalidMemberKindOf)},
        {"HoldTheLinePlanArmorDamageScalar", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, holdTheLineArmorDamageScalar)},
        {"SearchAndDestroyPlanSightRangeScalar", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, searchAndDestroySightRangeScalar)},
        {"StrategyCenterSearchAndDestroySightRangeScalar", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, strategyCenterSightRangeScalar)},
        {"StrategyCenterSearchAndDestroyDetectsStealth", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, strategyCenterDetectsStealth)},
        {"StrategyCenterHoldTheLineMaxHealthScalar", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, strategyCenterMaxHealthScalar)},
        {"StrategyCenterHoldTheLineMaxHealthChangeType", &INI::parseNameIndex, MaxHealthChangeTypeNames,
         MODULE_DATA_OFFSET(D, strategyCenterMaxHealthChangeType)},
        {"VisionObjectName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, visionObjectName)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

BattlePlanUpdate::BattlePlanUpdate(Thing* thing, const ModuleData* moduleData)
    : SpecialPowerUpdateModule(thing, moduleData), m_bonuses(new BattlePlanBonuses)
{
    // The two masks are set here and on loading; grantPlan resets the other bonus fields and
    // leaves these alone.
    m_bonuses->validKindOf = getData().validMemberKindOf;
    m_bonuses->invalidKindOf = getData().invalidMemberKindOf;
}

BattlePlanUpdate::~BattlePlanUpdate()
{
    // The module owns the bonuses. onDelete still hands them to the player, so it has to run
    // before this.
    delete m_bonuses;
}

// Gathers what differs between the plans, so the status code need not branch on the plan for it.
// The pointers lead into the module data and are not owned by the caller.
BattlePlanUpdate::PlanLook BattlePlanUpdate::planLook(int32_t plan) const
{
    const BattlePlanUpdateModuleData& data = getData();
    switch (plan) {
    case PLAN_BOMBARDMENT:
        return {"DOOR_1_OPENING",
                "DOOR_1_WAITING_TO_CLOSE",
                "DOOR_1_CLOSING",
                data.bombardmentAnimationTime,
                &data.bombardmentUnpackSound,
                &data.bombardmentPackSound,
                &data.bombardmentAnnouncement,
                &data.bombardmentMessageLabel};
    case PLAN_HOLD_THE_LINE:
        return {"DOOR_2_OPENING",
                "DOOR_2_WAITING_TO_CLOSE",
                "DOOR_2_CLOSING",
                data.holdTheLineAnimationTime,
                &data.holdTheLineUnpackSound,
                &data.holdTheLinePackSound,
                &data.holdTheLineAnnouncement,
                &data.holdTheLineMessageLabel};
    case PLAN_SEARCH_AND_DESTROY:
        return {"DOOR_3_OPENING",
                "DOOR_3_WAITING_TO_CLOSE",
                "DOOR_3_CLOSING",
                data.searchAndDestroyAnimationTime,
                &data.searchAndDestroyUnpackSound,
                &data.searchAndDestroyPackSound,
                &data.searchAndDestroyAnnouncement,
                &data.searchAndDestroyMessageLabel};
    // No plan gives an empty look, which leaveStatus and enterStatus recognise by its null
    // condition names.
    default: return {};
    }
}

uint32_t BattlePlanUpdate::playSound(const AudioEventRTS& sound, bool atPosition) const
{
    // A handle of 0 stands for no sound, both here and in stopSound.
    if (TheLogicAudioQueue == nullptr || sound.getEventName().isEmpty())
        return 0;
    // The module data's event is shared, so the place is set on a copy. An attached event goes by
    // the object's id, the other one by the position at this moment.
    AudioEventRTS event(sound);
    if (atPosition)
        event.setPosition(getObject()->getPosition());
    else
        event.attachToObject(getObject()->getID());
    return TheLogicAudioQueue->addAudioEvent(event);
}

void BattlePlanUpdate::stopSound(uint32_t& handle)
{
    if (handle != 0 && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(handle);
    // Cleared in every case, so stopping the same handle twice does nothing the second time.
    handle = 0;
}

// Follows the weapon slot in use at the time of the call, so the answer can change when the weapon
// does; -1 means there is no AI to ask.
int32_t BattlePlanUpdate::currentTurret() const
{
    const Object* object = getObject();
    const AIUpdateInterface* ai = object->getAI();
    return ai != nullptr ? ai->getWhichTurretForWeaponSlot(object->getWeaponSet()->getCurrentSlot(), nullptr, nullptr)
                         : -1;
}

void BattlePlanUpdate::enableCurrentTurret(bool enabled) const
{
    if (auto* ai = dynamic_cast<AIUpdate*>(getObject()->getAI()))
        ai->setTurretEnabled(currentTurret(), enabled);
}

void BattlePlanUpdate::onObjectCreated()
{
    const BattlePlanUpdateModuleData& data = getData();
    // Without a special power the building can never be given a plan, and the flag makes update
    // return at once from then on.
    if (data.specialPower == nullptr) {
        m_invalid = true;
        return;
    }
    Object* object = getObject();
    m_powerModule = object->findSpecialPowerModule(data.specialPower);
    object->setWeaponSetFlag(STRATEGY_CENTER_WEAPON_SET_FLAG);
    if (object->getAI() != nullptr) {
        // The lock comes before the turret call, because that call finds its turret through the
        // current weapon slot. The turret then stays off until the bombardment plan has finished
        // unpacking.
        object->setWeaponLock(PRIMARY_WEAPON, LOCKED_TEMPORARILY);
        enableCurrentTurret(false);
    }
}

void BattlePlanUpdate::onDelete()
{
    for (uint32_t* handle : {&m_unpackSoundHandle, &m_packSoundHandle, &m_idleLoopHandle})
        stopSound(*handle);
    for (uint32_t& handle : m_announcementHandles)
        stopSound(handle);
    // The vision object is a separate object owned by the neutral player, so it would outlive the
    // building if it were not destroyed here.
    if (Object* vision = LogicHelpers::findObject(m_visionObjectID); vision != nullptr && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(vision);
    m_visionObjectID = INVALID_ID;
    Player* player = getObject()->getControllingPlayer();
    // Only a plan actually granted is taken back; one still unpacking has given the player
    // nothing. The building's own health and vision are left as they are, and no members are
    // paralyzed.
    if (m_activePlan != PLAN_NONE && player != nullptr)
        player->changeBattlePlan(m_activePlan, -1, *m_bonuses);
    // Keeps a second call from subtracting the plan again.
    m_activePlan = PLAN_NONE;
}

bool BattlePlanUpdate::initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object*, const Coord3D*,
                                                      const Waypoint*, uint32_t commandOptions)
{
    // Accepts only the power that onObjectCreated found a module for; a null module means that no
    // order can match.
    if (power == nullptr || m_powerModule == nullptr || power != m_powerModule->getSpecialPowerTemplate())
        return false;
    // Only the wish is recorded, and update acts on it when the present transition is over. If
    // several option bits are set, the first one tested wins.
    if (commandOptions & BattlePlanUpdateModuleData::OPTION_ONE)
        m_desiredPlan = PLAN_BOMBARDMENT;
    else if (commandOptions & BattlePlanUpdateModuleData::OPTION_TWO)
        m_desiredPlan = PLAN_HOLD_THE_LINE;
    else if (commandOptions & BattlePlanUpdateModuleData::OPTION_THREE)
        m_desiredPlan = PLAN_SEARCH_AND_DESTROY;
    else
        return false;
    // Counted for each accepted order, including one for the plan already showing.
    if (Player* player = getObject()->getControllingPlayer())
        player->addAcademyBattlePlanUsed();
    return true;
}

// Reports the plan the doors show, not the one ordered: during a change this is the old plan until
// packing ends, then 0 while idle, then the new plan.
uint32_t BattlePlanUpdate::getCommandOption() const
{
    switch (m_currentPlan) {
    case PLAN_BOMBARDMENT: return BattlePlanUpdateModuleData::OPTION_ONE;
    case PLAN_HOLD_THE_LINE: return BattlePlanUpdateModuleData::OPTION_TWO;
    case PLAN_SEARCH_AND_DESTROY: return BattlePlanUpdateModuleData::OPTION_THREE;
    default: return 0;
    }
}

UpdateSleepTime BattlePlanUpdate::update()
{
    // One gate serves all timed steps. With 90 frames for each animation and 30 idle, a change
    // begun at frame 1000 reaches idle at 1090, starts unpacking at 1120 and is active at 1210.
    if (m_invalid || currentFrame() < m_nextTransitionFrame)
        return UPDATE_SLEEP_NONE;
    switch (m_status) {
    case PLAN_STATUS_IDLE:
        if (m_desiredPlan != PLAN_NONE) {
            // Set before setStatus, because enterStatus takes the doors, sounds and time from
            // m_currentPlan.
            m_currentPlan = m_desiredPlan;
            setStatus(PLAN_STATUS_UNPACKING);
        }
        break;
    case PLAN_STATUS_UNPACKING:
        // An order given during unpacking does not interrupt it: the plan still becomes active and
        // is granted, and the next update starts packing.
        setStatus(PLAN_STATUS_ACTIVE);
        if (m_currentPlan == PLAN_BOMBARDMENT)
            enableCurrentTurret(true);
        break;
    case PLAN_STATUS_ACTIVE:
        // Being active sets no deadline, so this comparison runs every update until another plan
        // is ordered.
        if (m_desiredPlan == m_currentPlan)
            break;
        if (m_currentPlan == PLAN_BOMBARDMENT) {
            // The turret goes back to its natural position before the doors may close over it.
            Object* object = getObject();
            auto* ai = dynamic_cast<AIUpdate*>(object->getAI());
            const int32_t turret = currentTurret();
            // Packing waits, update after update, until the turret is back. A building without an
            // AIUpdate or under construction does not wait.
            if (ai == nullptr || ai->isTurretInNaturalPosition(turret) ||
                object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)) {
                setStatus(PLAN_STATUS_PACKING);
                // Cleared for the next time the bombardment plan is given up; otherwise that
                // change would wait for a recentring that was never ordered.
                m_recentringOrdered = false;
                enableCurrentTurret(false);
            } else if (!m_recentringOrdered) {
                // Ordered once per change. The flag stops the following updates from giving the
                // order again while the turret is still turning.
                ai->aiIdle(CMD_FROM_AI);
                ai->recenterTurret(turret);
                m_recentringOrdered = true;
            }
        } else {
            setStatus(PLAN_STATUS_PACKING);
        }
        break;
    case PLAN_STATUS_PACKING: setStatus(PLAN_STATUS_IDLE); break;
    default: break;
    }
    return UPDATE_SLEEP_NONE;
}

// The one place that changes m_status at run time. The order is fixed: leaveStatus reads the old
// m_status to know what to end. Setting the same status again does nothing, so bonuses and sounds
// are not started twice.
void BattlePlanUpdate::setStatus(int32_t status)
{
    if (status == m_status)
        return;
    leaveStatus();
    m_status = status;
    enterStatus(status);
}

void BattlePlanUpdate::leaveStatus()
{
    // On leaving idle, m_currentPlan already names the new plan; that does no harm because idle
    // has nothing to end. On leaving packing it still names the old one, as enterStatus clears it
    // only afterwards.
    const PlanLook look = planLook(m_currentPlan);
    if (look.opening == nullptr)
        return;
    Object& object = *getObject();
    switch (m_status) {
    case PLAN_STATUS_UNPACKING:
        changePlanCondition(object, look.opening, false);
        stopSound(m_unpackSoundHandle);
        break;
    case PLAN_STATUS_ACTIVE:
        changePlanCondition(object, look.active, false);
        if (m_currentPlan == PLAN_SEARCH_AND_DESTROY)
            stopSound(m_idleLoopHandle);
        break;
    case PLAN_STATUS_PACKING:
        changePlanCondition(object, look.closing, false);
        stopSound(m_packSoundHandle);
        break;
    default: break;
    }
}

void BattlePlanUpdate::enterStatus(int32_t status)
{
    Object& object = *getObject();
    const uint32_t now = currentFrame();
    const PlanLook look = planLook(m_currentPlan);
    switch (status) {
    case PLAN_STATUS_IDLE:
        // Cleared only now, since ending the packing status still needed the old plan's door and
        // sound.
        m_currentPlan = PLAN_NONE;
        // The pause before the next plan may start; a plan ordered meanwhile waits until it is
        // over.
        m_nextTransitionFrame = LogicHelpers::framesAfter(now, getData().transitionIdleTime);
        break;
    case PLAN_STATUS_UNPACKING: {
        const Player* player = object.getControllingPlayer();
        if (player != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->radarAddEventInPlayerColour(player->getPlayerIndex(), *object.getPosition(),
                                                          PLAN_RADAR_EVENT_KIND, PLAN_RADAR_EVENT_SECONDS);
        // Created at the first unpacking and kept until onDelete. The id test prevents a second
        // one, and after a failed creation the next unpacking tries again.
        if (TheWritableGlobalData != nullptr && TheWritableGlobalData->battlePlanRevealsStrategyCenter &&
            m_visionObjectID == INVALID_ID)
            createVisionObject();
        // Past this test the plan is a real one, which the subtraction in the announcement index
        // below relies on.
        if (look.opening == nullptr)
            break;
        changePlanCondition(object, look.opening, true);
        LogicHelpers::setAnimationFrames(object, look.animationTime);
        // The same time drives the animation and the deadline, so the status changes when the
        // doors have finished moving.
        m_nextTransitionFrame = LogicHelpers::framesAfter(now, look.animationTime);
        m_unpackSoundHandle = playSound(*look.unpackSound, false);
        if (!look.messageLabel->isEmpty() && TheLogicToClient != nullptr)
            TheLogicToClient->uiMessage(*look.messageLabel);
        // Each plan has its own slot, so a plan unpacked again cuts off its own earlier
        // announcement and leaves the others playing.
        uint32_t& announcement = m_announcementHandles[static_cast<size_t>(m_currentPlan - 1)];
        stopSound(announcement);
        announcement = playSound(*look.announcement, true);
        break;
    }
    case PLAN_STATUS_ACTIVE:
        // The bonuses start here, after the doors have opened, not when the plan is ordered.
        grantPlan(m_currentPlan);
        if (look.active != nullptr)
            changePlanCondition(object, look.active, true);
        // A loop already running keeps its handle; overwriting it would leave a sound that nobody
        // can stop.
        if (m_currentPlan == PLAN_SEARCH_AND_DESTROY && m_idleLoopHandle == 0)
            m_idleLoopHandle = playSound(getData().searchAndDestroyIdleLoopSound, false);
        break;
    case PLAN_STATUS_PACKING:
        // The bonuses end as the doors begin to close, and the members are paralyzed at the same
        // moment.
        grantPlan(PLAN_NONE);
        if (look.closing == nullptr)
            break;
        changePlanCondition(object, look.closing, true);
        LogicHelpers::setAnimationFrames(object, look.animationTime);
        m_nextTransitionFrame = LogicHelpers::framesAfter(now, look.animationTime);
        m_packSoundHandle = playSound(*look.packSound, false);
        break;
    default: break;
    }
}

void BattlePlanUpdate::grantPlan(int32_t plan)
{
    Player* player = getObject()->getControllingPlayer();
    // Without an owner nothing is taken back or given, and m_activePlan keeps its value.
    if (player == nullptr)
        return;
    const BattlePlanUpdateModuleData& data = getData();

    // The plan granted so far is taken back first.
    player->changeBattlePlan(m_activePlan, -1, *m_bonuses);
    // Zero is left out here and when granting, since the health could not be divided by it again.
    // One needs no undoing.
    if (m_activePlan == PLAN_HOLD_THE_LINE && data.strategyCenterMaxHealthScalar != 1.0f &&
        data.strategyCenterMaxHealthScalar != 0.0f)
        scaleMaxHealth(false);
    if (m_activePlan == PLAN_SEARCH_AND_DESTROY) {
        if (scalesVision())
            scaleVision(false);
        if (data.strategyCenterDetectsStealth)
            enableStealthDetector(false);
    }

    BattlePlanBonuses& bonuses = *m_bonuses;
    // Back to neutral first, so that each plan below fills in only its own fields and nothing from
    // the previous plan leaks into it.
    bonuses.armorScalar = 1.0f;
    bonuses.sightRangeScalar = 1.0f;
    bonuses.bombardment = 0;
    bonuses.holdTheLine = 0;
    bonuses.searchAndDestroy = 0;
    switch (plan) {
    // Paralysis belongs to giving a plan up, so it falls on the change to no plan and not on the
    // start of the next one.
    case PLAN_NONE: paralyzeMembers(*player); break;
    case PLAN_BOMBARDMENT:
        bonuses.bombardment = 1;
        player->changeBattlePlan(PLAN_BOMBARDMENT, 1, bonuses);
        break;
    case PLAN_HOLD_THE_LINE:
        if (data.strategyCenterMaxHealthScalar != 0.0f)
            scaleMaxHealth(true);
        // The fields are filled before changeBattlePlan, which receives the whole record.
        bonuses.armorScalar = data.holdTheLineArmorDamageScalar;
        bonuses.holdTheLine = 1;
        player->changeBattlePlan(PLAN_HOLD_THE_LINE, 1, bonuses);
        break;
    case PLAN_SEARCH_AND_DESTROY:
        // Here the building's own sight is scaled by one factor, while the player's members get a
        // different one through the bonuses.
        if (scalesVision())
            scaleVision(true);
        if (data.strategyCenterDetectsStealth)
            enableStealthDetector(true);
        bonuses.searchAndDestroy = 1;
        bonuses.sightRangeScalar = data.searchAndDestroySightRangeScalar;
        player->changeBattlePlan(PLAN_SEARCH_AND_DESTROY, 1, bonuses);
        break;
    default: break;
    }
    // Recorded last, because everything above reads it as the plan to take back.
    m_activePlan = plan;
}

void BattlePlanUpdate::paralyzeMembers(Player& player) const
{
    const BattlePlanUpdateModuleData& data = getData();
    std::vector<Object*> members; // taken first: disabling may reach the team lists
    player.forEachTeam([&members](Team& team) {
        for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            members.push_back(member);
    });
    // Worked out once, so all members are disabled until the same frame.
    const uint32_t until = LogicHelpers::framesAfter(currentFrame(), data.paralyzeTime);
    for (Object* member : members) {
        const KindOfMaskType& kinds = member->getTemplate()->getKindOf();
        // A member needs every valid kind and none of the invalid ones. With two valid kinds, a
        // member that has just one of them is spared; an empty valid mask lets everyone through.
        if (kinds.containsAll(data.validMemberKindOf) && !kinds.anyIntersectionWith(data.invalidMemberKindOf))
            member->setDisabledUntil(DISABLED_PARALYZED, until);
    }
}

void BattlePlanUpdate::scaleMaxHealth(bool grow) const
{
    BodyModuleInterface* body = getObject()->getBodyModule();
    if (body == nullptr)
        return;
    const float scalar = getData().strategyCenterMaxHealthScalar;
    // Works on the present maximum: with a scalar of 2, 1000 becomes 2000 and later 1000 again. A
    // change made by something else in between is divided too. The caller has to rule out a scalar
    // of 0.
    const float maxHealth = grow ? body->getMaxHealth() * scalar : body->getMaxHealth() / scalar;
    body->setMaxHealth(maxHealth, static_cast<MaxHealthChangeType>(getData().strategyCenterMaxHealthChangeType));
}

bool BattlePlanUpdate::scalesVision() const
{
    // A factor of 0 could not be divided out again when the plan ends: it changes nothing.
    const float scalar = getData().strategyCenterSightRangeScalar;
    // Granting and taking back both ask here, so they cannot disagree on whether the factor was
    // applied.
    return scalar != 1.0f && scalar != 0.0f;
}

void BattlePlanUpdate::scaleVision(bool grow) const
{
    Object* object = getObject();
    const float scalar = getData().strategyCenterSightRangeScalar;
    // Needs scalesVision to be true, as 0 cannot be inverted. With a scalar of 2, a range of 200
    // grows to 400 and is then multiplied by 0.5 back to 200.
    const float factor = grow ? scalar : 1.0f / scalar;
    object->setVisionRange(object->getVisionRange() * factor);
    object->setShroudClearingRange(object->getShroudClearingRange() * factor);
}

void BattlePlanUpdate::enableStealthDetector(bool enabled) const
{
    // A building without a detector module is left as it is.
    if (auto* detector = dynamic_cast<StealthDetectorUpdate*>(
            getObject()->findModuleByNameKey(LogicHelpers::key("StealthDetectorUpdate"))))
        detector->setEnabled(enabled);
}

void BattlePlanUpdate::createVisionObject()
{
    const Object* object = getObject();
    const ThingTemplate* type =
        TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(getData().visionObjectName) : nullptr;
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNeutralPlayer() : nullptr;
    if (type == nullptr || neutral == nullptr)
        return;
    // Belongs to the neutral player's default team, not to the building's owner.
    Object* vision = TheThingFactory->createObject(type, neutral->getDefaultTeam());
    if (vision == nullptr)
        return;
    vision->setPosition(*object->getPosition());
    // Takes the building's range at this moment. As this happens during unpacking, before the new
    // plan is granted, search and destroy has not enlarged it yet.
    vision->setShroudClearingRange(object->getShroudClearingRange());
    m_visionObjectID = vision->getID();
}

void BattlePlanUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    // Each plan is checked as soon as it is read, since m_currentPlan later serves as an index
    // into the announcement handles. The same check runs when saving.
    for (int32_t* plan : {&m_currentPlan, &m_desiredPlan, &m_activePlan}) {
        xfer.xferUser(plan, sizeof(*plan));
        if (*plan < PLAN_NONE || *plan > PLAN_SEARCH_AND_DESTROY)
            throw SAVE_CODE_INVALID_DATA;
    }
    xfer.xferUser(&m_status, sizeof(m_status));
    // A status outside the four would match no case in update, and the building would stay stuck
    // in it.
    if (m_status < PLAN_STATUS_IDLE || m_status > PLAN_STATUS_PACKING)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferUnsignedInt(m_nextTransitionFrame);
    xfer.xferBool(m_invalid);
    xfer.xferBool(m_recentringOrdered);
    // Saved with the plans, so that after loading the player gets back exactly what was granted.
    // The order of these calls is the save layout and must stay as it is.
    BattlePlanBonuses& bonuses = *m_bonuses;
    xfer.xferReal(bonuses.armorScalar);
    xfer.xferInt(bonuses.bombardment);
    xfer.xferInt(bonuses.searchAndDestroy);
    xfer.xferInt(bonuses.holdTheLine);
    xfer.xferReal(bonuses.sightRangeScalar);
    xferKindOfMaskByNames(xfer, bonuses.validKindOf);
    xferKindOfMaskByNames(xfer, bonuses.invalidKindOf);
    // Saving the id lets the loaded building find its vision object again, instead of creating
    // another at the next unpacking.
    xfer.xferObjectID(m_visionObjectID);
}
