/*
 * Gathers the module classes of the object logic, from behaviours, bodies and collisions through
 * to powers, updates and upgrades, into one constant table that other code can walk without
 * including their headers. The long include list is there because the table names concrete classes
 * as template arguments, so their declarations have to be visible here. A single function owns the
 * table and hands out a read-only view of it. The data flows one way: moduleKindBuild turns a
 * class into a row, the rows form the array, and the caller reads them through the span. No object
 * is created from the table here and no other state is kept.
 */
#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"

#include "GameEngine/GameLogic/Object/Behavior/AutoHealBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeScaffoldBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeTowerBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BunkerBusterBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/CountermeasuresBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/DumbProjectileBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/FireWeaponWhenDamagedBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/FireWeaponWhenDeadBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/FlightDeckBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/GenerateMinefieldBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/LeafletDropBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/MinefieldBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/OverchargeBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/PoisonedBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/PropagandaTowerBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/RebuildHoleBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathKinds.h"
#include "GameEngine/GameLogic/Object/Behavior/SpawnBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/SupplyWarehouseCripplingBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/TechBuildingBehavior.h"
#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"
#include "GameEngine/GameLogic/Object/Body/HighlanderBody.h"
#include "GameEngine/GameLogic/Object/Body/HiveStructureBody.h"
#include "GameEngine/GameLogic/Object/Body/InactiveBody.h"
#include "GameEngine/GameLogic/Object/Body/StructureBody.h"
#include "GameEngine/GameLogic/Object/Body/UndeadBody.h"
#include "GameEngine/GameLogic/Object/Collide/CollideModule.h"
#include "GameEngine/GameLogic/Object/Collide/CrateCollide/PickUpCrateCollides.h"
#include "GameEngine/GameLogic/Object/Collide/CrateCollide/UnitActionCrateCollides.h"
#include "GameEngine/GameLogic/Object/Contain/CaveContain.h"
#include "GameEngine/GameLogic/Object/Contain/GarrisonContain.h"
#include "GameEngine/GameLogic/Object/Contain/HealContain.h"
#include "GameEngine/GameLogic/Object/Contain/HelixContain.h"
#include "GameEngine/GameLogic/Object/Contain/MobNexusContain.h"
#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"
#include "GameEngine/GameLogic/Object/Contain/OverlordContain.h"
#include "GameEngine/GameLogic/Object/Contain/ParachuteContain.h"
#include "GameEngine/GameLogic/Object/Contain/RiderChangeContain.h"
#include "GameEngine/GameLogic/Object/Contain/SmallTransports.h"
#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"
#include "GameEngine/GameLogic/Object/Contain/TunnelContain.h"
#include "GameEngine/GameLogic/Object/Create/CreateModule.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Die/InstantDeathBehavior.h"
#include "GameEngine/GameLogic/Object/Power/PowerKindModules.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/Object/Update/AbilityUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AssaultTransportAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AutoDepositUpdate.h"
#include "GameEngine/GameLogic/Object/Update/BattlePlanUpdate.h"
#include "GameEngine/GameLogic/Object/Update/BoneFXUpdate.h"
#include "GameEngine/GameLogic/Object/Update/CheckpointUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ChinookAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/CommandButtonHuntUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeployStyleAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/RailedTransportDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/RepairDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyCenterDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DynamicGeometryInfoUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DynamicShroudClearingRangeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/EMPUpdate.h"
#include "GameEngine/GameLogic/Object/Update/FlammableUpdate.h"
#include "GameEngine/GameLogic/Object/Update/GunshipDeploymentUpdate.h"
#include "GameEngine/GameLogic/Object/Update/GunshipUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HackInternetAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HeightFloatProneUpdates.h"
#include "GameEngine/GameLogic/Object/Update/HijackerUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HordeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/LifetimeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/MissileAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/MissileLauncherBuildingUpdate.h"
#include "GameEngine/GameLogic/Object/Update/MobMemberSlavedUpdate.h"
#include "GameEngine/GameLogic/Object/Update/NeutronMissileUpdate.h"
#include "GameEngine/GameLogic/Object/Update/OCLUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ParticleUplinkCannonUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/PowerPlantUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProductionExitUpdates.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/Object/Update/RadarUpdate.h"
#include "GameEngine/GameLogic/Object/Update/RailedTransportAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/RailroadGuideAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SlavedUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SmallStateUpdates.h"
#include "GameEngine/GameLogic/Object/Update/SpyVisionUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StructureCollapseUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StructureToppleUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/TensileFormationUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"
#include "GameEngine/GameLogic/Object/Update/TransportAndWanderAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/UnitActionUpdates.h"
#include "GameEngine/GameLogic/Object/Update/WaveGuideUpdate.h"
#include "GameEngine/GameLogic/Object/Update/WeaponLinkedUpdates.h"
#include "GameEngine/GameLogic/Object/Update/WorkerAIUpdate.h"
#include "GameEngine/GameLogic/Object/Upgrade/ObjectUpgradeKinds.h"
#include "GameEngine/GameLogic/Object/Upgrade/PlayerUpgradeKinds.h"

