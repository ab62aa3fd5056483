// Object: team membership, players, colours and upgrades.

#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/TeamRelationCache.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

// The owner is derived from the team and not stored, so it follows each team change at once. An
// object without a team has no player, and callers must handle null.
Player* Object::getControllingPlayer() const
{
    return m_team != nullptr ? m_team->getControllingPlayer() : nullptr;
}

bool Object::isLocallyControlled() const
{
    const Player* player = getControllingPlayer();
    // The null test on the player keeps an ownerless object from matching a local player that is
    // itself null.
    return player != nullptr && ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() == player;
}

bool Object::isControlledByNeutralPlayer() const
{
    const Player* player = getControllingPlayer();
    return player != nullptr && ThePlayerList != nullptr && ThePlayerList->getNeutralPlayer() == player;
}

// The order of the tests decides the answer. An undetected defector regards everyone as neutral,
// and this is tested first, so two undetected defectors are neutral to each other; anyone else
// sees such an object as an ally.
Relationship Object::relationshipByRules(const Object* other) const
{
    if (m_team == nullptr || other == nullptr || isUndetectedDefector())
        return NEUTRAL;
    if (other->isUndetectedDefector())
        return ALLIES;
    // The cache lookup takes both teams by reference, so a teamless object has to be answered
    // before it.
    if (other->m_team == nullptr)
        return m_team->relationWithTeam(nullptr);
    return TeamRelationCache::lookup(*m_team, *other->m_team);
}

// The team actually joined may differ from the one asked for: if its player is not in play, the
// neutral player's default team replaces it, or no team at all when there is no neutral player.
void Object::setTeam(Team* team)
{
    if (team != nullptr) {
        const Player* player = team->getControllingPlayer();
        if (player != nullptr && !player->isInPlay() && ThePlayerList != nullptr) {
            const Player* neutral = ThePlayerList->getNeutralPlayer();
            team = neutral != nullptr ? neutral->getDefaultTeam() : nullptr;
        }
    }
    changeTeam(team, false);
    // Read from m_team after the change, so the name fits the team really joined, including the
    // neutral replacement. Without a team it is empty.
    m_teamName = m_team != nullptr ? m_team->getPrototypeName() : AsciiString();
    // A member of a team whose prototype names an existing attack priority set takes that set.
    const auto* gameTeam = dynamic_cast<const GameTeam*>(m_team);
    AIUpdate* ai = aiUpdateOf(this);
    if (gameTeam != nullptr && ai != nullptr && TheScriptEngine != nullptr) {
        const AsciiString& setName = gameTeam->getPrototype().getAttackPrioritySetName();
        const AttackPriorityInfo* set = setName.isEmpty() ? nullptr : TheScriptEngine->attackPrioritySetByName(setName);
        // An empty name, an unknown set or the default set leaves the AI's present priorities as
        // they are.
        if (set != nullptr && set != TheScriptEngine->getDefaultAttackPrioritySet())
            ai->setAttackPriorityInfo(set);
    }
}

namespace {

// The value -1 stands for both no team and a team without a player, so changeTeam can compare
// owners without null tests.
int32_t playerIndexOf(const Team* team)
{
    const Player* player = team != nullptr ? team->getControllingPlayer() : nullptr;
    return player != nullptr ? player->getPlayerIndex() : -1;
}

} // namespace

