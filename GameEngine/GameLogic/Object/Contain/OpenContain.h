#pragma once
// OpenContain: the base container. Objects of the allowed kinds and relationships enter it (the unit
// AI's enter state, or a contact of a unit walking in); an enclosing container takes them out of the
// world (partition, pathfinder, drawable hidden), a visible one stands them at its "FIREPOINT" bones.
// They leave along the numbered "ExitStart"/"ExitEnd" bone pairs of the logic bone source (the door
// goes opening for DoorOpenTime frames at each exit), and the container passes its death (a share
// of each passenger's health, then release at its position) and its deletion (every passenger
// destroyed) on to them. Every other contain module derives from it.
//
// An enemy walking in puts out the occupants of other players: those with an AI are ordered out,
// the others are put out at once. The players-entered mask holds the bit of the controlling player
// of the last entrant of the frame (no bit for an entrant without a player) until the next update.
//
// Saves: version byte 2, the UpdateModule part, the passenger count and ids, the players-entered
// mask, the last exit and enter sound frames, the stealth-garrison count, the door countdown, the
// deployed model state (named form), the 32 fire-point transforms (1536 raw bytes), the reserved
// fire-point value, the next fire point, the fire point count, the no-fire-points flag, the rally
// point and its flag, the traffic map (count, then id and state per entry in id order), the next
// exit path; from version 2 the passengers-may-fire flag. The ids are resolved in loadPostProcess.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/DieMux.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>
#include <list>
#include <map>
#include <vector>

class OpenContainModuleData : public UpdateModuleData {
public:
    OpenContainModuleData();
    static void buildFieldParse(FieldParseChain& chain);

    const DieMuxData& getDieMuxData() const { return dieMuxData; }

    int32_t containMax = -1;
    AudioEventRTS enterSound;
    AudioEventRTS exitSound;
    float damagePercentToUnits = 0.0f; // a fraction: 1.0 is all of each passenger's health
    bool burnedDeathToUnits = true;
    KindOfMaskType allowInsideKindOf; // every kind
    KindOfMaskType forbidInsideKindOf;
    bool passengersAllowedToFire = false;
    bool passengersInTurret = false;
    int32_t numberOfExitPaths = 1;
    uint32_t doorOpenTime = 1; // frames
    bool weaponBonusPassedToPassengers = false;
    bool allowAlliesInside = true;
    bool allowEnemiesInside = true;
    bool allowNeutralInside = true;
    DieMuxData dieMuxData;
};