// Returns a view, not a copy: the span holds just a pointer and a length, so calling this
// repeatedly is cheap and yields the same rows in the same order. The caller owns nothing and must
// not free anything, and the const element type keeps it from changing a row through the span.
// There are no preconditions and no first-call set-up, so the order in which other parts of the
// program start does not matter to this function. The length comes with the span, so a caller
// should loop over that and not over a count of its own.
std::span<const ModuleKindBuild> logicModuleKindBuilds()
{
    // Static storage lets the rows outlive the call, which the returned span relies on; constexpr
    // makes the compiler build them, so each moduleKindBuild call has to be a constant expression
    // or the build fails. The array size follows from the initialisers, so there is no count to
    // update: a new class needs a row here and its header among the includes. Rows are grouped by
    // header folder, not by class suffix, so InstantDeathBehavior stands with Die and
    // PhysicsBehavior with Update. The trailing note names the declaring header, and one header
    // may serve several rows: LifetimeUpdate.h gives both DeletionUpdate and LifetimeUpdate.
    static constexpr ModuleKindBuild builds[] = {
        moduleKindBuild<AutoHealBehavior>(),                     // Behavior/AutoHealBehavior.h
        moduleKindBuild<BridgeBehavior>(),                       // Behavior/BridgeBehavior.h
        moduleKindBuild<BridgeScaffoldBehavior>(),               // Behavior/BridgeScaffoldBehavior.h
        moduleKindBuild<BridgeTowerBehavior>(),                  // Behavior/BridgeTowerBehavior.h
        moduleKindBuild<BunkerBusterBehavior>(),                 // Behavior/BunkerBusterBehavior.h
        moduleKindBuild<CountermeasuresBehavior>(),              // Behavior/CountermeasuresBehavior.h
        moduleKindBuild<DumbProjectileBehavior>(),               // Behavior/DumbProjectileBehavior.h
        moduleKindBuild<FireWeaponWhenDamagedBehavior>(),        // Behavior/FireWeaponWhenDamagedBehavior.h
        moduleKindBuild<FireWeaponWhenDeadBehavior>(),           // Behavior/FireWeaponWhenDeadBehavior.h
        moduleKindBuild<NeutronBlastBehavior>(),                 // Behavior/FireWeaponWhenDeadBehavior.h
        moduleKindBuild<FlightDeckBehavior>(),                   // Behavior/FlightDeckBehavior.h
        moduleKindBuild<GenerateMinefieldBehavior>(),            // Behavior/GenerateMinefieldBehavior.h
        moduleKindBuild<LeafletDropBehavior>(),                  // Behavior/LeafletDropBehavior.h
        moduleKindBuild<MinefieldBehavior>(),                    // Behavior/MinefieldBehavior.h
        moduleKindBuild<OverchargeBehavior>(),                   // Behavior/OverchargeBehavior.h
        moduleKindBuild<ParkingPlaceBehavior>(),                 // Behavior/ParkingPlaceBehavior.h
        moduleKindBuild<PoisonedBehavior>(),                     // Behavior/PoisonedBehavior.h
        moduleKindBuild<PropagandaTowerBehavior>(),              // Behavior/PropagandaTowerBehavior.h
        moduleKindBuild<RebuildHoleBehavior>(),                  // Behavior/RebuildHoleBehavior.h
        moduleKindBuild<SlowDeathBehavior>(),                    // Behavior/SlowDeathBehavior.h
        moduleKindBuild<BattleBusSlowDeathBehavior>(),           // Behavior/SlowDeathKinds.h
        moduleKindBuild<HelicopterSlowDeathBehavior>(),          // Behavior/SlowDeathKinds.h
        moduleKindBuild<JetSlowDeathBehavior>(),                 // Behavior/SlowDeathKinds.h
        moduleKindBuild<NeutronMissileSlowDeathBehavior>(),      // Behavior/SlowDeathKinds.h
        moduleKindBuild<SpawnBehavior>(),                        // Behavior/SpawnBehavior.h
        moduleKindBuild<SupplyWarehouseCripplingBehavior>(),     // Behavior/SupplyWarehouseCripplingBehavior.h
        moduleKindBuild<TechBuildingBehavior>(),                 // Behavior/TechBuildingBehavior.h
        moduleKindBuild<ActiveBody>(),                           // Body/ActiveBody.h
        moduleKindBuild<HighlanderBody>(),                       // Body/HighlanderBody.h
        moduleKindBuild<ImmortalBody>(),                         // Body/HighlanderBody.h
        moduleKindBuild<HiveStructureBody>(),                    // Body/HiveStructureBody.h
        moduleKindBuild<InactiveBody>(),                         // Body/InactiveBody.h
        moduleKindBuild<StructureBody>(),                        // Body/StructureBody.h
        moduleKindBuild<UndeadBody>(),                           // Body/UndeadBody.h
        moduleKindBuild<FireWeaponCollide>(),                    // Collide/CollideModule.h
        moduleKindBuild<SquishCollide>(),                        // Collide/CollideModule.h
        moduleKindBuild<HealCrateCollide>(),                     // Collide/CrateCollide/PickUpCrateCollides.h
        moduleKindBuild<MoneyCrateCollide>(),                    // Collide/CrateCollide/PickUpCrateCollides.h
        moduleKindBuild<SalvageCrateCollide>(),                  // Collide/CrateCollide/PickUpCrateCollides.h
        moduleKindBuild<ShroudCrateCollide>(),                   // Collide/CrateCollide/PickUpCrateCollides.h
        moduleKindBuild<UnitCrateCollide>(),                     // Collide/CrateCollide/PickUpCrateCollides.h
        moduleKindBuild<VeterancyCrateCollide>(),                // Collide/CrateCollide/PickUpCrateCollides.h
        moduleKindBuild<ConvertToCarBombCrateCollide>(),         // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<ConvertToHijackedVehicleCrateCollide>(), // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<SabotageCommandCenterCrateCollide>(),    // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<SabotageFakeBuildingCrateCollide>(),     // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<SabotageInternetCenterCrateCollide>(),   // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<SabotageMilitaryFactoryCrateCollide>(),  // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<SabotagePowerPlantCrateCollide>(),       // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<SabotageSuperweaponCrateCollide>(),      // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<SabotageSupplyCenterCrateCollide>(),     // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<SabotageSupplyDropzoneCrateCollide>(),   // Collide/CrateCollide/UnitActionCrateCollides.h
        moduleKindBuild<CaveContain>(),                          // Contain/CaveContain.h
        moduleKindBuild<GarrisonContain>(),                      // Contain/GarrisonContain.h
        moduleKindBuild<HealContain>(),                          // Contain/HealContain.h
        moduleKindBuild<HelixContain>(),                         // Contain/HelixContain.h
        moduleKindBuild<MobNexusContain>(),                      // Contain/MobNexusContain.h
        moduleKindBuild<OpenContain>(),                          // Contain/OpenContain.h
        moduleKindBuild<OverlordContain>(),                      // Contain/OverlordContain.h
        moduleKindBuild<ParachuteContain>(),                     // Contain/ParachuteContain.h
        moduleKindBuild<RiderChangeContain>(),                   // Contain/RiderChangeContain.h
        moduleKindBuild<InternetHackContain>(),                  // Contain/SmallTransports.h
        moduleKindBuild<RailedTransportContain>(),               // Contain/SmallTransports.h
        moduleKindBuild<TransportContain>(),                     // Contain/TransportContain.h
        moduleKindBuild<TunnelContain>(),                        // Contain/TunnelContain.h
        moduleKindBuild<GrantUpgradeCreate>(),                   // Create/CreateModule.h
        moduleKindBuild<LockWeaponCreate>(),                     // Create/CreateModule.h
        moduleKindBuild<PreorderCreate>(),                       // Create/CreateModule.h
        moduleKindBuild<SpecialPowerCreate>(),                   // Create/CreateModule.h
        moduleKindBuild<SupplyCenterCreate>(),                   // Create/CreateModule.h
        moduleKindBuild<SupplyWarehouseCreate>(),                // Create/CreateModule.h
        moduleKindBuild<VeterancyGainCreate>(),                  // Create/CreateModule.h
        moduleKindBuild<BoneFXDamage>(),                         // Damage/DamageModule.h
        moduleKindBuild<TransitionDamageFX>(),                   // Damage/DamageModule.h
        moduleKindBuild<CreateCrateDie>(),                       // Die/DieModule.h
        moduleKindBuild<CreateObjectDie>(),                      // Die/DieModule.h
        moduleKindBuild<CrushDie>(),                             // Die/DieModule.h
        moduleKindBuild<DamDie>(),                               // Die/DieModule.h
        moduleKindBuild<DestroyDie>(),                           // Die/DieModule.h
        moduleKindBuild<EjectPilotDie>(),                        // Die/DieModule.h
        moduleKindBuild<FXListDie>(),                            // Die/DieModule.h
        moduleKindBuild<KeepObjectDie>(),                        // Die/DieModule.h
        moduleKindBuild<RebuildHoleExposeDie>(),                 // Die/DieModule.h
        moduleKindBuild<SpecialPowerCompletionDie>(),            // Die/DieModule.h
        moduleKindBuild<UpgradeDie>(),                           // Die/DieModule.h
        moduleKindBuild<InstantDeathBehavior>(),                 // Die/InstantDeathBehavior.h
        moduleKindBuild<BaikonurLaunchPower>(),                  // Power/PowerKindModules.h
        moduleKindBuild<CashBountyPower>(),                      // Power/PowerKindModules.h
        moduleKindBuild<CashHackSpecialPower>(),                 // Power/PowerKindModules.h
        moduleKindBuild<CleanupAreaPower>(),                     // Power/PowerKindModules.h
        moduleKindBuild<DefectorSpecialPower>(),                 // Power/PowerKindModules.h
        moduleKindBuild<FireWeaponPower>(),                      // Power/PowerKindModules.h
        moduleKindBuild<OCLSpecialPower>(),                      // Power/PowerKindModules.h
        moduleKindBuild<SpecialAbility>(),                       // Power/PowerKindModules.h
        moduleKindBuild<SpyVisionSpecialPower>(),                // Power/PowerKindModules.h
        moduleKindBuild<AIUpdate>(),                             // Update/AIUpdate.h
        moduleKindBuild<SpecialAbilityUpdate>(),                 // Update/AbilityUpdate.h
        moduleKindBuild<AssaultTransportAIUpdate>(),             // Update/AssaultTransportAIUpdate.h
        moduleKindBuild<AutoDepositUpdate>(),                    // Update/AutoDepositUpdate.h
        moduleKindBuild<BattlePlanUpdate>(),                     // Update/BattlePlanUpdate.h
        moduleKindBuild<BoneFXUpdate>(),                         // Update/BoneFXUpdate.h
        moduleKindBuild<CheckpointUpdate>(),                     // Update/CheckpointUpdate.h
        moduleKindBuild<CommandButtonHuntUpdate>(),              // Update/CommandButtonHuntUpdate.h
        moduleKindBuild<DeliverPayloadAIUpdate>(),               // Update/DeliverPayloadAIUpdate.h
        moduleKindBuild<DeployStyleAIUpdate>(),                  // Update/DeployStyleAIUpdate.h
        moduleKindBuild<RailedTransportDockUpdate>(),            // Update/DockUpdate/RailedTransportDockUpdate.h
        moduleKindBuild<RepairDockUpdate>(),                     // Update/DockUpdate/RepairDockUpdate.h
        moduleKindBuild<SupplyCenterDockUpdate>(),               // Update/DockUpdate/SupplyCenterDockUpdate.h
        moduleKindBuild<SupplyWarehouseDockUpdate>(),            // Update/DockUpdate/SupplyWarehouseDockUpdate.h
        moduleKindBuild<DozerAIUpdate>(),                        // Update/DozerAIUpdate.h
        moduleKindBuild<DynamicGeometryInfoUpdate>(),            // Update/DynamicGeometryInfoUpdate.h
        moduleKindBuild<FirestormDynamicGeometryInfoUpdate>(),   // Update/DynamicGeometryInfoUpdate.h
        moduleKindBuild<DynamicShroudClearingRangeUpdate>(),     // Update/DynamicShroudClearingRangeUpdate.h
        moduleKindBuild<EMPUpdate>(),                            // Update/EMPUpdate.h
        moduleKindBuild<FireSpreadUpdate>(),                     // Update/FlammableUpdate.h
        moduleKindBuild<FlammableUpdate>(),                      // Update/FlammableUpdate.h
        moduleKindBuild<SpectreGunshipDeploymentUpdate>(),       // Update/GunshipDeploymentUpdate.h
        moduleKindBuild<SpectreGunshipUpdate>(),                 // Update/GunshipUpdate.h
        moduleKindBuild<HackInternetAIUpdate>(),                 // Update/HackInternetAIUpdate.h
        moduleKindBuild<FloatUpdate>(),                          // Update/HeightFloatProneUpdates.h
        moduleKindBuild<HeightDieUpdate>(),                      // Update/HeightFloatProneUpdates.h
        moduleKindBuild<ProneUpdate>(),                          // Update/HeightFloatProneUpdates.h
        moduleKindBuild<HijackerUpdate>(),                       // Update/HijackerUpdate.h
        moduleKindBuild<HordeUpdate>(),                          // Update/HordeUpdate.h
        moduleKindBuild<ChinookAIUpdate>(),                      // Update/ChinookAIUpdate.h
        moduleKindBuild<JetAIUpdate>(),                          // Update/JetAIUpdate.h
        moduleKindBuild<DeletionUpdate>(),                       // Update/LifetimeUpdate.h
        moduleKindBuild<LifetimeUpdate>(),                       // Update/LifetimeUpdate.h
        moduleKindBuild<MissileLauncherBuildingUpdate>(),        // Update/MissileLauncherBuildingUpdate.h
        moduleKindBuild<MobMemberSlavedUpdate>(),                // Update/MobMemberSlavedUpdate.h
        moduleKindBuild<NeutronMissileUpdate>(),                 // Update/NeutronMissileUpdate.h
        moduleKindBuild<MissileAIUpdate>(),                      // Update/MissileAIUpdate.h
        moduleKindBuild<RailedTransportAIUpdate>(),              // Update/RailedTransportAIUpdate.h
        moduleKindBuild<RailroadBehavior>(),                     // Update/RailroadGuideAIUpdate.h
        moduleKindBuild<OCLUpdate>(),                            // Update/OCLUpdate.h
        moduleKindBuild<ParticleUplinkCannonUpdate>(),           // Update/ParticleUplinkCannonUpdate.h
        moduleKindBuild<PhysicsBehavior>(),                      // Update/PhysicsBehavior.h
        moduleKindBuild<PowerPlantUpdate>(),                     // Update/PowerPlantUpdate.h
        moduleKindBuild<DefaultProductionExitUpdate>(),          // Update/ProductionExitUpdates.h
        moduleKindBuild<QueueProductionExitUpdate>(),            // Update/ProductionExitUpdates.h
        moduleKindBuild<SpawnPointProductionExitUpdate>(),       // Update/ProductionExitUpdates.h
        moduleKindBuild<SupplyCenterProductionExitUpdate>(),     // Update/ProductionExitUpdates.h
        moduleKindBuild<ProductionUpdate>(),                     // Update/ProductionUpdate.h
        moduleKindBuild<AssistedTargetingUpdate>(),              // Update/ProjectileSupportUpdates.h
        moduleKindBuild<ProjectileStreamUpdate>(),               // Update/ProjectileSupportUpdates.h
        moduleKindBuild<SmartBombTargetHomingUpdate>(),          // Update/ProjectileSupportUpdates.h
        moduleKindBuild<StickyBombUpdate>(),                     // Update/ProjectileSupportUpdates.h
        moduleKindBuild<RadarUpdate>(),                          // Update/RadarUpdate.h
        moduleKindBuild<SlavedUpdate>(),                         // Update/SlavedUpdate.h
        moduleKindBuild<AnimationSteeringUpdate>(),              // Update/SmallStateUpdates.h
        moduleKindBuild<BaseRegenerateUpdate>(),                 // Update/SmallStateUpdates.h
        moduleKindBuild<EnemyNearUpdate>(),                      // Update/SmallStateUpdates.h
        moduleKindBuild<RadiusDecalUpdate>(),                    // Update/SmallStateUpdates.h
        moduleKindBuild<SpyVisionUpdate>(),                      // Update/SpyVisionUpdate.h
        moduleKindBuild<GrantStealthBehavior>(),                 // Update/StealthUpdate.h
        moduleKindBuild<StealthDetectorUpdate>(),                // Update/StealthUpdate.h
        moduleKindBuild<StealthUpdate>(),                        // Update/StealthUpdate.h
        moduleKindBuild<StructureCollapseUpdate>(),              // Update/StructureCollapseUpdate.h
        moduleKindBuild<StructureToppleUpdate>(),                // Update/StructureToppleUpdate.h
        moduleKindBuild<SupplyTruckAIUpdate>(),                  // Update/SupplyTruckAIUpdate.h
        moduleKindBuild<TensileFormationUpdate>(),               // Update/TensileFormationUpdate.h
        moduleKindBuild<ToppleUpdate>(),                         // Update/ToppleUpdate.h
        moduleKindBuild<TransportAIUpdate>(),                    // Update/TransportAndWanderAIUpdate.h
        moduleKindBuild<WanderAIUpdate>(),                       // Update/TransportAndWanderAIUpdate.h
        moduleKindBuild<AutoFindHealingUpdate>(),                // Update/UnitActionUpdates.h
        moduleKindBuild<CleanupHazardUpdate>(),                  // Update/UnitActionUpdates.h
        moduleKindBuild<DemoTrapUpdate>(),                       // Update/UnitActionUpdates.h
        moduleKindBuild<PilotFindVehicleUpdate>(),               // Update/UnitActionUpdates.h
        moduleKindBuild<WaveGuideUpdate>(),                      // Update/WaveGuideUpdate.h
        moduleKindBuild<WorkerAIUpdate>(),                       // Update/WorkerAIUpdate.h
        moduleKindBuild<FireOCLAfterWeaponCooldownUpdate>(),     // Update/WeaponLinkedUpdates.h
        moduleKindBuild<FireWeaponUpdate>(),                     // Update/WeaponLinkedUpdates.h
        moduleKindBuild<PointDefenseLaserUpdate>(),              // Update/WeaponLinkedUpdates.h
        moduleKindBuild<WeaponBonusUpdate>(),                    // Update/WeaponLinkedUpdates.h
        moduleKindBuild<ActiveShroudUpgrade>(),                  // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<ArmorUpgrade>(),                         // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<CommandSetUpgrade>(),                    // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<ExperienceScalarUpgrade>(),              // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<LocomotorSetUpgrade>(),                  // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<MaxHealthUpgrade>(),                     // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<ModelConditionUpgrade>(),                // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<ObjectCreationUpgrade>(),                // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<PassengersFireUpgrade>(),                // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<ReplaceObjectUpgrade>(),                 // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<StatusBitsUpgrade>(),                    // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<StealthUpgrade>(),                       // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<SubObjectsUpgrade>(),                    // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<UnpauseSpecialPowerUpgrade>(),           // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<WeaponBonusUpgrade>(),                   // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<WeaponSetUpgrade>(),                     // Upgrade/ObjectUpgradeKinds.h
        moduleKindBuild<CostModifierUpgrade>(),                  // Upgrade/PlayerUpgradeKinds.h
        moduleKindBuild<GrantScienceUpgrade>(),                  // Upgrade/PlayerUpgradeKinds.h
        moduleKindBuild<PowerPlantUpgrade>(),                    // Upgrade/PlayerUpgradeKinds.h
        moduleKindBuild<RadarUpgrade>(),                         // Upgrade/PlayerUpgradeKinds.h
    };
    // The array converts implicitly to the span, which takes its length from the array type, so a
    // row added above reaches callers with no change here. Three rows would give a span of size 3,
    // with valid indices 0 to 2. The conversion copies no elements. It is valid to keep the span
    // after the return only because the array is static; with an ordinary local array the span
    // would point at storage that ended with the call.
    return builds;
}
