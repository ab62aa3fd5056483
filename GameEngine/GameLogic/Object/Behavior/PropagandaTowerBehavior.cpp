/*
 * Keeps a list of nearby allies and refreshes a weapon bonus and a heal on them. update() first
 * decides whether the tower works at all, lets pulse() rebuild the list once the delay has passed,
 * then runs applyEffect() over the list. The nodes hold ids rather than pointers, so each use
 * looks the object up again and copes with one that has gone. removeAllInfluence() has to take the
 * conditions off before the nodes are freed, because the list is the tower's only record of whom
 * it reached.
 */
#include "GameEngine/GameLogic/Object/Behavior/PropagandaTowerBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <memory>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
using LogicHelpers::isLocalPlayer;
using LogicHelpers::kindOf;

// Logic frames to the second: the heal rate's divisor.
constexpr float TOWER_FRAMES_PER_SECOND = 30.0f;

// One of the four kinds is enough. update() drops a tracked object that has none of them.
bool countsForScore(const Object& object)
{
    // Static, so the kind names are looked up on the first call only.
    static const KindOfType kinds[] = {kindOf("SCORE"), kindOf("SCORE_CREATE"), kindOf("SCORE_DESTROY"),
                                       kindOf("MP_COUNT_FOR_VICTORY")};
    return std::any_of(std::begin(kinds), std::end(kinds), [&](KindOfType kind) { return object.hasKindOf(kind); });
}

// A stealthed object that has been detected counts as visible.
bool isHidden(const Object& object)
{
    return object.testStatus(OBJECT_STATUS_STEALTHED) && !object.testStatus(OBJECT_STATUS_DETECTED);
}

} // namespace

void PropagandaTowerBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = PropagandaTowerBehaviorModuleData;
    static const FieldParse table[] = {
        {"Radius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, radius)},
        {"DelayBetweenUpdates", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, delayBetweenUpdates)},
        {"HealPercentEachSecond", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, healPercentEachSecond)},
        {"UpgradedHealPercentEachSecond", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(D, upgradedHealPercentEachSecond)},
        {"PulseFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, pulseFX)},
        {"UpgradedPulseFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, upgradedPulseFX)},
        {"UpgradeRequired", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, upgradeRequired)},
        {"AffectsSelf", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, affectsSelf)},
        {nullptr, nullptr, nullptr, 0},
    };
    // Offset 0, because the table's offsets already count from the start of the module data.
    chain.add(table, 0);
}

