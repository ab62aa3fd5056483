/*
 * Creates an empty model description and empties it again, freeing what it owns.
 */
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"

#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"

HModelDescClass::HModelDescClass()
    : Name{}, ModelName{}, HierarchyName{}, SubObjectCount(0), SubObjects(nullptr), SnapPoints(nullptr)
{}

void HModelDescClass::Reset()
{
    // Raw operator delete runs no destructors, so the array must come from operator new.
    if (SubObjects != nullptr) {
        ::operator delete(SubObjects);
        SubObjects = nullptr;
    }
    SubObjectCount = 0;
    if (SnapPoints != nullptr) {
        SnapPoints->Release_Ref();
        SnapPoints = nullptr;
    }
}
