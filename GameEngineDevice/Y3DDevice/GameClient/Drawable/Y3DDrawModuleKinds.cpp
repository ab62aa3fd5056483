#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"

#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDefaultDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"

#include <memory>

namespace {

// The instance factory of a kind whose module class does not exist yet.
Module* noModuleYet(Thing*, const ModuleData*)
{
    return nullptr;
}

const ModuleKindBuild DrawKindBuilds[] = {
    moduleKindBuild<Y3DDefaultDraw>(),
    moduleKindBuild<Y3DDebrisDraw>(),
    {"Y3DModelDraw", MODULE_KIND_DRAW, &Y3DModelDraw::createInstance, &createModelDrawModuleData},
    {"Y3DRopeDraw", MODULE_KIND_DRAW, &noModuleYet, &createModuleDataOf<ModuleData>},
    {"Y3DTracerDraw", MODULE_KIND_DRAW, &noModuleYet, &createModuleDataOf<ModuleData>},
};

} // namespace

std::span<const ModuleKindBuild> drawModuleKindBuilds()
{
    return DrawKindBuilds;
}

ModuleData* createModelDrawModuleData(INI* ini)
{
    std::unique_ptr<ModuleData> data(createModuleDataOf<Y3DModelDrawModuleData>(ini));
    if (ini != nullptr && static_cast<Y3DModelDrawModuleData&>(*data).conditionStates().empty())
        ini->failAtLine("a model draw defines no condition state");
    return data.release();
}
