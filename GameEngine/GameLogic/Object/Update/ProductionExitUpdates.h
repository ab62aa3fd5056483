#pragma once
// The exits of production buildings: where a new object appears, which way it faces and where it
// walks first. UnitCreatePoint and NaturalRallyPoint are offsets in the owner's frame; the natural
// rally point, when extended, moves 20 units further along its own direction from the owner. A
// released unit with an AI follows the exit path (AI order kind 10, source the logic, the owner
// as the order's object).
//  - DefaultProductionExitUpdate: on the ground at the create point; the path is the extended
//    natural rally point, then the player's rally point moved to the nearest acceptable goal, for
//    units that path over the ground only.
//  - QueueProductionExitUpdate: keeps the create point's height when AllowAirborneCreation is set;
//    an airborne creation from a moving owner leaves at the owner's speed. After each exit no door
//    is given for ExitDelay frames, except for the first InitialBurst exits. Runs every frame.
//  - SpawnPointProductionExitUpdate: up to 10 spawn points from the owner's bones named
//    SpawnPointBoneName01, 02, ...; one object per point, held there.
//  - SupplyCenterProductionExitUpdate: the natural and the rally point without adjustment; a new
//    supply truck starts gathering at once.
// Default, SpawnPoint and SupplyCenter only act when called; they never wake.
//
// Saves (each version 1, after UpdateModule's part): Default and SupplyCenter the rally point and
// its flag; Queue the delay, the rally point, its flag, a zero real and the burst left; SpawnPoint
// the ten occupant ids as 40 raw bytes.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <array>
#include <cstdint>

class ProductionExitUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    Coord3D unitCreatePoint{};
    Coord3D naturalRallyPoint{};
};

class DefaultProductionExitUpdateModuleData : public ProductionExitUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    bool useSpawnRallyPoint = false;
};

class QueueProductionExitUpdateModuleData : public ProductionExitUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t exitDelay = 0; // frames
    bool allowAirborneCreation = false;
    uint32_t initialBurst = 0;
};

class SupplyCenterProductionExitUpdateModuleData : public ProductionExitUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t grantTemporaryStealth = 0; // frames
};

class SpawnPointProductionExitUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString spawnPointBoneName;
};

// The rally point, create point and natural rally point the point-based exits share.
class PointExitUpdate : public UpdateModule, public ExitInterface {
public:
    ExitInterface* getExitUpdate() override { return this; }
    void setRallyPoint(const Coord3D* position) override;
    const Coord3D* getRallyPoint() const override { return m_rallyPointSet ? &m_rallyPoint : nullptr; }
    bool getNaturalRallyPoint(Coord3D& position, bool extend) const override;
    bool getCreatePosition(Coord3D& position) const override;

protected:
    // Where a ground exit sets the object down: on the owner's path layer (the object takes that
    // layer) or on the ground.
    enum class ExitHeight { OWNER_LAYER, GROUND };
    // How a ground exit makes the path: the extended natural rally point, then the player's rally
    // point moved as adjustedRallyPoint does (left out when that fails); or both points as set.
    enum class RallyPath { ADJUSTED, AS_SET };

    PointExitUpdate(Thing* thing, const ModuleData* moduleData, const ProductionExitUpdateModuleData& points);
    // Sets the object down at the create point, facing the owner's way, makes it an obstacle and
    // sends it along the natural rally point and then the player's rally point (when set).
    void exitOnGround(Object& object, ExitHeight height, RallyPath rally) const;
    // The rally point moved to the nearest goal the object can reach; false when the object does
    // not path over the ground or no goal is acceptable.
    bool adjustedRallyPoint(Object& object, Coord3D& goal) const;
    // Kind 10 with the path and the owner, for an object with an AI.
    void followExitPath(Object& object, const std::vector<Coord3D>& path) const;
    void xferRallyPoint(Xfer& xfer);

    Coord3D m_rallyPoint{};
    bool m_rallyPointSet = false;

private:
    const ProductionExitUpdateModuleData& m_points;
};

class DefaultProductionExitUpdate : public PointExitUpdate {
    MODULE_GLUE(DefaultProductionExitUpdate, DefaultProductionExitUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    DefaultProductionExitUpdate(Thing* thing, const ModuleData* moduleData);
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    int32_t reserveExitDoor(const ThingTemplate*, const Object*) override { return 0; }
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    bool useSpawnRallyPoint() const override { return getData().useSpawnRallyPoint; }
    void xfer(Xfer& xfer) override;
};

class QueueProductionExitUpdate : public PointExitUpdate {
    MODULE_GLUE(QueueProductionExitUpdate, QueueProductionExitUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    QueueProductionExitUpdate(Thing* thing, const ModuleData* moduleData);
    UpdateSleepTime update() override;
    int32_t reserveExitDoor(const ThingTemplate* thing, const Object* object) override;
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    void exitObjectByBudding(Object* object, Object* host) override;
    uint32_t getCurrentDelay() const { return m_currentDelay; }
    uint32_t getBurstLeft() const { return m_burstLeft; }
    void xfer(Xfer& xfer) override;

private:
    void noteExit();

    uint32_t m_currentDelay = 0;
    float m_zero = 0.0f; // saved, never read
    uint32_t m_burstLeft = 0;
};

class SupplyCenterProductionExitUpdate : public PointExitUpdate {
    MODULE_GLUE(SupplyCenterProductionExitUpdate, SupplyCenterProductionExitUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    SupplyCenterProductionExitUpdate(Thing* thing, const ModuleData* moduleData);
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    int32_t reserveExitDoor(const ThingTemplate*, const Object*) override { return 0; }
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    void xfer(Xfer& xfer) override;
};

class SpawnPointProductionExitUpdate : public UpdateModule, public ExitInterface {
    MODULE_GLUE(SpawnPointProductionExitUpdate, SpawnPointProductionExitUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t MAX_SPAWN_POINTS = 10;

    SpawnPointProductionExitUpdate(Thing* thing, const ModuleData* moduleData);
    ExitInterface* getExitUpdate() override { return this; }
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    int32_t reserveExitDoor(const ThingTemplate* thing, const Object* object) override;
    void exitObjectThroughDoor(Object* object, int32_t door) override;
    void setRallyPoint(const Coord3D*) override {}
    int32_t getSpawnPointCount() const { return m_spawnPointCount; }
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    void readBones();
    void freeGoneOccupants();
    int32_t firstFreePoint() const;

    bool m_bonesRead = false;
    int32_t m_spawnPointCount = 0;
    std::array<Coord3D, MAX_SPAWN_POINTS> m_positions{};
    std::array<float, MAX_SPAWN_POINTS> m_angles{};
    std::array<ObjectID, MAX_SPAWN_POINTS> m_occupants{};
};
