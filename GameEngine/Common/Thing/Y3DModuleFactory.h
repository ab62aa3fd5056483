#pragma once
// Y3DModuleFactory: the module registry of the running program, which adds the device layer's draw
// kinds (drawModuleKinds()) after the built-in ones.

#include "GameEngine/Common/Thing/ModuleFactory.h"

class Y3DModuleFactory : public ModuleFactory {
public:
    using ModuleFactory::ModuleFactory;

    // ModuleFactory::init, then the draw kinds in order.
    void init() override;
};
