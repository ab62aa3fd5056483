// AIPlayer: supply trucks for the supply centres of the build list, supply sources, sciences,
// player upgrades and superweapon targets.

#include "GameEngine/GameLogic/AI/AIPlayer.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using LogicHelpers::distanceSquared2D;
using LogicHelpers::kindOf;

// Measured from edge to edge: the callers add the radius of the object they search around, and
// nearestObject adds the radius of the one it finds.
constexpr float SUPPLY_NEIGHBOUR_RANGE = 200.0f;
// Serves both as the pause between two attack checks and as the age up to which damage still
// counts as an attack.
constexpr uint32_t ATTACK_CHECK_FRAMES = 10;

// Null for an object without an AI or whose AI doesn't gather supplies. Code that takes its
// objects from trucksOf may use the result unchecked, because trucksOf has already dropped the
// null cases.
SupplyTruckAIInterface* truckOf(Object& object)
{
    AIUpdateInterface* ai = object.getAI();
    return ai != nullptr ? ai->getSupplyTruckInterface() : nullptr;
}

// An AI that takes no commands, or a missing one, makes this a silent no-op. Callers get no
// result, so they count the truck as assigned either way.
void orderDock(Object& truck, Object& dock)
{
    if (auto* orders = dynamic_cast<AICommandInterface*>(truck.getAI()))
        orders->commandDock(&dock, CMD_FROM_PLAYER);
}

// Every member of the player's teams, in team and member order.
std::vector<Object*> membersOf(const Player& player)
{
    // The list is a snapshot, so callers can give orders while they go through it without walking
    // the live team lists. It holds plain pointers and is meant for use within the same call.
    std::vector<Object*> members;
    player.forEachTeam([&](Team& team) {
        for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
            members.push_back(member);
    });
    return members;
}

// The player's supply trucks: harvesters whose AI gathers supplies.
std::vector<Object*> trucksOf(const Player& player)
{
    static const KindOfType harvester = kindOf("HARVESTER");
    std::vector<Object*> trucks;
    for (Object* member : membersOf(player))
        if (member->hasKindOf(harvester) && truckOf(*member) != nullptr)
            trucks.push_back(member);
    return trucks;
}

// How many of the trucks have the centre as their preferred dock.
int32_t trucksDockingAt(const std::vector<Object*>& trucks, const Object& centre)
{
    // The trucks must come from trucksOf, since the supply interface is used here without a null
    // check.
    int32_t count = 0;
    for (Object* truck : trucks)
        count += truckOf(*truck)->getPreferredDockID() == centre.getID() ? 1 : 0;
    return count;
}

// Value of the stock in a warehouse, or -1 for an object that has no warehouse dock. The two must
// stay apart: 0 means an empty warehouse, -1 means none at all. With 30 boxes at 75 each the
// result is 2250.
int32_t suppliesIn(const Object& source)
{
    // Looked up each time: the keys are the name key generator's, which a later engine makes anew.
    const NameKeyType warehouse = LogicHelpers::key("SupplyWarehouseDockUpdate");
    const auto* dock = dynamic_cast<const SupplyWarehouseDockInterface*>(source.findModuleByNameKey(warehouse));
    const int32_t perBox = TheWritableGlobalData != nullptr ? TheWritableGlobalData->valuePerSupplyBox : 0;
    return dock != nullptr ? dock->getBoxesStored() * perBox : -1;
}

// Relies on -1 being the sole negative result for an object without the dock; an empty warehouse
// gives 0 and still counts.
bool hasWarehouse(const Object& source)
{
    return suppliesIn(source) >= 0;
}

// The nearest object within `range` (2D, to the bounding circle's edge) that passes `accept`.
template <typename Accept>
Object* nearestObject(const Coord3D& position, float range, Accept accept)
{
    Object* nearest = nullptr;
    float best = 0.0f;
    if (TheGameLogic == nullptr)
        return nullptr;
    // Walks every object in the game, so each call costs a full pass; findSupplySource makes such
    // a pass for each candidate source.
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        // The filter runs before the distance test and sees objects at any distance. It must also
        // reject the object searched around if that one could match, because nothing here excludes
        // it.
        if (!accept(*object))
            continue;
        // With a range of 200 and an object radius of 30, the object's centre may be up to 230
        // away.
        const float reach = range + object->getGeometryInfo().getBoundingCircleRadius();
        const float distance = distanceSquared2D(*object->getPosition(), position);
        // Range is judged to the edge, but the nearest is chosen by squared distance between
        // centres. On a tie the object met first stays.
        if (distance > reach * reach || (nearest != nullptr && distance >= best))
            continue;
        nearest = object;
        best = distance;
    }
    return nearest;
}

// The centre of the structures of the enemy of the player whose script runs now; (0, 0) without one.
Coord3D scriptEnemyCentre()
{
    // This is the enemy of the player the script engine is working for, which need not be the
    // enemy that getCurrentAIEnemy returns.
    ScriptEngine* scripts = TheScriptEngine;
    const Player* enemy = scripts != nullptr ? scripts->thisPlayersEnemy() : nullptr;
    if (enemy == nullptr)
        return {};
    return AIPlayer::structureCentre(enemy->getPlayerIndex());
}

