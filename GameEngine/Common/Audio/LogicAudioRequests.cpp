/*
 * Both functions test the queue pointer on each call, so logic code needs no check of its own, and
 * a non-null description is always taken off the caller's hands.
 */
#include "GameEngine/Common/Audio/LogicAudioRequests.h"

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"

bool isValidLogicAudioEvent(const AudioEventRTS& event)
{
    return TheLogicAudioQueue != nullptr && TheLogicAudioQueue->isValidAudioEvent(event);
}

void addLogicDynamicAudioEventInfo(DynamicAudioEventInfo* info)
{
    if (info == nullptr)
        return;
    if (TheLogicAudioQueue == nullptr) {
        delete info; // through its pool
        return;
    }
    TheLogicAudioQueue->addDynamicAudioEventInfo(info);
}
