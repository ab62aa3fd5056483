/*
 * Files objects in a system's doubly linked member list and reports changes to the derived system
 * through hooks. The object's CullingSystem pointer decides membership, so adding, removing and
 * re-filing test it first, and Unlink clears it.
 */
#include "BaseLib/Cullable.h"

CullableClass::~CullableClass()
{
    if (CullingSystem != nullptr) {
        CullingSystem->Remove_Object(*this);
    }
}

void CullableClass::Set_Cull_Box(const AxisBoxClass& box, bool justStore)
{
    CullBox = box;
    if (!justStore && CullingSystem != nullptr) {
        CullingSystem->Update_Culling(*this);
    }
}

CullSystemClass::~CullSystemClass()
{
    // The derived part is already destroyed here, so the pure virtual hooks cannot be called. Each
    // Unlink advances FirstMember until the list is empty.
    while (FirstMember != nullptr) {
        Unlink(*FirstMember);
    }
}

void CullSystemClass::Add_Object(CullableClass& object)
{
    if (object.CullingSystem == this) {
        return;
    }
    if (object.CullingSystem != nullptr) {
        object.CullingSystem->Remove_Object(object);
    }
    object.CullingSystem = this;
    object.PrevMember = nullptr;
    object.NextMember = FirstMember;
    if (FirstMember != nullptr) {
        FirstMember->PrevMember = &object;
    }
    FirstMember = &object;
    ++ObjectCount;
    On_Object_Added(object);
}

bool CullSystemClass::Remove_Object(CullableClass& object)
{
    if (object.CullingSystem != this) {
        return false;
    }
    // The hook runs before Unlink, so Contains still answers true inside it.
    On_Object_Removed(object);
    Unlink(object);
    return true;
}

void CullSystemClass::Update_Culling(CullableClass& object)
{
    if (object.CullingSystem == this) {
        On_Object_Moved(object);
    }
}

// The object must be a member: with a null PrevMember, a stranger would overwrite FirstMember and
// lose the list.
void CullSystemClass::Unlink(CullableClass& object)
{
    if (object.PrevMember != nullptr) {
        object.PrevMember->NextMember = object.NextMember;
    } else {
        FirstMember = object.NextMember;
    }
    if (object.NextMember != nullptr) {
        object.NextMember->PrevMember = object.PrevMember;
    }
    object.PrevMember = nullptr;
    object.NextMember = nullptr;
    object.CullingSystem = nullptr;
    --ObjectCount;
}
