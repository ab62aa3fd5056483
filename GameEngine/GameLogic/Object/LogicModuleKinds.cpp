#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"

#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"
#include "GameEngine/GameLogic/Object/Body/HighlanderBody.h"
#include "GameEngine/GameLogic/Object/Body/HiveStructureBody.h"
#include "GameEngine/GameLogic/Object/Body/InactiveBody.h"
#include "GameEngine/GameLogic/Object/Body/StructureBody.h"
#include "GameEngine/GameLogic/Object/Body/UndeadBody.h"
#include "GameEngine/GameLogic/Object/Behavior/AutoHealBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BunkerBusterBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeScaffoldBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeTowerBehavior.h"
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
#include "GameEngine/GameLogic/Object/Update/LifetimeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Upgrade/ObjectUpgradeKinds.h"
#include "GameEngine/GameLogic/Object/Upgrade/PlayerUpgradeKinds.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/Object/Update/AutoDepositUpdate.h"
#include "GameEngine/GameLogic/Object/Update/BattlePlanUpdate.h"
#include "GameEngine/GameLogic/Object/Update/BoneFXUpdate.h"
#include "GameEngine/GameLogic/Object/Update/CheckpointUpdate.h"
#include "GameEngine/GameLogic/Object/Update/CommandButtonHuntUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/RailedTransportDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/RepairDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyCenterDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DynamicGeometryInfoUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DynamicShroudClearingRangeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/EMPUpdate.h"
#include "GameEngine/GameLogic/Object/Update/FlammableUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HeightFloatProneUpdates.h"
#include "GameEngine/GameLogic/Object/Update/HijackerUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HordeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/MissileLauncherBuildingUpdate.h"
#include "GameEngine/GameLogic/Object/Update/MobMemberSlavedUpdate.h"
#include "GameEngine/GameLogic/Object/Update/NeutronMissileUpdate.h"
#include "GameEngine/GameLogic/Object/Update/OCLUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ParticleUplinkCannonUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ProductionExitUpdates.h"
#include "GameEngine/GameLogic/Object/Update/PowerPlantUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/Object/Update/RadarUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SlavedUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SmallStateUpdates.h"
#include "GameEngine/GameLogic/Object/Update/AbilityUpdate.h"
#include "GameEngine/GameLogic/Object/Update/GunshipDeploymentUpdate.h"
#include "GameEngine/GameLogic/Object/Update/GunshipUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SpyVisionUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StructureCollapseUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StructureToppleUpdate.h"
#include "GameEngine/GameLogic/Object/Update/TensileFormationUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"
#include "GameEngine/GameLogic/Object/Update/UnitActionUpdates.h"
#include "GameEngine/GameLogic/Object/Update/WaveGuideUpdate.h"
#include "GameEngine/GameLogic/Object/Update/WeaponLinkedUpdates.h"

