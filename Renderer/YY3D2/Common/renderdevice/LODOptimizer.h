#pragma once
// The LOD optimizer list: render objects with several levels of detail report themselves here from
// Accumulate_LOD_Cost. The list holds one reference of every object reported and shares the running
// cost total with the render-object base. YY3D::End_Render empties it after every frame and
// YY3D::Shutdown frees it.
//
// Rendering thread only.

#include <cstdint>
#include <memory>

class RenderObjClass;

class LODOptimizer {
public:
    static constexpr int32_t GROWTH = 100;

    // Appends the object with one reference and adds its LOD cost to the total; answers the new total.
    // A full array grows by 100 entries, keeping the order.
    static float Add_Object(RenderObjClass* object);
    // Releases every listed object; count and total 0, the array stays.
    static void Clear();
    // Clear, then the array goes (capacity 0).
    static void Free();

    static int32_t Get_Count() { return count; }
    static int32_t Get_Capacity() { return capacity; }
    static RenderObjClass* Peek_Object(int32_t index) { return objects[index]; }

private:
    static inline std::unique_ptr<RenderObjClass*[]> objects;
    static inline int32_t capacity = 0;
    static inline int32_t count = 0;
};
