/*
 * Lists the draw module kinds of the device layer as one constant table, in which each written-out
 * row pairs a kind's name with the function that makes its module and the function that reads its
 * data from an INI block. Callers get the table as a span. The plain model draw's data factory is
 * defined here too, since its record has to be checked once it has been read.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"

#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDefaultDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DLineDraws.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DRiderDraws.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DSmallDraws.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTankDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTruckDraw.h"

#include <memory>

namespace {

// Rows made from the class alone need nothing beyond that class. The written-out rows name their
// data factory, because a model draw's data goes through one that suits its record type.
// Y3DPoliceCarDraw reads the same record type as Y3DTruckDraw, so a field added for one is
// accepted by both.
const ModuleKindBuild DrawKindBuilds[] = {
    moduleKindBuild<Y3DDefaultDraw>(),
    moduleKindBuild<Y3DDebrisDraw>(),
    {"Y3DModelDraw", MODULE_KIND_DRAW, &Y3DModelDraw::createInstance, &createModelDrawModuleData},
    // Vehicle, line and small model draws.
    {"Y3DTankDraw", MODULE_KIND_DRAW, &Y3DTankDraw::createInstance, &createModelDrawKindData<Y3DTankDrawModuleData>},
    {"Y3DTruckDraw", MODULE_KIND_DRAW, &Y3DTruckDraw::createInstance, &createModelDrawKindData<Y3DTruckDrawModuleData>},
    {"Y3DTankTruckDraw", MODULE_KIND_DRAW, &Y3DTankTruckDraw::createInstance,
     &createModelDrawKindData<Y3DTankTruckDrawModuleData>},
    {"Y3DPoliceCarDraw", MODULE_KIND_DRAW, &Y3DPoliceCarDraw::createInstance,
     &createModelDrawKindData<Y3DTruckDrawModuleData>},
    {"Y3DOverlordTankDraw", MODULE_KIND_DRAW, &Y3DOverlordTankDraw::createInstance,
     &createModelDrawKindData<Y3DOverlordTankDrawModuleData>},
    {"Y3DOverlordTruckDraw", MODULE_KIND_DRAW, &Y3DOverlordTruckDraw::createInstance,
     &createModelDrawKindData<Y3DOverlordTruckDrawModuleData>},
    {"Y3DOverlordAircraftDraw", MODULE_KIND_DRAW, &Y3DOverlordAircraftDraw::createInstance,
     &createModelDrawKindData<Y3DOverlordAircraftDrawModuleData>},
    {"Y3DDependencyModelDraw", MODULE_KIND_DRAW, &Y3DDependencyModelDraw::createInstance,
     &createModelDrawKindData<Y3DDependencyModelDrawModuleData>},
    {"Y3DSupplyDraw", MODULE_KIND_DRAW, &Y3DSupplyDraw::createInstance,
     &createModelDrawKindData<Y3DSupplyDrawModuleData>},
    {"Y3DScienceModelDraw", MODULE_KIND_DRAW, &Y3DScienceModelDraw::createInstance,
     &createModelDrawKindData<Y3DScienceModelDrawModuleData>},
    moduleKindBuild<Y3DLaserDraw>(),
    moduleKindBuild<Y3DTracerDraw>(),
    moduleKindBuild<Y3DProjectileStreamDraw>(),
    moduleKindBuild<Y3DRopeDraw>(),
    moduleKindBuild<Y3DTreeDraw>(),
    moduleKindBuild<Y3DPropDraw>(),
};

} // namespace

// The span points straight at the constant array, which lives as long as the program, so callers
// may keep it.
std::span<const ModuleKindBuild> drawModuleKindBuilds()
{
    return DrawKindBuilds;
}

ModuleData* createModelDrawModuleData(INI* ini)
{
    // The smart pointer owns the record until release(), so it is freed if the check below leaves
    // by an exception.
    std::unique_ptr<ModuleData> data(createModuleDataOf<Y3DModelDrawModuleData>(ini));
    // Without a reader there is no block to complain about, so a null ini yields the record
    // without the check. The cast holds because the line above made exactly this type.
    if (ini != nullptr && static_cast<Y3DModelDrawModuleData&>(*data).conditionStates().empty())
        ini->failAtLine("a model draw defines no condition state");
    return data.release();
}
