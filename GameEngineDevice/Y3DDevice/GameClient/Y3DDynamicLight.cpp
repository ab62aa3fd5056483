/*
 * Fades a light in and then out by scaling its far range, its colours or both towards targets
 * captured when the fade is set up. Each frame update passes the elapsed frame time to the step,
 * which switches the light off once the decay has run out.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"

#include <algorithm>

#include "GameEngine/Common/System/FrameClock.h"

void Y3DDynamicLight::On_Frame_Update()
{
    stepFade(getFrameTimeScale());
}

void Y3DDynamicLight::stepFade(float frames)
{
    if (!enabled)
        return;
    float factor = 1.0f;
    if (riseLeft > 0.0f && riseTime > 0) {
        riseLeft = std::max(0.0f, riseLeft - frames);
        // With a rise of 4 frames, one frame leaves 3 and gives (4 - 3) / 4 = 0.25.
        factor = (static_cast<float>(riseTime) - riseLeft) / static_cast<float>(riseTime);
    } else if (decayTime > 0) {
        decayLeft -= frames;
        if (decayLeft <= 0.0f) {
            enabled = false;
            return;
        }
        factor = decayLeft / static_cast<float>(decayTime);
    }
    if (decayRange) {
        float start = 0.0f;
        float end = 0.0f;
        Get_Far_Attenuation_Range(start, end);
        // The far end is never set below the start of the range.
        Set_Far_Attenuation_Range(start, std::max(start, factor * targetFarEnd));
    }
    if (decayColor) {
        Set_Ambient(targetAmbient * factor);
        Set_Diffuse(targetDiffuse * factor);
    }
}

// Takes the light's present colours and far end as full strength, so set those first.
void Y3DDynamicLight::setFrameFade(uint32_t riseFrames, uint32_t decayFrames)
{
    riseTime = riseFrames;
    decayTime = decayFrames;
    riseLeft = static_cast<float>(riseFrames);
    decayLeft = static_cast<float>(decayFrames);
    targetAmbient = Get_Ambient();
    targetDiffuse = Get_Diffuse();
    float start = 0.0f;
    Get_Far_Attenuation_Range(start, targetFarEnd);
}

void Y3DDynamicLight::resetFade()
{
    enabled = true;
    decayRange = false;
    decayColor = false;
    riseTime = 0;
    decayTime = 0;
    riseLeft = 0.0f;
    decayLeft = 0.0f;
}
