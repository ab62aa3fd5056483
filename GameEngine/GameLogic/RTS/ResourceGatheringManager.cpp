#include "GameEngine/GameLogic/RTS/ResourceGatheringManager.h"

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/Xfer.h"

void ResourceGatheringManager::registerWarehouse(const Object* warehouse)
{
    if (warehouse != nullptr)
        m_warehouses.push_back(warehouse->getID());
}

void ResourceGatheringManager::registerSupplyCenter(const Object* center)
{
    if (center != nullptr)
        m_supplyCenters.push_back(center->getID());
}

void ResourceGatheringManager::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    xfer.xferObjectIDList(m_warehouses);
    xfer.xferObjectIDList(m_supplyCenters);
}