std::span<const ModuleKindBuild> logicModuleKindBuilds()
{
    static constexpr ModuleKindBuild builds[] = {
        moduleKindBuild<AIUpdate>(),
        moduleKindBuild<PhysicsBehavior>(),
        moduleKindBuild<ToppleUpdate>(),
        moduleKindBuild<OverchargeBehavior>(),
        moduleKindBuild<AutoHealBehavior>(),
        moduleKindBuild<MinefieldBehavior>(),
        moduleKindBuild<GenerateMinefieldBehavior>(),
        moduleKindBuild<FireWeaponWhenDamagedBehavior>(),
        moduleKindBuild<FireWeaponWhenDeadBehavior>(),
        moduleKindBuild<NeutronBlastBehavior>(),
        moduleKindBuild<PropagandaTowerBehavior>(),
        moduleKindBuild<BunkerBusterBehavior>(),
        moduleKindBuild<PoisonedBehavior>(),
        moduleKindBuild<TechBuildingBehavior>(),
        moduleKindBuild<OpenContain>(),
        moduleKindBuild<TransportContain>(),
        moduleKindBuild<GarrisonContain>(),
        moduleKindBuild<TunnelContain>(),
        moduleKindBuild<CaveContain>(),
        moduleKindBuild<HealContain>(),
        moduleKindBuild<InternetHackContain>(),
        moduleKindBuild<RailedTransportContain>(),
        moduleKindBuild<ParachuteContain>(),
        moduleKindBuild<RiderChangeContain>(),
        moduleKindBuild<MobNexusContain>(),
        moduleKindBuild<HelixContain>(),
        moduleKindBuild<OverlordContain>(),
        moduleKindBuild<SupplyWarehouseDockUpdate>(),
        moduleKindBuild<DozerAIUpdate>(),
        moduleKindBuild<SupplyCenterDockUpdate>(),
        moduleKindBuild<RepairDockUpdate>(),
        moduleKindBuild<RailedTransportDockUpdate>(),
        moduleKindBuild<SupplyWarehouseCripplingBehavior>(),
        moduleKindBuild<DestroyDie>(),
        moduleKindBuild<CrushDie>(),
        moduleKindBuild<DamDie>(),
        moduleKindBuild<CreateObjectDie>(),
        moduleKindBuild<EjectPilotDie>(),
        moduleKindBuild<SpecialPowerCompletionDie>(),
        moduleKindBuild<UpgradeDie>(),
        moduleKindBuild<KeepObjectDie>(),
        moduleKindBuild<FXListDie>(),
        moduleKindBuild<RebuildHoleExposeDie>(),
        moduleKindBuild<CreateCrateDie>(),
        moduleKindBuild<InstantDeathBehavior>(),
        moduleKindBuild<SlowDeathBehavior>(),
        moduleKindBuild<HelicopterSlowDeathBehavior>(),
        moduleKindBuild<NeutronMissileSlowDeathBehavior>(),
        moduleKindBuild<BattleBusSlowDeathBehavior>(),
        moduleKindBuild<JetSlowDeathBehavior>(),
        moduleKindBuild<LifetimeUpdate>(),
        moduleKindBuild<DeletionUpdate>(),
        moduleKindBuild<TransitionDamageFX>(),
        moduleKindBuild<BoneFXDamage>(),
        moduleKindBuild<BoneFXUpdate>(),
        moduleKindBuild<FlammableUpdate>(),
        moduleKindBuild<FireSpreadUpdate>(),
        moduleKindBuild<DynamicGeometryInfoUpdate>(),
        moduleKindBuild<FirestormDynamicGeometryInfoUpdate>(),
        moduleKindBuild<DynamicShroudClearingRangeUpdate>(),
        moduleKindBuild<FireWeaponCollide>(),
        moduleKindBuild<SquishCollide>(),
        moduleKindBuild<AutoDepositUpdate>(),
        moduleKindBuild<RadarUpdate>(),
        moduleKindBuild<CostModifierUpgrade>(),
        moduleKindBuild<ActiveShroudUpgrade>(),
        moduleKindBuild<ArmorUpgrade>(),
        moduleKindBuild<CommandSetUpgrade>(),
        moduleKindBuild<GrantScienceUpgrade>(),
        moduleKindBuild<PassengersFireUpgrade>(),
        moduleKindBuild<StatusBitsUpgrade>(),
        moduleKindBuild<SubObjectsUpgrade>(),
        moduleKindBuild<StealthUpgrade>(),
        moduleKindBuild<RadarUpgrade>(),
        moduleKindBuild<PowerPlantUpgrade>(),
        moduleKindBuild<LocomotorSetUpgrade>(),
        moduleKindBuild<ObjectCreationUpgrade>(),
        moduleKindBuild<ReplaceObjectUpgrade>(),
        moduleKindBuild<ModelConditionUpgrade>(),
        moduleKindBuild<UnpauseSpecialPowerUpgrade>(),
        moduleKindBuild<WeaponBonusUpgrade>(),
        moduleKindBuild<WeaponSetUpgrade>(),
        moduleKindBuild<ExperienceScalarUpgrade>(),
        moduleKindBuild<MaxHealthUpgrade>(),
        moduleKindBuild<LockWeaponCreate>(),
        moduleKindBuild<PreorderCreate>(),
        moduleKindBuild<SupplyCenterCreate>(),
        moduleKindBuild<SupplyWarehouseCreate>(),
        moduleKindBuild<SpecialPowerCreate>(),
        moduleKindBuild<GrantUpgradeCreate>(),
        moduleKindBuild<VeterancyGainCreate>(),
        moduleKindBuild<SpecialAbility>(),
        moduleKindBuild<CashHackSpecialPower>(),
        moduleKindBuild<OCLSpecialPower>(),
        moduleKindBuild<DefectorSpecialPower>(),
        moduleKindBuild<CashBountyPower>(),
        moduleKindBuild<BaikonurLaunchPower>(),
        moduleKindBuild<FireWeaponPower>(),
        moduleKindBuild<SpyVisionSpecialPower>(),
        moduleKindBuild<SpecialAbilityUpdate>(),
        moduleKindBuild<InactiveBody>(),
        moduleKindBuild<ActiveBody>(),
        moduleKindBuild<HighlanderBody>(),
        moduleKindBuild<ImmortalBody>(),
        moduleKindBuild<StructureBody>(),
        moduleKindBuild<HiveStructureBody>(),
        moduleKindBuild<UndeadBody>(),
        moduleKindBuild<ProductionUpdate>(),
        moduleKindBuild<DefaultProductionExitUpdate>(),
        moduleKindBuild<QueueProductionExitUpdate>(),
        moduleKindBuild<SpawnPointProductionExitUpdate>(),
        moduleKindBuild<SupplyCenterProductionExitUpdate>(),
        moduleKindBuild<OCLUpdate>(),
        moduleKindBuild<StealthUpdate>(),
        moduleKindBuild<StealthDetectorUpdate>(),
        moduleKindBuild<GrantStealthBehavior>(),
        moduleKindBuild<PowerPlantUpdate>(),
        moduleKindBuild<SpyVisionUpdate>(),
        moduleKindBuild<CheckpointUpdate>(),
        moduleKindBuild<EMPUpdate>(),
        moduleKindBuild<LeafletDropBehavior>(),
        moduleKindBuild<EnemyNearUpdate>(),
        moduleKindBuild<RadiusDecalUpdate>(),
        moduleKindBuild<AnimationSteeringUpdate>(),
        moduleKindBuild<BaseRegenerateUpdate>(),
        moduleKindBuild<BridgeBehavior>(),
        moduleKindBuild<BridgeTowerBehavior>(),
        moduleKindBuild<BridgeScaffoldBehavior>(),
        moduleKindBuild<StructureCollapseUpdate>(),
        moduleKindBuild<StructureToppleUpdate>(),
        moduleKindBuild<WaveGuideUpdate>(),
        moduleKindBuild<DumbProjectileBehavior>(),
        moduleKindBuild<CountermeasuresBehavior>(),
        moduleKindBuild<NeutronMissileUpdate>(),
        moduleKindBuild<ProjectileStreamUpdate>(),
        moduleKindBuild<StickyBombUpdate>(),
        moduleKindBuild<SmartBombTargetHomingUpdate>(),
        moduleKindBuild<AssistedTargetingUpdate>(),
        moduleKindBuild<HeightDieUpdate>(),
        moduleKindBuild<FloatUpdate>(),
        moduleKindBuild<ProneUpdate>(),
        moduleKindBuild<FireWeaponUpdate>(),
        moduleKindBuild<FireOCLAfterWeaponCooldownUpdate>(),
        moduleKindBuild<WeaponBonusUpdate>(),
        moduleKindBuild<PointDefenseLaserUpdate>(),
        moduleKindBuild<SlavedUpdate>(),
        moduleKindBuild<MobMemberSlavedUpdate>(),
        moduleKindBuild<SpawnBehavior>(),
        moduleKindBuild<HordeUpdate>(),
        moduleKindBuild<TensileFormationUpdate>(),
        moduleKindBuild<RebuildHoleBehavior>(),
        moduleKindBuild<ParticleUplinkCannonUpdate>(),
        moduleKindBuild<HealCrateCollide>(),
        moduleKindBuild<MoneyCrateCollide>(),
        moduleKindBuild<ShroudCrateCollide>(),
        moduleKindBuild<UnitCrateCollide>(),
        moduleKindBuild<VeterancyCrateCollide>(),
        moduleKindBuild<ConvertToCarBombCrateCollide>(),
        moduleKindBuild<ConvertToHijackedVehicleCrateCollide>(),
        moduleKindBuild<SabotageCommandCenterCrateCollide>(),
        moduleKindBuild<SabotageFakeBuildingCrateCollide>(),
        moduleKindBuild<SabotageInternetCenterCrateCollide>(),
        moduleKindBuild<SabotageMilitaryFactoryCrateCollide>(),
        moduleKindBuild<SabotagePowerPlantCrateCollide>(),
        moduleKindBuild<SabotageSuperweaponCrateCollide>(),
        moduleKindBuild<SabotageSupplyCenterCrateCollide>(),
        moduleKindBuild<SabotageSupplyDropzoneCrateCollide>(),
        moduleKindBuild<SalvageCrateCollide>(),
        moduleKindBuild<HijackerUpdate>(),
        moduleKindBuild<BattlePlanUpdate>(),
        moduleKindBuild<MissileLauncherBuildingUpdate>(),
        moduleKindBuild<CleanupAreaPower>(),
        moduleKindBuild<CleanupHazardUpdate>(),
        moduleKindBuild<AutoFindHealingUpdate>(),
        moduleKindBuild<PilotFindVehicleUpdate>(),
        moduleKindBuild<DemoTrapUpdate>(),
        moduleKindBuild<CommandButtonHuntUpdate>(),
        moduleKindBuild<SpectreGunshipDeploymentUpdate>(),
        moduleKindBuild<SpectreGunshipUpdate>(),
        moduleKindBuild<ParkingPlaceBehavior>(),
        moduleKindBuild<FlightDeckBehavior>(),
    };
    return builds;
}
