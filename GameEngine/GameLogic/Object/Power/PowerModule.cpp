/*
 * Keeps one power's clock as an absolute logic frame, either in the module itself or, for a shared
 * timer, in the controlling player, and carries out an initiation when asked. The constructor
 * starts the first recharge, and onSpecialPowerCreation starts it again. The four do-forms all run
 * through initiate, which offers the power to the update modules and then, in most setups, calls
 * markSpecialPowerTriggered to announce, place the viewer and recharge, in that order. Values are
 * read through the template's final override, while the player's shared clocks and the update
 * modules are keyed by the template the module data names.
 */
#include "GameEngine/GameLogic/Object/Power/PowerModule.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/TestAids.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/LifetimeUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cmath>

namespace {

// The first "superweapon launched" announcer message (own particle cannon); own, ally and enemy
// follow in threes for the cannon, the nuke and the missile storm.
constexpr int32_t EVA_SUPERWEAPON_LAUNCHED_OWN_PARTICLECANNON = 11;
constexpr int32_t EVA_SUPERWEAPON_LAUNCHED_OWN_GPS_SCRAMBLER = 47;
constexpr int32_t EVA_SUPERWEAPON_LAUNCHED_OWN_SNEAK_ATTACK = 50;

// The announcer message of a power kind for the local player's relation (0 own, 1 ally, 2 enemy);
// -1 for a kind that is not announced.
int32_t launchAnnouncement(int32_t type, int32_t relation)
{
    // The first three groups interleave: relation steps by three and the kind adds 0, 1 or 2, so
    // type 57 seen by an ally gives 11 + 3 + 1 = 15. The last two groups have a block each, so
    // there the relation is added directly: type 61 seen by an enemy gives 47 + 2 = 49.
    switch (type) {
    case 36: // particle uplink cannons
    case 54:
    case 64: return EVA_SUPERWEAPON_LAUNCHED_OWN_PARTICLECANNON + relation * 3;
    case 8: // neutron missiles
    case 57:
    case 65: return EVA_SUPERWEAPON_LAUNCHED_OWN_PARTICLECANNON + relation * 3 + 1;
    case 15: // missile storm
        return EVA_SUPERWEAPON_LAUNCHED_OWN_PARTICLECANNON + relation * 3 + 2;
    case 43: // GPS scramblers
    case 61: return EVA_SUPERWEAPON_LAUNCHED_OWN_GPS_SCRAMBLER + relation;
    case 45: return EVA_SUPERWEAPON_LAUNCHED_OWN_SNEAK_ATTACK + relation;
    default: return -1;
    }
}

const KindOfType& structureKind()
{
    // Looked up on the first call and kept, so the name is not resolved during static
    // initialisation.
    static const KindOfType kind = KindOfMaskType::bitOf("STRUCTURE");
    return kind;
}

// Plays a sound either attached to an object or at a fixed position; position is used only when
// attachedTo is null and must then be valid. A negative playerIndex leaves the event's player as
// it was, and a sound without a name is skipped.
void queueSound(const AudioEventRTS& sound, const Object* attachedTo, const Coord3D* position, int32_t playerIndex)
{
    if (TheLogicAudioQueue == nullptr || sound.getEventName().isEmpty())
        return;
    // The event is changed below, so it works on a copy and leaves the definition's sound as it
    // is.
    AudioEventRTS event(sound);
    if (attachedTo != nullptr)
        event.attachToObject(attachedTo->getID());
    else
        event.setPosition(position);
    if (playerIndex >= 0)
        event.setPlayerIndex(playerIndex);
    TheLogicAudioQueue->addAudioEvent(event);
}

} // namespace

void SpecialPowerModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The offsets count from SpecialPowerModuleData, which the kinds' data classes derive from; a
    // kind calls this function first and then adds its own table.
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr,
         MODULE_DATA_OFFSET(SpecialPowerModuleData, specialPower)},
        {"UpdateModuleStartsAttack", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(SpecialPowerModuleData, updateModuleStartsAttack)},
        {"StartsPaused", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(SpecialPowerModuleData, startsPaused)},
        {"InitiateSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(SpecialPowerModuleData, initiateSound)},
        {"ScriptedSpecialPowerOnly", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(SpecialPowerModuleData, scriptedSpecialPowerOnly)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

SpecialPowerModule::SpecialPowerModule(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData)
{
    const Object* object = getObject();
    const SpecialPowerTemplate* held = power();
    // An object still under construction keeps ready frame 0 here and gets its recharge from
    // onSpecialPowerCreation. A shared power is skipped because its clock belongs to the player.
    // Created at frame 100 with a reload of 900, the power is ready at frame 1000.
    if (object != nullptr && !object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) && !isShared() && !hasNoCooldown() &&
        held != nullptr && object->getControllingPlayer() != nullptr)
        m_readyFrame = now() + held->definition().reloadTime;
    // Must follow the ready frame, because the first pause records the percentage computed from
    // it.
    if (data().startsPaused)
        pauseCountdown(true);
    // A true isShared implies that held is not null, so it can be read here without another test.
    if (m_pauseCount == 0 && isShared() && held->definition().publicTimer)
        showPublicTimer(true);
}

const SpecialPowerTemplate* SpecialPowerModule::power() const
{
    return data().specialPower != nullptr ? data().specialPower->finalOverride() : nullptr;
}

bool SpecialPowerModule::isShared() const
{
    return power() != nullptr && power()->definition().sharedSyncedTimer;
}

bool SpecialPowerModule::hasNoCooldown() const
{
    const Object* object = getObject();
    const auto* player =
        object != nullptr ? dynamic_cast<const ProductionPlayer*>(object->getControllingPlayer()) : nullptr;
    // A player that is not a ProductionPlayer has no test-aid flags and so has normal cooldowns.
    if (player == nullptr)
        return false;
    const uint8_t flags = static_cast<uint8_t>(player->getTestAidFlags());
    return hasNoCooldownTestAidFlags(&flags);
}

uint32_t SpecialPowerModule::now() const
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

bool SpecialPowerModule::isModuleForPower(const SpecialPowerTemplate* power) const
{
    // Compares the pointer with the template named in the module data, not with its final
    // override, so callers must pass that same template.
    return power != nullptr && power == data().specialPower;
}

bool SpecialPowerModule::isReady() const
{
    // The order of the tests decides: a player without cooldowns is ready even while paused, and a
    // shared power follows the player's clock whatever this module's pause count says. The pause
    // still holds for both, because initiate tests the count itself.
    if (hasNoCooldown())
        return true;
    const Object* object = getObject();
    Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (player != nullptr && isShared())
        return now() >= player->getOrStartSpecialPowerReadyFrame(data().specialPower);
    if (m_pauseCount != 0)
        return false;
    return now() >= m_readyFrame;
}

uint32_t SpecialPowerModule::getReadyFrame() const
{
    const Object* object = getObject();
    Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (player != nullptr && isShared())
        return player->getOrStartSpecialPowerReadyFrame(data().specialPower);
    if (m_pauseCount <= 0 && (object == nullptr || !object->isDisabled()))
        return m_readyFrame;
    // While paused, the answer moves on with the current frame, so the remaining time stays
    // constant: ready at 1000 and paused at 400, it answers 1100 at frame 500, still 600 frames
    // away.
    return now() + m_readyFrame - m_pauseFrame;
}

float SpecialPowerModule::getPercentReady() const
{
    // Comes before the readiness test, which can be true during a pause for a shared power. The
    // exact comparison works because a ready power is recorded as the literal 1.0f.
    if (m_pauseCount > 0 && m_pausedPercent == 1.0f)
        return PAUSED_FULL_PERCENT;
    if (hasNoCooldown() || isReady())
        return 1.0f;
    if (m_pauseCount > 0)
        return m_pausedPercent;
    const SpecialPowerTemplate* held = power();
    if (held == nullptr)
        return 0.0f;
    uint32_t readyFrame = m_readyFrame;
    const Object* object = getObject();
    if (Player* player = object != nullptr ? object->getControllingPlayer() : nullptr; player != nullptr && isShared())
        readyFrame = player->getOrStartSpecialPowerReadyFrame(data().specialPower);
    const uint32_t reload = held->definition().reloadTime;
    if (reload == 0)
        return 0.0f; // not ready (a script pushed the ready frame on) and no reload time to measure by
    // The power is not ready at this point, so readyFrame lies after now and the unsigned
    // difference cannot wrap. With a reload of 900 and 300 frames to go this gives about 0.67.
    return 1.0f - static_cast<float>(readyFrame - now()) / static_cast<float>(reload);
}

AsciiString SpecialPowerModule::getPowerName() const
{
    return power() != nullptr ? power()->getName() : AsciiString();
}

ScienceType SpecialPowerModule::getRequiredScience() const
{
    return power() != nullptr ? power()->getRequiredScience() : SCIENCE_INVALID;
}

// Counts a full reload from the current frame. Without cooldowns, a template or a player, the old
// ready frame stays.
void SpecialPowerModule::startPowerRecharge()
{
    const Object* object = getObject();
    Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (hasNoCooldown() || power() == nullptr || player == nullptr)
        return;
    if (isShared())
        player->resetSpecialPowerReadyFrame(data().specialPower);
    else
        m_readyFrame = now() + power()->definition().reloadTime;
}

void SpecialPowerModule::onSpecialPowerCreation()
{
    startPowerRecharge();
    const Object* object = getObject();
    Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (player != nullptr && isShared()) {
        // Comes after startPowerRecharge on purpose: it replaces the shared recharge just begun,
        // so a shared power is ready at once when its holder is created. An unshared one keeps the
        // full reload.
        player->setSpecialPowerReadyFrame(data().specialPower, now());
        m_readyFrame = player->getOrStartSpecialPowerReadyFrame(data().specialPower);
    }
    if (data().startsPaused)
        pauseCountdown(true);
    // Unlike the constructor, this also shows the timer of an unshared power and does not look at
    // the pause count.
    if (power() != nullptr && power()->definition().publicTimer)
        showPublicTimer(true);
}

void SpecialPowerModule::setReadyFrame(uint32_t frame)
{
    m_readyFrame = frame;
    // Restarts the pause measurement, so that a running pause adds only the time after this call.
    // Paused at 400, set to 1000 at frame 500 and unpaused at 600, the power is ready at 1100, not
    // 1200.
    m_pauseFrame = now();
}

void SpecialPowerModule::pauseCountdown(bool pause)
{
    if (pause) {
        if (m_pauseCount == 0) {
            m_pauseFrame = now();
            // Must be taken before the count goes up: once it is above zero, getPercentReady
            // answers from m_pausedPercent itself. Nested pauses leave both recorded values alone.
            m_pausedPercent = getPercentReady();
        }
        ++m_pauseCount;
        return;
    }
    // A surplus unpause is ignored, which keeps the count from going negative; xfer rejects a
    // negative one.
    if (m_pauseCount <= 0)
        return;
    // Only the last unpause moves the clock, by the length of the whole pause: paused at 400 and
    // released at 550, a ready frame of 1000 becomes 1150.
    if (--m_pauseCount == 0)
        m_readyFrame += now() - m_pauseFrame;
}

bool SpecialPowerModule::initiate(Object* target, const Coord3D* location, const Waypoint* path,
                                  uint32_t commandOptions)
{
    const Object* object = getObject();
    if (m_pauseCount > 0 || object == nullptr || object->isDisabled())
        return false;
    initiateIntentToDoSpecialPower(target, location, path, commandOptions);
    // The answer is true although nothing has been announced or recharged yet; that waits for the
    // update module's call to markSpecialPowerTriggered.
    if (data().updateModuleStartsAttack)
        return true;
    markSpecialPowerTriggered(location);
    return true;
}

bool SpecialPowerModule::doSpecialPower(uint32_t commandOptions)
{
    return initiate(nullptr, nullptr, nullptr, commandOptions);
}

bool SpecialPowerModule::doSpecialPowerAtObject(Object* target, uint32_t commandOptions)
{
    // The target's position serves only the announcement and the view object. A null target still
    // initiates, without a location.
    return initiate(target, target != nullptr ? target->getPosition() : nullptr, nullptr, commandOptions);
}

bool SpecialPowerModule::doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions)
{
    (void)facing;
    return initiate(nullptr, position, nullptr, commandOptions);
}

