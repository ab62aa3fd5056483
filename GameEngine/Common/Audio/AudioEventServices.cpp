#include "GameEngine/Common/Audio/AudioEventServices.h"
#include "GameEngine/Common/Singletons.h"

namespace {

// The engine's slot of the audio manager's event services (part of the singleton record).
AudioEventServices* TheAudioEventServices = nullptr;

} // namespace

void installAudioEventServices(AudioEventServices* services)
{
    TheAudioEventServices = services;
}

void removeAudioEventServices(AudioEventServices* services)
{
    clearSingleton(TheAudioEventServices, services);
}

AudioEventServices* audioEventServices()
{
    return TheAudioEventServices;
}

void loadAudioEventInfo(AudioEventRTS& event)
{
    if (TheAudioEventServices != nullptr)
        TheAudioEventServices->loadEventInfo(event);
}
