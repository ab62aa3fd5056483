#pragma once
// How a module kind of the game logic is built (every body, die, collide, create, damage, upgrade,
// contain, behaviour and update kind follows it; Module.h shows the glue and the save start):
//
//  - Data: class XD on its family's base in Common/Thing/BehaviorModuleData.h (UpdateModuleData,
//    DieModuleData, DamageModuleData, CollideModuleData, UpgradeModuleData) or on ModuleData (a
//    derived kind's data on its parent kind's data). Its constructor gives every field its
//    definition default. `static void buildFieldParse(FieldParseChain&)` adds the parent's table
//    first, then its own, then an embedded DieMuxData/UpgradeMuxData at MODULE_DATA_OFFSET. A class
//    without fields still adds an empty table, so a field line under it is refused (ERROR_BAD_INI
//    with its file and line) instead of landing in the parent's table.
//  - Module: class X derived from BehaviorModule or UpdateModule (or its parent kind), with
//    MODULE_GLUE(X, XD); its pool is named after the kind, and every kind's pool row already exists
//    in Common/System/PoolSizeTableRows.cpp (add rows only for new pooled records). X overrides the
//    BehaviorModuleInterface queries of the interfaces it implements (their family's header in
//    Interfaces/, ObjectCreationNeighbours.h), answering `this`; a unit includes only the family
//    headers whose interfaces it uses.
//  - Registration: one line moduleKindBuild<X>() in logicModuleKindBuilds() (LogicModuleKinds.cpp),
//    which the program and the test harnesses share; the kind-wide save round trip covers every
//    listed kind.
//  - Save: xfer starts with xferVersionAndBase<Parent> (X's own CURRENT_VERSION, then the parent's
//    part), then the fields. State the rules need later but the first layout left out goes after
//    the fields under the next version byte; a load of an older block gives it its construction
//    value. A loaded raw value outside its range (an enum, a count beyond the bytes left) throws
//    SAVE_CODE_INVALID_DATA; a name no list holds is XFER_STATUS_UNKNOWN_NAME and a reference or
//    count that names nothing XFER_STATUS_BAD_VALUE. Client handles (particle systems, sounds) are
//    never saved; the client rebuilds them for the loaded state. A load reads its block exactly to
//    its end. Modules that feed the logic CRC do so through what Object::crc lists.
//  - Files: GameLogic/Object/<Family>/X.h and X.cpp, the family folders being Body, Die, Collide,
//    Create, Damage, Upgrade, Contain, Behavior and Update; all in the one game-logic library.
//  - Client effects (particles, sounds, radar) go through TheLogicToClient, never called directly;
//    modules read model conditions from the object's own set (Object::getModelConditionFlags).
//
// BehaviorModule: the base of every module that takes part in an object's behaviour. It adds
// BehaviorModuleInterface: 34 queries through which the object and other modules ask a module for
// its other interfaces without knowing its class. Each answers a pointer to the module's interface
// of that kind, or null; BehaviorModule answers null to all of them and a derived module answers the
// queries of the interfaces it implements, usually with a pointer into itself.
//
// Saves: version byte 1, then the ObjectModule part.

#include "GameEngine/Common/Thing/Module.h"

// The interfaces the queries answer, each declared in its family's header in Interfaces/.
class AIUpdateInterface;
class BodyModuleInterface;
class BridgeBehaviorInterface;
class BridgeScaffoldBehaviorInterface;
class BridgeTowerBehaviorInterface;
class CaveInterface;
class CollideModuleInterface;
class ContainModuleInterface;
class CountermeasuresBehaviorInterface;
class CreateModuleInterface;
class DamageModuleInterface;
class DestroyModuleInterface;
class DieModuleInterface;
class DockUpdateInterface;
class EjectPilotDieInterface;
class ExitInterface;
class HordeUpdateInterface;
class LandMineInterface;
class OverchargeBehaviorInterface;
class ParkingPlaceBehaviorInterface;
class PhysicsBehaviorInterface;
class PowerPlantUpdateInterface;
class ProductionUpdateInterface;
class ProjectileStreamUpdateInterface;
class ProjectileUpdateInterface;
class RailedTransportDockUpdateInterface;
class RebuildHoleBehaviorInterface;
class SlavedUpdateInterface;
class SlowDeathBehaviorInterface;
class SpawnBehaviorInterface;
class SpecialPowerModuleInterface;
class SpecialPowerUpdateInterface;
class SpyVisionUpdate;
class StealthUpdateInterface;
class StickyBombUpdateInterface;
class TransportPassengerInterface;
class UpdateModuleInterface;
class UpgradeModuleInterface;

class BehaviorModuleInterface {
public:
    virtual ~BehaviorModuleInterface() = default;

