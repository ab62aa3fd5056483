/*
 * Keeps two lists of dock ids and picks from one of them the dock a truck should use next. Both
 * public choices run through chooseDock, which tries the truck's preferred dock and then scans the
 * list for the nearest usable one. Docks are held by id and looked up on each choice, so a
 * destroyed object leaves no dangling pointer behind, only an id that the scan drops.
 */
#include "GameEngine/GameLogic/RTS/ResourceGatheringManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <limits>

namespace ResourceGathering {

// The squared search limit for warehouses of a carrier that has no supply-truck interface.
constexpr float DEFAULT_LIMIT_SQUARED = 100000.0f;
// Serves both as "no limit" and as the distance of an unusable dock. The strict comparisons in
// chooseDock therefore reject unusable docks without a separate test.
constexpr float FARTHEST = std::numeric_limits<float>::max();

// Permission from the action manager is not enough: the object also needs a dock update that is
// clear to approach for this truck.
bool usable(Object& truck, const Object& dock)
{
    if (TheActionManager == nullptr || !TheActionManager->canExchangeSuppliesAt(&truck, &dock))
        return false;
    const DockUpdateInterface* approach = dock.findDockUpdate();
    return approach != nullptr && approach->isClearToApproach(truck);
}

// The squared 3D centre distance when the dock is usable, else the largest real.
float distanceTo(Object& truck, const Object& dock)
{
    if (!usable(truck, dock) || ThePartitionManager == nullptr)
        return FARTHEST;
    return ThePartitionManager->distanceBetweenObjects(truck, dock, FROM_CENTER_3D);
}

// Gives null for INVALID_ID, so a truck without a preferred dock simply falls through to the scan.
Object* findObject(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

} // namespace ResourceGathering

void ResourceGatheringManager::registerWarehouse(const Object* warehouse)
{
    if (warehouse != nullptr)
        registerWarehouse(warehouse->getID());
}

void ResourceGatheringManager::registerSupplyCenter(const Object* center)
{
    if (center != nullptr)
        registerSupplyCenter(center->getID());
}

void ResourceGatheringManager::registerWarehouse(ObjectID warehouse)
{
    if (warehouse != INVALID_ID)
        m_warehouses.push_back(warehouse);
}

void ResourceGatheringManager::registerSupplyCenter(ObjectID center)
{
    if (center != INVALID_ID)
        m_supplyCenters.push_back(center);
}

Object* ResourceGatheringManager::chooseWarehouse(Object* truck)
{
    return chooseDock(truck, m_warehouses, "SupplyWarehouseDockUpdate", true);
}

Object* ResourceGatheringManager::chooseSupplyCenter(Object* truck)
{
    return chooseDock(truck, m_supplyCenters, "SupplyCenterDockUpdate", false);
}

Object* ResourceGatheringManager::chooseDock(Object* truck, ObjectIDList& docks, const char* moduleName, bool limited)
{
    using namespace ResourceGathering;
    AIUpdateInterface* ai = truck != nullptr ? truck->getAI() : nullptr;
    if (ai == nullptr)
        return nullptr;
    float limit = limited ? DEFAULT_LIMIT_SQUARED : FARTHEST;
    if (const SupplyTruckAIInterface* supply = ai->getSupplyTruckInterface()) {
        Object* preferred = findObject(supply->getPreferredDockID());
        // The module test keeps a preferred warehouse from being returned when a supply centre is
        // wanted, and the reverse. The preferred dock need not be in the list.
        if (preferred != nullptr && TheNameKeyGenerator != nullptr &&
            preferred->findModuleByNameKey(TheNameKeyGenerator->nameToKey(moduleName)) != nullptr &&
            distanceTo(*truck, *preferred) != FARTHEST)
            return preferred;
        if (limited) {
            const float radius = supply->getWarehouseScanDistance();
            // Squared to match the distances compared below: a radius of 200 gives 40000, and a
            // dock at exactly 200 is refused.
            limit = radius * radius;
        }
    }
    Object* best = nullptr;
    float bestDistance = FARTHEST;
    for (auto it = docks.begin(); it != docks.end();) {
        Object* dock = findObject(*it);
        if (dock == nullptr) {
            // erase returns the next position, so the iterator must not be advanced again on this
            // path.
            it = docks.erase(it);
            continue;
        }
        ++it;
        const float distance = distanceTo(*truck, *dock);
        // A later dock at an equal distance does not replace the earlier one.
        if (distance < bestDistance && distance < limit) {
            best = dock;
            bestDistance = distance;
        }
    }
    return best;
}

void ResourceGatheringManager::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    xfer.xferObjectIDList(m_warehouses);
    xfer.xferObjectIDList(m_supplyCenters);
}