// Whether an enemy of the player that counts as a threat stands within `radius` of the position.
bool isThreatNear(const Player& player, const Coord3D& position, float radius)
{
    if (ThePartitionManager == nullptr)
        return false;
    // Harvesters and dozers don't count as threats, so an enemy truck passing by doesn't make a
    // place unsafe.
    KindOfMaskType harvester;
    harvester.set(kindOf("HARVESTER"));
    KindOfMaskType dozer;
    dozer.set(kindOf("DOZER"));
    // Allies and neutrals are filtered out, which leaves the player's enemies.
    PartitionFilterPlayerAffiliation enemies(&player, false,
                                             PartitionFilterPlayerAffiliation::AFFILIATION_ALLIES |
                                                 PartitionFilterPlayerAffiliation::AFFILIATION_NEUTRAL);
    PartitionFilterAlive alive;
    PartitionFilterRejectByObjectStatus status(0x10000u, 0x80000020000u);
    PartitionFilterInsignificantBuildings buildings(true, false);
    PartitionFilterRejectByKindOf noHarvesters(harvester, KindOfMaskType());
    PartitionFilterRejectByKindOf noDozers(dozer, KindOfMaskType());
    // The null pointer ends the list, so a new filter has to go before it. The filters are locals
    // and live as long as this call.
    PartitionFilter* filters[] = {&enemies, &alive, &status, &buildings, &noHarvesters, &noDozers, nullptr};
    return ThePartitionManager->closestObjectToPosition(position, radius, FROM_CENTER_2D, filters) != nullptr;
}

// Null without the AI data, and callers must also expect null for a side that has no entry.
const AISideInfo* sideInfoOf(const GamePlayer& player)
{
    return TheAI != nullptr ? TheAI->getAiData().findSideInfo(player.getSide()) : nullptr;
}

} // namespace

// --- Supply trucks ----------------------------------------------------------------------------------

void AIPlayer::setSupplyGatherers(BuildListInfo& entry, Object& structure)
{
    // A structure without the supply centre module leaves the entry untouched, so this can be
    // called for any finished building.
    const NameKeyType centre = LogicHelpers::key("SupplyCenterDockUpdate");
    if (structure.findModuleByNameKey(centre) == nullptr)
        return;
    entry.isSupplyBuilding = true;
    int32_t wanted = 0;
    // Without side data the wanted number stays 0, and the centre still asks for one truck.
    if (const AISideInfo* info = m_player != nullptr ? sideInfoOf(*m_player) : nullptr) {
        switch (m_difficulty) {
        case 0: wanted = info->resourceGatherersEasy; break;
        case 1: wanted = info->resourceGatherersNormal; break;
        default: wanted = info->resourceGatherersHard; break;
        }
    }
    // One more than the side data says: a setting of 2 gives 3 desired gatherers.
    entry.desiredGatherers = wanted + 1;
    // -1 marks a centre that has not had its first truck yet. queueSupplyTruck tests for exactly
    // this value to let the new centre build that truck itself.
    entry.currentGatherers = -1;
}