// Leaves the old team's list, switches the pointer, joins the new list and then sends the notices.
// With `restoring` set the capture step is left out, but lists, partition, radar and interface are
// still brought up to date.
void Object::changeTeam(Team* team, bool restoring)
{
    if (team == m_team)
        return;
    // The old index and team are saved now because the notices below need them after m_team has
    // been overwritten.
    const int32_t oldIndex = playerIndexOf(m_team);
    Team* const oldTeam = m_team;
    // An object can point to a team without being linked in its list. Being the first member or
    // having a neighbour proves membership; the first test is needed for a sole member, whose two
    // links are both null.
    if (m_team != nullptr && (m_team->getFirstMember() == this || m_teamPrev != nullptr || m_teamNext != nullptr)) {
        if (m_teamNext != nullptr)
            m_teamNext->m_teamPrev = m_teamPrev;
        // Without a predecessor this object was the head, so the team's first member moves on to
        // the next one, or to null when the list becomes empty.
        if (m_teamPrev != nullptr)
            m_teamPrev->m_teamNext = m_teamNext;
        else
            m_team->setFirstMember(m_teamNext);
        m_teamPrev = m_teamNext = nullptr;
        // The departing notice is sent while m_team still names the old team; after the assignment
        // below, the old player could no longer be found through it.
        if (Player* oldPlayer = m_team->getControllingPlayer())
            oldPlayer->becomingTeamMember(*this, false);
    }
    m_team = team;
    // Kept in step with m_team, with -1 for no team.
    m_teamRelationSlot = team != nullptr ? team->relationSlot() : -1;
    if (m_partitionData != nullptr)
        m_partitionData->objectChangedTeam();
    if (m_team != nullptr)
        joinTeamList();
    // A capture needs a team on both sides, so receiving a first team or losing the last one does
    // not count. Two teams of the same player do count, and onCaptured sorts that case out.
    if (oldTeam != nullptr && m_team != nullptr && !restoring)
        onCaptured(oldTeam->getControllingPlayer(), m_team->getControllingPlayer());
    // The radar entry is renewed (list and colour follow the new team); the radar keeps none for
    // an object it does not show.
    if (m_constructed && TheLogicToClient != nullptr) {
        TheLogicToClient->radarUntrackObject(m_id);
        TheLogicToClient->radarTrackObject(m_id);
    }
    // Moving between two teams of player 2 gives 2 and 2, so the interface hears nothing; gaining
    // a first owner gives -1 and 2 and is reported.
    const int32_t newIndex = playerIndexOf(m_team);
    if (oldIndex != newIndex && TheLogicToClient != nullptr)
        TheLogicToClient->uiObjectChangedPlayer(m_id, oldIndex, newIndex);
}

// Takes the object out of its place and links it in at the head, without any notice to players or
// modules because the team stays the same.
void Object::friend_moveToFrontOfTeamList()
{
    if (m_team == nullptr || m_team->getFirstMember() == this)
        return;
    // The neighbours are joined to each other before this object's own links are overwritten; the
    // other way round, the rest of the list would be lost.
    if (m_teamPrev != nullptr)
        m_teamPrev->m_teamNext = m_teamNext;
    if (m_teamNext != nullptr)
        m_teamNext->m_teamPrev = m_teamPrev;
    m_teamPrev = nullptr;
    m_teamNext = m_team->getFirstMember();
    if (m_teamNext != nullptr)
        m_teamNext->m_teamPrev = this;
    m_team->setFirstMember(this);
}

// Runs from changeTeam with the new team already in place. Either player may be null, and both may
// be the same one when only the team changed.
void Object::onCaptured(Player* oldPlayer, Player* newPlayer)
{
    // Orders are dropped only when the owner really changes; a move between teams of one player
    // lets the unit carry on.
    if (m_ai != nullptr && oldPlayer != newPlayer)
        m_ai->aiIdle(CMD_FROM_AI);
    // The new player's score keeper counts the capture once players keep scores.
    for (BehaviorModule* module : m_modules)
        module->onCapture(oldPlayer, newPlayer);
    // The registered areas still carry the old owner's masks, so they are withdrawn and made again
    // for the new one.
    refreshSighting();
    setScriptStatus(SCRIPT_STATUS_UNSELLABLE, false);
    if (TheLogicToClient != nullptr)
        TheLogicToClient->controlBarMarkUIDirty();
    // A skirmish computer player sells a captured faction structure once the build assistant exists.
}

