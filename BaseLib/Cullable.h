#pragma once
// Objects that a culling system files by an axis-aligned box, and the interface of such a system.
//
// An object belongs to at most one system at a time. The system keeps the membership links itself:
// adding an object held by another system moves it, destroying an object takes it out of its system,
// and destroying a system releases whatever it still holds. Not thread-safe: one thread owns a
// system and its objects.

#include "BaseLib/Boxes.h"

class CullSystemClass;

class CullableClass {
public:
    // An empty box (zero centre and extent) in no culling system.
    CullableClass() = default;
    CullableClass(const CullableClass&) = delete;
    CullableClass& operator=(const CullableClass&) = delete;
    virtual ~CullableClass();

    // Stores the box (world units); unless `justStore` is set, the holding system, if any, re-files
    // the object under the new box.
    void Set_Cull_Box(const AxisBoxClass& box, bool justStore = false);
    const AxisBoxClass& Get_Cull_Box() const { return CullBox; }

    // The system holding the object, or null.
    CullSystemClass* Get_Culling_System() const { return CullingSystem; }

private:
    friend class CullSystemClass;

    AxisBoxClass CullBox;
    CullSystemClass* CullingSystem = nullptr;
    // Neighbours in the holding system's member list.
    CullableClass* PrevMember = nullptr;
    CullableClass* NextMember = nullptr;
};

// Base of the culling systems. A derived system organises its members for visibility queries in
// the three hooks; membership itself (which system holds an object) is kept here.
class CullSystemClass {
public:
    CullSystemClass() = default;
    CullSystemClass(const CullSystemClass&) = delete;
    CullSystemClass& operator=(const CullSystemClass&) = delete;
    // Releases the remaining members without calling the hooks: a derived system that needs to see
    // each removal removes its objects in its own destructor.
    virtual ~CullSystemClass();

    // Takes the object in (first removing it from the system that held it); nothing when it is
    // already a member of this system.
    void Add_Object(CullableClass& object);
    // Releases the object; false when this system does not hold it.
    bool Remove_Object(CullableClass& object);
    // Re-files a member after its cull box changed; nothing for an object this system does not hold.
    void Update_Culling(CullableClass& object);

    bool Contains(const CullableClass& object) const { return object.CullingSystem == this; }
    int Get_Object_Count() const { return ObjectCount; }

protected:
    // Called after the object became a member, before it stops being one, and after its box changed.
    // An object that is being destroyed reports its removal from the cullable's destructor: the
    // hook may only use its CullableClass part then.
    virtual void On_Object_Added(CullableClass& object) = 0;
    virtual void On_Object_Removed(CullableClass& object) = 0;
    virtual void On_Object_Moved(CullableClass& object) = 0;

private:
    void Unlink(CullableClass& object);

    CullableClass* FirstMember = nullptr;
    int ObjectCount = 0;
};
