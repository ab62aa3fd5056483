// A player's rally point for a building: kept only when a walking unit can reach it from the
// building; the building's owner hears either way.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicSound.h"

// Tests whether a basic human locomotor could get from the building to the requested point, then
// either refuses the point or hands it to the building's exit interface. Messages, sounds and the
// control bar refresh are limited to the machine that controls the building, while the
// reachability test and the change itself run regardless of who controls it.
void Object::requestRallyPoint(const Coord3D& position)
{
    // Starts true, so the point is accepted untested when the locomotor store, name keys or
    // pathfinder are absent.
    bool reachable = true;
    if (TheLocomotorStore != nullptr && TheNameKeyGenerator != nullptr && TheAI != nullptr &&
        TheAI->getPathfinder() != nullptr) {
        LocomotorSet walker;
        if (const LocomotorTemplate* human =
                TheLocomotorStore->findTemplate(TheNameKeyGenerator->nameToKey("BasicHumanLocomotor")))
            walker.addLocomotor(human);
        reachable = TheAI->getPathfinder()->isGoalReachable(walker, *getPosition(), position);
    }
    const Player* owner = getControllingPlayer();
    const bool local = isLocallyControlled();
    if (!reachable) {
        if (local) {
            if (TheLogicToClient != nullptr)
                TheLogicToClient->uiMessage(AsciiString("GUI:RallyPointNoPath"));
            playLogicSoundAt("UnableToSetRallyPoint", position, owner);
        }
        // Leaves before the exit interface is touched, so an earlier rally point stays in force.
        return;
    }
    if (local) {
        if (TheLogicToClient != nullptr && getTemplate() != nullptr)
            TheLogicToClient->uiMessage(AsciiString("GUI:RallyPointSet"), getTemplate()->getDisplayName());
        playLogicSoundAt("RallyPointSet", position, owner);
        if (TheLogicToClient != nullptr)
            TheLogicToClient->controlBarMarkUIDirty();
    }
    // Kept outside the local branch: moving it inside would change game state on the controlling
    // machine only.
    if (ExitInterface* exit = findExitInterface())
        exit->setRallyPoint(&position);
}
