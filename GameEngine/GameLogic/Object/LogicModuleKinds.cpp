#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"

#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"
#include "GameEngine/GameLogic/Object/Body/HighlanderBody.h"
#include "GameEngine/GameLogic/Object/Body/HiveStructureBody.h"
#include "GameEngine/GameLogic/Object/Body/InactiveBody.h"
#include "GameEngine/GameLogic/Object/Body/StructureBody.h"
#include "GameEngine/GameLogic/Object/Body/UndeadBody.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeScaffoldBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/BridgeTowerBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/OverchargeBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathKinds.h"
#include "GameEngine/GameLogic/Object/Behavior/SpawnBehavior.h"
#include "GameEngine/GameLogic/Object/Collide/CollideModule.h"
#include "GameEngine/GameLogic/Object/Contain/GarrisonContain.h"
#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"
#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"
#include "GameEngine/GameLogic/Object/Create/CreateModule.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Die/InstantDeathBehavior.h"
#include "GameEngine/GameLogic/Object/Update/LifetimeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Upgrade/ObjectUpgradeKinds.h"
#include "GameEngine/GameLogic/Object/Upgrade/PlayerUpgradeKinds.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/Object/Update/AutoDepositUpdate.h"
#include "GameEngine/GameLogic/Object/Update/BoneFXUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DynamicGeometryInfoUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DynamicShroudClearingRangeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/FlammableUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HordeUpdate.h"
#include "GameEngine/GameLogic/Object/Update/MobMemberSlavedUpdate.h"
#include "GameEngine/GameLogic/Object/Update/OCLUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ProductionExitUpdates.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/Object/Update/RadarUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SlavedUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SmallStateUpdates.h"
#include "GameEngine/GameLogic/Object/Update/StructureCollapseUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StructureToppleUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"
#include "GameEngine/GameLogic/Object/Update/WaveGuideUpdate.h"

std::span<const ModuleKindBuild> logicModuleKindBuilds()
{
    static constexpr ModuleKindBuild builds[] = {
        moduleKindBuild<AIUpdate>(),
        moduleKindBuild<PhysicsBehavior>(),
        moduleKindBuild<ToppleUpdate>(),
        moduleKindBuild<OverchargeBehavior>(),
        moduleKindBuild<OpenContain>(),
        moduleKindBuild<TransportContain>(),
        moduleKindBuild<GarrisonContain>(),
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
        moduleKindBuild<SlavedUpdate>(),
        moduleKindBuild<MobMemberSlavedUpdate>(),
        moduleKindBuild<SpawnBehavior>(),
        moduleKindBuild<HordeUpdate>(),
    };
    return builds;
}
