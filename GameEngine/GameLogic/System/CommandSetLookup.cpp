#include "GameEngine/GameLogic/System/CommandSetLookup.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

const CommandSet* findLogicCommandSet(const AsciiString& name)
{
    if (TheCommandSetStore != nullptr)
        return TheCommandSetStore->findCommandSet(name);
    return TheControlBar != nullptr ? TheControlBar->commandSetByName(name) : nullptr;
}

const CommandButton* findLogicCommandButton(const AsciiString& name)
{
    if (TheCommandButtonStore != nullptr)
        return TheCommandButtonStore->findCommandButton(name);
    return TheControlBar != nullptr ? TheControlBar->commandButtonByName(name) : nullptr;
}
