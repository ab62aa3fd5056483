#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"

#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"

std::span<const ModuleKindBuild> logicModuleKindBuilds()
{
    static constexpr ModuleKindBuild builds[] = {
        moduleKindBuild<AIUpdate>(),
    };
    return builds;
}
