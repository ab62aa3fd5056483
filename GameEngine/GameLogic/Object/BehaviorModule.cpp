/*
 * Adds no fields of its own between ObjectModule's part and derived behaviors.
 */
#include "GameEngine/GameLogic/Object/BehaviorModule.h"

#include "GameEngine/Settings/Xfer.h"

void BehaviorModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<ObjectModule>(this, xfer);
}
