#pragma once
// AudioRequest: a play or stop request from the audio manager's music and sound managers to the
// device, pooled under "AudioRequest". A play request owns its admitted event.

#include "GameEngine/Common/System/LogicAudioQueue.h" // AudioHandle
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>

class AudioEventRTS;

enum AudioRequestKind : int32_t { AR_Play = 0, AR_Stop = 2 };

class AudioRequest : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(AudioRequest, "AudioRequest")

public:
    explicit AudioRequest(bool ownsEvent) : m_ownsEvent(ownsEvent) {}
    AudioRequest(const AudioRequest&) = delete;
    AudioRequest& operator=(const AudioRequest&) = delete;

    AudioRequestKind m_kind = AR_Play;
    AudioEventRTS* m_event = nullptr; // play: the admitted event, owned when m_ownsEvent
    AudioHandle m_handle = 0;         // stop: the handle to stop
    bool m_ownsEvent = false;
    bool m_delayed = false; // set by the device while it holds back a delayed event
};
