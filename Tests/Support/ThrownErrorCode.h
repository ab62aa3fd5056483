#pragma once
// The engine error code an action throws, or 0 when it throws none (other exceptions pass through).

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"

namespace Tests {

template <typename Action> ErrorCode thrownErrorCode(Action&& action)
{
    try {
        action();
    } catch (ErrorCode code) {
        return code;
    }
    return ErrorCode(0);
}

// The save code an action throws, or SAVE_CODE_OK when it throws none.
template <typename Action> SaveCode thrownSaveCode(Action&& action)
{
    try {
        action();
    } catch (SaveCode code) {
        return code;
    }
    return SAVE_CODE_OK;
}

} // namespace Tests
