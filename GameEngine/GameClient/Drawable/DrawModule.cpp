/*
 * Both module kinds transfer a version and their base's state, nothing more.
 */
#include "GameEngine/GameClient/Drawable/DrawModule.h"

void DrawModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawableModule>(this, xfer);
}

void ClientUpdateModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<DrawableModule>(this, xfer);
}