// Hands the object to another team, optionally as an undetected defector for a number of frames.
// Parked units and mines it produced go along.
void Object::defect(Team* team, uint32_t frames)
{
    Player* player = getControllingPlayer();
    // Nothing happens for an object that is contained, teamless, ownerless, unfinished or sold, or
    // when the target is its own player's default team.
    if (m_containedBy != nullptr || m_team == nullptr || player == nullptr || team == player->getDefaultTeam() ||
        testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || testStatus(OBJECT_STATUS_SOLD))
        return;
    for (BehaviorModule* module : m_modules)
        if (ProductionUpdateInterface* production = module->getProductionUpdate()) {
            // This has to come before setTeam, while the old player still controls the object.
            // Only the first production module found is asked.
            production->cancelAndRefundAllProduction();
            break;
        }
    // The radar reports the infiltration once the radar exists.
    setPrivateFlag(PRIVATE_UNDETECTED_DEFECTOR, frames != 0);
    // The timer gets the same frame count that set the flag, so zero frames means an open change
    // of sides. The flag is already in place when setTeam runs.
    if (auto* helper = static_cast<ObjectDefectionHelper*>(m_helpers[HELPER_DEFECTION]))
        helper->startDefectionTimer(frames, true);
    AIUpdateInterface* ai = m_ai;
    setTeam(team);
    // setTeam reaches onCaptured only if the team really changes, while the refresh here and the
    // idle order below happen in either case.
    refreshSighting();
    if (ai != nullptr)
        ai->aiIdle(CMD_FROM_AI);
    if (TheLogicAudioQueue != nullptr) {
        auto play = [this](const AudioEventRTS& sound) {
            if (sound.getEventName().isEmpty())
                return;
            // Works on a copy, since the shared sound definition must not become attached to this
            // one object.
            AudioEventRTS event(sound);
            event.attachToObject(m_id);
            TheLogicAudioQueue->addAudioEvent(event);
        };
        if (const ThingTemplate* thing = resolvedTemplate())
            play(thing->getAudio(TTAUDIO_voiceDefect));
        if (m_drawable != nullptr && TheLogicAudioQueue->getMiscAudio() != nullptr)
            play(TheLogicAudioQueue->getMiscAudio()->defectorTimerTickSound);
    }
    if (m_drawable != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->drawableFlashAsSelected(m_drawable);
    // Occupants are put out only by containers that ask for it on capture; others keep them
    // through the change of sides.
    if (m_contain != nullptr && m_contain->isKickOutOnCapture())
        m_contain->removeAllContained(true);
    // Parked units defect with the same team and frame count, through the first parking module
    // found.
    for (BehaviorModule* module : m_modules)
        if (ParkingPlaceBehaviorInterface* parking = module->getParkingPlace()) {
            parking->defectAllParkedUnits(team, frames);
            break;
        }
    // Mines point back to their producer by id, so finding them takes a walk over all objects.
    // They change team directly, without a defection timer of their own.
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    if (TheGameLogic != nullptr)
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->hasKindOf(mine) && object->getProducerID() == m_id &&
                !object->testStatus(OBJECT_STATUS_DESTROYED))
                object->setTeam(team);
}

void Object::setMasked(bool masked)
{
    setStatus(objectStatusBit(OBJECT_STATUS_MASKED), masked);
    // Deselecting a masked object for the other players comes with the selection helpers.
}

// Any container makes the object unselectable, but only one that encloses it also masks it.
void Object::onContainedBy(Object* container)
{
    setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE), true);
    ContainModuleInterface* contain = container != nullptr ? container->getContain() : nullptr;
    setStatus(objectStatusBit(OBJECT_STATUS_MASKED), contain != nullptr && contain->isEnclosingContainerFor(this));
    // Must be set before refreshSighting, which reads it to decide whether the object can still
    // look out.
    m_containedBy = container;
    m_containedByFrame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    refreshSighting();
}

void Object::onReleasedFromContainer()
{
    setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE) | objectStatusBit(OBJECT_STATUS_MASKED), false);
    // Cleared before the refresh, so the object gets its own look back even if its container had
    // blocked it.
    m_containedBy = nullptr;
    m_containedByFrame = 0;
    refreshSighting();
}

// Needs a non-null m_team, which changeTeam checks. The player notice, the attitude and the colour
// request run even when the object is already linked.
void Object::joinTeamList()
{
    // The three tests together mean "not in the list"; linking a member a second time would cut
    // off or loop the chain.
    if (m_team->getFirstMember() != this && m_teamPrev == nullptr && m_teamNext == nullptr) {
        m_teamNext = m_team->getFirstMember();
        if (m_teamNext != nullptr)
            m_teamNext->m_teamPrev = this;
        m_team->setFirstMember(this);
    }
    if (Player* newPlayer = m_team->getControllingPlayer())
        newPlayer->becomingTeamMember(*this, true);
    if (m_team->hasPrototype() && m_ai != nullptr)
        m_ai->setAttitude(m_team->getPrototypeAttitude());
    tellDrawable(DrawableRequest::INDICATOR_COLOR_CHANGED);
}