// Goes through the supply centres of the build list. One that is short of trucks gets a free truck
// or has one built; one that has enough gets its count checked against the trucks that really dock
// there. Handing over a free truck ends the pass, so at most one is reassigned per call.
void AIPlayer::queueSupplyTruck()
{
    if (m_player == nullptr || TheGameLogic == nullptr)
        return;
    // A gatherer still waiting in a team queue will fill a gap once it is produced, so nothing is
    // done until then. The test runs once, before the loop, so one pass may still queue trucks for
    // several centres.
    for (const auto& entry : m_teamBuildQueue)
        for (const WorkOrder& order : entry->workOrders)
            if (order.isResourceGatherer)
                return;
    static const KindOfType supplySource = kindOf("SUPPLY_SOURCE");
    static const KindOfType rebuildHole = kindOf("REBUILD_HOLE");
    const std::vector<Object*> trucks = trucksOf(*m_player);
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        if (!entry->isSupplyBuilding)
            continue;
        Object* centre = findObject(entry->objectID);
        if (entry->currentGatherers < entry->desiredGatherers) {
            // A truck without a standing dock of its own, gathering or wanting to, goes to the centre.
            for (Object* truck : trucks) {
                SupplyTruckAIInterface* supply = truckOf(*truck);
                // A preferred dock that no longer exists counts as none, which frees the trucks of
                // a destroyed centre. A truck that neither gathers nor wants to, such as one that
                // takeProducedTruck switched off, is left alone.
                if (findObject(supply->getPreferredDockID()) != nullptr ||
                    !(supply->isOnSupplyRun() || supply->wantsSupplyRun()))
                    continue;
                // While the entry has no standing centre the count stays as it is and the truck
                // gets no order, but the pass still ends here.
                if (centre != nullptr) {
                    ++entry->currentGatherers;
                    orderDock(*truck, *centre);
                }
                return;
            }
            // A cap on all the player's trucks, not just this centre's: with 3 desired gatherers,
            // no more are built for the entry once 9 exist. The 64-bit product can't overflow.
            if (static_cast<int64_t>(trucks.size()) >= 3 * int64_t{entry->desiredGatherers})
                continue;
            CanBuildUnitsForced allowed(*m_player);
            Object* factory = nullptr;
            // A null order means nothing could be queued, and the next centre is tried. The
            // factory pointer is used below just when an order came back.
            WorkOrder* order =
                queueServiceUnit("HARVESTER", false, true, "Supply truck - building one at the ", &factory);
            if (order == nullptr)
                continue;
            if (entry->currentGatherers == -1) {
                // The new centre delivers its first truck itself.
                order->factoryId = factory->getID();
                // Leaving -1 makes this a one-time case: the next shortage at this centre goes
                // through startTraining.
                entry->currentGatherers = 0;
            } else {
                // Takes the front of the queue as the entry that queueServiceUnit has just added,
                // without testing for an empty queue. If that method put its entry elsewhere, the
                // wrong team name would be passed on.
                const GameTeam* team = m_teamBuildQueue.front()->team;
                startTraining(*order, true, team != nullptr ? team->getPrototype().getName() : AsciiString());
            }
            continue;
        }
        // The centre has its full number of trucks here. If it is gone or is now a rebuild hole,
        // the count is kept as it stands.
        if (centre == nullptr || centre->hasKindOf(rebuildHole))
            continue;
        // Searches from the edge of the centre for a supply source that the player doesn't control
        // itself and that is on the map.
        Object* source = nearestObject(*centre->getPosition(),
                                       SUPPLY_NEIGHBOUR_RANGE + centre->getGeometryInfo().getBoundingCircleRadius(),
                                       [&](const Object& object) {
                                           return object.hasKindOf(supplySource) &&
                                                  object.getControllingPlayer() != m_player && !object.isOffMap();
                                       });
        if (source == nullptr) {
            // Its trucks gather farther away. Lost ones still leave the count, so they are
            // replaced: a centre without a source near it would otherwise stay without trucks.
            entry->currentGatherers = std::min(entry->currentGatherers, trucksDockingAt(trucks, *centre));
            continue;
        }
        // A source without a warehouse dock has no stock to check and is accepted. A warehouse
        // needs stock left and must not belong to an enemy.
        const bool usable = !hasWarehouse(*source) ||
                            (suppliesIn(*source) > 0 && m_player->relationWithTeam(source->getTeam()) != ENEMIES);
        if (!usable)
            continue;
        // Reads the desired number again and resets the count to -1, so the recount after the loop
        // has to follow. Without it the centre would pass for a new one.
        setSupplyGatherers(*entry, *centre);
        for (Object* truck : trucks) {
            // Trucks that belong to this centre but have stopped gathering are sent back to it.
            SupplyTruckAIInterface* supply = truckOf(*truck);
            if (supply->getPreferredDockID() == centre->getID() && !supply->isOnSupplyRun())
                orderDock(*truck, *centre);
        }
        // The true number replaces the -1. If 2 of 3 desired trucks dock here, the next pass sees
        // the shortage and fills it.
        entry->currentGatherers = trucksDockingAt(trucks, *centre);
    }
}

// Returns true when the new truck was sent to a centre; on false the caller still has to find a
// use for it.
bool AIPlayer::takeProducedTruck(Object& unit, bool resourceGatherer)
{
    SupplyTruckAIInterface* supply = truckOf(unit);
    if (supply == nullptr)
        return false;
    if (!resourceGatherer) {
        // Keeps queueSupplyTruck from picking up a truck that was built for another purpose.
        supply->setWantsSupplyRun(false);
        return false;
    }
    // Set before a centre is looked for, so that a truck which finds none still counts as free in
    // a later queueSupplyTruck pass.
    supply->setWantsSupplyRun(true);
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        // The first centre in build list order with room takes the truck; distance plays no part.
        if (!entry->isSupplyBuilding || entry->desiredGatherers <= 0 ||
            entry->desiredGatherers <= entry->currentGatherers)
            continue;
        Object* centre = findObject(entry->objectID);
        if (centre == nullptr)
            continue;
        ++entry->currentGatherers;
        orderDock(unit, *centre);
        return true;
    }
    return false;
}

