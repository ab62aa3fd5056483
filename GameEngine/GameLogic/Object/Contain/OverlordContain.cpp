/*
 * Runs a container that can carry a portable structure on top and then lets that structure act as
 * the container for later passengers. Boarding of such a structure sets m_redirect, and from then
 * on most questions and orders go through redirectTarget() to the contain module of the first
 * entry in m_contained. Without a redirect target most of them fall back to TransportContain.
 * Damage states, capture, death and deletion work on the container's own list instead, so death
 * and deletion clear the flag before they touch the rider itself.
 */
#include "GameEngine/GameLogic/Object/Contain/OverlordContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <vector>

void OverlordContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    TransportContainModuleData::buildFieldParse(chain);
    using D = OverlordContainModuleData;
    // The null row ends the table, so new fields go above it.
    static const FieldParse table[] = {
        {"PayloadTemplateName", &parseCarrierPayloadNames, nullptr, MODULE_DATA_OFFSET(D, payloadTemplateNames)},
        {"ExperienceSinkForRider", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, experienceSinkForRider)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

OverlordContain::OverlordContain(Thing* thing, const ModuleData* moduleData) : TransportContain(thing, moduleData) {}

void OverlordContain::onObjectCreated()
{
    createInitialPayload();
}

void OverlordContain::createInitialPayload()
{
    createCarrierPayload(*getObject(), *this, getData().payloadTemplateNames);
    setPayloadCreated();
}

// Yields null in three cases: no structure has boarded, the list is empty, or the first entry has
// no contain module. Callers must therefore handle null even while m_redirect is set. The first
// entry is taken to be the rider, so the order of m_contained matters.
ContainModuleInterface* OverlordContain::redirectTarget() const
{
    if (!m_redirect || m_contained.empty() || m_contained.front() == nullptr)
        return nullptr;
    return m_contained.front()->getContain();
}

// ---------------------------------------------------------------------------------------------
// Questions the rider answers while it carries a structure

bool OverlordContain::isGarrisonable() const
{
    const ContainModuleInterface* rider = redirectTarget();
    return rider != nullptr && rider->isGarrisonable();
}

bool OverlordContain::showsContentsInInterface() const
{
    const ContainModuleInterface* rider = redirectTarget();
    return rider != nullptr && rider->showsContentsInInterface();
}

// Without a redirect target the answer is no, unlike OpenContain's yes, so a rider that holds
// nobody itself is not put out on defection; onCapture moves it to the new owner's team instead.
bool OverlordContain::releasesPassengersOnDefection() const
{
    const ContainModuleInterface* rider = redirectTarget();
    return rider != nullptr && rider->releasesPassengersOnDefection();
}

int32_t OverlordContain::getContainMax() const
{
    const ContainModuleInterface* rider = redirectTarget();
    return rider != nullptr ? rider->getContainMax() : TransportContain::getContainMax();
}

// The rider itself is not counted while it answers: with a structure on top that holds 2 soldiers
// the result is 2, not 3. Code here that needs the container's own number reads m_contained
// directly.
uint32_t OverlordContain::getContainCount() const
{
    const ContainModuleInterface* rider = redirectTarget();
    return rider != nullptr ? rider->getContainCount() : TransportContain::getContainCount();
}

const std::list<Object*>* OverlordContain::getContainedItemsList() const
{
    const ContainModuleInterface* rider = redirectTarget();
    return rider != nullptr ? rider->getContainedItemsList() : TransportContain::getContainedItemsList();
}

void OverlordContain::iterateContained(ContainIterateFunc func, void* userData, bool reverse)
{
    if (ContainModuleInterface* rider = redirectTarget())
        rider->iterateContained(func, userData, reverse);
    else
        TransportContain::iterateContained(func, userData, reverse);
}

// The container's own passengers are not shown as pips; both outputs are still set to zero so that
// a caller does not read stale values.
bool OverlordContain::getPipInfo(int32_t& total, int32_t& full) const
{
    if (const ContainModuleInterface* rider = redirectTarget())
        return rider->getPipInfo(total, full);
    total = 0;
    full = 0;
    return false;
}

bool OverlordContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    const ContainModuleInterface* rider = redirectTarget();
    return rider != nullptr ? rider->isValidContainerFor(object, checkCapacity)
                            : TransportContain::isValidContainerFor(object, checkCapacity);
}

void OverlordContain::addToContain(Object* object)
{
    if (ContainModuleInterface* rider = redirectTarget())
        rider->addToContain(object);
    else
        TransportContain::addToContain(object);
}

void OverlordContain::addToContainList(Object* object)
{
    if (ContainModuleInterface* rider = redirectTarget())
        rider->addToContainList(object);
    else
        TransportContain::addToContainList(object);
}

void OverlordContain::removeFromContain(Object* object, bool exposeStealthUnits)
{
    if (ContainModuleInterface* rider = redirectTarget())
        rider->removeFromContain(object, exposeStealthUnits);
    else
        TransportContain::removeFromContain(object, exposeStealthUnits);
}

// With a redirect target this empties the rider but leaves the rider aboard, because
// removeFromContain is redirected as well. To put the rider out too, m_redirect has to be cleared
// first, as onDelete does.
void OverlordContain::removeAllContained(bool exposeStealthUnits)
{
    ContainModuleInterface* rider = redirectTarget();
    if (rider == nullptr) {
        TransportContain::removeAllContained(exposeStealthUnits);
        return;
    }
    // A copy: each removal takes its passenger off the rider's list.
    const std::list<Object*>* inside = rider->getContainedItemsList();
    const std::vector<Object*> passengers =
        inside != nullptr ? std::vector<Object*>(inside->begin(), inside->end()) : std::vector<Object*>();
    for (Object* passenger : passengers)
        removeFromContain(passenger, exposeStealthUnits);
}