PropagandaTowerBehavior::PropagandaTowerBehavior(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    // Awake from the start: update() itself polls for the end of construction and for the next
    // pulse.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

PropagandaTowerBehavior::~PropagandaTowerBehavior()
{
    // Frees the nodes only. The conditions on the tracked objects are taken off earlier, by
    // onDie() or onDelete().
    clearTracked();
}

// Leaves the objects' conditions alone, so a caller that wants those gone must clear them first.
// Ends with a null head, so a second call does nothing.
void PropagandaTowerBehavior::clearTracked()
{
    while (m_tracked != nullptr) {
        // Read before the delete, since the node's memory is gone afterwards.
        ObjectTracker* next = m_tracked->next;
        delete m_tracked;
        m_tracked = next;
    }
}

std::vector<ObjectID> PropagandaTowerBehavior::getTrackedIDs() const
{
    std::vector<ObjectID> ids;
    for (const ObjectTracker* node = m_tracked; node != nullptr; node = node->next)
        ids.push_back(node->id);
    return ids;
}

void PropagandaTowerBehavior::onObjectCreated()
{
    const AsciiString& name = getData().upgradeRequired;
    // Resolved once here. With an empty name the pointer stays null and playerHasUpgrade() answers
    // false.
    m_upgrade = name.isEmpty() || TheUpgradeCenter == nullptr ? nullptr : TheUpgradeCenter->findUpgrade(name);
}

void PropagandaTowerBehavior::onCapture(Player*, Player* newOwner)
{
    // The neutral player gets a sleeping tower with no influence. A later capture by another
    // player takes the other branch, which wakes it again.
    if (newOwner != nullptr && ThePlayerList != nullptr && newOwner == ThePlayerList->getNeutralPlayer()) {
        removeAllInfluence();
        setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
    } else {
        setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
    }
}

bool PropagandaTowerBehavior::playerHasUpgrade() const
{
    const Player* player = getObject()->getControllingPlayer();
    return m_upgrade != nullptr && player != nullptr && player->hasUpgradeComplete(m_upgrade);
}

// An id whose object no longer exists is skipped. With an empty list nothing happens, so
// onDelete() may follow onDie().
void PropagandaTowerBehavior::removeAllInfluence()
{
    for (const ObjectTracker* node = m_tracked; node != nullptr; node = node->next)
        if (Object* object = findObject(node->id))
            applyEffect(*object, false);
    clearTracked();
}

UpdateSleepTime PropagandaTowerBehavior::update()
{
    Object* tower = getObject();
    // Stays awake without pulsing, so the tower starts working on the first update after
    // construction ends.
    if (tower->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return UPDATE_SLEEP_NONE;
    if (tower->testStatus(OBJECT_STATUS_SOLD)) {
        removeAllInfluence();
        return UPDATE_SLEEP_FOREVER;
    }
    // Only stops the updates; taking the conditions off at death is the work of onDie().
    if (tower->isEffectivelyDead())
        return UPDATE_SLEEP_FOREVER;
    const Object* container = tower->getContainedBy();
    // The mask drops the HELD bit, so a tower that is merely held carries on while another
    // disabling bit stops it. One container around the tower is accepted, a container inside a
    // container is not. The tower stays awake to notice when the state ends, which needs update()
    // to run while disabled.
    if ((tower->getDisabledFlags() & ~(1u << DISABLED_HELD)) != 0 ||
        (container != nullptr && container->getContainedBy() != nullptr)) {
        removeAllInfluence();
        return UPDATE_SLEEP_NONE;
    }
    const uint32_t now = currentFrame();
    // With a delay of 60 and a last pulse at frame 100, the next comes at frame 160. The unsigned
    // difference also stays right if the frame counter wraps.
    if (now - m_lastPulseFrame >= getData().delayBetweenUpdates) {
        pulse();
        m_lastPulseFrame = now;
    }
    // `link` points at the pointer that leads to the current node, so the head and a middle node
    // are unlinked the same way.
    ObjectTracker** link = &m_tracked;
    while (*link != nullptr) {
        Object* object = findObject((*link)->id);
        if (object != nullptr && countsForScore(*object)) {
            applyEffect(*object, true);
            link = &(*link)->next;
        } else {
            // Kept aside because the next line overwrites the last pointer to the node.
            ObjectTracker* gone = *link;
            *link = gone->next;
            delete gone;
        }
    }
    return UPDATE_SLEEP_NONE;
}

// Plays the effect, searches, takes the conditions from objects that left, then replaces the list.
// Newcomers get their bonus and heal from the loop in update() that follows in the same frame.
void PropagandaTowerBehavior::pulse()
{
    Object* tower = getObject();
    const Data& data = getData();
    bool upgraded = false;
    // An object upgrade is looked up on the tower itself, other types on the controlling player.
    if (m_upgrade != nullptr)
        upgraded = m_upgrade->getUpgradeType() == UPGRADE_TYPE_OBJECT ? tower->hasUpgrade(m_upgrade->getUpgradeMask())
                                                                      : playerHasUpgrade();

    const bool local = isLocalPlayer(tower->getControllingPlayer());
    bool effectShows = true;
    if (const Object* container = tower->getContainedBy()) {
        // For other players a hidden container also hides the pulse of the tower inside it; the
        // owner still sees it.
        if (!local)
            effectShows = !isHidden(*container);
        static const KindOfType vehicle = kindOf("VEHICLE");
        static const KindOfType portable = kindOf("PORTABLE_STRUCTURE");
        // A vehicle that is no portable structure does not pulse from inside a container: it skips
        // both effect and search.
        if ((tower->hasKindOf(vehicle) && !tower->hasKindOf(portable)) || container->getContainedBy() != nullptr)
            return;
    }
    if ((local || !isHidden(*tower)) && effectShows && TheLogicToClient != nullptr)
        if (const FXList* fx = upgraded ? data.upgradedPulseFX : data.pulseFX)
            TheLogicToClient->playFXListAtObject(fx, tower->getID(), INVALID_ID);

    std::vector<ObjectID> found;
    if (ThePartitionManager != nullptr) {
        PartitionFilterRelationship allies(*tower, PartitionFilterRelationship::ALLOW_ALLIES);
        PartitionFilterAlive alive;
        PartitionFilterSameMapStatus sameMap(*tower);
        KindOfMaskType structures;
        structures.set(kindOf("STRUCTURE"));
        // Nothing is required by the empty first mask; the second one rejects structures.
        PartitionFilterAcceptByKindOf noStructures(KindOfMaskType(), structures);
        // The null entry ends the filter list.
        PartitionFilter* filters[] = {&allies, &alive, &sameMap, &noStructures, nullptr};
        // The iterator is owned here and freed when the block ends.
        std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearPosition(
            *tower->getPosition(), data.radius, FROM_CENTER_2D, filters, ITER_FASTEST));
        if (near != nullptr)
            for (Object* other = near->first(); other != nullptr; other = near->next())
                if (other != tower || data.affectsSelf)
                    found.push_back(other->getID());
    }
    // Has to run while the old list still exists. With 1, 2, 3 tracked and 2, 3, 4 found, object 1
    // loses its conditions, 2 and 3 keep theirs without a gap, and 4 is new.
    for (const ObjectTracker* node = m_tracked; node != nullptr; node = node->next)
        if (std::find(found.begin(), found.end(), node->id) == found.end())
            if (Object* left = findObject(node->id))
                applyEffect(*left, false);
    clearTracked();
    // Appending at the tail keeps the order in which the search found the objects.
    ObjectTracker** tail = &m_tracked;
    for (ObjectID id : found) {
        *tail = new ObjectTracker(id);
        tail = &(*tail)->next;
    }
}

// Runs every frame for each tracked object, so the conditions are set only where they are not set
// yet, while the heal is given anew each time.
void PropagandaTowerBehavior::applyEffect(Object& object, bool on)
{
    // Both are cleared without asking who set them. Another working tower that still tracks the
    // object sets them again in its own update.
    if (!on) {
        object.clearWeaponBonusCondition(WEAPONBONUSCONDITION_ENTHUSIASTIC);
        object.clearWeaponBonusCondition(WEAPONBONUSCONDITION_SUBLIMINAL);
        return;
    }
    const bool upgraded = playerHasUpgrade();
    if (object.hasAnyDamageWeapon()) {
        if (!object.testWeaponBonusCondition(WEAPONBONUSCONDITION_ENTHUSIASTIC))
            object.setWeaponBonusCondition(WEAPONBONUSCONDITION_ENTHUSIASTIC);
        if (upgraded && !object.testWeaponBonusCondition(WEAPONBONUSCONDITION_SUBLIMINAL))
            object.setWeaponBonusCondition(WEAPONBONUSCONDITION_SUBLIMINAL);
    }
    // The heal does not depend on having a weapon.
    if (const BodyModuleInterface* body = object.getBodyModule()) {
        const Data& data = getData();
        const float share = upgraded ? data.upgradedHealPercentEachSecond : data.healPercentEachSecond;
        // One frame's part of the rate: 300 maximum health at 0.02 a second gives 300 * 0.02 / 30
        // = 0.2 a frame, or 6 a second.
        object.attemptHealingFromSoleBenefactor(body->getMaxHealth() * share / TOWER_FRAMES_PER_SECOND, getObject(),
                                                data.delayBetweenUpdates);
    }
}

void PropagandaTowerBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_lastPulseFrame);
    std::vector<ObjectID> ids = getTrackedIDs();
    // The count is stored in 16 bits; a longer list would be cut to a wrong count and the rest of
    // the block misread.
    if (ids.size() > UINT16_MAX)
        throw SAVE_CODE_INVALID_DATA;
    uint16_t count = static_cast<uint16_t>(ids.size());
    xfer.xferUnsignedShort(count);
    // Every mode but loading passes the current ids through and stops here.
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (ObjectID& id : ids)
            xfer.xferObjectID(id);
        return;
    }
    // The loaded list replaces the one the module holds, in its saved order.
    clearTracked();
    ObjectTracker** tail = &m_tracked;
    for (uint16_t index = 0; index < count; ++index) {
        // An id whose object is missing after the load does no harm to the list: the next working
        // update() unlinks it.
        ObjectID id = INVALID_ID;
        xfer.xferObjectID(id);
        *tail = new ObjectTracker(id);
        tail = &(*tail)->next;
    }
}