Color Object::getIndicatorColor() const
{
    // Zero means no custom colour, so zero itself cannot be chosen as one. A custom colour also
    // wins over the player's night colour.
    if (m_customIndicatorColor != 0)
        return m_customIndicatorColor;
    const Player* player = getControllingPlayer();
    return player != nullptr ? player->getPlayerColor() : 0xFF000000u;
}

Color Object::getNightIndicatorColor() const
{
    if (m_customIndicatorColor != 0)
        return m_customIndicatorColor;
    const Player* player = getControllingPlayer();
    return player != nullptr ? player->getPlayerNightColor() : 0xFF000000u;
}

void Object::setCustomIndicatorColor(Color colour)
{
    if (colour == m_customIndicatorColor)
        return;
    m_customIndicatorColor = colour;
    tellDrawable(DrawableRequest::INDICATOR_COLOR_CHANGED);
}

void Object::setReceivingDifficultyBonus(bool receive)
{
    if (receive == m_receivingDifficultyBonus)
        return;
    // The player is asked only on a real change, so one bonus is not applied or withdrawn twice in
    // a row. Without a player the flag is still stored.
    m_receivingDifficultyBonus = receive;
    if (Player* player = getControllingPlayer())
        player->applyDifficultyBonusesForObject(*this, receive);
}

// --- Upgrades ---

void Object::giveUpgrade(const UpgradeMaskType& upgrade)
{
    // Bits only accumulate here. Giving an upgrade the object already has leaves the mask
    // unchanged, and the update tries just the modules that have not applied yet.
    m_objectUpgradesCompleted |= upgrade;
    updateUpgradeModules();
}

void Object::removeUpgrade(const UpgradeMaskType& upgrade)
{
    // Clears only the named bits: 110 without 010 leaves 100. The modules are told afterwards
    // because updateUpgradeModules passes over any that still report themselves as applied.
    m_objectUpgradesCompleted.words[0] &= ~upgrade.words[0];
    m_objectUpgradesCompleted.words[1] &= ~upgrade.words[1];
    for (BehaviorModule* module : m_modules)
        if (UpgradeModuleInterface* upgradeModule = module->getUpgrade())
            upgradeModule->rearmOnRemoval(upgrade);
}

bool Object::hasUpgrade(const UpgradeMaskType& upgrade) const
{
    // Looks at the object's own upgrades only; those completed by its player are not considered.
    return m_objectUpgradesCompleted.containsAll(upgrade);
}

// A what-if test: object, player and candidate upgrades are joined in a local copy, and one module
// that would apply is enough. Nothing is changed.
bool Object::isAffectedByUpgrade(const UpgradeMaskType& upgrade) const
{
    UpgradeMaskType mask = m_objectUpgradesCompleted;
    if (const Player* player = getControllingPlayer())
        mask |= player->getCompletedUpgradeMask();
    mask |= upgrade;
    for (BehaviorModule* module : m_modules)
        if (UpgradeModuleInterface* upgradeModule = module->getUpgrade();
            upgradeModule != nullptr && upgradeModule->wouldApply(mask))
            return true;
    return false;
}

void Object::updateUpgradeModules()
{
    // Upgrades given during construction stay in the mask but take effect only when this is called
    // again after the status is cleared.
    if (testStatus(OBJECT_STATUS_DESTROYED) || testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return;
    const Player* player = getControllingPlayer();
    if (player == nullptr)
        return;
    // Player and object upgrades are joined first, so a module that needs one of each can still be
    // satisfied.
    UpgradeMaskType mask = player->getCompletedUpgradeMask();
    mask |= m_objectUpgradesCompleted;
    for (BehaviorModule* module : m_modules)
        if (UpgradeModuleInterface* upgradeModule = module->getUpgrade();
            upgradeModule != nullptr && !upgradeModule->hasApplied())
            upgradeModule->tryApply(mask);
}

void Object::forceRefreshSubObjectUpgrades()
{
    // Touches only sub-object modules, and through reapplyIfApplied, so this does not bring in an
    // upgrade that was not applied before.
    for (BehaviorModule* module : m_modules)
        if (UpgradeModuleInterface* upgradeModule = module->getUpgrade();
            upgradeModule != nullptr && upgradeModule->isSubObjectsKind())
            upgradeModule->reapplyIfApplied();
}
