/*
 * Keeps one pointer to the world services without owning it; removal compares first, so an
 * implementation that goes late leaves its replacement installed.
 */
#include "GameEngine/Common/Audio/AudioWorldServices.h"

namespace {

const AudioWorldServices* installedWorldServices = nullptr;

} // namespace

void installAudioWorldServices(const AudioWorldServices* services)
{
    installedWorldServices = services;
}

void removeAudioWorldServices(const AudioWorldServices* services)
{
    if (installedWorldServices == services)
        installedWorldServices = nullptr;
}

const AudioWorldServices* audioWorldServices()
{
    return installedWorldServices;
}