bool SpecialPowerModule::doSpecialPowerUsingWaypoints(const Waypoint* path, uint32_t commandOptions)
{
    return initiate(nullptr, nullptr, path, commandOptions);
}

void SpecialPowerModule::markSpecialPowerTriggered(const Coord3D* location)
{
    announceSpecialPower(location);
    createViewObject(location);
    startPowerRecharge();
}

void SpecialPowerModule::initiateIntentToDoSpecialPower(const Object* target, const Coord3D* location,
                                                        const Waypoint* path, uint32_t commandOptions)
{
    Object* object = getObject();
    // Only the at-object form hands the update modules a target; the others hand a location.
    const Coord3D* handedLocation = target != nullptr ? nullptr : location;
    // The first update module that passes its science test and accepts the power ends the search,
    // so module order decides which one gets it.
    for (BehaviorModule* module : object->getModules()) {
        SpecialPowerUpdateInterface* update = module->getSpecialPowerUpdate();
        if (update != nullptr && update->doesSpecialPowerUpdatePassScienceTest() &&
            update->initiateIntentToDoSpecialPower(data().specialPower, target, handedLocation, path, commandOptions))
            break;
    }
    // Counted for every initiation that gets this far, whether or not an update module accepted
    // it.
    if (Player* player = object->getControllingPlayer())
        player->addAcademySpecialPowerUsed(data().specialPower);
}

