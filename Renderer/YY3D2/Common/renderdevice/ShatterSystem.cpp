/*
 * Sets up and tears down two static tables. Plane entries are raw counted references, so each is
 * released before its slot goes, whereas tree entries are owned through unique_ptr and free
 * themselves.
 */
#include "Renderer/YY3D2/Common/renderdevice/ShatterSystem.h"

#include "BaseLib/RefCount.h"

void ShatterSystem::Init()
{
    if (planes.size() > size_t(PLANE_CAPACITY)) {
        for (size_t i = PLANE_CAPACITY; i < planes.size(); ++i)
            planes[i]->Release_Ref();
        planes.resize(PLANE_CAPACITY);
    }
    planes.reserve(PLANE_CAPACITY);
}

void ShatterSystem::Release_Planes()
{
    for (RefCountClass* plane : planes)
        plane->Release_Ref();
    planes.clear();
}

void ShatterSystem::Shutdown()
{
    Release_Planes();
    trees.clear();
    // Nothing of the stores stays allocated.
    planes.shrink_to_fit();
    trees.shrink_to_fit();
}
