#pragma once
// Containers: the contain module's interface, the passengers' view of a transport, caves, and the
// traffic and exit states the unit AI and the containers exchange.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType

#include <cstdint>
#include <list>

class BehaviorModuleInterface;
class DamageInfo;
class ExitInterface;
class Object;
class Player;
class Team;
class Weapon;

// Traffic through a container's doors (ContainModuleInterface::setObjectTraffic).
enum ObjectTrafficState : int32_t {
    OBJECT_ENTERING = 0,
    OBJECT_EXITING = 1,
    OBJECT_TRAFFIC_DONE = 2,
};

class ContainModuleInterface {
public:
    using ContainIterateFunc = void (*)(Object* object, void* userData);

    virtual ~ContainModuleInterface() = default;
    // The module object that implements this interface (its update, its saves).
    virtual BehaviorModuleInterface* containModule() { return nullptr; }
    virtual void redeployOccupants() {}
    // Contained objects look out only from such containers.
    virtual bool isGarrisonable() const = 0;
    // The bunker-buster behaviour harms the occupants of such containers only.
    virtual bool isBunkerBustable() const { return false; }
    // The container's own transport-slot count is the sum of its contents'.
    virtual bool countsContentsAsTransportSlots() const { return false; }
    virtual bool isHealContain() const { return false; }
    virtual bool isTunnelContain() const { return false; }
    virtual bool isRiderChangeContain() const { return false; }
    // Attacks that clear a garrisoned building do not work on this one.
    virtual bool isImmuneToClearBuildingAttacks() const = 0;
    // A carrier whose rider answers some questions for it.
    virtual bool isRiderCarrier() const { return false; }
    virtual bool isAnyPassengerAttacking() const { return false; }
    virtual void flashRiderAsSelected() {}
    virtual void setObjectTraffic(Object* object, ObjectTrafficState state)
    {
        (void)object;
        (void)state;
    }
    virtual bool hasObjectTraffic() const { return false; }
    // The player the container shows to `observer`: for a garrisoned building it can be the
    // occupants' player; null when it shows none.
    virtual const Player* getApparentControllingPlayer(const Player* observer) const = 0;
    virtual void recalcApparentControllingPlayer() {}
    virtual void onContaining(Object* object, bool wasSelected)
    {
        (void)object;
        (void)wasSelected;
    }
    virtual void onRemoving(Object* object) { (void)object; }
    virtual void onCapture(Player* oldOwner, Player* newOwner)
    {
        (void)oldOwner;
        (void)newOwner;
    }
    virtual void onContainerSold() {}
    virtual int32_t getContainMax() const { return 0; }
    virtual ExitInterface* getContainExitInterface() = 0;
    // Orders of the unit AI (nothing by default): every passenger gets AICMD_EXIT, or
    // AICMD_EXIT_INSTANTLY, with the container and `source`.
    virtual void orderAllPassengersToExit(CommandSourceType source, bool instantly)
    {
        (void)source;
        (void)instantly;
    }
    virtual void orderAllPassengersToIdle(CommandSourceType source) { (void)source; }
    virtual void orderAllPassengersToHackInternet(CommandSourceType source) { (void)source; }
    virtual void markAllPassengersDetected() {}
    // Whether `object` may come in (with `checkCapacity`, only while there is room), and taking it in.
    virtual bool isValidContainerFor(const Object* object, bool checkCapacity) const
    {
        (void)object;
        (void)checkCapacity;
        return false;
    }
    virtual void addToContain(Object* object) { (void)object; }
    // Puts the object on the list without the entering work (loading a save, rebuilding a list).
    virtual void addToContainList(Object* object) { (void)object; }
    virtual void removeFromContain(Object* object, bool exposeStealthUnits) = 0;
    virtual void removeAllContained(bool exposeStealthUnits) = 0;
    virtual void killAllContained() {}
    virtual void harmAllContained(DamageInfo* damage) { (void)damage; }
    virtual bool isEnclosingContainerFor(const Object* object) const = 0;
    // INVALID_ID asks about any passenger.
    virtual bool isPassengerAllowedToFire(ObjectID passenger) const = 0;
    virtual void setPassengerAllowedToFire(bool allowed) { (void)allowed; }
    virtual void setDropTarget(const Coord3D& position) { (void)position; }
    // The control bar lists the passengers.
    virtual bool showsContentsInInterface() const { return false; }
    // Slots taken beyond one per passenger.
    virtual int32_t getExtraSlotsInUse() const { return 0; }
    virtual bool releasesPassengersOnDefection() const { return false; }
    virtual void iterateContained(ContainIterateFunc func, void* userData, bool reverse)
    {
        (void)func;
        (void)userData;
        (void)reverse;
    }
    virtual uint32_t getContainCount() const = 0;
    // The contained objects in order; null for a container without a list.
    virtual const std::list<Object*>* getContainedItemsList() const = 0;
    virtual Object* getRiderObject() const { return nullptr; }
    virtual float getContainedItemsMass() const { return 0.0f; }
    // Occupants of kind STEALTH_GARRISON.
    virtual uint32_t getStealthUnitsContained() const { return 0; }
    virtual bool getGarrisonPointNear(Coord3D& position, const Coord3D& target) const
    {
        (void)position;
        (void)target;
        return false;
    }
    virtual bool positionPassengerToFireAtPosition(Object* passenger, const Weapon* weapon, const Coord3D& target)
    {
        (void)passenger;
        (void)weapon;
        (void)target;
        return false;
    }
    virtual bool positionPassengerToFireAtObject(Object* passenger, const Weapon* weapon, const Object* victim)
    {
        (void)passenger;
        (void)weapon;
        (void)victim;
        return false;
    }
    // Bit i: player i has entered.
    virtual uint16_t getPlayersEnteredMask() const { return 0; }
    virtual void damageAllPassengersByFraction(float fraction) { (void)fraction; }
    virtual Object* getClosestPassenger(const Coord3D& position) const
    {
        (void)position;
        return nullptr;
    }
    virtual void setEnterSoundEnabled(bool enabled) { (void)enabled; }
    virtual void setEvacuationSide(int32_t side) { (void)side; }
    // The container's weapon-bonus conditions count for the shots of its passengers.
    virtual bool isWeaponBonusPassedToPassengers() const = 0;
    virtual uint32_t getContainerWeaponBonusMask() const { return 0; }
    // The pips of the selection display: total and full; false when the container shows none.
    virtual bool getPipInfo(int32_t& total, int32_t& full) const
    {
        (void)total;
        (void)full;
        return false;
    }

