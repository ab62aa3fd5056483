#pragma once
// Transfers a snapshot that lives only for this call (a block read past, or written empty, where no
// subsystem keeps it): nothing of it is queued for the post-load step.

#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/Xfer.h"

inline void xferStandIn(Xfer& xfer, Snapshot& standIn)
{
    const bool queued = (xfer.options() & XFER_OPTION_NO_POST_PROCESS) == 0;
    xfer.setOptions(XFER_OPTION_NO_POST_PROCESS);
    try {
        xfer.xferSnapshot(&standIn);
    } catch (...) {
        if (queued)
            xfer.clearOptions(XFER_OPTION_NO_POST_PROCESS);
        throw;
    }
    if (queued)
        xfer.clearOptions(XFER_OPTION_NO_POST_PROCESS);
}
