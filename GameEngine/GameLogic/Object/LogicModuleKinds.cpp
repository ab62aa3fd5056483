#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"

#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"
#include "GameEngine/GameLogic/Object/Body/HighlanderBody.h"
#include "GameEngine/GameLogic/Object/Body/HiveStructureBody.h"
#include "GameEngine/GameLogic/Object/Body/InactiveBody.h"
#include "GameEngine/GameLogic/Object/Body/StructureBody.h"
#include "GameEngine/GameLogic/Object/Body/UndeadBody.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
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
        moduleKindBuild<HiveStructureBody>(),
        moduleKindBuild<UndeadBody>(),
    };
    return builds;
}