void SpecialPowerModule::announceSpecialPower(const Coord3D* location)
{
    const Object* object = getObject();
    const SpecialPowerTemplate* held = power();
    if (held == nullptr)
        return;
    Player* owner = object->getControllingPlayer();
    const int32_t ownerIndex = owner != nullptr ? owner->getPlayerIndex() : -1;
    if (TheScriptEngine != nullptr)
        TheScriptEngine->notifyOfTriggeredSpecialPower(ownerIndex, held->getName(), object->getID());
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    if (TheLogicToClient != nullptr && local != nullptr) {
        // Anyone who is not an enemy, neutrals included, hears the ally message.
        const int32_t relation = local == owner ? 0 : local->relationWithTeam(object->getTeam()) != ENEMIES ? 1 : 2;
        if (const int32_t message = launchAnnouncement(held->getSpecialPowerType(), relation); message >= 0)
            TheLogicToClient->evaSetShouldPlay(message);
    }
    // Two separate sounds: this one follows the object and sets no player, the next is fixed at
    // the target and carries the owner's index.
    queueSound(held->definition().initiateSound, object, nullptr, -1);
    if (location != nullptr)
        queueSound(held->definition().initiateAtLocationSound, nullptr, location, ownerIndex);
}

// Does nothing if the template's range or duration is zero. Otherwise the viewer joins the default
// team of the object's player and clears shroud around the location.
void SpecialPowerModule::createViewObject(const Coord3D* location)
{
    const SpecialPowerTemplate* held = power();
    // An initiation without a location has nowhere to look.
    if (held == nullptr || location == nullptr || held->definition().viewObjectRange == 0.0f ||
        held->definition().viewObjectDuration == 0 || TheThingFactory == nullptr || TheWritableGlobalData == nullptr)
        return;
    const ThingTemplate* viewType = TheThingFactory->findTemplateByName(TheWritableGlobalData->specialPowerViewObject);
    Player* player = getObject()->getControllingPlayer();
    if (viewType == nullptr || player == nullptr)
        return;
    Object* viewer = TheThingFactory->createObject(viewType, player->getDefaultTeam());
    if (viewer == nullptr)
        return;
    viewer->setPosition(*location);
    viewer->setShroudClearingRange(held->definition().viewObjectRange);
    const uint32_t duration = held->definition().viewObjectDuration;
    for (BehaviorModule* module : viewer->getModules())
        if (auto* deletion = dynamic_cast<DeletionUpdate*>(module)) {
            // Equal lower and upper bounds leave no spread, so the viewer lives exactly the
            // configured duration.
            deletion->setLifetimeRange(duration, duration);
            break;
        }
}

void SpecialPowerModule::showPublicTimer(bool add)
{
    const Object* object = getObject();
    const SpecialPowerTemplate* held = power();
    Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (held == nullptr || player == nullptr || TheLogicToClient == nullptr)
        return;
    if (add) {
        // Only adding tests for a structure; removal is sent for any object with a player.
        if (object->hasKindOf(structureKind()))
            TheLogicToClient->uiAddSuperweapon(player->getPlayerIndex(), held->getName(), object->getID(), held);
    } else {
        TheLogicToClient->uiRemoveSuperweapon(player->getPlayerIndex(), held->getName(), object->getID(), held);
    }
}

void SpecialPowerModule::onDelete()
{
    if (power() != nullptr && power()->definition().publicTimer)
        showPublicTimer(false);
}

void SpecialPowerModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
    xfer.xferUnsignedInt(m_readyFrame);
    xfer.xferInt(m_pauseCount);
    // Checked as soon as it is read, since a negative count would pass neither the "paused" nor
    // the "not paused" tests used above.
    if (m_pauseCount < 0)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferUnsignedInt(m_pauseFrame);
    xfer.xferReal(m_pausedPercent);
    if (!std::isfinite(m_pausedPercent))
        throw XFER_STATUS_BAD_VALUE;
}

void SpecialPowerModule::loadPostProcess()
{
    BehaviorModule::loadPostProcess();
    // The constructor decided on the timer before the saved pause count was known, so the decision
    // is made again here, once the loaded values are in place.
    if (m_pauseCount == 0 && isShared() && power()->definition().publicTimer)
        showPublicTimer(true);
}
