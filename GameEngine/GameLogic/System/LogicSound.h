#pragma once
// A sound of the logic at a position, for a player (none: for everybody), queued for the audio
// manager on the logic audio queue; nothing without the queue.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameLogic/RTS/Player.h"

inline void playLogicSoundAt(const char* name, const Coord3D& position, const Player* player)
{
    if (TheLogicAudioQueue == nullptr)
        return;
    AudioEventRTS event{AsciiString(name), &position};
    if (player != nullptr)
        event.setPlayerIndex(player->getPlayerIndex());
    TheLogicAudioQueue->addAudioEvent(event);
}