class OpenContain : public UpdateModule,
                    public ContainModuleInterface,
                    public ContainAdmissionInterface,
                    public CollideModuleInterface,
                    public DieModuleInterface,
                    public DamageModuleInterface,
                    public ExitInterface {
    MODULE_GLUE(OpenContain, OpenContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr int32_t MAX_FIRE_POINTS = 32;

    OpenContain(Thing* thing, const ModuleData* moduleData);

    ContainModuleInterface* getContain() override { return this; }
    CollideModuleInterface* getCollide() override { return this; }
    DieModuleInterface* getDie() override { return this; }
    DamageModuleInterface* getDamage() override { return this; }
    UpdateSleepTime update() override;
    void onDelete() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    // --- Module operations the kinds override ---
    virtual void redeployIfModelChanged();
    virtual void placeAtNextFirePoint(Object* object);
    virtual void playEnterSound();
    virtual void playExitSound();
    // In or out of the world: partition, drawable, pathfinder; visible riders of a passenger follow.
    virtual void setInWorld(Object* object, bool inWorld);
    virtual void prepareOccupantsForDeath() {}

    // --- ContainModuleInterface ---
    BehaviorModuleInterface* containModule() override { return this; }
    void redeployOccupants() override;
    bool isGarrisonable() const override { return false; }
    bool isImmuneToClearBuildingAttacks() const override { return true; }
    bool isAnyPassengerAttacking() const override;
    void setObjectTraffic(Object* object, ObjectTrafficState state) override;
    bool hasObjectTraffic() const override { return !m_traffic.empty(); }
    const Player* getApparentControllingPlayer(const Player*) const override { return nullptr; }
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    void onContainerSold() override;
    int32_t getContainMax() const override { return getData().containMax; }
    ExitInterface* getContainExitInterface() override { return this; }
    void orderAllPassengersToExit(CommandSourceType source, bool instantly) override;
    void orderAllPassengersToIdle(CommandSourceType source) override;
    void orderAllPassengersToHackInternet(CommandSourceType source) override;
    void markAllPassengersDetected() override;
    // Also the admission that the action manager and creation lists ask.
    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void addToContain(Object* object) override;
    void addToContainList(Object* object) override;
    void removeFromContain(Object* object, bool exposeStealthUnits) override;
    void removeAllContained(bool exposeStealthUnits) override;
    void killAllContained() override;
    void harmAllContained(DamageInfo* damage) override;
    bool isEnclosingContainerFor(const Object*) const override { return true; }
    bool isPassengerAllowedToFire(ObjectID passenger) const override;
    void setPassengerAllowedToFire(bool allowed) override { m_passengersMayFire = allowed; }
    bool releasesPassengersOnDefection() const override { return true; }
    void iterateContained(ContainIterateFunc func, void* userData, bool reverse) override;
    uint32_t getContainCount() const override { return m_containCount; }
    const std::list<Object*>* getContainedItemsList() const override { return &m_contained; }
    float getContainedItemsMass() const override;
    uint32_t getStealthUnitsContained() const override { return m_stealthUnitsContained; }
    uint16_t getPlayersEnteredMask() const override { return m_playersEntered; }
    void damageAllPassengersByFraction(float fraction) override;
    Object* getClosestPassenger(const Coord3D& position) const override;
    void setEnterSoundEnabled(bool enabled) override { m_playEnterSound = enabled; }
    bool isWeaponBonusPassedToPassengers() const override { return getData().weaponBonusPassedToPassengers; }
    uint32_t getContainerWeaponBonusMask() const override;
    bool getPipInfo(int32_t& total, int32_t& full) const override;
    // Object::defect releases the passengers of a container that answers true.
    bool isKickOutOnCapture() const override { return releasesPassengersOnDefection(); }
    bool isSpecialOverlordStyleContainer() const override { return false; }
    void containReactToTransformChange() override {}
    bool getFiringPositionForTarget(const Coord3D&, Coord3D&) const override { return false; }
    // The unit AI's wishes are its traffic through the doors (entering, exiting, neither).
    void noteEntryOrExitWish(const Object* object, int32_t wish) override;

    // --- ExitInterface ---
    int32_t reserveExitDoor(const ThingTemplate*, const Object*) override { return 0; }
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    void exitObjectDirectly(Object* object) override;
    void setRallyPoint(const Coord3D* position) override;
    const Coord3D* getRallyPoint() const override { return m_rallyPointValid ? &m_rallyPoint : nullptr; }
    bool getNaturalRallyPoint(Coord3D& position, bool extend) const override;

    // --- Collide, die and damage parts ---
    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    bool isCrate() const override { return false; }
    void onDie(const DamageInfo& damage) override;
    void onDamage(const DamageInfo*) override {}
    void onHealing(const DamageInfo*) override {}
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}

    // Turns the object to a random angle and sends it (or, without an AI, puts it) between 1 and 1.5
    // bounding radii from the container.
    void scatterToNearbyPosition(Object* object);

    uint32_t getDoorCountdown() const { return m_doorCountdown; }
    int32_t getNextExitPath() const { return m_nextExitPath; }
    int32_t getFirePointCount() const { return m_firePointCount; }

protected:
    // Unlinks the passenger's entry and counts it out (with `exposeStealth`, a stealth-garrison
    // passenger is revealed); false when this container does not hold it.
    bool unlinkPassenger(Object* object, bool exposeStealth);
    // Steps 1 to 6 of both exits: out of the container, at the start bone; the end bone's position.
    bool leaveByExitPath(Object& object, Coord3D& end);
    // Moves an exit goal to the nearest cell the object's locomotors can use (nothing without a
    // unit AI or a grid pathfinder).
    static void adjustExitGoal(Object& object, Coord3D& goal);

    std::list<Object*> m_contained;
    uint32_t m_containCount = 0;

private:
    std::map<ObjectID, int32_t> m_traffic;
    uint32_t m_stealthUnitsContained = 0;
    int32_t m_nextExitPath = 1;
    uint32_t m_doorCountdown = 0;
    std::vector<ObjectID> m_loadedIDs;
    uint16_t m_playersEntered = 0;
    uint32_t m_lastExitSoundFrame = 0;
    uint32_t m_lastEnterSoundFrame = 0;
    ModelConditionFlags m_deployedModelState;
    Matrix3D m_firePoints[MAX_FIRE_POINTS];
    int32_t m_reservedFirePoint = -1;
    int32_t m_nextFirePoint = 0;
    int32_t m_firePointCount = 0;
    bool m_noFirePoints = false;
    Coord3D m_rallyPoint{0.0f, 0.0f, 0.0f};
    bool m_rallyPointValid = false;
    bool m_playEnterSound = true;
    bool m_passengersMayFire = false;
};