// Finds the source closest to the base that holds at least the minimum, halving the minimum until
// one fits. A rich source far away therefore wins over a poorer one nearby, because the lower
// amount is tried only after the higher one fails.
Object* AIPlayer::findSupplySource(int32_t minimum)
{
    if (m_player == nullptr || TheGameLogic == nullptr)
        return nullptr;
    static const KindOfType structure = kindOf("STRUCTURE");
    static const KindOfType supplySource = kindOf("SUPPLY_SOURCE");
    static const KindOfType cashGenerator = kindOf("CASH_GENERATOR");
    bool hasEnemyCentre = false;
    Coord3D enemyCentre{};
    if (const Player* enemy = getCurrentAIEnemy()) {
        const Region2D bounds = structureBounds(enemy->getPlayerIndex(), false);
        enemyCentre = {(bounds.lo.x + bounds.hi.x) / 2.0f, (bounds.lo.y + bounds.hi.y) / 2.0f, 0.0f};
        hasEnemyCentre = true;
    }
    for (int32_t wanted = minimum;; wanted /= 2) {
        Object* best = nullptr;
        float bestDistance = 0.0f;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            // Objects without a warehouse report -1 and so fail for any minimum of 0 or more.
            if (!object->hasKindOf(structure) || !object->hasKindOf(supplySource) || suppliesIn(*object) < wanted)
                continue;
            if (m_player->relationWithTeam(object->getTeam()) == ENEMIES)
                continue;
            const float reach = SUPPLY_NEIGHBOUR_RANGE + object->getGeometryInfo().getBoundingCircleRadius();
            // A cash generator of the player's own within range means that this source is already
            // being used.
            const Object* ownCash = nearestObject(*object->getPosition(), reach, [&](const Object& other) {
                return other.hasKindOf(cashGenerator) && other.getControllingPlayer() == m_player && !other.isOffMap();
            });
            if (ownCash != nullptr)
                continue;
            const float distance = distanceSquared2D(*object->getPosition(), m_baseCenter);
            // Drops sources on the enemy's side of the map. The distances are squared, so the
            // limit is about 1.22 times the enemy's distance: at 130 from the base and 100 from
            // the enemy, 6760 exceeds 6000 and the source is dropped; at 120 it is 5760 and stays.
            if (hasEnemyCentre && 0.4f * distance > 0.6f * distanceSquared2D(*object->getPosition(), enemyCentre))
                continue;
            if (best == nullptr || distance < bestDistance) {
                best = object;
                bestDistance = distance;
            }
        }
        if (best != nullptr)
            return best;
        // Starting from 1000 the passes use 1000, 500, 250 and 125, then stop because 62 is not
        // above 100. The first pass always runs, even for a minimum below 100.
        if (wanted / 2 <= 100)
            return nullptr;
    }
}

// Returns the first cash generator, dozer or harvester, in team order, that was hurt within the
// last few frames. It is not the nearest or the worst hit.
Object* AIPlayer::findAttackedSupplyObject() const
{
    static const KindOfType cashGenerator = kindOf("CASH_GENERATOR");
    static const KindOfType dozer = kindOf("DOZER");
    static const KindOfType harvester = kindOf("HARVESTER");
    const uint32_t now = frameNow();
    for (Object* member : membersOf(*m_player)) {
        if (!member->hasKindOf(cashGenerator) && !member->hasKindOf(dozer) && !member->hasKindOf(harvester))
            continue;
        const BodyModuleInterface* body = member->getBodyModule();
        const DamageInfo* damage = body != nullptr ? body->getLastDamageInfo() : nullptr;
        // Hits that had no effect don't count as an attack.
        if (damage == nullptr || damage->out.noEffect)
            continue;
        // Damage in frame 100 counts up to and including frame 109.
        if (body->getLastDamageFrame() + ATTACK_CHECK_FRAMES > now)
            return member;
    }
    return nullptr;
}

// A cheap test on the player's last attacked frame comes first, and the walk over all members runs
// at most once per interval. On true, m_attackedSupplyObject holds the object that was hit.
bool AIPlayer::isSupplySourceAttacked()
{
    const uint32_t now = frameNow();
    if (now == 0) {
        m_supplyCheckFrame = static_cast<int32_t>(ATTACK_CHECK_FRAMES);
        return false;
    }
    // Cleared before the early returns, so a false answer after frame 0 never leaves an old object
    // behind.
    m_attackedSupplyObject = INVALID_ID;
    // The 64-bit sums avoid overflow and the mixing of signed and unsigned frames. A player last
    // attacked in frame 95 passes up to frame 105.
    if (m_player == nullptr || int64_t{now} < int64_t{m_supplyCheckFrame} ||
        int64_t{m_player->getAttackedFrame()} + ATTACK_CHECK_FRAMES < int64_t{now})
        return false;
    // The interval starts over just when the search really runs, so a call rejected above doesn't
    // delay the next check.
    m_supplyCheckFrame = static_cast<int32_t>(now + ATTACK_CHECK_FRAMES);
    const Object* attacked = findAttackedSupplyObject();
    if (attacked == nullptr)
        return false;
    m_attackedSupplyObject = attacked->getID();
    return true;
}

