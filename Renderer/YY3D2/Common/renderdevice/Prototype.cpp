#include "Renderer/YY3D2/Common/renderdevice/Prototype.h"

#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

PrimitivePrototypeClass::PrimitivePrototypeClass(RenderObjClass* object) : object(object) { object->Add_Ref(); }

PrimitivePrototypeClass::~PrimitivePrototypeClass() { object->Release_Ref(); }

const char* PrimitivePrototypeClass::Get_Name() const { return object->Get_Name(); }

int32_t PrimitivePrototypeClass::Get_Class_Id() const { return object->Get_Class_Id(); }

RenderObjClass* PrimitivePrototypeClass::Create() { return object->Clone(); }
