/*
 * Finds command sets and buttons by name through the global stores, and answers null while the
 * store pointer is unset.
 */
#include "GameEngine/GameLogic/System/CommandSetLookup.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"

const CommandSet* findLogicCommandSet(const AsciiString& name)
{
    return TheCommandSetStore != nullptr ? TheCommandSetStore->findCommandSet(name) : nullptr;
}

const CommandButton* findLogicCommandButton(const AsciiString& name)
{
    return TheCommandButtonStore != nullptr ? TheCommandButtonStore->findCommandButton(name) : nullptr;
}
