#pragma once
// The engine error code, save code or transfer status an action throws, or the "none" value when it
// throws none (other exceptions pass through).

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"

namespace Tests {

template <typename Action>
ErrorCode thrownErrorCode(Action&& action)
{
    try {
        action();
    } catch (ErrorCode code) {
        return code;
    }
    return ErrorCode(0);
}

// The save code a load throws, or SAVE_CODE_OK when it throws none.
template <typename Action>
SaveCode thrownSaveCode(Action&& action)
{
    try {
        action();
    } catch (SaveCode code) {
        return code;
    }
    return SAVE_CODE_OK;
}

// The transfer status an action throws, or XFER_STATUS_OK when it throws none.
template <typename Action>
XferStatus thrownXferStatus(Action&& action)
{
    try {
        action();
    } catch (XferStatus status) {
        return status;
    }
    return XFER_STATUS_OK;
}

} // namespace Tests