// Sends the team to a supply object under attack or, if there is none, to a source that
// findSupplySource picks. The attack check is repeated here without waiting for the interval.
void AIPlayer::guardSupplyCenter(Team* team, int32_t minimum)
{
    if (m_player == nullptr || team == nullptr)
        return;
    Object* target = nullptr;
    // Zero lets isSupplySourceAttacked check again at once, unless a search below starts a new
    // interval.
    m_supplyCheckFrame = 0;
    const uint32_t now = frameNow();
    if (now == 0) {
        m_supplyCheckFrame = static_cast<int32_t>(ATTACK_CHECK_FRAMES);
    } else {
        m_attackedSupplyObject = INVALID_ID;
        if (int64_t{m_player->getAttackedFrame()} + ATTACK_CHECK_FRAMES >= int64_t{now}) {
            m_supplyCheckFrame = static_cast<int32_t>(now + ATTACK_CHECK_FRAMES);
            target = findAttackedSupplyObject();
            if (target != nullptr)
                m_attackedSupplyObject = target->getID();
        }
    }
    if (target == nullptr)
        target = findSupplySource(minimum);
    if (target == nullptr || TheAI == nullptr)
        return;
    AIGroup* group = TheAI->createGroup();
    auto* members = dynamic_cast<GameTeam*>(team);
    if (group == nullptr || members == nullptr)
        return;
    members->addMembersToGroup(group);
    const Coord3D towards = planeDirection(scriptEnemyCentre(), *target->getPosition());
    // The guard point lies inside the target's bounding circle: 40 from the centre for a radius of
    // 50.
    const float reach = 0.8f * target->getGeometryInfo().getBoundingCircleRadius();
    Coord3D point = *target->getPosition();
    point.x += towards.x * reach;
    point.y += towards.y * reach;
    group->groupGuardPosition(&point, 0, CMD_FROM_SCRIPT);
}

// With no source to be found there is nothing to endanger, so the answer is true.
bool AIPlayer::isSupplySourceSafe(int32_t minimum)
{
    const Object* source = findSupplySource(minimum);
    if (source == nullptr)
        return true;
    if (source->getTemplate() == nullptr)
        return false;
    return isLocationSafe(*source->getPosition(), source->getTemplate());
}

// The radius around the place is the side-independent safe radius plus that of the thing itself:
// 250 and 50 give 300. An unknown thing is reported as not safe.
bool AIPlayer::isLocationSafe(const Coord3D& position, const ThingTemplate* thing) const
{
    if (thing == nullptr || m_player == nullptr)
        return false;
    const float safe = TheAI != nullptr ? TheAI->getAiData().supplyCenterSafeRadius : 0.0f;
    return !isThreatNear(*m_player, position, safe + thing->getTemplateGeometryInfo().getBoundingCircleRadius());
}

// Puts a building next to a supply source on the priority build list. A cash generator goes to a
// newly found source, while other things go to the source used last, as long as it still exists.
void AIPlayer::buildBySupplies(int32_t minimum, const AsciiString& name)
{
    static const KindOfType cashGenerator = kindOf("CASH_GENERATOR");
    if (m_player == nullptr)
        return;
    Object* source = findSupplySource(minimum);
    const ThingTemplate* thing = findThing(name);
    const bool generator = thing != nullptr && thing->isKindOf(cashGenerator);
    if (!generator)
        if (Object* last = findObject(m_lastSupplySource))
            source = last;
    if (source == nullptr || thing == nullptr)
        return;
    const Coord3D& at = *source->getPosition();
    // A generator is placed on the side facing the base, other things on the side facing the
    // enemy. With the base at (0, 0) and the source at (300, 400), the direction is (0.6, 0.8) and
    // a generator starts at (282, 376).
    const Coord3D away = generator ? planeDirection(m_baseCenter, at) : planeDirection(scriptEnemyCentre(), at);
    const float distance = generator ? 30.0f : source->getGeometryInfo().getBoundingCircleRadius();
    Coord3D position{at.x - away.x * distance, at.y - away.y * distance, at.z};
    const float angle = thing->getPlacementViewAngle();
    // Tests for overlapping objects alone. If the spot is taken, findPlacement is asked for
    // another, and the building joins the list in either case.
    if (checkPlacement(position, thing, angle, BuildAssistant::NO_OBJECT_OVERLAP, nullptr) != BuildAssistant::LBC_OK) {
        debugMessage(
            {AsciiString()
                 .format(
                     " %s - buildBySupplies unable to place near dock at (%.2f,%.2f).  Attempting to adjust position.",
                     name.str(), static_cast<double>(at.x), static_cast<double>(at.y))
                 .str()});
        findPlacement(thing, position, angle, 400.0f, nullptr, false);
    }
    position.z = 0.0f;
    m_player->addToPriorityBuildList(name, position, angle);
    // Remembered so that later buildings which aren't generators are placed at the same source.
    m_lastSupplySource = source->getID();
}

// --- Sciences and upgrades --------------------------------------------------------------------------