    // Object itself asks these, whatever the kind of the module:
    virtual bool isKickOutOnCapture() const = 0;
    virtual bool isSpecialOverlordStyleContainer() const = 0;
    // The container object moved or turned.
    virtual void containReactToTransformChange() = 0;
    // A firing position inside the container from which a passenger shoots at `target`; false
    // when the container has none.
    virtual bool getFiringPositionForTarget(const Coord3D& target, Coord3D& position) const = 0;
    // Records what the object wants of the container by the object's id (an EntryOrExitWish);
    // WISH_NEITHER removes the record.
    virtual void noteEntryOrExitWish(const Object* object, int32_t wish)
    {
        (void)object;
        (void)wish;
    }
    // Stealthed passengers are revealed; the passengers are dropped onto `target` (may be null) or
    // `position`.
    virtual void revealStealthedPassengers() {}
    virtual void dropAllPassengers(Object* target, const Coord3D& position, CommandSourceType source)
    {
        (void)target;
        (void)position;
        (void)source;
    }
};

class TransportPassengerInterface {
public:
    virtual ~TransportPassengerInterface() = default;
    // Every passenger that finds a free door leaves (a STEALTH_GARRISON one revealed with
    // `revealStealth`); false when nobody could leave.
    virtual bool releaseAllPassengers(bool revealStealth) = 0;
};

class CaveInterface {
public:
    virtual ~CaveInterface() = default;
    // Moves this cave to another cave network.
    virtual bool changeCaveIndex(int32_t newIndex) = 0;
    // The team the cave returns to when its network empties.
    virtual void setPreviousTeam(Team* team) = 0;
};

enum EntryOrExitWish : int32_t {
    WISH_TO_ENTER = 0,
    WISH_TO_EXIT = 1,
    WISH_NEITHER = 2,
};

enum PassengerExitStatus : int32_t {
    PASSENGER_MAY_EXIT = 0,
    PASSENGER_WAIT = 2,
};
