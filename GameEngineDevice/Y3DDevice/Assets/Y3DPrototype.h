#pragma once
// Y3DPrototypeClass: the prototype of a model variant (a house-coloured, rescaled or re-textured
// copy of a model), registered under the variant's name; Create clones the variant's object.

#include <string>

#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

class RenderObjClass;

class Y3DPrototypeClass : public Y3DMPO, public PrototypeClass {
    MEMORY_POOL_GLUE(Y3DPrototypeClass)
public:
    // Holds one reference of the object.
    Y3DPrototypeClass(RenderObjClass* object, const char* name);
    ~Y3DPrototypeClass() override;

    const char* Get_Name() const override { return name.c_str(); }
    int32_t Get_Class_Id() const override;
    RenderObjClass* Create() override;

private:
    RenderObjClass* object;
    std::string name;
};
