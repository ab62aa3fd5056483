#pragma once
// Module: one per-object or per-drawable instance made from a ModuleData record, and its two
// branches ObjectModule (owned by an Object) and DrawableModule (owned by a Drawable).
//
// The module pattern every concrete module class X with data class XD follows (the data side is
// described in ModuleData.h):
//
//   class X : public UpdateModule {               // through its family's base
//       MODULE_GLUE(X, XD)
//   public:
//       static constexpr uint8_t CURRENT_VERSION = 1;
//       X(Thing* thing, const ModuleData* data);
//       void xfer(Xfer& xfer) override;
//   };
//
//   void X::xfer(Xfer& xfer)
//   {
//       const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
//       xfer.xferUnsignedInt(m_someFrame);         // then the fields, newest last
//       if (version >= 2)
//           xfer.xferBool(m_laterFlag);            // a field added by version 2
//   }
//
// and one line `moduleKindBuild<X>()` in its library's list of built kinds (for the game logic:
// LogicModuleKinds.cpp), which gives the registry the kind's two factories; the kind's module list
// and interface mask come from the kind table (ModuleKindTable.cpp).
//
// MODULE_GLUE(X, XD) gives X
//  - KIND_NAME, the kind name (here the class name), and getModuleNameKey, its name key, asked of
//    the name-key generator on first use; the registry checks the key once per kind, so a derived
//    class that forgot its own glue (and so answers its parent's key) fails its first creation;
//  - `using Data = XD` and getData(), the module's data as XD: the kind's data factory makes an XD
//    (createModuleDataOf<X::Data>), so no module casts its data by hand. A derived kind's data
//    class derives from its parent kind's, so the parent's code reads its own part through its
//    own getData();
//  - its pool, named after the kind, created on the first call, exactly once even when threads
//    race, with the counts of the pool-size table; `new X(...)` taking a zero-filled block of that
//    pool and giving the block back when the constructor throws, and `delete` returning it
//    (MemoryPoolObject.h);
//  - createInstance, the kind's instance factory (a ModuleInstanceFactory).
// MODULE_GLUE_WITH_NAMES(X, XD, kindName, poolName) is the same for a class whose kind or pool is
// named otherwise (the unit AI class AIUpdate is the kind "AIUpdateInterface"; test stand-ins take
// a real kind's name with a pool of their own).
//
// Saves: every module class declares its own CURRENT_VERSION and starts its xfer with
// xferVersionAndBase<Parent>: its version byte, then the parent's part; its fields follow, and a
// load reads exactly what the version it got wrote (the object's save block must be read to its
// end). A class without a CURRENT_VERSION of its own does not compile there. Modules add nothing to
// the logic CRC: the object's CRC does not ask them.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ModuleKind.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/Xfer.h"

#include <cstdint>
#include <type_traits>

class Drawable;
class Object;
class Player;
class Thing;

class Module : public MemoryPoolObject, public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    ~Module() override = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // getObjectMemoryPool (MemoryPoolObject): the concrete class's pool; ERROR_BUG on the abstract
    // bases.

    // The name key of the kind name the concrete class is registered under.
    virtual NameKeyType getModuleNameKey() const = 0;
    // Called once on every module after all modules of an object have been made.
    virtual void onObjectCreated() {}
    // Called when a drawable is bound to the owning object.
    virtual void onDrawableBoundToObject() {}
    // Draw modules preload their models; `timeOfDay` is handed on by the owner.
    virtual void preloadAssets(uint32_t timeOfDay) { (void)timeOfDay; }
    // Called when the owning object is destroyed, before it goes onto the destroy list.
    virtual void onDelete() {}

    const ModuleData* getModuleData() const { return m_moduleData; }
    NameKeyType getModuleTagNameKey() const { return m_moduleData->getModuleTagNameKey(); }

    void crc(Xfer&) override {}
    // Version byte 1.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

protected:
    // A null record is a definition error (ERROR_BAD_INI).
    explicit Module(const ModuleData* moduleData);

private:
    const ModuleData* m_moduleData; // never null; owned by the module registry
};

class ObjectModule : public Module {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The module list of every object module kind.
    static constexpr ModuleKindType KIND_TYPE = MODULE_KIND_BEHAVIOR;

    // Called when the owning object changes player.
    virtual void onCapture(Player* oldOwner, Player* newOwner)
    {
        (void)oldOwner;
        (void)newOwner;
    }
    // Called when the owning object enters (true) or leaves (false) the disabled state.
    virtual void onDisabledEdge(bool becomingDisabled) { (void)becomingDisabled; }

    // The owning object; null for a module made without an owner.
    Object* getObject() const { return m_object; }

    // Version byte 1, then Module's.
    void xfer(Xfer& xfer) override;

protected:
    // The owner is the thing's object view (null thing: no owner). Null data: ERROR_BAD_INI.
    ObjectModule(Thing* thing, const ModuleData* moduleData);

private:
    Object* m_object;
};

class DrawableModule : public Module {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    // The owning drawable; null for a module made without an owner.
    Drawable* getDrawable() const { return m_drawable; }

    // Version byte 1, then Module's.
    void xfer(Xfer& xfer) override;

protected:
    // The owner is the thing's drawable view (null thing: no owner). Null data: ERROR_BAD_INI.
    DrawableModule(Thing* thing, const ModuleData* moduleData);

private:
    Drawable* m_drawable;
};

// The instance factory of every module class X: a new X for (thing, data) from X's pool.
template <class X>
Module* createModuleInstance(Thing* thing, const ModuleData* moduleData)
{
    return new X(thing, moduleData);
}

// The start of the xfer of module class Self whose parent class is Parent: Self's version byte
// (`savedVersion` when saving, Self::CURRENT_VERSION unless given; a newer one read is
// XFER_STATUS_VERSION_TOO_NEW), then Parent's part. Returns the version read (the saved one when
// saving), which decides the fields that follow.
template <class Parent, class Self>
XferVersion xferVersionAndBase(Self* self, Xfer& xfer, XferVersion savedVersion = Self::CURRENT_VERSION)
{
    static_assert(std::is_base_of_v<Parent, Self>, "Parent must be a base class of the saving class");
    static_assert(&Self::CURRENT_VERSION != &Parent::CURRENT_VERSION,
                  "a class that saves its own version byte declares its own CURRENT_VERSION");
    XferVersion version = savedVersion;
    xfer.xferVersion(version, Self::CURRENT_VERSION);
    self->Parent::xfer(xfer);
    return version;
}

#define MODULE_GLUE_WITH_NAMES(ClassName, DataClass, kindName, poolName)      \
    MEMORY_POOL_GLUE_WITH_NAME(ClassName, poolName)                           \
public:                                                                       \
    using Data = DataClass;                                                   \
    static constexpr const char* KIND_NAME = kindName;                        \
    static Module* createInstance(Thing* thing, const ModuleData* moduleData) \
    {                                                                         \
        return createModuleInstance<ClassName>(thing, moduleData);            \
    }                                                                         \
    static NameKeyType getModuleNameKeyStatic()                               \
    {                                                                         \
        static const LazyNameKey key(KIND_NAME);                              \
        return key.key();                                                     \
    }                                                                         \
    NameKeyType getModuleNameKey() const override                             \
    {                                                                         \
        return getModuleNameKeyStatic();                                      \
    }                                                                         \
    const Data& getData() const                                               \
    {                                                                         \
        return static_cast<const Data&>(*getModuleData());                    \
    }                                                                         \
                                                                              \
private:

#define MODULE_GLUE(ClassName, DataClass) MODULE_GLUE_WITH_NAMES(ClassName, DataClass, #ClassName, #ClassName)
