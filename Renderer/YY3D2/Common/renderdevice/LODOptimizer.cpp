/*
 * Keeps a growable array of counted references to render objects; adding one feeds its cost into
 * the shared running total, and clearing gives the references back and resets that total.
 */
#include "Renderer/YY3D2/Common/renderdevice/LODOptimizer.h"

#include <algorithm>

#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

float LODOptimizer::Add_Object(RenderObjClass* object)
{
    if (count == capacity) {
        auto grown = std::make_unique<RenderObjClass*[]>(size_t(count + GROWTH));
        std::copy_n(objects.get(), count, grown.get());
        objects = std::move(grown);
        capacity = count + GROWTH;
    }
    // The list's own reference, which Clear gives back.
    object->Add_Ref();
    objects[count++] = object;
    return RenderObjClass::Add_To_LOD_Cost_Total(object->Get_LOD_Cost());
}

void LODOptimizer::Clear()
{
    for (int32_t i = 0; i < count; ++i) {
        objects[i]->Release_Ref();
        objects[i] = nullptr;
    }
    count = 0;
    RenderObjClass::Reset_LOD_Cost_Total();
}

void LODOptimizer::Free()
{
    Clear();
    objects.reset();
    capacity = 0;
}
