#pragma once
// The engine error code an action throws, or 0 when it throws none (other exceptions pass through).

#include "GameEngine/Common/System/ErrorCodes.h"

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

} // namespace Tests
