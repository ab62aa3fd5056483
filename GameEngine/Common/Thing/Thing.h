#pragma once
// Thing: the common base of the logic's Object and the client's Drawable.
//
// So far only the two views through which a module finds its owner; the template, transform,
// cached heights and kind-of tests come with the thing templates. Thing itself has no pool: its
// getObjectMemoryPool is MemoryPoolObject's (ERROR_BUG); Object and Drawable have their own.

#include "GameEngine/Common/System/MemoryPoolObject.h"

class Drawable;
class Object;

class Thing : public MemoryPoolObject {
public:
    // The Object this thing is, or null; Object answers itself.
    virtual const Object* asObject() const { return nullptr; }
    virtual Object* asObject() { return nullptr; }
    // The Drawable this thing is, or null; Drawable answers itself.
    virtual const Drawable* asDrawable() const { return nullptr; }
    virtual Drawable* asDrawable() { return nullptr; }

protected:
    Thing() = default;
};