void AIPlayer::doUpgradesAndSkills()
{
    if (frameNow() < 2 || m_player->getSciencePurchasePoints() <= 0)
        return;
    const AISideInfo* info = sideInfoOf(*m_player);
    if (info == nullptr)
        return;
    // -1 means no set chosen yet. The choice is made once and kept, so later points go into the
    // same set.
    if (m_skillsetSelector == -1) {
        int32_t last = AISideValues::SKILL_SET_COUNT - 1;
        // Finds the last set before the first empty one: if sets 0 and 1 are filled and 2 is
        // empty, the choice is between 0 and 1. Set 0 is not tested, so it is always a candidate.
        for (int32_t set = 1; set < AISideValues::SKILL_SET_COUNT; ++set)
            if (info->skillSets[static_cast<std::size_t>(set)].count == 0) {
                last = set - 1;
                break;
            }
        m_skillsetSelector = isSkirmishAI() ? getLogicRandomInt(0, last, __FILE__, __LINE__) : 0;
    }
    // A selector outside the table falls back to the first set.
    const int32_t set =
        m_skillsetSelector >= 0 && m_skillsetSelector < AISideValues::SKILL_SET_COUNT ? m_skillsetSelector : 0;
    const AISkillSet& skills = info->skillSets[static_cast<std::size_t>(set)];
    const char digit[2] = {static_cast<char>('1' + m_skillsetSelector), '\0'};
    // The list order is the order of preference. Each science is tested right before it is bought,
    // since earlier purchases use up points; one that can't be bought now is skipped and doesn't
    // hold up those after it.
    for (int32_t i = 0; i < skills.count && i < AISkillSet::MAX_SCIENCES; ++i) {
        const ScienceType science = skills.sciences[static_cast<std::size_t>(i)];
        if (!m_player->canPurchaseScience(science))
            continue;
        m_player->purchaseScience(science);
        const AsciiString name = TheScienceStore != nullptr ? TheScienceStore->nameOfScience(science) : AsciiString();
        debugMessage({m_player->getPlayerName().str(), " purchases from SkillSet", digit, " ", name.str(), "."});
    }
}

// Queues a player upgrade at the first building of the build list that offers it and accepts it.
// Each reason for refusing is reported and ends the request, and nothing is kept for a later try.
void AIPlayer::buildUpgrade(const AsciiString& name)
{
    if (m_player == nullptr)
        return;
    const UpgradeTemplate* upgrade = TheUpgradeCenter != nullptr ? TheUpgradeCenter->findUpgrade(name) : nullptr;
    // The local copy has to outlive the pointer taken from it in the next line, which the messages
    // below use.
    const AsciiString playerName = m_player->getPlayerName();
    const char* player = playerName.str();
    if (upgrade == nullptr) {
        debugMessage({"Upgrade ", name.str(), " does not exist.  Ignoring request."});
        return;
    }
    if (upgrade->getUpgradeType() == UPGRADE_TYPE_OBJECT) {
        debugMessage(
            {"Player build upgrade: Upgrade ", name.str(), " is an object, not a player upgrade.  Ignoring request."});
        return;
    }
    if (m_player->hasUpgradeInProduction(upgrade)) {
        debugMessage({player, " already has upgrade ", name.str(), " queued.  Ignoring request."});
        return;
    }
    if (m_player->hasUpgradeComplete(upgrade)) {
        debugMessage({player, " already has upgrade ", name.str(), " completed.  Ignoring request."});
        return;
    }
    // The upgrade centre needs no null check here, because the upgrade was found through it.
    if (!TheUpgradeCenter->canAffordUpgrade(m_player, upgrade, false)) {
        debugMessage({player, " lacks money to build upgrade ", name.str(), " at this time.  Ignoring request."});
        return;
    }
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        Object* factory = findObject(entry->objectID);
        // A building still under construction or already sold can't take the order.
        if (factory == nullptr || factory->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) ||
            factory->testStatus(OBJECT_STATUS_SOLD))
            continue;
        const CommandSet* commands = findLogicCommandSet(factory->getCommandSetString());
        if (commands == nullptr)
            continue;
        bool offered = false;
        for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT && !offered; ++slot) {
            const CommandButton* button = commands->buttonAt(slot);
            // Compares template pointers, so the button must refer to the very template found by
            // name above.
            offered = button != nullptr && button->definition().upgradeTemplate == upgrade;
        }
        ProductionUpdateInterface* production = offered ? factory->findProductionUpdate() : nullptr;
        // If this building refuses, for whatever reason, the search goes on to the next one.
        if (production == nullptr || !production->queueUpgrade(upgrade))
            continue;
        debugMessage({player, " queues ", name.str(), " at ", factory->getTemplate()->getName().str()});
        return;
    }
    debugMessage({player, " lacks factory to build upgrade ", name.str(), " at this time.  Ignoring request."});
}

// --- Superweapon targets ----------------------------------------------------------------------------

Coord3D AIPlayer::planeDirection(const Coord3D& from, const Coord3D& to)
{
    // Unit vector in the plane: (0, 0) to (3, 4) gives (0.6, 0.8). Two equal points give a zero
    // vector instead of a division by zero, and an offset built from it vanishes.
    Coord3D d{to.x - from.x, to.y - from.y, 0.0f};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0.0f) {
        d.x /= length;
        d.y /= length;
    }
    return d;
}

