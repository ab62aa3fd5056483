#pragma once
// The one way code below the audio subsystem reaches the audio manager for events: the definition
// reader attaches descriptions to the events it reads, and events ask whether their handle still
// plays. The audio manager installs itself when it is created and removes itself when it is
// destroyed; while the slot is empty there is no audio manager: no description is attached and
// nothing plays.
//
// Main thread, or the thread that loads definitions or runs the logic step while the main thread
// waits.

#include "GameEngine/Common/System/LogicAudioQueue.h" // AudioHandle

class AudioEventRTS;

class AudioEventServices {
public:
    virtual ~AudioEventServices() = default;
    // When the event has no valid description yet, attaches the description of its event name
    // (none for a name without one).
    virtual void loadEventInfo(AudioEventRTS& event) = 0;
    // Whether a sound still plays under the handle.
    virtual bool isHandlePlaying(AudioHandle handle) const = 0;
};

// Installs the audio manager's services, replacing any other.
void installAudioEventServices(AudioEventServices* services);
// Clears the slot, but only while it still holds `services`.
void removeAudioEventServices(AudioEventServices* services);
// The installed services, or null while no audio manager exists.
AudioEventServices* audioEventServices();

// loadEventInfo of the audio manager; attaches nothing while none exists.
void loadAudioEventInfo(AudioEventRTS& event);
