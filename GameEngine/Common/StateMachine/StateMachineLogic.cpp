/*
 * Tests the slot on every call, so callers get a reference without a null check.
 */
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"

#include "GameEngine/Common/System/ErrorCodes.h"

StateMachineLogicInterface& stateMachineLogic()
{
    if (TheStateMachineLogic == nullptr)
        throw ERROR_BUG;
    return *TheStateMachineLogic;
}
