#pragma once
// The unit AI as the object code and other modules ask it: the AI update, the dozer, supply truck
// and jet AI, attitudes and mood flags.
//
// Logic thread only; ModuleInterfaces.h includes every family's header.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType
#include "GameEngine/GameLogic/Object/Interfaces/DozerAIInterface.h"

#include <cstdint>
#include <utility>

class AIUpdate;
class AssaultTransportAIInterface;
class HackInternetAIInterface;
class JetAIUpdateInterface;
class Locomotor;
class Object;
class Player;
class ThingTemplate;

// The task interface of dozer and worker AI: DozerAIInterface.h.

// The supply gathering of a supply truck's AI. The defaults describe a carrier without supply
// states of its own (the dock tests' stand-ins override what they need).
class SupplyTruckAIInterface {
public:
    virtual ~SupplyTruckAIInterface() = default;
    // Whether the truck may deliver at a supply centre now, and whether it may gather at all; a
    // supply truck and a worker answer true to both.
    virtual bool isAvailableForSupplying() const = 0;
    virtual bool isCurrentlyFerryingSupplies() const = 0;
    // Frames between two dock actions at the dock.
    virtual uint32_t getActionDelayForDock(const Object* dock) const
    {
        (void)dock;
        return 0;
    }
    // Asks the truck to start a supply run again when it next looks for work (a truck without
    // its own supply states ignores it).
    virtual void setWantsSupplyRun(bool wants) { (void)wants; }
    virtual bool wantsSupplyRun() const { return false; }
    // A truck held busy stays out of the supply cycle until it is asked to want again.
    virtual void setHoldBusy(bool busy) { (void)busy; }
    virtual bool isHeldBusy() const { return false; }
    // Takes one box from a warehouse that has `boxesLeft` after it; false when the truck is full.
    virtual bool gainOneBox(int32_t boxesLeft)
    {
        (void)boxesLeft;
        return false;
    }
    // Hands one box over at a supply centre; false when the truck carries none.
    virtual bool loseOneBox() { return false; }
    virtual int32_t getNumberBoxes() const { return 0; }
    // True while the truck looks for a dock or docks.
    virtual bool isOnSupplyRun() const { return false; }
    // The radius in which the truck's docks are searched (world units).
    virtual float getWarehouseScanDistance() const { return 0.0f; }
    // The dock the truck's player last sent it to; INVALID_ID for none.
    virtual ObjectID getPreferredDockID() const { return INVALID_ID; }
    // Money added to every delivery on top of the boxes.
    virtual int32_t getUpgradedSupplyBoost() const { return 0; }
};

// The worker's hand-over from its supply role to its building role.
class WorkerAIInterface {
public:
    virtual ~WorkerAIInterface() = default;
    virtual void takeBuilderRole() = 0;
};

// How eagerly a computer player's unit looks for a fight.
enum AttitudeType : int32_t {
    ATTITUDE_SLEEP = -2,
    ATTITUDE_PASSIVE = -1,
    ATTITUDE_NORMAL = 0,
    ATTITUDE_ALERT = 1,
    ATTITUDE_AGGRESSIVE = 2,
};

// Bits of AIUpdateInterface::getMoodFlags.
enum MoodFlags : uint32_t {
    MOOD_HUMAN = 1,
    MOOD_COMPUTER = 2,
    MOOD_ATTITUDE_SLEEP = 256,
    MOOD_ATTITUDE_PASSIVE = 512,
    MOOD_ATTITUDE_NORMAL = 1024,
    MOOD_ATTITUDE_ALERT = 2048,
    MOOD_ATTITUDE_AGGRESSIVE = 4096,
};

