/*
 * Splits what comes aboard into two paths. Both ways of adding first offer the object to
 * takeAsPortableStructure, which records one structure by id and keeps it out of m_contained;
 * everything else goes on to TransportContain. Because the structure is not in that list,
 * movement, damage state, death, deletion and capture each reach it separately through
 * getRiderObject. That lookup is made afresh each time, so a structure that no longer exists
 * simply comes back as null.
 */
#include "GameEngine/GameLogic/Object/Contain/HelixContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// The weapon-bonus condition GARRISONED.
constexpr int32_t HELIX_RIDER_BONUS_GARRISONED = 0;

// Gives null for INVALID_ID and when there is no game logic, so callers need only one null test.
Object* objectOf(ObjectID id)
{
    return id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

} // namespace

void HelixContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    TransportContainModuleData::buildFieldParse(chain);
    using D = HelixContainModuleData;
    static const FieldParse table[] = {
        {"PayloadTemplateName", &parseCarrierPayloadNames, nullptr, MODULE_DATA_OFFSET(D, payloadTemplateNames)},
        {"ShouldDrawPips", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, shouldDrawPips)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

HelixContain::HelixContain(Thing* thing, const ModuleData* moduleData) : TransportContain(thing, moduleData) {}

void HelixContain::onObjectCreated()
{
    createInitialPayload();
}

void HelixContain::createInitialPayload()
{
    createCarrierPayload(*getObject(), *this, getData().payloadTemplateNames);
    setPayloadCreated();
}

// False means the object was not taken and the caller must treat it as an ordinary passenger. The
// id doubles as the occupied flag: INVALID_ID is the only state in which a structure is accepted.
bool HelixContain::takeAsPortableStructure(Object* object)
{
    if (object == nullptr || !isPortableStructure(*object) || m_portableStructureID != INVALID_ID)
        return false;
    m_portableStructureID = object->getID();
    object->onContainedBy(getObject());
    return true;
}

bool HelixContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    // A structure is judged by the free place on top alone; checkCapacity and the transport's slot
    // rules do not apply to it.
    if (object != nullptr && isPortableStructure(*object))
        return m_portableStructureID == INVALID_ID;
    return TransportContain::isValidContainerFor(object, checkCapacity);
}

void HelixContain::addToContain(Object* object)
{
    if (!takeAsPortableStructure(object))
        TransportContain::addToContain(object);
}

void HelixContain::addToContainList(Object* object)
{
    if (!takeAsPortableStructure(object))
        TransportContain::addToContainList(object);
}

void HelixContain::removeFromContain(Object* object, bool exposeStealthUnits)
{
    // The structure keeps the helix as its recorded container; only the helix forgets it.
    if (object != nullptr && m_portableStructureID != INVALID_ID && object->getID() == m_portableStructureID) {
        m_portableStructureID = INVALID_ID;
        return;
    }
    TransportContain::removeFromContain(object, exposeStealthUnits);
}

bool HelixContain::isEnclosingContainerFor(const Object* object) const
{
    // Passengers are enclosed, the structure on top is not. A null object asks about the helix in
    // general and gets true.
    return object == nullptr || object->getID() != m_portableStructureID;
}

Object* HelixContain::getRiderObject() const
{
    return objectOf(m_portableStructureID);
}