Coord3D AIPlayer::structureCentre(int32_t playerIndex)
{
    // The middle of the bounding box, not the average position: structures at x 0, 10 and 100 give
    // 50.
    const Region2D bounds = structureBounds(playerIndex, false);
    return {(bounds.lo.x + bounds.hi.x) / 2.0f, (bounds.lo.y + bounds.hi.y) / 2.0f, 0.0f};
}

// Box around the positions of the player's structures, without their size. It is all zeros if the
// player or the structures don't exist, and computeSuperweaponTarget takes that as the sign for no
// base.
Region2D AIPlayer::structureBounds(int32_t playerIndex, bool withoutConservative)
{
    static const KindOfType structure = kindOf("STRUCTURE");
    static const KindOfType conservative = kindOf("CONSERVATIVE_BUILDING");
    Region2D bounds{};
    const Player* player = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(playerIndex) : nullptr;
    if (player == nullptr)
        return bounds;
    bool any = false;
    for (const Object* member : membersOf(*player)) {
        if (!member->hasKindOf(structure) || (withoutConservative && member->hasKindOf(conservative)))
            continue;
        const Coord3D& at = *member->getPosition();
        // The first structure sets both corners. Starting from zeros would stretch the box to the
        // map origin.
        if (!any) {
            bounds.lo = {at.x, at.y};
            bounds.hi = {at.x, at.y};
            any = true;
            continue;
        }
        bounds.lo.x = std::min(bounds.lo.x, at.x);
        bounds.lo.y = std::min(bounds.lo.y, at.y);
        bounds.hi.x = std::max(bounds.hi.x, at.x);
        bounds.hi.y = std::max(bounds.hi.y, at.y);
    }
    return bounds;
}

// Adds up the cost of the enemy's objects around the point, weighted by kind and distance. A sneak
// attack is scored differently from other powers: it looks for valuable buildings away from
// defenders.
int32_t AIPlayer::scoreSuperweaponTarget(int32_t enemyIndex, const Coord3D& point, float radius,
                                         bool notSneakAttack) const
{
    static const KindOfType aircraft = kindOf("AIRCRAFT");
    static const KindOfType fsBaseDefense = kindOf("FS_BASE_DEFENSE");
    static const KindOfType techBaseDefense = kindOf("TECH_BASE_DEFENSE");
    static const KindOfType infantry = kindOf("INFANTRY");
    static const KindOfType vehicle = kindOf("VEHICLE");
    static const KindOfType dozer = kindOf("DOZER");
    static const KindOfType harvester = kindOf("HARVESTER");
    static const KindOfType commandCenter = kindOf("COMMANDCENTER");
    static const KindOfType superweapon = kindOf("FS_SUPERWEAPON");
    const Player* enemy = ThePlayerList != nullptr ? ThePlayerList->getNthPlayer(enemyIndex) : nullptr;
    if (enemy == nullptr)
        return 0;
    const float reach = std::max(40.0f, radius);
    float sum = 0.0f;
    for (const Object* member : membersOf(*enemy)) {
        bool penalised = false;
        if (notSneakAttack) {
            // Aircraft in the air don't count as targets for these powers.
            if (member->hasKindOf(aircraft) && member->isSignificantlyAirborne())
                continue;
        } else {
            // For a sneak attack, base defences and fighting infantry or vehicles count against
            // the point; dozers and harvesters don't.
            penalised = member->hasKindOf(fsBaseDefense) || member->hasKindOf(techBaseDefense) ||
                        ((member->hasKindOf(infantry) || member->hasKindOf(vehicle)) && !member->hasKindOf(dozer) &&
                         !member->hasKindOf(harvester));
        }
        const float distanceSquared = distanceSquared2D(*member->getPosition(), point);
        if (distanceSquared >= reach * reach || member->getTemplate() == nullptr)
            continue;
        float value = static_cast<float>(member->getTemplate()->calcCostForPlayer(gamePlayerOf(enemy)));
        // Command centres and superweapons lose most of their weight for ordinary powers and gain
        // for a sneak attack. An object of both kinds is scaled twice.
        for (const KindOfType kind : {commandCenter, superweapon})
            if (member->hasKindOf(kind))
                value = notSneakAttack ? value / 10.0f : value * 5.0f;
        // Full value at the point, falling to half at the edge: a cost of 1000 at distance 20 with
        // a reach of 40 gives 750.
        value *= 1.0f - std::sqrt(distanceSquared) / (2.0f * reach);
        // One defender can outweigh several targets: a penalised value of 750 takes 3750 off the
        // sum.
        sum += penalised ? -5.0f * value : value;
    }
    return static_cast<int32_t>(sum);
}