// The unit AI module's interface, as far as the object code orders it.
class AIUpdateInterface {
public:
    virtual ~AIUpdateInterface() = default;
    // Non-null for dozer and worker AI.
    virtual DozerAIInterface* getDozerInterface() { return nullptr; }
    // Non-null for supply trucks.
    virtual const SupplyTruckAIInterface* getSupplyTruckInterface() const { return nullptr; }
    // The same interface for orders; a module hands out itself, so it may be changed.
    SupplyTruckAIInterface* getSupplyTruckInterface()
    {
        return const_cast<SupplyTruckAIInterface*>(std::as_const(*this).getSupplyTruckInterface());
    }
    // Non-null for workers.
    virtual WorkerAIInterface* getWorkerInterface() { return nullptr; }
    virtual void retargetReplacedObject(ObjectID oldId, ObjectID newId) = 0;
    // A builder's AI starts `what` at `position` facing `angle` for `owner` (a rebuild skips the
    // placement check and the cost) and answers the structure under construction; an AI that
    // builds nothing answers null.
    virtual Object* buildStructureAt(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner,
                                     bool isRebuild)
    {
        (void)what;
        (void)position;
        (void)angle;
        (void)owner;
        (void)isRebuild;
        return nullptr;
    }
    // The object the AI is attacking now; null when none.
    virtual Object* getAttackTargetObject() const { return nullptr; }
    // The notice that the object is being destroyed (before its path is freed).
    virtual void onObjectBeingDestroyed() = 0;
    // Frees the current path and clears the path flags.
    virtual void destroyPath() = 0;
    virtual void setAttitude(int32_t attitude) = 0;
    // The attitude (AttitudeType) and the mood flags: 1 for a human player's unit; for a computer
    // player's unit 2 with the attitude's bit (MOOD_ATTITUDE_SLEEP ...); 0 without a controlling
    // player. The defaults describe a unit at the normal attitude with no player.
    virtual int32_t getAttitude() const { return ATTITUDE_NORMAL; }
    virtual uint32_t getMoodFlags() const { return 0; }
    virtual void setRecruitable(bool recruitable) = 0;
    virtual void aiIdle(CommandSourceType source) = 0;

    // Turrets: the turret (0 or 1) that carries a weapon slot, or -1, with its current angle and
    // pitch (either output may be null); whether a turret is enabled; whether the slot's turret is
    // aiming at `victim` now. An AI without turrets answers -1, true and false.
    virtual int32_t getWhichTurretForWeaponSlot(int32_t, float* angle, float* pitch) const
    {
        if (angle != nullptr)
            *angle = 0.0f;
        if (pitch != nullptr)
            *pitch = 0.0f;
        return -1;
    }
    virtual bool isTurretEnabled(int32_t) const { return true; }
    // The current angle and pitch of turret 0 or 1 (either output may be null); false, with both 0,
    // without that turret. Read by the client's model draw between logic steps, never written.
    virtual bool getTurretAngleAndPitch(int32_t turret, float* angle, float* pitch) const
    {
        (void)turret;
        if (angle != nullptr)
            *angle = 0.0f;
        if (pitch != nullptr)
            *pitch = 0.0f;
        return false;
    }
    virtual bool isWeaponSlotOnTurretAndAimingAtTarget(int32_t, const Object*) const { return false; }
    // The point the object steers toward on its current path, asked without changing any logic
    // state (the client's model draw reads it between logic steps); false without a path.
    virtual bool peekSteeringPoint(Coord3D& point) const
    {
        (void)point;
        return false;
    }
    // Whether the current locomotor has the pathfinder move an approach point to a cell from which
    // the object can attack.
    virtual bool isAttackPositionAdjustedByPathfinder() const { return false; }
    // True while attackers should aim at the object's position plus `offset` (jets after a
    // manoeuvre); the default never asks for it.
    virtual bool getAttackerAimOffset(Coord3D& offset) const
    {
        (void)offset;
        return false;
    }
    // The obstacle the unit may pass through (its own structure while leaving it); INVALID_ID for none.
    virtual ObjectID getIgnoredObstacleID() const = 0;
    // True when the current locomotor lands where it stops (hover or wings).
    virtual bool landsAtDestination() const = 0;

