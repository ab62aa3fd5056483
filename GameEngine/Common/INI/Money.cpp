/*
 * Moves a cash amount through one versioned routine that serves both checksum and save, and builds
 * the fallback starting money that MultiplayerSettings uses.
 */
#include "GameEngine/Common/INI/Money.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Settings/Xfer.h"

void Money::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    xfer.xferUnsignedInt(m_amount);
}

Money defaultStartingMoney()
{
    return Money(TheWritableGlobalData != nullptr ? TheWritableGlobalData->defaultStartingCash : 0, 0);
}
