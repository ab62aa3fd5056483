#pragma once
// The one list of every module kind the engine knows: name, module list, declared interfaces and
// the data class its definition block fills. The registry (ModuleFactory) enters these rows in
// order; a kind becomes usable when a module library supplies its two factories
// (ModuleKindBuild, ModuleFactory.h). Until then the kind is only declared: its mask answers, and
// making its data or a module of it is a definition error.
//
// Every kind's module class has a pool named after the kind, so each name here needs a row in the
// built-in pool-size table.

#include "GameEngine/Common/Thing/ModuleKind.h"

#include <span>

struct ModuleKindDecl {
    const char* name;        // the kind name, also the module class and its pool
    ModuleKindType kindType; // the module list the kind belongs to
    int32_t interfaceMask;   // ModuleInterfaceMask bits
    const char* dataClass;   // the module data class its blocks fill
};

// The kinds ModuleFactory::init registers, in registration order: 199 rows naming 198 kinds.
std::span<const ModuleKindDecl> builtInModuleKinds();

// The 19 draw kinds the device layer's registry (Y3DModuleFactory) adds after them, in order.
std::span<const ModuleKindDecl> drawModuleKinds();