    virtual BodyModuleInterface* getBody() = 0;
    virtual CollideModuleInterface* getCollide() = 0;
    virtual ContainModuleInterface* getContain() = 0;
    virtual CreateModuleInterface* getCreate() = 0;
    virtual DamageModuleInterface* getDamage() = 0;
    virtual DestroyModuleInterface* getDestroy() = 0;
    virtual DieModuleInterface* getDie() = 0;
    virtual SpecialPowerModuleInterface* getSpecialPower() = 0;
    virtual UpdateModuleInterface* getUpdate() = 0;
    virtual UpgradeModuleInterface* getUpgrade() = 0;
    virtual ParkingPlaceBehaviorInterface* getParkingPlace() = 0;
    virtual RebuildHoleBehaviorInterface* getRebuildHole() = 0;
    virtual BridgeBehaviorInterface* getBridgeBehavior() = 0;
    virtual BridgeTowerBehaviorInterface* getBridgeTower() = 0;
    virtual BridgeScaffoldBehaviorInterface* getBridgeScaffold() = 0;
    virtual OverchargeBehaviorInterface* getOvercharge() = 0;
    virtual ContainModuleInterface* getMobNexusContain() = 0;
    virtual CaveInterface* getCaveContain() = 0;
    virtual LandMineInterface* getLandMine() = 0;
    virtual EjectPilotDieInterface* getEjectPilotDie() = 0;
    virtual ProjectileUpdateInterface* getProjectileUpdate() = 0;
    virtual AIUpdateInterface* getAIUpdate() = 0;
    virtual ExitInterface* getExitUpdate() = 0;
    virtual DockUpdateInterface* getDockUpdate() = 0;
    virtual RailedTransportDockUpdateInterface* getRailedTransportDockUpdate() = 0;
    virtual SlowDeathBehaviorInterface* getSlowDeath() = 0;
    virtual SpecialPowerUpdateInterface* getSpecialPowerUpdate() = 0;
    virtual SlavedUpdateInterface* getSlavedUpdate() = 0;
    virtual ProductionUpdateInterface* getProductionUpdate() = 0;
    virtual HordeUpdateInterface* getHordeUpdate() = 0;
    virtual PowerPlantUpdateInterface* getPowerPlantUpdate() = 0;
    virtual SpawnBehaviorInterface* getSpawnBehavior() = 0;
    virtual CountermeasuresBehaviorInterface* getCountermeasures() = 0;
    virtual CountermeasuresBehaviorInterface* getCountermeasuresBehavior() = 0;
};

class BehaviorModule : public ObjectModule, public BehaviorModuleInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    BodyModuleInterface* getBody() override { return nullptr; }
    CollideModuleInterface* getCollide() override { return nullptr; }
    ContainModuleInterface* getContain() override { return nullptr; }
    CreateModuleInterface* getCreate() override { return nullptr; }
    DamageModuleInterface* getDamage() override { return nullptr; }
    DestroyModuleInterface* getDestroy() override { return nullptr; }
    DieModuleInterface* getDie() override { return nullptr; }
    SpecialPowerModuleInterface* getSpecialPower() override { return nullptr; }
    UpdateModuleInterface* getUpdate() override { return nullptr; }
    UpgradeModuleInterface* getUpgrade() override { return nullptr; }
    ParkingPlaceBehaviorInterface* getParkingPlace() override { return nullptr; }
    RebuildHoleBehaviorInterface* getRebuildHole() override { return nullptr; }
    BridgeBehaviorInterface* getBridgeBehavior() override { return nullptr; }
    BridgeTowerBehaviorInterface* getBridgeTower() override { return nullptr; }
    BridgeScaffoldBehaviorInterface* getBridgeScaffold() override { return nullptr; }
    OverchargeBehaviorInterface* getOvercharge() override { return nullptr; }
    ContainModuleInterface* getMobNexusContain() override { return nullptr; }
    CaveInterface* getCaveContain() override { return nullptr; }
    LandMineInterface* getLandMine() override { return nullptr; }
    EjectPilotDieInterface* getEjectPilotDie() override { return nullptr; }
    ProjectileUpdateInterface* getProjectileUpdate() override { return nullptr; }
    AIUpdateInterface* getAIUpdate() override { return nullptr; }
    ExitInterface* getExitUpdate() override { return nullptr; }
    DockUpdateInterface* getDockUpdate() override { return nullptr; }
    RailedTransportDockUpdateInterface* getRailedTransportDockUpdate() override { return nullptr; }
    SlowDeathBehaviorInterface* getSlowDeath() override { return nullptr; }
    SpecialPowerUpdateInterface* getSpecialPowerUpdate() override { return nullptr; }
    SlavedUpdateInterface* getSlavedUpdate() override { return nullptr; }
    ProductionUpdateInterface* getProductionUpdate() override { return nullptr; }
    HordeUpdateInterface* getHordeUpdate() override { return nullptr; }
    PowerPlantUpdateInterface* getPowerPlantUpdate() override { return nullptr; }
    SpawnBehaviorInterface* getSpawnBehavior() override { return nullptr; }
    CountermeasuresBehaviorInterface* getCountermeasures() override { return nullptr; }
    CountermeasuresBehaviorInterface* getCountermeasuresBehavior() override { return nullptr; }

    // The stealth query of the object's stealth shortcut; only the stealth update answers it.
    virtual StealthUpdateInterface* getStealth() { return nullptr; }
    // Answered by the mob nexus.
    virtual TransportPassengerInterface* getTransportPassenger() { return nullptr; }
    // Answered by the physics module, the projectile stream and the sticky-bomb update.
    virtual ProjectileStreamUpdateInterface* getProjectileStreamUpdate() { return nullptr; }
    virtual StickyBombUpdateInterface* getStickyBombUpdate() { return nullptr; }
    // Answered by the spy-vision update alone.
    virtual SpyVisionUpdate* getSpyVisionUpdate() { return nullptr; }

    void xfer(Xfer& xfer) override;

protected:
    BehaviorModule(Thing* thing, const ModuleData* moduleData) : ObjectModule(thing, moduleData) {}
};
