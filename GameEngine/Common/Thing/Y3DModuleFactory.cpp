/*
 * Runs the base registration first, then adds the draw kinds.
 */
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"

void Y3DModuleFactory::init()
{
    ModuleFactory::init();
    registerKinds(drawModuleKinds());
}
