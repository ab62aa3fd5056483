#pragma once
// Y3DTreeDrawModuleData: what a tree object's draw module hands the tree buffer with its tree, and
// what the buffer's motion reads back from a tree's type. Y3DTreeDraw reads these fields from a
// definition block (buildTreeDrawFieldParse, Y3DSmallDraws.h); tests also fill the record in code.
//
// Times are logic frames; percents are fractions (0.5 for 50%).

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/ModuleData.h"

class FXList;

class Y3DTreeDrawModuleData : public ModuleData {
public:
    Y3DTreeDrawModuleData() = default;

    const Y3DTreeDrawModuleData* getAsTreeDrawModuleData() const override { return this; }

    AsciiString modelName;   // ModelName
    AsciiString textureName; // TextureName
    AsciiString stumpName;   // StumpName: read and kept; no part of the drawing uses it
    // Frames to bend aside (above 1 reacts to movers; above 2 or doTopple: the placement grid) and to
    // straighten again.
    int32_t moveOutwardTime = 1;
    int32_t moveInwardTime = 1;
    float moveOutwardDistanceFactor = 1.0f;
    float darkeningFactor = 0.0f;
    bool doTopple = false;
    bool doShadow = false;
    bool killWhenFinishedToppling = true;
    const FXList* toppleFX = nullptr;
    const FXList* bounceFX = nullptr;
    float initialVelocityPercent = 0.2f;
    float initialAccelPercent = 0.01f;
    float bounceVelocityPercent = 0.3f;
    float minimumToppleSpeed = 0.5f;
    float sinkDistance = 20.0f;
    uint32_t sinkTime = 30;
};
