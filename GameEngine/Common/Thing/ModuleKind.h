#pragma once
// The vocabulary of module kinds: which list of a thing a kind belongs to, which module interfaces
// it provides, and the two factory functions every built kind has.

#include <cstdint>

class INI;
class Module;
class ModuleData;
class Thing;

// The module list a kind belongs to; also the first character ('0' + type) of its decorated name.
enum ModuleKindType : int32_t {
    MODULE_KIND_BEHAVIOR = 0,      // object modules: the template lists "Behavior" and "Body"
    MODULE_KIND_DRAW = 1,          // draw modules of a drawable ("Draw")
    MODULE_KIND_CLIENT_UPDATE = 2, // client update modules of a drawable ("ClientUpdate")
};

// Bits of the interfaces a kind's module provides, as the kind's registration declares them.
enum ModuleInterfaceMask : int32_t {
    MODULE_IFACE_NONE = 0x000,
    MODULE_IFACE_UPDATE = 0x001,
    MODULE_IFACE_DIE = 0x002,
    MODULE_IFACE_DAMAGE = 0x004,
    MODULE_IFACE_CREATE = 0x008,
    MODULE_IFACE_COLLIDE = 0x010,
    MODULE_IFACE_BODY = 0x020,
    MODULE_IFACE_CONTAIN = 0x040,
    MODULE_IFACE_UPGRADE = 0x080,
    MODULE_IFACE_SPECIAL_POWER = 0x100,
    // 0x200 is used by no kind.
    MODULE_IFACE_DRAW = 0x400,
    MODULE_IFACE_CLIENT_UPDATE = 0x800,
};

// A new module of the kind for `thing` (an Object for behaviour kinds, a Drawable for draw and
// client update kinds; may be null), made from `moduleData`, which the module keeps without owning.
// Null when no module could be made.
using ModuleInstanceFactory = Module* (*)(Thing* thing, const ModuleData* moduleData);

// A new module data record of the kind with its defaults, filled from the reader's current block
// when a reader is given (up to the block's End line). The caller owns the record.
using ModuleDataFactory = ModuleData* (*)(INI* ini);