    // What the pathfinder asks of the unit's AI beyond the two above. The defaults describe a unit
    // standing idle on the ground with nothing reserved; the AI update module answers for itself.
    //
    // The reserved goal cell and reserved position cell, kept for the pathfinder's reservations;
    // (-1, -1) for none.
    virtual ICoord2D getReservedGoalCell() const { return {-1, -1}; }
    virtual void setReservedGoalCell(const ICoord2D& cell) { (void)cell; }
    virtual ICoord2D getReservedPositionCell() const { return {-1, -1}; }
    virtual void setReservedPositionCell(const ICoord2D& cell) { (void)cell; }
    // True while the unit moves over the ground (not flying, not held); its cells are reserved then.
    virtual bool isDoingGroundMovement() const { return true; }
    // True while the unit searches or follows a path to step aside for another.
    virtual bool isMovingAway() const { return false; }
    // False when idle; else true while a locomotor goal or the moving flag is set.
    virtual bool isBusyOrMoving() const { return false; }
    // The current state's predicates: idle (also with no state), attacking, busy.
    virtual bool isIdle() const { return true; }
    virtual bool isAttacking() const { return false; }
    virtual bool isBusy() const { return false; }
    // The pathfinder's request queue computes the unit's pending path through this.
    virtual void computeQueuedPath() {}
    // The locomotor moving the object now; null while it has none.
    virtual const Locomotor* getCurLocomotor() const { return nullptr; }
    // Runs the module in the next frame when it would sleep longer (its state machine changed).
    virtual void wakeUpNow() {}
    // Whether a passenger of this unit (a transport) may leave now: PASSENGER_MAY_EXIT or
    // PASSENGER_WAIT.
    virtual int32_t getPassengerExitStatus(const Object* passenger) const
    {
        (void)passenger;
        return 0;
    }
    // Non-null for the unit AI module and the modules built on it.
    virtual AIUpdate* getUnitAI() { return nullptr; }
    // Non-null for jet AI (whose weapons reload by returning to base).
    virtual const JetAIUpdateInterface* getJetAIUpdateInterface() const { return nullptr; }
    // The same interface for orders; a module hands out itself, so it may be changed.
    JetAIUpdateInterface* getJetAIUpdateInterface()
    {
        return const_cast<JetAIUpdateInterface*>(std::as_const(*this).getJetAIUpdateInterface());
    }
    // True while an aircraft goes through its airfield's ground routine (taxiing, parking,
    // reloading); false for every other unit.
    virtual bool isInAirfieldSequence() const { return false; }
    // Non-null for hackers (HackInternetAIUpdate).
    virtual const HackInternetAIInterface* getHackInternetAIInterface() const { return nullptr; }
    HackInternetAIInterface* getHackInternetAIInterface()
    {
        return const_cast<HackInternetAIInterface*>(std::as_const(*this).getHackInternetAIInterface());
    }
    // Non-null for assault transports (AssaultTransportAIUpdate).
    virtual const AssaultTransportAIInterface* getAssaultTransportAIInterface() const { return nullptr; }
    AssaultTransportAIInterface* getAssaultTransportAIInterface()
    {
        return const_cast<AssaultTransportAIInterface*>(std::as_const(*this).getAssaultTransportAIInterface());
    }
};

// A hacker's queries: hacking (paying), and hacking, packing or unpacking.
class HackInternetAIInterface {
public:
    virtual ~HackInternetAIInterface() = default;
    virtual bool isHacking() const = 0;
    virtual bool isHackingPackingOrUnpacking() const = 0;
};

// What a transport's weapon tells an assault transport's AI: it fired at `target` (null: nothing).
class AssaultTransportAIInterface {
public:
    virtual ~AssaultTransportAIInterface() = default;
    virtual void beginAssault(const Object* target) = 0;
};

// What the airfields and carrier decks ask of a jet's AI.
class JetAIUpdateInterface {
public:
    // Bits of the jet AI's flags that the airfields test.
    enum FlagBit : int32_t {
        PENDING_COMMAND = 0,
        TAKING_OFF = 3,
        LANDING = 4,
    };
    virtual ~JetAIUpdateInterface() = default;
    // The offset along the parking orientation at which the aircraft parks (ParkingOffset).
    virtual float getParkingOffset() const = 0;
    virtual bool hasFlag(int32_t bit) const = 0;
    // The kind of the command the jet will issue again once idle while PENDING_COMMAND is set,
    // else -1.
    virtual int32_t pendingCommandKind() const = 0;
    // Clears PENDING_COMMAND.
    virtual void clearPendingCommand() = 0;
    // True while the jet reloads its weapons on its space.
    virtual bool isReloadingAmmo() const = 0;
};
