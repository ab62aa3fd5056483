#pragma once
// ResourceGatheringManager: the supply warehouses and supply centres a player's trucks may use, by
// object id in order of registration. The dock choice comes with the supply economy; this is the
// record, the registrations and its save.
//
// Save block, version 1: the warehouse ids, then the centre ids, each as an object-id list (a load
// needs empty lists).
//
// Logic thread only.

#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h"

class Object;

class ResourceGatheringManager : public ::Snapshot {
public:
    // Append the object's id; null is ignored.
    void registerWarehouse(const Object* warehouse);
    void registerSupplyCenter(const Object* center);

    const ObjectIDList& getWarehouses() const { return m_warehouses; }
    const ObjectIDList& getSupplyCenters() const { return m_supplyCenters; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    ObjectIDList m_warehouses;
    ObjectIDList m_supplyCenters;
};
