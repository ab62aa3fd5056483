#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"

#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"
#include "GameEngine/GameLogic/Object/Body/HighlanderBody.h"
#include "GameEngine/GameLogic/Object/Body/InactiveBody.h"
#include "GameEngine/GameLogic/Object/Body/StructureBody.h"
#include "GameEngine/GameLogic/Object/Body/UndeadBody.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Upgrade/ObjectUpgradeKinds.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"

std::span<const ModuleKindBuild> logicModuleKindBuilds()
{
    static constexpr ModuleKindBuild builds[] = {
        moduleKindBuild<AIUpdate>(),
        moduleKindBuild<InactiveBody>(),
        moduleKindBuild<ActiveBody>(),
        moduleKindBuild<HighlanderBody>(),
        moduleKindBuild<ImmortalBody>(),
        moduleKindBuild<StructureBody>(),
        moduleKindBuild<UndeadBody>(),
        moduleKindBuild<ActiveShroudUpgrade>(),
        moduleKindBuild<ArmorUpgrade>(),
        moduleKindBuild<CommandSetUpgrade>(),
        moduleKindBuild<PassengersFireUpgrade>(),
        moduleKindBuild<StatusBitsUpgrade>(),
        moduleKindBuild<SubObjectsUpgrade>(),
        moduleKindBuild<StealthUpgrade>(),
        moduleKindBuild<LocomotorSetUpgrade>(),
        moduleKindBuild<ObjectCreationUpgrade>(),
        moduleKindBuild<ReplaceObjectUpgrade>(),
        moduleKindBuild<ModelConditionUpgrade>(),
        moduleKindBuild<UnpauseSpecialPowerUpgrade>(),
        moduleKindBuild<WeaponBonusUpgrade>(),
        moduleKindBuild<WeaponSetUpgrade>(),
        moduleKindBuild<ExperienceScalarUpgrade>(),
        moduleKindBuild<MaxHealthUpgrade>(),
    };
    return builds;
}
