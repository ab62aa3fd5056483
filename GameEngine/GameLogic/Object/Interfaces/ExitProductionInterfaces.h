#pragma once
// The ways out of production buildings and containers (ExitInterface) and the production queue.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/System/Coord.h"

#include <cstdint>

class CommandButton;
class Object;
class ProductionEntry;
class ThingTemplate;
class UpgradeTemplate;

// A production building's way out. Door numbers are 0 and up; DOOR_NONE_AVAILABLE: no door is free;
// DOOR_NONE_NEEDED: the exit has no doors.
class ExitInterface {
public:
    static constexpr int32_t DOOR_NONE_AVAILABLE = -1;
    static constexpr int32_t DOOR_NONE_NEEDED = -2;

    virtual ~ExitInterface() = default;
    // True while the exit can take no object.
    virtual bool isExitBusy() const { return false; }
    // Reserves a way out for one object of the type (`object` may be null); a door number.
    virtual int32_t reserveExitDoor(const ThingTemplate* thing, const Object* object)
    {
        (void)thing;
        (void)object;
        return DOOR_NONE_AVAILABLE;
    }
    // Places the object and sends it on its way.
    virtual void exitObjectThroughDoor(Object* object, int32_t door)
    {
        (void)object;
        (void)door;
    }
    // Places the new object where `host` stands (or where the exit's owner stands) and sends it out.
    virtual void exitObjectByBudding(Object* object, Object* host)
    {
        (void)object;
        (void)host;
    }
    // Gives back a reserved door that will not be used.
    virtual void releaseExitDoor(int32_t door) { (void)door; }
    // Containers only: lets a passenger out along the container's exit path.
    virtual void exitObjectDirectly(Object* object) { (void)object; }
    virtual void setRallyPoint(const Coord3D* position) = 0;
    // Null while no rally point is set.
    virtual const Coord3D* getRallyPoint() const { return nullptr; }
    // Whether produced objects use the spawn rally point.
    virtual bool useSpawnRallyPoint() const { return false; }
    // The world position of the natural rally point, moved 20 units further along its own direction
    // from the owner when `extend` is set; false when the exit has none.
    virtual bool getNaturalRallyPoint(Coord3D& position, bool extend) const
    {
        (void)position;
        (void)extend;
        return false;
    }
    // The world position where new objects appear; false when the exit has none.
    virtual bool getCreatePosition(Coord3D& position) const
    {
        (void)position;
        return false;
    }
};

// The production queue. The queue checks answer 0 (may queue), 4 (the queue is full) or 5 (the
// parking places are full), numbered as the build assistant's can-make answers.
class ProductionUpdateInterface {
public:
    virtual ~ProductionUpdateInterface() = default;
    virtual int32_t canQueueCreateUnit(const ThingTemplate* unitType) const
    {
        (void)unitType;
        return 0;
    }
    virtual int32_t canQueueUpgrade(const UpgradeTemplate* upgrade) const
    {
        (void)upgrade;
        return 0;
    }
    // The next unique production id (each call increments it).
    virtual uint32_t requestUniqueUnitID() = 0;
    virtual bool queueUpgrade(const UpgradeTemplate* upgrade) = 0;
    virtual void cancelUpgrade(const UpgradeTemplate* upgrade) = 0;
    virtual bool isUpgradeInQueue(const UpgradeTemplate* upgrade) const
    {
        (void)upgrade;
        return false;
    }
    // Unit entries whose type is this one.
    virtual uint32_t countUnitTypeInQueue(const ThingTemplate* unitType) const
    {
        (void)unitType;
        return 0;
    }
    virtual bool queueCreateUnit(const ThingTemplate* unitType, uint32_t productionId) = 0;
    virtual void cancelUnitCreate(uint32_t productionId) = 0;
    virtual void cancelAllUnitsOfType(const ThingTemplate* unitType) { (void)unitType; }
    virtual void cancelAndRefundAllProduction() = 0;
    // The number of entries (units and upgrades) in the queue.
    virtual uint32_t getProductionCount() const { return 0; }
    // The queue head, and the entry after `entry` (null after the last and for a null argument).
    virtual const ProductionEntry* firstProduction() const { return nullptr; }
    virtual const ProductionEntry* nextProduction(const ProductionEntry* entry) const
    {
        (void)entry;
        return nullptr;
    }
    // Door 0..3 held open (or released).
    virtual void setHoldDoorOpen(int32_t door, bool holdOpen)
    {
        (void)door;
        (void)holdOpen;
    }
    // The construction button of the special power being used through this module; null when none.
    virtual const CommandButton* getSpecialPowerConstructionCommandButton() const { return nullptr; }
    virtual void setSpecialPowerConstructionCommandButton(const CommandButton* button) { (void)button; }
    // Whether the queue holds MaxQueueEntries entries.
    virtual bool isQueueFull() const = 0;
};
