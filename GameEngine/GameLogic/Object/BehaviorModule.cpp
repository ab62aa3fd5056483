#include "GameEngine/GameLogic/Object/BehaviorModule.h"

#include "GameEngine/Settings/Xfer.h"

void BehaviorModule::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    ObjectModule::xfer(xfer);
}
