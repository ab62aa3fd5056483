#pragma once
// The draw module kinds the device layer builds, for the module registry (Y3DModuleFactory adds the
// draw kinds after the built-in ones; these lines give them their factories).
//
//  - Y3DDefaultDraw and Y3DDebrisDraw: complete kinds (Y3DDefaultDraw.h).
//  - Y3DModelDraw: its data (Y3DModelDrawModuleData) is read and checked, and the bones of its states
//    answer the logic (Y3DModelDrawBoneSource.h); its module class comes with the model draw, until
//    then the kind makes no module and a drawable skips it.
//  - Y3DTankDraw (Y3DTankDraw.h), Y3DTruckDraw, Y3DTankTruckDraw and Y3DPoliceCarDraw
//    (Y3DTruckDraw.h), the overlord kinds and Y3DDependencyModelDraw (Y3DRiderDraws.h),
//    Y3DSupplyDraw and Y3DScienceModelDraw (Y3DSmallDraws.h): model draws of their own data, which
//    must define a condition state as well;
//  - Y3DLaserDraw, Y3DTracerDraw, Y3DProjectileStreamDraw and Y3DRopeDraw (Y3DLineDraws.h); the
//    tracer and the rope have bare data (a block holds nothing but its End line);
//  - Y3DTreeDraw and Y3DPropDraw (Y3DSmallDraws.h).

#include "GameEngine/Common/Thing/ModuleFactory.h"

#include <span>

std::span<const ModuleKindBuild> drawModuleKindBuilds();

// The data factory of Y3DModelDraw: the record read from the block, which must define
// at least one condition state (else the reader fails at the block's end line).
ModuleData* createModelDrawModuleData(INI* ini);
