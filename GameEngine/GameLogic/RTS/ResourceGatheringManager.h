#pragma once
// ResourceGatheringManager: the supply warehouses and supply centres a player's trucks may use, by
// object id in order of registration, and the choice of a truck's next dock.
//
// Choice: a dock is usable when the action manager lets the truck exchange supplies there and the
// dock has room for it on its approach. The truck's preferred dock is taken first when it is
// usable (whatever its distance); else the nearest usable dock by squared 3D centre distance, ties
// to the one registered first. Warehouses must lie strictly within the truck's search radius (a
// carrier without supply-truck interface: squared distance 100000); centres have no limit. Ids
// whose object is gone leave the list during the walk, so a destroyed dock is never returned.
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
    // The same by id (INVALID_ID is ignored); a stale id leaves at the next choice.
    void registerWarehouse(ObjectID warehouse);
    void registerSupplyCenter(ObjectID center);

    // The dock the truck should go to next; null for none (or a null truck, or one without AI).
    Object* chooseWarehouse(Object* truck);
    Object* chooseSupplyCenter(Object* truck);

    const ObjectIDList& getWarehouses() const { return m_warehouses; }
    const ObjectIDList& getSupplyCenters() const { return m_supplyCenters; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    Object* chooseDock(Object* truck, ObjectIDList& docks, const char* moduleName, bool limited);

    ObjectIDList m_warehouses;
    ObjectIDList m_supplyCenters;
};
