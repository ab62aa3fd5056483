#pragma once
// Module: one per-object or per-drawable instance made from a ModuleData record, and its two
// branches ObjectModule (owned by an Object) and DrawableModule (owned by a Drawable).
//
// The module pattern every concrete module class X follows: it derives (through its family's base)
// from ObjectModule or DrawableModule, has a constructor (Thing* thing, const ModuleData* data),
// and puts MODULE_GLUE(X) at the start of its body. The glue gives X
//  - its pool, named after the class (which is also its kind name), created on the first call,
//    exactly once even when threads race, with the counts of the pool-size table;
//  - `new X(...)` taking a zero-filled block of that pool and giving the block back when the
//    constructor throws, and `delete` returning it (MemoryPoolObject.h);
//  - createInstance, the kind's instance factory (a ModuleInstanceFactory);
//  - getModuleNameKey, the name key of X's kind name, asked of the name-key generator on first use.
// Modules save themselves by their own version byte, then their base class's xfer, then their
// fields.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ModuleKind.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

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
template <class X> Module* createModuleInstance(Thing* thing, const ModuleData* moduleData)
{
    return new X(thing, moduleData);
}

// The glue of a module class whose pool name differs from its class (kind) name.
#define MODULE_GLUE_WITH_POOL_NAME(ClassName, poolName)                                       \
    MEMORY_POOL_GLUE_WITH_NAME(ClassName, poolName)                                            \
public:                                                                                        \
    static Module* createInstance(Thing* thing, const ModuleData* moduleData)                  \
    {                                                                                          \
        return createModuleInstance<ClassName>(thing, moduleData);                             \
    }                                                                                          \
    static NameKeyType getModuleNameKeyStatic()                                                \
    {                                                                                          \
        static const LazyNameKey key(#ClassName);                                              \
        return key.key();                                                                      \
    }                                                                                          \
    NameKeyType getModuleNameKey() const override { return getModuleNameKeyStatic(); }         \
                                                                                               \
private:

#define MODULE_GLUE(ClassName) MODULE_GLUE_WITH_POOL_NAME(ClassName, #ClassName)