void HelixContain::flashRiderAsSelected()
{
    if (Object* rider = getRiderObject(); rider != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->drawableFlashAsSelected(rider->getDrawable());
}

bool HelixContain::isPassengerAllowedToFire(ObjectID passenger) const
{
    static const KindOfType infantry = LogicHelpers::kindOf("INFANTRY");
    // While the helix is itself inside a container nobody aboard may fire, the structure included,
    // so this test comes first.
    if (getObject()->getContainedBy() != nullptr)
        return false;
    // The INVALID_ID test matters when no structure is aboard: m_portableStructureID is then
    // INVALID_ID too, and an invalid passenger id would otherwise match it and be allowed to fire.
    if (passenger != INVALID_ID && passenger == m_portableStructureID)
        return true;
    const Object* object = objectOf(passenger);
    if (object == nullptr)
        return false;
    // Other passengers must be infantry and also pass the transport's own rule.
    return object->hasKindOf(infantry) && TransportContain::isPassengerAllowedToFire(passenger);
}

bool HelixContain::getPipInfo(int32_t& total, int32_t& full) const
{
    if (getData().shouldDrawPips)
        return TransportContain::getPipInfo(total, full);
    // Both outputs are set even when no pips are drawn, so a caller that ignores the result still
    // reads zeros.
    total = 0;
    full = 0;
    return false;
}

void HelixContain::onContaining(Object* object, bool wasSelected)
{
    TransportContain::onContaining(object, wasSelected);
    if (object == nullptr)
        return;
    // The bonus and the held state set here are undone in onRemoving; a change to one needs the
    // same change in the other.
    object->setWeaponBonusCondition(HELIX_RIDER_BONUS_GARRISONED);
    object->setDisabled(DISABLED_HELD);
    // Something boarding a stealthed helix as a structure is given stealth as well, so that it
    // does not show the helix's place.
    if (isPortableStructure(*object) && getObject()->testStatus(OBJECT_STATUS_STEALTHED) &&
        object->getStealth() != nullptr)
        object->getStealth()->grantStealth(true, 0);
}

void HelixContain::onRemoving(Object* object)
{
    TransportContain::onRemoving(object);
    if (object == nullptr)
        return;
    object->clearWeaponBonusCondition(HELIX_RIDER_BONUS_GARRISONED);
    object->clearDisabled(DISABLED_HELD);
}

void HelixContain::redeployOccupants()
{
    Coord3D position = *getObject()->getPosition();
    // A helix at height 100 puts its passengers at 108. The structure is not in m_contained and is
    // placed by update instead.
    position.z += REDEPLOY_HEIGHT;
    for (Object* passenger : m_contained)
        passenger->setPosition(position);
}

UpdateSleepTime HelixContain::update()
{
    // The structure is not attached to the helix; it follows only because its position and facing
    // are copied here on each update.
    if (Object* rider = getRiderObject()) {
        rider->setPosition(*getObject()->getPosition());
        rider->setFacingAngle(getObject()->getOrientation());
    }
    return TransportContain::update();
}

void HelixContain::onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState)
{
    TransportContain::onBodyDamageStateChange(damage, oldState, newState);
    // Rubble is not passed on: the structure's end comes from onDie, which kills it properly
    // instead of only changing how damaged it looks.
    if (newState == BODY_RUBBLE)
        return;
    if (Object* rider = getRiderObject(); rider != nullptr && rider->getBodyModule() != nullptr)
        rider->getBodyModule()->setDamageState(newState);
}

void HelixContain::onDie(const DamageInfo& damage)
{
    if (Object* rider = getRiderObject())
        rider->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    OpenContain::onDie(damage);
}

void HelixContain::onDelete()
{
    if (Object* rider = getRiderObject(); rider != nullptr && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(rider);
    OpenContain::onDelete();
}

void HelixContain::onCapture(Player* oldOwner, Player* newOwner)
{
    // Without a new owner there is no team to join, so the structure keeps its present one while
    // the base class still handles the capture.
    if (Object* rider = getRiderObject(); rider != nullptr && newOwner != nullptr)
        rider->setTeam(newOwner->getDefaultTeam());
    TransportContain::onCapture(oldOwner, newOwner);
}

void HelixContain::xfer(Xfer& xfer)
{
    // The version is written out by hand here because the structure's id stands between it and the
    // base part; this order is the save format. A version 1 save has no id, so loading one clears
    // the field rather than keeping an old value.
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    if (version >= 2)
        xfer.xferObjectID(m_portableStructureID);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_portableStructureID = INVALID_ID;
    TransportContain::xfer(xfer);
}

void HelixContain::loadPostProcess()
{
    TransportContain::loadPostProcess();
    // The id is checked only now, since the structure may be loaded after the helix and could not
    // be found yet during xfer.
    if (m_portableStructureID != INVALID_ID && objectOf(m_portableStructureID) == nullptr)
        throw SAVE_CODE_INVALID_DATA;
}