void OverlordContain::killAllContained()
{
    if (ContainModuleInterface* rider = redirectTarget())
        rider->killAllContained();
}

// ---------------------------------------------------------------------------------------------
// Boarding and leaving

void OverlordContain::onContaining(Object* object, bool wasSelected)
{
    if (ContainModuleInterface* rider = redirectTarget()) {
        OpenContain::onContaining(object, wasSelected); // the overlord's SoundEnter
        rider->onContaining(object, wasSelected);
        return;
    }
    TransportContain::onContaining(object, wasSelected);
    if (object == nullptr || !isPortableStructure(*object))
        return;
    // Set only after the base handled the boarding, so the structure itself is entered as a
    // passenger of this container and only later entrants are redirected.
    m_redirect = true;
    // Experience the rider earns is credited to the container through its object ID.
    if (getData().experienceSinkForRider && object->getExperienceTracker() != nullptr)
        object->getExperienceTracker()->setExperienceSink(getObject()->getID());
    // The rider stands visibly on top, so it has to take on the stealth of a container that is
    // already hidden.
    if (getObject()->testStatus(OBJECT_STATUS_STEALTHED) && object->getStealth() != nullptr)
        object->getStealth()->grantStealth(true, 0);
}

void OverlordContain::onRemoving(Object* object)
{
    if (ContainModuleInterface* rider = redirectTarget()) {
        OpenContain::onRemoving(object);
        rider->onRemoving(object);
        return;
    }
    TransportContain::onRemoving(object);
}

// ---------------------------------------------------------------------------------------------
// The rider

bool OverlordContain::isEnclosingContainerFor(const Object* object) const
{
    // The rider rides visibly on top; everything else is inside.
    return m_contained.empty() || object != m_contained.front();
}

// A passenger that is found must be infantry or a portable structure; an ID that resolves to
// nothing skips this test. Nobody fires while the container is itself inside another one. The base
// is then asked without an ID, since the kind has been judged here.
bool OverlordContain::isPassengerAllowedToFire(ObjectID passenger) const
{
    static const KindOfType infantry = LogicHelpers::kindOf("INFANTRY");
    const Object* object =
        passenger != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(passenger) : nullptr;
    if (object != nullptr && !object->hasKindOf(infantry) && !isPortableStructure(*object))
        return false;
    if (getObject()->getContainedBy() != nullptr)
        return false;
    return TransportContain::isPassengerAllowedToFire(INVALID_ID);
}

Object* OverlordContain::getRiderObject() const
{
    return m_contained.empty() ? nullptr : m_contained.front();
}

void OverlordContain::flashRiderAsSelected()
{
    if (TheLogicToClient == nullptr)
        return;
    for (Object* passenger : m_contained)
        if (isPortableStructure(*passenger))
            TheLogicToClient->drawableFlashAsSelected(passenger->getDrawable());
}

// ---------------------------------------------------------------------------------------------
// Damage, death, deletion and capture

void OverlordContain::onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState,
                                              BodyDamageType newState)
{
    TransportContain::onBodyDamageStateChange(damage, oldState, newState);
    // Rubble is not passed on, as onDie deals with the rider's end. The size is that of the
    // container's own list, so it stays 1 however many soldiers the rider holds.
    if (newState == BODY_RUBBLE || m_contained.size() != 1)
        return;
    if (BodyModuleInterface* body = m_contained.front()->getBodyModule())
        body->setDamageState(newState);
}

void OverlordContain::onDie(const DamageInfo& damage)
{
    // The structure on top dies first; its own death handling deals with its occupants.
    if (redirectTarget() != nullptr) {
        // Cleared before the kill so that calls made back into this container while the rider dies
        // act on its own list and not on the dying structure.
        m_redirect = false;
        m_contained.front()->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    }
    OpenContain::onDie(damage);
}

// The order matters: the rider's passengers leave first, then the flag is cleared, and only then
// does removeAllContained reach the rider itself. With the flag still set, the second call would
// walk the rider's emptied list and leave the rider aboard for OpenContain::onDelete, which
// destroys whoever is still inside.
void OverlordContain::onDelete()
{
    if (ContainModuleInterface* rider = redirectTarget()) {
        rider->removeAllContained(false);
        m_redirect = false;
        removeAllContained(false);
    }
    OpenContain::onDelete();
}

void OverlordContain::onCapture(Player* oldOwner, Player* newOwner)
{
    (void)oldOwner;
    // Does not depend on m_redirect, so a rider without a contain module changes sides too.
    // Without a new owner the rider keeps its team.
    if (Object* rider = getRiderObject(); rider != nullptr && newOwner != nullptr)
        rider->setTeam(newOwner->getDefaultTeam());
}

void OverlordContain::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    TransportContain::xfer(xfer);
    // Saved because only boarding sets it, and loading restores passengers from their IDs. Until
    // loadPostProcess has resolved those, the flag can be set over an empty list, which
    // redirectTarget() allows for. The read order is the write order, so a new field goes after
    // this one with a higher version.
    xfer.xferBool(m_redirect);
}
