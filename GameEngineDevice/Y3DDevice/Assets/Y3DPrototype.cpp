/*
 * Holds one counted reference on a render object from constructor to destructor and makes clones
 * of it on request; without an object it reports CLASS_ID_UNKNOWN and creates null.
 */
#include "GameEngineDevice/Y3DDevice/Assets/Y3DPrototype.h"

#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

Y3DPrototypeClass::Y3DPrototypeClass(RenderObjClass* object, const char* name)
    : object(object), name(name != nullptr ? name : "")
{
    if (object != nullptr)
        object->Add_Ref();
}

Y3DPrototypeClass::~Y3DPrototypeClass()
{
    if (object != nullptr)
        object->Release_Ref();
}

int32_t Y3DPrototypeClass::Get_Class_Id() const
{
    return object != nullptr ? object->Get_Class_Id() : RenderObjClass::CLASS_ID_UNKNOWN;
}

RenderObjClass* Y3DPrototypeClass::Create()
{
    return object != nullptr ? object->Clone() : nullptr;
}