// Scans the enemy's base in a coarse grid, then searches finely around the best point found. The
// position is written even when the result is false, so callers have to check the result.
bool AIPlayer::computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position, int32_t enemyIndex,
                                        float weaponRadius)
{
    if (position == nullptr)
        return false;
    Region2D area = structureBounds(enemyIndex, false);
    // All zeros means the enemy has no structures, and the whole map is searched instead.
    if (area.lo.x == 0.0f && area.lo.y == 0.0f && area.hi.x == 0.0f && area.hi.y == 0.0f &&
        TheTerrainLogic != nullptr) {
        Region3D extent{};
        TheTerrainLogic->getExtent(extent);
        area.lo = {extent.lo.x, extent.lo.y};
        area.hi = {extent.hi.x, extent.hi.y};
    }
    // At least 1, since it is used as a divisor for the number of samples.
    const float r = std::max(1.0f, weaponRadius);
    // Each axis narrowed by r at both ends; an empty range collapses to its middle.
    const auto narrow = [r](float& low, float& high) {
        // Keeps the aim at least r inside the box: 0 to 100 with r 30 becomes 30 to 70, while with
        // r 60 it would be 60 to 40 and collapses to 50.
        low += r;
        high -= r;
        if (high < low)
            low = high = (low + high) / 2.0f;
    };
    narrow(area.lo.x, area.hi.x);
    narrow(area.lo.y, area.hi.y);
    const float lengthX = area.hi.x - area.lo.x;
    const float lengthY = area.hi.y - area.lo.y;
    // About one sample per radius, at most 10: a length of 100 with r 30 gives 5, a length of 0
    // gives 1.
    const auto samples = [r](float length) { return std::min(10, static_cast<int32_t>(std::ceil(length / r)) + 1); };
    const int32_t countX = samples(lengthX);
    const int32_t countY = samples(lengthY);
    bool notSneakAttack = true;
    if (power != nullptr) {
        const int32_t type = power->getSpecialPowerType();
        notSneakAttack = !(type > SPECIAL_INVALID && type <= SPECIALPOWER_COUNT &&
                           std::strcmp(SpecialPowerTypeNames[type], "SPECIAL_SNEAK_ATTACK") == 0);
    }
    // The scan direction is random because the first of several equal points wins below, so equal
    // targets are not always settled the same way.
    const int32_t order = getLogicRandomInt(1, 4, __FILE__, __LINE__);
    const bool descendingX = order == 2 || order == 4;
    const bool descendingY = order == 3 || order == 4;
    // The indices of an axis: 0 .. n-1 ascending, n .. 1 descending.
    const auto indices = [](int32_t n, bool descending) {
        std::vector<int32_t> values;
        // For a length of 100 and 4 samples, ascending gives 0, 25, 50 and 75, descending 100, 75,
        // 50 and 25. Each direction leaves out one end.
        for (int32_t i = 0; i < n; ++i)
            values.push_back(descending ? n - i : i);
        return values;
    };
    Coord3D best{};
    // A score of 0 is enough to be chosen. If every point scores below 0, the fine search starts
    // from the map origin.
    int32_t bestScore = -1;
    bool anyBest = false;
    for (const int32_t i : indices(countX, descendingX)) {
        for (const int32_t j : indices(countY, descendingY)) {
            const Coord3D point{area.lo.x + lengthX * static_cast<float>(i) / static_cast<float>(countX),
                                area.lo.y + lengthY * static_cast<float>(j) / static_cast<float>(countY), 0.0f};
            // The coarse pass scores with twice the radius, so that targets between the grid
            // points are noticed too.
            const int32_t score = scoreSuperweaponTarget(enemyIndex, point, 2.0f * r, notSneakAttack);
            if (score > bestScore) {
                bestScore = score;
                best = point;
                anyBest = true;
            }
        }
    }
    if (!anyBest)
        best = Coord3D{};
    // The lowest possible start makes the first point always count, so counted is at least 1 for
    // the division below.
    int32_t fineScore = INT32_MIN;
    Coord3D sum{};
    int32_t counted = 0;
    // 11 by 11 points up to half of r to each side: with r 100 they are 10 apart and reach 50.
    for (int32_t kx = -5; kx <= 5; ++kx) {
        for (int32_t ky = -5; ky <= 5; ++ky) {
            const Coord3D point{best.x + static_cast<float>(kx) * r / 10.0f,
                                best.y + static_cast<float>(ky) * r / 10.0f, 0.0f};
            const int32_t score = scoreSuperweaponTarget(enemyIndex, point, r, notSneakAttack);
            if (score > fineScore) {
                fineScore = score;
                sum = point;
                counted = 1;
            } else if (score == fineScore) {
                // Points with equal scores are averaged, which puts the aim in the middle of them:
                // ties at x 40 and 60 give 50.
                sum.x += point.x;
                sum.y += point.y;
                ++counted;
            }
        }
    }
    position->x = sum.x / static_cast<float>(counted);
    position->y = sum.y / static_cast<float>(counted);
    position->z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(position->x, position->y) : 0.0f;
    // False when even the best point scores below 0, as when defenders outweigh the targets of a
    // sneak attack. A score of 0 still counts as a target.
    return fineScore >= 0;
}
