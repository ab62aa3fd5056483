#pragma once
// DynamicAudioEventRTS: a pooled holder of one AudioEventRTS, for an owner whose sound is optional
// (the audio slots of an object type, a module's sound that may be absent). Created with new and
// deleted by its owner; both go through the pool "DynamicAudioEventRTS".

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

class DynamicAudioEventRTS : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(DynamicAudioEventRTS, "DynamicAudioEventRTS")

public:
    DynamicAudioEventRTS() = default;
    explicit DynamicAudioEventRTS(const AudioEventRTS& event) : m_event(event) {}
    DynamicAudioEventRTS(const DynamicAudioEventRTS&) = delete;
    DynamicAudioEventRTS& operator=(const DynamicAudioEventRTS&) = delete;

    AudioEventRTS m_event;
};
