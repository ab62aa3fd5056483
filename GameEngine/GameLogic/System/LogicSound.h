#pragma once
// Sounds of the logic, queued for the audio manager on the logic audio queue; nothing without the
// queue.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"

// At a position, for a player (none: for everybody).
inline void playLogicSoundAt(const char* name, const Coord3D& position, const Player* player)
{
    if (TheLogicAudioQueue == nullptr)
        return;
    AudioEventRTS event{AsciiString(name), &position};
    if (player != nullptr)
        event.setPlayerIndex(player->getPlayerIndex());
    TheLogicAudioQueue->addAudioEvent(event);
}

// A sound event (a type's or a module's) attached to the object; nothing for an event without a name.
inline void playLogicSoundAttached(const AudioEventRTS& sound, const Object& object)
{
    if (TheLogicAudioQueue == nullptr || sound.getEventName().isEmpty())
        return;
    AudioEventRTS event(sound);
    event.attachToObject(object.getID());
    TheLogicAudioQueue->addAudioEvent(event);
}
