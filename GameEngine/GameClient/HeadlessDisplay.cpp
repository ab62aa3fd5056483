/*
 * Sizes a display that shows nothing, and steps the particle systems after the base draw when
 * their manager exists.
 */
#include "GameEngine/GameClient/HeadlessDisplay.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"

void HeadlessDisplay::init()
{
    uint32_t across = uint32_t(LAYOUT_WIDTH);
    uint32_t down = uint32_t(LAYOUT_HEIGHT);
    // Both sides must be positive: 1024 by 0 falls back to the whole layout size, never a mix.
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->xResolution > 0 &&
        TheWritableGlobalData->yResolution > 0) {
        across = uint32_t(TheWritableGlobalData->xResolution);
        down = uint32_t(TheWritableGlobalData->yResolution);
    }
    setWidth(across);
    setHeight(down);
}

void HeadlessDisplay::draw()
{
    Display::draw();
    if (TheParticleSystemManager != nullptr)
        TheParticleSystemManager->update();
}
